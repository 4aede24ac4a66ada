#include "engine/runtime/JsonUtil.h"

#include <rapidjson/error/en.h>

namespace engine {

namespace {
// The parser's number arithmetic overflows signed ints, and then indexes out of its table of powers of
// ten, on numbers with very many digits or with large exponents (its decimal exponent, the written one
// less the digits, must stay above -348). No number of ours needs more than a few dozen characters or an
// exponent beyond a few hundred, so such numbers are refused before parsing. Returns the offset of the
// first offending number (and what is wrong with it), or npos.
// A number whose digits are all zero but which has a fraction or an exponent ("0e77", "0.000e77", "-0.0e-50")
// reaches the parser's full-precision path with a significand of zero, which it cannot normalise (a count
// of leading zeros of 0, negative shifts). Its value is zero whatever the exponent, so it is rewritten in
// place as "0.0" padded with spaces, which keeps the offsets of later faults. Only well-formed numbers are
// rewritten: a malformed one is left for the parser to refuse.
bool isDecoratedZero(const char* p, size_t n) {
    size_t i = 0;
    const bool minus = i < n && p[i] == '-';
    if (minus) ++i;
    auto digits = [&](bool& allZero) {
        const size_t from = i;
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) allZero = allZero && p[i] == '0';
        return i - from;
    };
    bool zero = true, unused = true;
    const size_t intDigits = digits(zero);
    if (intDigits == 0 || (intDigits > 1 && p[minus ? 1 : 0] == '0')) return false;
    bool decorated = false;
    if (i < n && p[i] == '.') {
        ++i;
        if (digits(zero) == 0) return false;
        decorated = true;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
        if (digits(unused) == 0) return false;
        decorated = true;
    }
    return i == n && zero && decorated;
}

void writeZero(char* p, size_t n) {
    size_t out = p[0] == '-' ? 1 : 0;
    for (char c : {'0', '.', '0'}) p[out++] = c;  // every decorated number has room for these
    for (; out < n; ++out) p[out] = ' ';
}

// `rewritten` stays empty unless some zero had to be rewritten; then it holds the text to parse.
size_t findHostileNumber(const std::string& text, std::string& rewritten, const char** why) {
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
        if (isDecoratedZero(text.data() + start, i - start)) {
            if (rewritten.empty()) rewritten = text;
            writeZero(&rewritten[start], i - start);
        }
        --i;  // the loop's ++i moves on to the character after the number
    }
    return std::string::npos;
}
}  // namespace

bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error) {
    const char* why = "";
    std::string rewritten;
    if (size_t at = findHostileNumber(text, rewritten, &why); at != std::string::npos) {
        if (error) *error = std::string(why) + " at offset " + std::to_string(at);
        doc.SetNull();
        return false;
    }
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;
    const std::string& parsed = rewritten.empty() ? text : rewritten;
    doc.Parse<kFlags>(parsed.data(), parsed.size());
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
