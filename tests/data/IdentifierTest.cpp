// Kind identifiers of level cells: building them and reading their fields.
#include <gtest/gtest.h>

#include <functional>

#include "UniqueIdentifier.h"

namespace {

using U = UniqueIdentifier;

// The builders put a '#' after every field, the last one included, so three fields give three
// separators: "D2", "0", "1" becomes "D2#0#1#".
TEST(UniqueIdentifier, Builders) {
    EXPECT_EQ(U::GenerateUID("P", "Q", "R", "S"), "P#Q#R#S#");
    EXPECT_EQ(U::GenerateSubUID("D2", "0", "1"), "D2#0#1#");
    EXPECT_EQ(U::GenerateTopUID("P1", "0", "3"), "P1#0#3#");
    // Built in 64 bytes: longer identifiers are cut at 63 characters.
    EXPECT_EQ(U::GenerateUID(std::string(70, 'k'), "a", "c", "s"), std::string(63, 'k'));
}

TEST(UniqueIdentifier, GettersReadTheirFieldAndEmptyWhenItIsMissing) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> get;
        std::string id;
        std::string field;
    };
    // Getters pick a field by its position and do not check the kind: GetSubKeyByID reads "A" from
    // a four-field piece. A lone "@" without a '#' still counts as a first field. A missing field
    // gives "" rather than an error.
    const Case cases[] = {
        {"ObjKey", U::GetObjKeyByID, "P#Q#R#S#", "P"},
        {"ObjAction", U::GetObjActionByID, "P#Q#R#S#", "Q"},
        {"ObjColor", U::GetObjColorByID, "P#Q#R#S#", "R"},
        {"ObjSkill", U::GetObjSkillByID, "P#Q#R#S#", "S"},
        {"SubKey", U::GetSubKeyByID, "D2#0#1#", "D2"},
        {"SubColor", U::GetSubColorByID, "D2#0#1#", "0"},
        {"SubOrigin", U::GetSubOriginByID, "D2#0#1#", "1"},
        {"TopKey", U::GetTopKeyByID, "T#1#3#", "T"},
        {"TopColor", U::GetTopColorByID, "T#1#3#", "1"},
        {"TopTransfer", U::GetTopTransferByID, "T#1#3#", "3"},
        {"SubKey of a piece", U::GetSubKeyByID, "A#0#0#0#", "A"},
        {"a single field", U::GetObjKeyByID, "@", "@"},
        {"missing skill", U::GetObjSkillByID, "A#0#0#", ""},
        {"missing transfer", U::GetTopTransferByID, "@", ""},
        {"empty identifier", U::GetObjKeyByID, "", ""},
        {"an empty field stops the split", U::GetTopTransferByID, "P1##3#", ""},
    };
    // EXPECT lets the loop go on after a mismatch, and the name tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(c.get(c.id), c.field) << c.name;
    // The closing '#' does not open a fifth field.
    EXPECT_EQ(U::FieldCount("A#0#0#0#"), 4u);
    // An empty middle field lowers the count to 2 instead of 3, which is how the board reader
    // comes to refuse "S##5#".
    EXPECT_EQ(U::FieldCount("P1##3#"), 2u);
}

}  // namespace
