// Long runs of random legal swaps on shipped levels: after every settle the board is whole and the
// store does not grow without bound.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "BoardAccess.h"
#include "BoardDump.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "GameHarness.h"
#include "GameObjData.h"
#include "InputSystem.h"
#include "MoveLogic.h"

namespace {

// Every playable cell holds one idle piece that knows its cell; no piece is in two cells; every piece
// that is not on the board is parked.
void expectWholeBoard(const GameHarness& h, const std::string& when) {
    SCOPED_TRACE(when);
    auto* em = Lumo::EntityManager::getEntityManager();
    std::set<int64_t> onBoard;
    for (int r = 0; r < db()->rows; ++r) {
        for (int c = 0; c < db()->cols; ++c) {
            const int64_t e = h.piece(r, c);
            if (MoveLogic::getInstance()->isNullGrid(r, c)) {
                EXPECT_EQ(e, -1) << "hole " << r << "," << c;
                continue;
            }
            ASSERT_NE(e, -1) << "empty cell " << r << "," << c;
            EXPECT_EQ(Board::stateOf(e), 0) << r << "," << c;
            EXPECT_EQ(Board::position(e)->row, r);
            EXPECT_EQ(Board::position(e)->col, c);
            EXPECT_TRUE(onBoard.insert(e).second) << "entity " << e << " in two cells";
        }
    }
    int pieces = 0;
    for (int64_t e = 0; e < em->getEntitySize(); ++e) {
        const int s = Board::stateOf(e);
        EXPECT_FALSE(s >= 1 && s <= 7) << "entity " << e << " in state " << s;
        if (Board::state(e)->layer != 0) continue;
        ++pieces;
        if (!onBoard.count(e)) {
            EXPECT_EQ(s, 8) << "piece " << e << " neither on the board nor parked";
        }
    }
    // Parked pieces are reused, so the pieces never come to twice the cells.
    EXPECT_LE(pieces, 2 * db()->rows * db()->cols);
}

TEST(SoakTest, RandomSwapsKeepTheBoardWhole) {
    // Plain tiles; 11 is 8 x 8, 13 has holes, 36 has many locks (runs of locked pieces at the start).
    const int levels[] = {1, 3, 11, 13, 36};
    std::map<int, std::string> files;
    for (int n : levels) files[n] = std::string(VANTREL_ASSETS) + "/Level/" + std::to_string(n) + ".json";
    const std::string root = GameHarness::makeAssetRoot(files);
    for (int level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameHarness h(root, 1000 + level);
        h.startLevel(level);
        ASSERT_GT(h.settle(), 0);
        expectWholeBoard(h, "start");
        std::mt19937 pick(level);
        int frames = 0, swaps = 0;
        while (frames < 3000 && !HasFailure()) {
            std::uniform_int_distribution<int> row(0, db()->rows - 1), col(0, db()->cols - 1), dir(0, 3);
            const int r = row(pick), c = col(pick);
            static const int dr[] = {-1, 1, 0, 0}, dc[] = {0, 0, -1, 1};
            const int d = dir(pick);
            if (!InputSystem::canSwap(h.piece(r, c), h.piece(r + dr[d], c + dc[d]))) continue;
            h.swap(r, c, r + dr[d], c + dc[d]);
            ++swaps;
            const int used = h.settle();
            ASSERT_GT(used, 0) << "board never settled after swap " << swaps << ": " << boardDumpJson(frames);
            frames += used;
            expectWholeBoard(h, "after swap " + std::to_string(swaps));
        }
        EXPECT_GT(swaps, 10);
    }
}

}  // namespace
