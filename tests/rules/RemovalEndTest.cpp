// How a piece's removal ends when its animation does not run frame by frame as the assets intend.
#include <gtest/gtest.h>

#include <string>

#include "BoardAccess.h"
#include "BoardDump.h"
#include "DBSystem.h"
#include "GameHarness.h"
#include "TestSupport.h"
#include "engine/runtime/Director.h"

namespace {

// rules_frame: A A A at (8, 0..2) match at once; refills are ice, which never matches.
std::string frameLevel() {
    return fixture("levels", "rules_frame");
}

void expectParkedAndRefilled(GameHarness& h, const int64_t (&removed)[3]) {
    for (int64_t e : removed) {
        EXPECT_EQ(h.stateOf(e), 8) << "entity " << e;
        EXPECT_EQ(Board::position(e)->row, -1);
    }
    for (int c = 0; c < 3; ++c) {
        EXPECT_NE(h.piece(8, c), -1) << "column " << c;
        EXPECT_EQ(h.stateOf(h.piece(8, c)), 0);
    }
}

TEST(RemovalEndTest, OneLongFramePassingFallAndEndStillParksThePieces) {
    GameHarness h(GameHarness::makeAssetRoot({{1, frameLevel()}}));
    h.startLevel(1);
    const int64_t removed[3] = {h.piece(8, 0), h.piece(8, 1), h.piece(8, 2)};
    auto started = [&] {
        for (int64_t e : removed)
            if (h.stateOf(e) != 1) return false;
        return true;
    };
    for (int i = 0; i < 10 && !started(); ++i) h.step();
    ASSERT_TRUE(started()) << "the removals have started";
    // A stall in a window: the "fall" event and the end of "remove" pass within one step, before the
    // settling pass could free the cell in between.
    engine::Director::getInstance()->step(1.0f);
    ASSERT_TRUE(h.runUntilStill());
    expectParkedAndRefilled(h, removed);
}

TEST(RemovalEndTest, APieceWhoseSkeletonIsMissingIsRemovedAtOnce) {
    // The red piece's skeleton files do not exist: its node draws nothing and has no "remove" to play.
    const testsupport::TempDir tmp("csv");
    const std::string& dir = tmp.path();
    std::string table = testsupport::readFile(std::string(VANTREL_ASSETS) + "/CSV/GameObj.csv");
    const std::string from = "A,red,OBJ/basic/basic,";
    ASSERT_NE(table.find(from), std::string::npos);
    table.replace(table.find(from), from.size(), "A,red,OBJ/missing/missing,");
    testsupport::writeFile(dir + "/GameObj.csv", table);

    GameHarness h(GameHarness::makeAssetRoot({{1, frameLevel()}}, {{"GameObj.csv", dir + "/GameObj.csv"}}));
    h.startLevel(1);
    const int64_t removed[3] = {h.piece(8, 0), h.piece(8, 1), h.piece(8, 2)};
    ASSERT_TRUE(h.runUntilStill()) << "a piece that cannot play its removal must not stay busy";
    expectParkedAndRefilled(h, removed);
}

}  // namespace
