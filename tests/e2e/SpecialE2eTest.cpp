// Special pieces, combinations, a lock and a two-layer jelly, played through the vantrel binary on fixture
// boards (fixed pieces, ice refills) and read back from its trace and dump.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

#include "BinaryRun.h"
#include "GameHarness.h"
#include "TestSupport.h"

namespace {

// Levels of the asset root.
enum Level { kFour = 1, kL, kFive, kTwoColour, kLockJelly };

GameRun play(const std::string& assets, int level, const std::string& script) {
    return runBinary(assets, level, 3, script);
}

// The events after the n-th swap (n counted from 1).
std::vector<std::string> afterSwap(const GameRun& run, int n) {
    std::vector<std::string> out;
    int swaps = 0;
    for (const std::string& e : run.events) {
        if (swaps >= n) out.push_back(e);
        swaps += e == "moveObjectNotify";
    }
    return out;
}

int count(const std::vector<std::string>& events, const std::string& what) {
    int n = 0;
    for (const std::string& e : events) n += e == what;
    return n;
}

int countPrefix(const std::vector<std::string>& events, const std::string& prefix) {
    int n = 0;
    for (const std::string& e : events) n += e.rfind(prefix, 0) == 0;
    return n;
}

const rapidjson::Value& cell(const GameRun& run, int row, int col) {
    return run.dump["cells"][row][col];
}

std::string keyAt(const GameRun& run, int row, int col) {
    const auto& piece = cell(run, row, col)["piece"];
    return piece.IsObject() ? piece["key"].GetString() : "";
}

int skillAt(const GameRun& run, int row, int col) {
    const auto& piece = cell(run, row, col)["piece"];
    return piece.IsObject() ? piece["skill"].GetInt() : 0;
}

int piecesOfKey(const GameRun& run, const std::string& key) {
    int n = 0;
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) n += keyAt(run, r, c) == key;
    return n;
}

class SpecialE2eTest : public ::testing::Test {
protected:
    static std::string assets;
    static void SetUpTestSuite() {
        const std::string levels = std::string(VANTREL_FIXTURES) + "/levels/";
        assets = GameHarness::makeAssetRoot({{kFour, levels + "special_four.json"},
                                             {kL, levels + "special_l.json"},
                                             {kFive, levels + "special_five.json"},
                                             {kTwoColour, levels + "special_two_colour.json"},
                                             {kLockJelly, levels + "special_lock_jelly.json"}});
    }
    // Plays and checks that the run ended well on a still board.
    static GameRun played(int level, const std::string& script) {
        GameRun run = play(assets, level, script);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(run.dump.IsObject() && run.dump["still"].GetBool()) << run.output;
        return run;
    }
};
std::string SpecialE2eTest::assets;

TEST_F(SpecialE2eTest, FourInARowLeavesAColumnClearerThatLaterClearsItsColumn) {
    SKIP_WITHOUT_PROGRAMS();
    // Purple at (8,0) (8,1) (8,3); the purple from (7,2) is swapped down into the gap.
    const std::string first = "swap 7 2 8 2\nwait-idle\n";
    GameRun made = played(kFour, first);
    if (!made.dump.IsObject()) return;
    EXPECT_EQ(count(made.events, "removeObjectAddScore 120"), 1);  // 4 x S(4)
    EXPECT_EQ(countPrefix(made.events, "removeObjectAddScore"), 1);
    EXPECT_EQ(count(made.events, "removeSingleObject F"), 4);
    EXPECT_EQ(keyAt(made, 8, 2), "F");
    EXPECT_EQ(skillAt(made, 8, 2), 4);

    // Bringing a third purple next to the clearer's pair in column 2 matches it: its column goes.
    GameRun fired = played(kFour, first + "swap 7 1 7 2\nwait-idle\n");
    if (!fired.dump.IsObject()) return;
    const auto after = afterSwap(fired, 2);
    EXPECT_EQ(count(after, "removeObjectAddScore 60"), 1);   // the match of three
    EXPECT_EQ(count(after, "removeObjectAddScore 300"), 1);  // one S(6) for the column
    EXPECT_EQ(countPrefix(after, "removeObjectAddScore"), 2);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(keyAt(fired, r, 2), "Q") << "row " << r << ": column 2 was refilled";
}

TEST_F(SpecialE2eTest, AnLLeavesAnAreaClearerAtItsCorner) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun run = played(kL, "swap 8 2 8 3\nwait-idle\n");
    if (!run.dump.IsObject()) return;
    EXPECT_EQ(count(run.events, "removeObjectAddScore 200"), 1);  // 5 x S(5), once
    EXPECT_EQ(countPrefix(run.events, "removeObjectAddScore"), 1);
    EXPECT_EQ(count(run.events, "removeSingleObject F"), 5);
    EXPECT_EQ(keyAt(run, 8, 2), "F");
    EXPECT_EQ(skillAt(run, 8, 2), 12);
}

TEST_F(SpecialE2eTest, ColourClearerSwappedWithOrangeTakesEveryOrange) {
    SKIP_WITHOUT_PROGRAMS();
    const std::string first = "swap 7 2 8 2\nwait-idle\n";  // five purples in row 8
    GameRun made = played(kFive, first);
    if (!made.dump.IsObject()) return;
    EXPECT_EQ(count(made.events, "removeObjectAddScore 200"), 1);
    ASSERT_EQ(keyAt(made, 8, 2), "G");
    EXPECT_EQ(skillAt(made, 8, 2), 7);
    ASSERT_EQ(keyAt(made, 8, 3), "B");
    const int oranges = piecesOfKey(made, "B");

    GameRun fired = played(kFive, first + "swap 8 2 8 3\nwait-idle\n");
    if (!fired.dump.IsObject()) return;
    const auto after = afterSwap(fired, 2);
    EXPECT_EQ(count(after, "removeSingleObject B"), oranges);
    EXPECT_EQ(count(after, "removeSingleObject G"), 1);
    EXPECT_EQ(count(after, "removeObjectAddScore 600"), 1);  // S(8), once
    EXPECT_EQ(piecesOfKey(fired, "B"), 0);
    EXPECT_EQ(piecesOfKey(fired, "G"), 0);
}

TEST_F(SpecialE2eTest, TwoColourClearersClearTheWholeBoard) {
    SKIP_WITHOUT_PROGRAMS();
    // One swap completes a five in row 8 and another in row 7: both swapped pieces turn colour clearers.
    const std::string first = "swap 7 2 8 2\nwait-idle\n";
    GameRun made = played(kTwoColour, first);
    if (!made.dump.IsObject()) return;
    EXPECT_EQ(count(made.events, "removeObjectAddScore 200"), 2);
    EXPECT_EQ(skillAt(made, 7, 2), 7);
    EXPECT_EQ(skillAt(made, 8, 2), 7);

    GameRun fired = played(kTwoColour, first + "swap 7 2 8 2\nwait-idle\n");
    if (!fired.dump.IsObject()) return;
    const auto after = afterSwap(fired, 2);
    EXPECT_EQ(countPrefix(after, "removeSingleObject"), 81);  // every cell once
    EXPECT_EQ(count(after, "removeObjectAddScore 900"), 1);   // S(8) + 300
    EXPECT_EQ(countPrefix(after, "removeObjectAddScore"), 1);
    EXPECT_EQ(piecesOfKey(fired, "Q"), 81) << "the whole board was refilled";
}

TEST_F(SpecialE2eTest, LockTakesTheHitAndJellyLosesALayer) {
    SKIP_WITHOUT_PROGRAMS();
    // Three purples in row 8: (8,0) under a lock, (8,1) on a two-layer jelly.
    GameRun run = played(kLockJelly, "swap 7 2 8 2\nwait-idle\n");
    if (!run.dump.IsObject()) return;
    EXPECT_EQ(count(run.events, "removeObjectAddScore 60"), 1);
    EXPECT_EQ(count(run.events, "removeSingleObject F"), 3);  // the locked one counts when it is marked
    EXPECT_EQ(count(run.events, "removeSingleObject D2"), 1);
    EXPECT_EQ(count(run.events, "removeSingleObject D"), 0);
    EXPECT_EQ(keyAt(run, 8, 0), "F") << "the locked piece stays";
    EXPECT_TRUE(cell(run, 8, 0)["overlay"].IsString());
    EXPECT_STREQ(cell(run, 8, 0)["overlay"].GetString(), "") << "the one-hit lock is spent";
    EXPECT_STREQ(cell(run, 8, 1)["tile"].GetString(), "D");
    EXPECT_NE(keyAt(run, 8, 1), "F");
}

}  // namespace
