#pragma once

#include <rapidjson/document.h>

#include <string>

namespace engine {

// The one place every JSON text of the game is parsed. Iterative parsing keeps deep nesting off the stack
// and full-precision number parsing avoids the exponent overflow of the fast path, so hostile input
// fails cleanly. On failure `error` (when given) says what and where.
bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error = nullptr);

// Typed member reads that tolerate a missing member or a wrong type.
const rapidjson::Value* jsonMember(const rapidjson::Value& object, const char* name);
bool jsonInt(const rapidjson::Value& object, const char* name, int& out);
bool jsonString(const rapidjson::Value& object, const char* name, std::string& out);
bool jsonFloat(const rapidjson::Value& object, const char* name, float& out);

}  // namespace engine
