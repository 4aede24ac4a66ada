#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace engine {

// The one place every JSON text of the game is parsed. Iterative parsing keeps deep nesting off the stack
// and full-precision number parsing avoids the exponent overflow of the fast path, so hostile input
// fails cleanly. On failure `error` (when given) says what and where.
bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error = nullptr);

// One member of a root object as it is written. `text` is a string's value, a number exactly as written,
// "true"/"false", or the compact JSON of null, an array or an object (its numbers as written too).
struct JsonRawMember {
    std::string name;
    rapidjson::Type type;
    std::string text;
};

// The members of a root object, in file order, with nothing converted: numbers that parseJson refuses
// because a double cannot hold them ("1e300" beyond a float, 70 digits) are read as text, so one such value
// spoils its own member only. False, with `error`, for a text that is not a JSON object.
bool parseJsonMembers(const std::string& text, std::vector<JsonRawMember>& out, std::string* error = nullptr);

// Typed member reads that tolerate a missing member or a wrong type.
const rapidjson::Value* jsonMember(const rapidjson::Value& object, const char* name);
bool jsonInt(const rapidjson::Value& object, const char* name, int& out);
bool jsonString(const rapidjson::Value& object, const char* name, std::string& out);
bool jsonFloat(const rapidjson::Value& object, const char* name, float& out);

}  // namespace engine
