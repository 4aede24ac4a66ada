// Gravity and refill: falls, drop-ins, blockers, holes, diagonal slides and transfers.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "GUISystem.h"
#include "GameHarness.h"
#include "GameLayer.h"
#include "GameRunner.h"
#include "MoveLogic.h"
#include "engine/core/Random.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

// 9 x 9 boards on a filler without runs, spawning only ice "Q" (which never matches).
enum Level {
    kFall = 1,  // swapping (7, 2) and (8, 2) makes two rows of three at the bottom of columns 0 to 2
    kCrate,     // crate "T" at (5, 4); swapping (7, 5) and (8, 5) makes A A A at (8, 3..5)
    kRock,      // the same with rock "R" at (5, 4)
    kHoles,  // hole at (2, 1) over a match-to-be at (3, 0..2); walled tile "W" at (6, 5) in one at (6, 4..6)
    kSlide,  // rock at (5, 4)
    kSlideLeft,   // rocks at (5, 3) and (5, 4)
    kSlideRight,  // rocks at (5, 4) and (5, 5)
    kTransfer,    // receiving end (transfer 1) over (0, 4), its sending end under (8, 1)
};

std::string root() {
    static const std::string r = [] {
        const std::string dir = std::string(VANTREL_FIXTURES);
        const char* names[] = {"fall",  "block_T",    "block_R",     "holes",
                               "slide", "slide_left", "slide_right", "transfer"};
        std::map<int, std::string> levels;
        for (int i = 0; i < 8; ++i) levels[i + 1] = dir + "/levels/rules_" + names[i] + ".json";
        // The tile table with a walled tile "W": playable, but nothing moves into or through it.
        return GameHarness::makeAssetRoot(levels, {{"GameSub.csv", dir + "/csv/rules_GameSub.csv"}});
    }();
    return r;
}

Lumo::EntityManager* store() {
    return Lumo::EntityManager::getEntityManager();
}

void restart(GameHarness& h, int level, bool running) {
    if (running) {
        h.restartLevel(level);
    } else {
        h.buildStill(level);
    }
}

// Empties a cell the way a finished plain removal does (the settling pass runs while play is off).
void vanish(GameHarness& h, int r, int c) {
    const int64_t e = h.piece(r, c);
    Board::state(e)->state = 3;
    h.step();
    Board::state(e)->state = 4;
    h.step();
    ASSERT_EQ(h.piece(r, c), -1);
    ASSERT_EQ(h.stateOf(e), 8);
}

// Seeds the engine's random source so that its next draw is below (or above) one half.
void seedNextDraw(bool low) {
    for (uint64_t seed = 1;; ++seed) {
        engine::seedRandom(seed);
        const float v = engine::randomFloat01();
        if (low ? v < 0.4f : v > 0.6f) {
            engine::seedRandom(seed);
            return;
        }
    }
}

// The column a piece started in, for every piece on the board.
std::map<int64_t, int> startColumns(const GameHarness& h) {
    std::map<int64_t, int> out;
    for (int r = 0; r < db()->rows; ++r)
        for (int c = 0; c < db()->cols; ++c)
            if (h.piece(r, c) != -1) out[h.piece(r, c)] = c;
    return out;
}

class GravityTest : public ::testing::Test {
protected:
    GameHarness h{root()};
};

TEST_F(GravityTest, ColumnEmptiedAtTheBottomFallsAndLandsTogether) {
    restart(h, kFall, true);
    std::map<int, std::vector<int64_t>> old;  // rows 0 to 6 of columns 0 and 1
    for (int c : {0, 1})
        for (int r = 0; r < 7; ++r) old[c].push_back(h.piece(r, c));
    h.swap(7, 2, 8, 2);

    // Column 1 loses both cells at once; in column 0 the lower one goes first and the busy piece above
    // it holds everything back until it has gone too. Either way the column moves in one go.
    std::map<int, bool> ordered, landed;
    const engine::Vec2 top = db()->getPosByRowCol(0, 0);
    for (int frame = 0; frame < 600 && !(landed[0] && landed[1]); ++frame) {
        h.step();
        for (int c : {0, 1}) {
            int moving = 0, idle = 0;
            for (int r = 0; r < 9; ++r) {
                const int64_t e = h.piece(r, c);
                if (h.stateOf(e) == 0) ++idle;
                if (h.stateOf(e) == 1 && Board::velocity(e)->targetRow != -1) ++moving;  // not a removal
            }
            if (!ordered[c] && moving > 0) {
                SCOPED_TRACE("column " + std::to_string(c));
                ordered[c] = true;
                EXPECT_EQ(moving, 9);
                for (int r = 2; r < 9; ++r) EXPECT_EQ(h.piece(r, c), old[c][r - 2]);
                for (int r = 0; r < 2; ++r) {
                    const int64_t e = h.piece(r, c);
                    EXPECT_EQ(Board::keyOf(e), "Q");
                    EXPECT_FLOAT_EQ(Board::position(e)->y, top.y + (2 - r) * db()->cellSize);
                }
            } else if (ordered[c] && !landed[c] && idle > 0) {
                landed[c] = true;
                EXPECT_EQ(idle, 9) << "column " << c << " landed piece by piece";
                for (int r = 0; r < 9; ++r)
                    EXPECT_EQ(Board::skeleton(h.piece(r, c))->getCurrentAnimation(), "down") << r << "," << c;
            }
        }
    }
    EXPECT_TRUE(landed[0] && landed[1]);
    ASSERT_TRUE(h.runUntilStill());
}

TEST_F(GravityTest, NonFallingPieceHoldsItsColumnAndIsFilledUnderOnlyBySlides) {
    for (Level level : {kCrate, kRock}) {
        SCOPED_TRACE(level == kCrate ? "crate" : "rock");
        restart(h, level, true);
        const std::map<int64_t, int> from = startColumns(h);
        std::vector<int64_t> upper;  // column 4 down to the blocker at row 5
        for (int r = 0; r <= 5; ++r) upper.push_back(h.piece(r, 4));
        const int64_t under = h.piece(6, 4);
        h.swap(7, 5, 8, 5);
        ASSERT_TRUE(h.runUntilStill());

        for (int r = 0; r <= 5; ++r) {
            EXPECT_EQ(h.piece(r, 4), upper[r]) << "row " << r;
            EXPECT_EQ(Board::position(upper[r])->row, r);
        }
        EXPECT_EQ(h.piece(7, 4), under);  // fell one cell into the match's gap
        const int64_t filler = h.piece(6, 4);
        ASSERT_NE(filler, -1);
        ASSERT_EQ(from.count(filler), 1u) << "a new piece reached the cell under the blocker";
        EXPECT_TRUE(from.at(filler) == 3 || from.at(filler) == 5);
        EXPECT_EQ(h.stateOf(filler), 0);
    }
}

TEST_F(GravityTest, HolesAndWalledTilesAreNeverFilled) {
    restart(h, kHoles, true);
    const std::map<int64_t, int> from = startColumns(h);
    const int64_t overHole[] = {h.piece(0, 1), h.piece(1, 1)};
    EXPECT_EQ(h.piece(2, 1), -1);
    h.swap(3, 2, 4, 2);  // A A A at (3, 0..2), under the hole at (2, 1)
    ASSERT_TRUE(h.runUntilStill());
    EXPECT_EQ(h.piece(2, 1), -1);
    EXPECT_EQ(h.piece(0, 1), overHole[0]);
    EXPECT_EQ(h.piece(1, 1), overHole[1]);
    ASSERT_NE(h.piece(3, 1), -1) << "the cell under the hole is filled by a slide";
    ASSERT_EQ(from.count(h.piece(3, 1)), 1u);
    EXPECT_NE(from.at(h.piece(3, 1)), 1);

    std::vector<int64_t> column5;
    for (int r = 0; r < 9; ++r) column5.push_back(h.piece(r, 5));
    h.swap(5, 6, 6, 6);  // A A A at (6, 4..6); the middle one stands on the walled tile
    ASSERT_TRUE(h.runUntilStill());
    h.step(20);
    EXPECT_EQ(h.piece(6, 5), -1);
    for (int r = 0; r < 9; ++r) {
        if (r == 6) continue;
        EXPECT_EQ(h.piece(r, 5), column5[r]) << "row " << r;
    }
}

TEST_F(GravityTest, SlideTakesEitherSideByTheRandomSourceOrTheOnlyFreeSide) {
    struct Case {
        Level level;
        bool lowDraw;
        int fromCol;
    } cases[] = {{kSlide, true, 3},      {kSlide, false, 5},     {kSlideLeft, true, 5},
                 {kSlideLeft, false, 5}, {kSlideRight, true, 3}, {kSlideRight, false, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE("level " + std::to_string(k.level) + (k.lowDraw ? ", low draw" : ", high draw"));
        restart(h, k.level, false);
        vanish(h, 6, 4);  // under the rock at (5, 4): no fall and no drop-in can reach it
        const int64_t left = h.piece(5, 3), right = h.piece(5, 5);
        const int64_t slider = k.fromCol == 3 ? left : right;
        const uint32_t size = store()->getEntitySize();
        seedNextDraw(k.lowDraw);
        MoveLogic::getInstance()->CheckMove();
        EXPECT_EQ(store()->getEntitySize(), size);
        EXPECT_EQ(h.piece(6, 4), slider);
        EXPECT_EQ(h.piece(5, k.fromCol), -1);
        EXPECT_EQ(h.stateOf(slider), 6);
        EXPECT_EQ(Board::velocity(slider)->targetRow, 6);
        EXPECT_EQ(Board::velocity(slider)->targetCol, 4);
        const int64_t other = k.fromCol == 3 ? right : left;
        EXPECT_EQ(h.stateOf(other), 0);

        db()->running = true;
        ASSERT_TRUE(h.runUntilStill());
        EXPECT_EQ(Board::position(slider)->row, 6);
        EXPECT_EQ(Board::position(slider)->col, 4);
        EXPECT_NE(h.piece(5, k.fromCol), -1);
    }
}

TEST_F(GravityTest, ReceivingEndIsFedFromItsSendingEndNotFromTheTop) {
    restart(h, kTransfer, false);
    vanish(h, 8, 4);
    std::vector<int64_t> column4;
    for (int r = 0; r < 8; ++r) column4.push_back(h.piece(r, 4));
    const int64_t sent = h.piece(8, 1);
    const uint32_t size = store()->getEntitySize();

    // Column 4 falls one cell; its top cell, under the receiving end, gets no drop-in, and only an idle
    // piece on the sending end is passed on.
    Board::state(sent)->state = 1;
    MoveLogic::getInstance()->CheckMove();
    for (int r = 1; r < 9; ++r) EXPECT_EQ(h.piece(r, 4), column4[r - 1]);
    EXPECT_EQ(h.piece(0, 4), -1);
    EXPECT_EQ(h.piece(8, 1), sent);
    EXPECT_EQ(store()->getEntitySize(), size);
    Board::state(sent)->state = 0;
    MoveLogic::getInstance()->CheckMove();
    EXPECT_EQ(store()->getEntitySize(), size);
    EXPECT_EQ(h.piece(0, 4), sent);
    EXPECT_EQ(h.piece(8, 1), -1);
    EXPECT_EQ(h.stateOf(sent), 7);
    EXPECT_EQ(Board::velocity(sent)->targetRow, 0);
    EXPECT_EQ(Board::velocity(sent)->targetCol, 4);

    db()->running = true;
    ASSERT_TRUE(h.runUntilStill());
    EXPECT_EQ(h.piece(0, 4), sent);
    EXPECT_EQ(Board::position(sent)->row, 0);
    EXPECT_EQ(Board::position(sent)->col, 4);
    EXPECT_FLOAT_EQ(Board::render(sent)->node->getScale(), db()->pieceScale);
    EXPECT_NE(h.piece(8, 1), -1) << "the sending end's cell is refilled later";
    EXPECT_EQ(store()->getEntitySize(), size + 1);  // one drop-in, into column 1
}

// Ends every move the pass ordered at once: the piece stands idle in its target cell.
void landAll() {
    auto* em = store();
    for (int64_t e = 0; e < em->getEntitySize(); ++e) {
        if ((em->getEntityFlag(e) & Lumo::kMaskBoard) != Lumo::kMaskBoard) continue;
        auto* st = Board::state(e);
        if (st->state != kStateOrderedToMove && st->state != kStateOrderedToTransfer) continue;
        auto* pos = Board::position(e);
        pos->row = Board::velocity(e)->targetRow;
        pos->col = Board::velocity(e)->targetCol;
        st->state = kStateIdle;
    }
}

// The query the soak checks use ("which empty cell can a piece reach") is the pass's own model: on a still
// board with holes cut around blockers, holes, walled tiles and transfer ends, a pass fills only cells the
// query calls fillable, every cell it calls fillable is filled once the passes settle, and they settle
// exactly when the query finds no such cell.
TEST_F(GravityTest, FillableCellsAreTheOnesThePassesFill) {
    auto* moves = MoveLogic::getInstance();
    for (Level level : {kFall, kCrate, kRock, kHoles, kSlide, kSlideLeft, kSlideRight, kTransfer}) {
        SCOPED_TRACE(level);
        restart(h, level, false);
        for (int r = 0; r < db()->rows; ++r)
            for (int c = 0; c < db()->cols; ++c) {
                const std::string key = h.piece(r, c) == -1 ? "" : h.keyAt(r, c);
                // Every other colour piece of the lower rows and the whole top row: falls, slides, refills.
                if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'F' && (r == 0 || (r >= 4 && (r + c) % 2)))
                    vanish(h, r, c);
            }
        auto fillable = [&] {
            std::set<std::pair<int, int>> out;
            for (int r = 0; r < db()->rows; ++r)
                for (int c = 0; c < db()->cols; ++c)
                    if (moves->canFill(r, c)) out.emplace(r, c);
            return out;
        };
        const std::set<std::pair<int, int>> first = fillable();
        ASSERT_FALSE(first.empty());
        int passes = 0;
        for (std::set<std::pair<int, int>> now = first; !now.empty() && passes < 50;
             now = fillable(), ++passes) {
            std::vector<std::pair<int, int>> empty;
            for (int r = 0; r < db()->rows; ++r)
                for (int c = 0; c < db()->cols; ++c)
                    if (h.piece(r, c) == -1) empty.emplace_back(r, c);
            moves->CheckMove();
            bool any = false;
            for (const auto& cell : empty) {
                if (h.piece(cell.first, cell.second) == -1) continue;
                any = true;
                EXPECT_EQ(now.count(cell), 1u) << "pass " << passes << " filled (" << cell.first << ","
                                               << cell.second << "), which the query called out of reach";
            }
            ASSERT_TRUE(any) << "the query found fillable cells that the pass does not touch";
            landAll();
        }
        ASSERT_LT(passes, 50);
        for (const auto& [r, c] : first)
            EXPECT_NE(h.piece(r, c), -1) << "(" << r << "," << c << ") never filled";
    }
}

}  // namespace
