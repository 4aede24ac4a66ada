#include "engine/runtime/JsonUtil.h"

#include <rapidjson/error/en.h>

namespace engine {

bool parseJson(const std::string& text, rapidjson::Document& doc, std::string* error) {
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
