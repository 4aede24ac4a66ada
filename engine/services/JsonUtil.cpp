#include "engine/services/JsonUtil.h"

#include <rapidjson/error/en.h>

namespace engine {

namespace {
// A number whose digits are all zero but which has a fraction or an exponent ("0e77", "0.000e77",
// "-0.0e-50") reaches the parser's full-precision path with a significand of zero, which it cannot
// normalise (a count of leading zeros of 0, negative shifts, signed overflow). Its value is zero whatever
// the exponent, so it is rewritten in place as "0" padded with spaces, which keeps the offsets of later
// faults and cannot join what follows into a new number ("0e0e77" becomes "0  e77", still refused). Returns
// the length of such a number at p, as the parser would read it (the longest well-formed prefix, so "0e50e"
// is caught too), or 0 for anything else: a malformed number is left for the parser to refuse before it
// computes a value.
size_t decoratedZeroLength(const char* p, size_t n) {
    size_t i = 0;
    if (i < n && p[i] == '-') ++i;
    bool zero = true;
    auto digits = [&](bool countsForValue) {
        const size_t from = i;
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
            if (countsForValue) zero = zero && p[i] == '0';
        return i - from;
    };
    if (i >= n || p[i] < '0' || p[i] > '9') return 0;
    if (p[i] == '0') {
        ++i;  // a leading zero is the whole integer part
    } else {
        return 0;  // a non-zero digit: not zero
    }
    bool decorated = false;
    if (i < n && p[i] == '.') {
        ++i;
        if (digits(true) == 0) return 0;
        decorated = true;
    }
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        ++i;
        if (i < n && (p[i] == '+' || p[i] == '-')) ++i;
        if (digits(false) == 0) return 0;
        decorated = true;
    }
    return zero && decorated ? i : 0;
}

void writeZero(char* p, size_t n) {
    size_t out = p[0] == '-' ? 1 : 0;
    p[out++] = '0';
    for (; out < n; ++out) p[out] = ' ';
}

// The parser's number arithmetic overflows signed ints, and then indexes out of its table of powers of
// ten, on numbers with very many digits or with large exponents (its decimal exponent, the written one
// less the digits, must stay above -348). No number of ours needs more than a few dozen characters or an
// exponent beyond a few hundred, so such numbers are refused before parsing. Returns the offset of the
// first offending number (and what is wrong with it), or npos. `rewritten` stays empty unless some zero
// had to be rewritten; then it holds the text to parse.
size_t findHostileNumber(const std::string& text, std::string& rewritten, const char** why) {
    constexpr size_t kMaxNumberLength = 64;
    constexpr long kMaxExponent = 250;  // with at most 64 digits the parser stays inside its table
    static const std::string kRoundingTrap = "184467440737095516155";  // 2^64 - 1, then a digit >= 5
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
        std::string leading;  // the first significant digits of the significand
        for (; i < text.size() && numberChar(text[i]); ++i) {
            const char d = text[i];
            if (d == 'e' || d == 'E') {
                inExponent = true;
                exponent = 0;
            } else if (inExponent && d >= '0' && d <= '9' && exponent <= kMaxExponent) {
                exponent = exponent * 10 + (d - '0');
            } else if (!inExponent && d >= '0' && d <= '9' && leading.size() < kRoundingTrap.size() &&
                       (d != '0' || !leading.empty())) {
                leading += d;
            }
        }
        if (i - start > kMaxNumberLength) return *why = "number too long", start;
        if (exponent > kMaxExponent) return *why = "number exponent out of range", start;
        // The parser gathers up to 20 significant digits in a 64-bit integer and rounds it up by the next
        // digit; at 18446744073709551615 that rounding wraps to 0 (the same fault as a zero significand).
        if (leading.size() == kRoundingTrap.size() && leading.compare(0, 20, kRoundingTrap, 0, 20) == 0 &&
            leading.back() >= '5')
            return *why = "number beyond the parser's precision", start;
        if (const size_t zero = decoratedZeroLength(text.data() + start, i - start)) {
            if (rewritten.empty()) rewritten = text;
            writeZero(&rewritten[start], zero);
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
