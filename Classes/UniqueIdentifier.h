#pragma once

#include <string>

// Builds the kind identifiers of level cells ("key#field#...#") and takes them apart. A getter asked for a
// field that the identifier lacks returns "".
class UniqueIdentifier {
public:
    virtual ~UniqueIdentifier() = default;

    static std::string GenerateUID(const std::string& key, const std::string& action,
                                   const std::string& color, const std::string& skill);
    static std::string GenerateSubUID(const std::string& key, const std::string& color,
                                      const std::string& origin);
    static std::string GenerateTopUID(const std::string& key, const std::string& color,
                                      const std::string& transfer);

    static std::string GetObjKeyByID(const std::string& id);
    static std::string GetObjActionByID(const std::string& id);
    static std::string GetObjColorByID(const std::string& id);
    static std::string GetObjSkillByID(const std::string& id);
    static std::string GetSubKeyByID(const std::string& id);
    static std::string GetSubColorByID(const std::string& id);
    static std::string GetSubOriginByID(const std::string& id);
    static std::string GetTopKeyByID(const std::string& id);
    static std::string GetTopColorByID(const std::string& id);
    static std::string GetTopTransferByID(const std::string& id);

    // The number of fields the getters see in an identifier.
    static size_t FieldCount(const std::string& id);
};
