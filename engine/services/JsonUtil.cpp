#include "engine/services/JsonUtil.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <map>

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

namespace {
// Builds the members of the root object from the reader's events; a nested value is written back as
// compact JSON as it goes.
class MemberCollector : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, MemberCollector> {
public:
    // `tooBig`: numbers the reader refuses, by their place among the text's numbers, each replaced by a 0
    // in the text it reads and given back here as written.
    MemberCollector(std::vector<JsonRawMember>& out, const std::map<size_t, std::string>& tooBig)
        : out_(out), tooBig_(tooBig) {}
    bool rootNotObject = false;
    // The numbers handed over so far; when the reader refuses one, its place among the text's numbers.
    size_t numbersSeen() const { return numbers_; }

    bool Null() { return depth_ > 1 ? nested_.Null() : scalar(rapidjson::kNullType, "null", 4); }
    bool Bool(bool b) {
        if (depth_ > 1) return nested_.Bool(b);
        return b ? scalar(rapidjson::kTrueType, "true", 4) : scalar(rapidjson::kFalseType, "false", 5);
    }
    // Written back raw: this version's Writer::RawNumber would quote it.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        if (auto it = tooBig_.find(numbers_++); it != tooBig_.end()) {
            s = it->second.c_str();
            n = static_cast<rapidjson::SizeType>(it->second.size());
        }
        return depth_ > 1 ? nested_.RawValue(s, n, rapidjson::kNumberType)
                          : scalar(rapidjson::kNumberType, s, n);
    }
    bool String(const char* s, rapidjson::SizeType n, bool) {
        return depth_ > 1 ? nested_.String(s, n) : scalar(rapidjson::kStringType, s, n);
    }
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        if (depth_ > 1) return nested_.Key(s, n);
        key_.assign(s, n);
        return true;
    }
    bool StartObject() { return start(rapidjson::kObjectType); }
    bool StartArray() { return start(rapidjson::kArrayType); }
    bool EndObject(rapidjson::SizeType) {
        if (depth_-- == 1) return true;  // the root's end
        nested_.EndObject();
        return end(rapidjson::kObjectType);
    }
    bool EndArray(rapidjson::SizeType) {
        --depth_;
        nested_.EndArray();
        return end(rapidjson::kArrayType);
    }

private:
    bool scalar(rapidjson::Type type, const char* s, size_t n) {
        if (depth_ == 0) return rootNotObject = true, false;
        out_.push_back({key_, type, std::string(s, n)});
        return true;
    }
    bool start(rapidjson::Type type) {
        if (depth_ == 0 && type != rapidjson::kObjectType) return rootNotObject = true, false;
        if (depth_++ == 0) return true;  // the root itself
        if (depth_ == 2) {
            buffer_.Clear();
            nested_.Reset(buffer_);
        }
        return type == rapidjson::kObjectType ? nested_.StartObject() : nested_.StartArray();
    }
    bool end(rapidjson::Type type) {
        if (depth_ == 1) out_.push_back({key_, type, std::string(buffer_.GetString(), buffer_.GetSize())});
        return true;
    }

    std::vector<JsonRawMember>& out_;
    const std::map<size_t, std::string>& tooBig_;
    size_t numbers_ = 0;
    int depth_ = 0;
    std::string key_;
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> nested_{buffer_};
};

}  // namespace

bool parseJsonMembers(const std::string& text, std::vector<JsonRawMember>& out, std::string* error) {
    // Numbers as text: the reader then never computes a value, which is where hostile numbers hurt it.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    // It still refuses numbers beyond a double ("1e400", 400 digits); each such is read again as a 0 and
    // handed over as written, so that it spoils its own member only. A bounded number of them.
    constexpr int kMaxTooBig = 64;
    std::map<size_t, std::string> tooBig;
    std::string parsed = text;
    rapidjson::Reader reader;
    for (int retry = 0;; ++retry) {
        out.clear();
        MemberCollector collector(out, tooBig);
        rapidjson::MemoryStream stream(parsed.data(), parsed.size());
        reader.Parse<kFlags>(stream, collector);
        if (!reader.HasParseError()) return true;
        if (reader.GetParseErrorCode() != rapidjson::kParseErrorNumberTooBig || retry == kMaxTooBig) {
            if (error)
                *error = collector.rootNotObject
                             ? std::string("the root is not an object")
                             : std::string(rapidjson::GetParseError_En(reader.GetParseErrorCode())) +
                                   " at offset " + std::to_string(reader.GetErrorOffset());
            break;
        }
        const size_t at = reader.GetErrorOffset();
        size_t end = at;
        while (end < parsed.size() && parsed[end] && std::strchr("0123456789+-.eE", parsed[end])) ++end;
        tooBig[collector.numbersSeen()] = parsed.substr(at, end - at);
        parsed.replace(at, end - at, "0");
    }
    out.clear();
    return false;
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
