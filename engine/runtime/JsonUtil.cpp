#include "engine/runtime/JsonUtil.h"

#include <rapidjson/error/en.h>

namespace engine {

namespace {
// The parser's number arithmetic overflows signed ints, and then indexes out of its table of powers of
// ten, on numbers with very many digits or with large exponents (its decimal exponent, the written one
// less the digits, must stay above -348). No number of ours needs more than a few dozen characters or an
// exponent beyond a few hundred, so such numbers are refused before parsing. Returns the offset of the
// first offending number (and what is wrong with it), or npos.
size_t findHostileNumber(const std::string& text, const char** why) {
    constexpr size_t kMaxNumberLength = 64;
    constexpr long kMaxExponent = 250;  // with at most 64 digits the parser stays inside its table
    auto numberChar = [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    };
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (!numberChar(c)) continue;
        const size_t start = i;
        long exponent = 0;
        bool inExponent = false;
        for (; i < text.size() && numberChar(text[i]); ++i) {
            const char d = text[i];
            if (d == 'e' || d == 'E') {
                inExponent = true;
                exponent = 0;
            } else if (inExponent && d >= '0' && d <= '9' && exponent <= kMaxExponent) {
                exponent = exponent * 10 + (d - '0');
            }
        }
        if (i - start > kMaxNumberLength) return *why = "number too long", start;
        if (exponent > kMaxExponent) return *why = "number exponent out of range", start;
        --i;  // the loop's ++i moves on to the character after the number
    }
    return std::string::npos;
}
}  // namespace

bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error) {
    const char* why = "";
    if (size_t at = findHostileNumber(text, &why); at != std::string::npos) {
        if (error) *error = std::string(why) + " at offset " + std::to_string(at);
        doc.SetNull();
        return false;
    }
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
    doc.Parse<kFlags>(text.data(), text.size());
    if (doc.HasParseError()) {
        if (error)
            *error = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
                     std::to_string(doc.GetErrorOffset());
        doc.SetNull();
        return false;
    }
    return true;
}

const rapidjson::Value* jsonMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

bool jsonInt(const rapidjson::Value& object, const char* name, int& out) {
    const rapidjson::Value* v = jsonMember(object, name);
    if (!v || !v->IsInt()) return false;
    out = v->GetInt();
    return true;
}

bool jsonString(const rapidjson::Value& object, const char* name, std::string& out) {
    const rapidjson::Value* v = jsonMember(object, name);
    if (!v || !v->IsString()) return false;
    out.assign(v->GetString(), v->GetStringLength());
    return true;
}

bool jsonFloat(const rapidjson::Value& object, const char* name, float& out) {
    const rapidjson::Value* v = jsonMember(object, name);
    if (!v || !v->IsNumber()) return false;
    out = static_cast<float>(v->GetDouble());
    return true;
}

}  // namespace engine
