#include "engine/runtime/JsonUtil.h"

#include <rapidjson/error/en.h>

namespace engine {

namespace {
// The parser's exponent arithmetic overflows a signed int on exponents near the int range. No value of
// ours needs more than a few exponent digits, so such numbers are refused before parsing. Returns the
// offset of the first offending exponent, or npos.
size_t findHugeExponent(const std::string& text) {
    constexpr int kMaxExponentDigits = 6;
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
        if ((c != 'e' && c != 'E') || i == 0) continue;
        const char before = text[i - 1];
        if (!(before >= '0' && before <= '9') && before != '.') continue;
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        while (j < text.size() && text[j] == '0') ++j;
        int digits = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++digits;
        if (digits > kMaxExponentDigits) return i;
    }
    return std::string::npos;
}
}  // namespace

bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error) {
    if (size_t at = findHugeExponent(text); at != std::string::npos) {
        if (error) *error = "number exponent out of range at offset " + std::to_string(at);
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
