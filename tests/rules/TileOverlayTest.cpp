// What removals do to their surroundings: neighbouring obstacles, the tile underneath, the overlay on top,
// and kinds that step along their "nextlevel" chain.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "RemoveSystem.h"
#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

std::string level(const std::string& name) {
    return fixture("levels", name);
}
std::string table(const std::string& name) {
    return fixture("csv", name);
}

RemoveSystem* rules() {
    return RemoveSystem::getInstance();
}

int64_t tileAt(int row, int col) {
    auto* db = DBSystem::getInstance();
    return db->cell(db->subGrid, row, col);
}

int64_t overlayAt(int row, int col) {
    auto* db = DBSystem::getInstance();
    return db->cell(db->topGrid, row, col);
}

// Hits the piece in the cell as an effect does and lets the board settle.
void hit(GameHarness& game, int row, int col) {
    rules()->RemoveEntity(game.piece(row, col), 0, true);
    ASSERT_TRUE(game.runUntilStill());
}

class TileOverlayTest : public ::testing::Test {
protected:
    enum { kRound = 1, kTiles = 2, kReceiver = 3 };
    static std::string root;
    static void SetUpTestSuite() {
        root = GameHarness::makeAssetRoot({{kRound, level("special_round")},
                                           {kTiles, level("special_tiles")},
                                           {kReceiver, level("special_receiver")}});
    }
};
std::string TileOverlayTest::root;

// special_round: crates on the eight cells round (4,4), a banded crate at (1,7).
TEST_F(TileOverlayTest, RemovalHitsTheFourNeighboursButNotTheDiagonals) {
    struct Case {
        const char* name;
        Cell centre;
        Cells marked;
    } cases[] = {
        {"a colour piece hits round it", {4, 4}, {{3, 4}, {5, 4}, {4, 3}, {4, 5}}},
        {"a crate hits nothing", {3, 4}, {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameHarness game(root);
        game.startLevel(kRound);
        rules()->checkRound(game.piece(tc.centre.first, tc.centre.second));
        EXPECT_EQ(markedCells(), tc.marked);
    }

    // The same through a real removal: the four crates go, the diagonal ones stay where they were.
    GameHarness game(root);
    game.startLevel(kRound);
    const Cell diagonals[] = {{3, 3}, {3, 5}, {5, 3}, {5, 5}};
    int64_t before[4];
    for (int i = 0; i < 4; ++i) before[i] = game.piece(diagonals[i].first, diagonals[i].second);
    hit(game, 4, 4);
    EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, "T"), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(game.piece(diagonals[i].first, diagonals[i].second), before[i]);
        EXPECT_EQ(game.keyAt(diagonals[i].first, diagonals[i].second), "T");
    }
    for (const Cell& n : cases[0].marked) EXPECT_NE(game.keyAt(n.first, n.second), "T") << "filled again";
}

// The tile reacts only when the piece table has a row of its key that may be removed by effects.
TEST_F(TileOverlayTest, TileUnderARemovedPieceNeedsItsPieceTableRow) {
    const std::string withoutRow = GameHarness::makeAssetRoot(
        {{kTiles, level("special_tiles")}}, {{"GameObj.csv", table("special_GameObj_noD2")}});
    struct Case {
        const char* name;
        std::string assets;
        const char* keyAfter;
        int events;
    } cases[] = {
        {"shipped tables", root, "D", 1},
        {"no D2 row in the piece table", withoutRow, "D2", 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameHarness game(tc.assets);
        game.startLevel(kTiles);
        const int64_t tile = tileAt(4, 4);
        ASSERT_EQ(Board::keyOf(tile), "D2");
        hit(game, 4, 4);
        EXPECT_EQ(tileAt(4, 4), tile);
        EXPECT_EQ(Board::keyOf(tile), tc.keyAfter);
        EXPECT_EQ(game.stateOf(tile), 0);
        EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, "D2"), tc.events);
    }
}

TEST_F(TileOverlayTest, BandedCrateBecomesACrateThenGoes) {
    GameHarness game(root);
    game.startLevel(kRound);
    const int64_t crate = game.piece(1, 7);
    ASSERT_EQ(Board::keyOf(crate), "T2");

    hit(game, 1, 6);  // the neighbour
    EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, "T2"), 1);
    EXPECT_EQ(game.piece(1, 7), crate) << "it keeps its cell";
    EXPECT_EQ(Board::keyOf(crate), "T");
    EXPECT_EQ(game.stateOf(crate), 0);
    ASSERT_NE(Board::skeleton(crate), nullptr);
    EXPECT_EQ(Board::skeleton(crate)->getSkin(), "crate");

    hit(game, 1, 6);
    EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, "T"), 1);
    EXPECT_EQ(game.stateOf(crate), 8) << "parked";
    EXPECT_NE(game.piece(1, 7), crate);
    EXPECT_NE(game.piece(1, 7), -1) << "its cell was filled";
}

TEST_F(TileOverlayTest, TwoLayerJellyBecomesOneLayerThenThePlainTile) {
    GameHarness game(root);
    game.startLevel(kTiles);
    const int64_t tile = tileAt(4, 4);
    auto* node = Board::skeleton(tile);
    ASSERT_NE(node, nullptr);

    hit(game, 4, 4);
    EXPECT_EQ(Board::keyOf(tile), "D");
    EXPECT_EQ(node->getSkin(), "D");
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getCurrentAnimation(), "static");

    // The plain tile has no skeleton of its own: the node is hidden when the tile changes into it.
    rules()->RemoveEntity(game.piece(4, 4), 0, true);
    bool changed = false;
    for (int i = 0; i < 200 && !changed; ++i) {
        game.step();
        if (Board::keyOf(tile) == "S") {
            changed = true;
            EXPECT_FALSE(node->isVisible());
        }
    }
    EXPECT_TRUE(changed);
    ASSERT_TRUE(game.runUntilStill());
    EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, "D"), 1);

    hit(game, 4, 4);  // the plain tile does not react
    EXPECT_EQ(Board::keyOf(tile), "S");
    EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, "S"), 0);
}

// A lock that does not let its piece go takes the hit instead: no pop effect, the piece stays idle in its
// cell; the piece was counted once when it was marked.
TEST_F(TileOverlayTest, LockTakesTheHitForItsPiece) {
    struct Case {
        const char* name;
        Cell cell;
        bool stays;
        int pops;
    } cases[] = {{"double lock", {2, 2}, true, 0}, {"no overlay", {6, 6}, false, 1}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameHarness game(root);
        game.startLevel(kTiles);
        const int64_t piece = game.piece(tc.cell.first, tc.cell.second);
        const std::string key = Board::keyOf(piece);
        engine::Node* scene = DBSystem::getInstance()->gameScene;
        ASSERT_NE(scene, nullptr);
        const size_t children = scene->getChildren().size();
        game.clearEvents();

        rules()->RemoveEntity(piece, 0, true);
        size_t most = children;
        for (int i = 0; i < 20; ++i) {
            game.step();
            most = std::max(most, scene->getChildren().size());
        }
        ASSERT_TRUE(game.runUntilStill());
        EXPECT_EQ(most - children, static_cast<size_t>(tc.pops));
        EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, key), 1);
        EXPECT_EQ(game.piece(tc.cell.first, tc.cell.second) == piece, tc.stays);
        EXPECT_EQ(game.stateOf(piece), tc.stays ? 0 : 8);
    }
}

// L2 -> L -> emptied. A spent lock stays in the overlay grid but no longer locks or protects.
TEST_F(TileOverlayTest, DoubleLockStepsDownAndThenNoLongerLocks) {
    GameHarness game(root);
    game.startLevel(kTiles);
    const int64_t lock = overlayAt(2, 2);
    const int64_t piece = game.piece(2, 2);
    auto swapBothWays = [&] {
        game.clearEvents();
        game.swap(2, 2, 2, 3);
        game.swap(2, 3, 2, 2);
        return game.count(GameEvents::kMoveObjectNotify);
    };
    EXPECT_EQ(swapBothWays(), 0);

    hit(game, 2, 2);
    EXPECT_EQ(Board::keyOf(lock), "L");
    ASSERT_NE(Board::skeleton(lock), nullptr);
    EXPECT_EQ(Board::skeleton(lock)->getSkin(), "lock");
    EXPECT_EQ(game.piece(2, 2), piece);
    EXPECT_EQ(swapBothWays(), 0);

    hit(game, 2, 2);
    EXPECT_EQ(overlayAt(2, 2), lock);
    EXPECT_EQ(Board::keyOf(lock), "");
    EXPECT_EQ(game.piece(2, 2), piece);

    game.clearEvents();
    game.swap(2, 2, 2, 3);
    ASSERT_TRUE(game.runUntilStill());
    EXPECT_EQ(game.count(GameEvents::kMoveObjectNotify), 1);
    EXPECT_EQ(game.piece(2, 3), piece);

    const int64_t next = game.piece(2, 2);
    hit(game, 2, 2);
    EXPECT_EQ(game.stateOf(next), 8) << "nothing protects the piece under the spent lock";
    EXPECT_NE(game.piece(2, 2), next);
}

// A receiving end at the top of column 4 with no sending end: while it is there, nothing refills its cell;
// once a hit has emptied it (a table where it reacts to hits), the cell is refilled from the top.
TEST_F(TileOverlayTest, EmptiedReceivingEndNoLongerHoldsBackTheRefill) {
    const std::string assets = GameHarness::makeAssetRoot({{kReceiver, level("special_receiver")}},
                                                          {{"GameTop.csv", table("special_GameTop_recv")}});
    struct Case {
        const char* name;
        Cell hit;
        bool filled;
    } cases[] = {{"the end in place", {1, 4}, false}, {"the end hit and emptied", {0, 4}, true}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameHarness game(assets);
        game.startLevel(kReceiver);
        const int64_t end = overlayAt(0, 4);
        ASSERT_EQ(Board::keyOf(end), "P2");
        const int64_t struck = game.piece(tc.hit.first, tc.hit.second);
        hit(game, tc.hit.first, tc.hit.second);
        game.step(60);
        EXPECT_EQ(game.stateOf(struck), 8) << "the struck piece went";
        EXPECT_EQ(Board::keyOf(end), tc.filled ? "" : "P2");
        EXPECT_EQ(game.piece(0, 4) != -1, tc.filled);
        EXPECT_NE(game.piece(1, 4), -1);
    }
}

// A tile kind that takes hits but has no next kind stays as it is and goes back to idle after each hit,
// so every later removal on it marks it again and counts it again.
TEST_F(TileOverlayTest, ATileWithoutANextKindTakesEveryHit) {
    const std::string assets = GameHarness::makeAssetRoot({{kTiles, level("special_tiles")}},
                                                          {{"GameSub.csv", table("tile_GameSub_stays")}});
    GameHarness game(assets);
    game.startLevel(kTiles);
    const int64_t tile = tileAt(4, 4);
    hit(game, 4, 4);
    ASSERT_EQ(Board::keyOf(tile), "D");  // the two-layer jelly lost its first layer
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("hit " + std::to_string(round) + " on the one-layer jelly");
        game.clearEvents();
        hit(game, 4, 4);
        EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, "D"), 1);
        EXPECT_EQ(tileAt(4, 4), tile);
        EXPECT_EQ(Board::keyOf(tile), "D");
        EXPECT_EQ(Board::stateOf(tile), 0);
    }
}

}  // namespace
