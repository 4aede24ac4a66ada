/*
 * Packs several text fields into one identifier, each field followed by "#", and reads them back
 * by position. The getters rely on the order in which the matching Generate function wrote the
 * fields. Fields must be non-empty and free of "#": "a##c#" splits into "a" and "#c#", so later
 * fields are lost.
 */
#include "UniqueIdentifier.h"

#include <cstdio>

#include "StringUtil.h"

namespace {

// Identifiers are built in a buffer of 64 bytes: at most 63 characters, longer ones are cut.
std::string format(const char* fmt, const std::string& a, const std::string& b, const std::string& c) {
    // A cut drops the later fields first: a key of 62 characters leaves room for its "#" alone,
    // and field 1 then reads as empty.
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a.c_str(), b.c_str(), c.c_str());
    return buf;
}

std::string field(const std::string& id, size_t index) {
    return StringUtil::getInstance()->piece(id, "#", index);
}

}  // namespace

// "a", "b", "c", "d" give "a#b#c#d#", from which GetObjColorByID takes index 2, "c".
std::string UniqueIdentifier::GenerateUID(const std::string& key, const std::string& action,
                                          const std::string& color, const std::string& skill) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s#%s#%s#%s#", key.c_str(), action.c_str(), color.c_str(), skill.c_str());
    return buf;
}

// The color is at index 1 here, not 2 as in the four-field form, so GetObjColorByID would return
// the origin.
std::string UniqueIdentifier::GenerateSubUID(const std::string& key, const std::string& color,
                                             const std::string& origin) {
    return format("%s#%s#%s#", key, color, origin);
}

std::string UniqueIdentifier::GenerateTopUID(const std::string& key, const std::string& color,
                                             const std::string& transfer) {
    return format("%s#%s#%s#", key, color, transfer);
}

std::string UniqueIdentifier::GetObjKeyByID(const std::string& id) {
    return field(id, 0);
}
std::string UniqueIdentifier::GetObjActionByID(const std::string& id) {
    return field(id, 1);
}
std::string UniqueIdentifier::GetObjColorByID(const std::string& id) {
    return field(id, 2);
}
std::string UniqueIdentifier::GetObjSkillByID(const std::string& id) {
    return field(id, 3);
}
std::string UniqueIdentifier::GetSubKeyByID(const std::string& id) {
    return field(id, 0);
}
std::string UniqueIdentifier::GetSubColorByID(const std::string& id) {
    return field(id, 1);
}
std::string UniqueIdentifier::GetSubOriginByID(const std::string& id) {
    return field(id, 2);
}
std::string UniqueIdentifier::GetTopKeyByID(const std::string& id) {
    return field(id, 0);
}
std::string UniqueIdentifier::GetTopColorByID(const std::string& id) {
    return field(id, 1);
}
std::string UniqueIdentifier::GetTopTransferByID(const std::string& id) {
    return field(id, 2);
}

// The closing "#" adds no piece: "a#b#c#d#" counts 4. Sub and top identifiers both count 3, so the
// count does not tell them apart.
size_t UniqueIdentifier::FieldCount(const std::string& id) {
    return StringUtil::getInstance()->pieceCount(id, "#");
}
