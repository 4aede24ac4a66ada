// Match detection: runs and crossing shapes, the special kind a match earns and where, its score, and
// marking.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GUISystem.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "GameLayer.h"
#include "GameRunner.h"
#include "RemoveLogic.h"
#include "RemoveSystem.h"
#include "engine/core/Log.h"

namespace {

using Cell = std::pair<int, int>;
using Cells = std::vector<Cell>;

// 6 x 6 boards of red "A" shapes on a filler without runs; built still, so nothing matches by itself.
enum Level {
    kThree = 1,  // A at (2, 1..3); ice Q at (4, 1..3)
    kFourH,      // A at (2, 0..3)
    kFourV,      // A at (0..3, 2)
    kFiveV,      // A at (0..4, 2)
    kSixH,       // A at (2, 0..5)
    kL,          // (1..3, 1) and (3, 2..3)
    kT,          // (1, 1..3) and (2..3, 2)
    kCross,      // (1..3, 2) and (2, 1..3)
    kCross5,     // (2, 0..4) and (1..3, 2)
    kSwap4H,     // swapping (2, 2) down makes A at (3, 0..3)
    kSwap4V,     // swapping (2, 1) right makes A at (0..3, 2)
    kLocked,     // A at (2, 1..3) under locks L, L2, L
};

std::string root() {
    const char* names[] = {"three", "four_h", "four_v", "five_v", "six_h",  "l",
                           "t",     "cross",  "cross5", "swap4h", "swap4v", "locked"};
    std::map<int, std::string> levels;
    for (int i = 0; i < 12; ++i) levels[i + 1] = fixture("levels", std::string("rules_m_") + names[i]);
    return GameHarness::makeAssetRoot(levels);
}

RemoveSystem* rs() {
    return RemoveSystem::getInstance();
}

Cells cellsOf(const GameHarness& h, const EntityList& list) {
    Cells out;
    for (int64_t e : list) {
        auto* pos = Board::position(e);
        out.push_back(pos ? Cell{pos->row, pos->col} : Cell{-9, -9});
        EXPECT_EQ(h.piece(out.back().first, out.back().second), e);
    }
    return out;
}

class MatchTest : public ::testing::Test {
protected:
    GameHarness h{root()};
};

TEST_F(MatchTest, RunsListNearestFirstOnEachSide) {
    struct Case {
        const char* what;
        Level level;
        Cell from;
        bool alongRow;  // getColChain (along the row) or getRowChain (down the column)
        Cells want;
    } cases[] = {
        {"row of four from its third piece", kFourH, {2, 2}, true, {{2, 1}, {2, 0}, {2, 2}, {2, 3}}},
        {"column of five from its middle", kFiveV, {2, 2}, false, {{1, 2}, {0, 2}, {2, 2}, {3, 2}, {4, 2}}},
        {"across the row of four: the piece alone", kFourH, {2, 2}, false, {{2, 2}}},
        {"ice may not be matched", kThree, {4, 2}, true, {{4, 2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        h.buildStill(k.level);
        EntityList list;
        const int64_t p = h.piece(k.from.first, k.from.second);
        k.alongRow ? rs()->getColChain(p, list) : rs()->getRowChain(p, list);
        EXPECT_EQ(cellsOf(h, list), k.want);
    }

    // A piece that is still falling keeps its equal neighbours from matching until it has landed.
    h.buildStill(kThree);
    Board::state(h.piece(2, 3))->state = 1;
    EXPECT_FALSE(RemoveLogic::getInstance()->UpEntity(h.piece(2, 1)));
    Board::state(h.piece(2, 3))->state = 0;
    EXPECT_TRUE(RemoveLogic::getInstance()->UpEntity(h.piece(2, 1)));
    EXPECT_FALSE(RemoveLogic::getInstance()->UpEntity(h.piece(4, 1))) << "three ice pieces";
}

TEST_F(MatchTest, CrossingShapesListTheirPiecesInOrder) {
    struct Case {
        const char* what;
        Level level;
        Cell from;
        Cells want;
        Cell cross;  // {-1, -1}: no crossing
    } cases[] = {
        {"L from the top of its column", kL, {1, 1}, {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}, {3, 1}},
        {"L from the end of its row", kL, {3, 3}, {{3, 2}, {3, 1}, {2, 1}, {1, 1}, {3, 3}}, {3, 1}},
        {"T from the end of its bar", kT, {1, 1}, {{1, 1}, {1, 2}, {2, 2}, {3, 2}, {1, 3}}, {1, 2}},
        {"cross from its top", kCross, {1, 2}, {{1, 2}, {2, 2}, {2, 1}, {2, 3}, {3, 2}}, {2, 2}},
        {"five in a line: the line alone",
         kFiveV,
         {0, 2},
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}},
         {-1, -1}},
        {"three in a row: the row alone", kThree, {2, 1}, {{2, 1}, {2, 2}, {2, 3}}, {-1, -1}},
        {"a single piece: nothing", kThree, {0, 0}, {}, {-1, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        h.buildStill(k.level);
        EntityList list;
        int64_t cross = -1;
        rs()->getColAndRowChain(h.piece(k.from.first, k.from.second), list, cross);
        EXPECT_EQ(cellsOf(h, list), k.want);
        EXPECT_EQ(cross, k.cross.first < 0 ? -1 : h.piece(k.cross.first, k.cross.second));
    }
}

TEST_F(MatchTest, MatchMarksItsShapeEarnsOneSpecialAndScoresOnce) {
    struct Case {
        const char* what;
        Level level;
        Cell from;     // the piece whose search finds the match
        Cell swapped;  // the first swapped piece; {-1, -1}: no swap recorded
        int marked;
        Cell special;  // {-1, -1}: none
        int kind;
        int score;
    } cases[] = {
        {"three", kThree, {2, 1}, {-1, -1}, 3, {-1, -1}, 0, 60},
        {"row of four made by a swap: the swapped piece", kFourH, {2, 0}, {2, 2}, 4, {2, 2}, kSkillCol, 120},
        {"column of four made by a swap: the swapped piece",
         kFourV,
         {0, 2},
         {1, 2},
         4,
         {1, 2},
         kSkillRow,
         120},
        {"row of four without a swap: the left neighbour",
         kFourH,
         {2, 2},
         {-1, -1},
         4,
         {2, 1},
         kSkillCol,
         120},
        {"row of four from its leftmost piece", kFourH, {2, 0}, {-1, -1}, 4, {2, 0}, kSkillCol, 120},
        {"swap record elsewhere: the first piece", kFourH, {2, 1}, {5, 5}, 4, {2, 0}, kSkillCol, 120},
        {"five in a column", kFiveV, {0, 2}, {-1, -1}, 5, {0, 2}, kSkillColour, 200},
        {"six in a row", kSixH, {2, 0}, {-1, -1}, 6, {2, 0}, kSkillColour, 200},
        {"L: the corner", kL, {1, 1}, {3, 1}, 5, {3, 1}, kSkillArea, 200},
        {"T: the crossing", kT, {1, 1}, {-1, -1}, 5, {1, 2}, kSkillArea, 200},
        {"cross: the crossing", kCross, {1, 2}, {-1, -1}, 5, {2, 2}, kSkillArea, 200},
        {"cross with a row of five: colour clearer", kCross5, {1, 2}, {-1, -1}, 7, {2, 2}, kSkillColour, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        h.buildStill(k.level);
        const int64_t swapped = k.swapped.first < 0 ? -1 : h.piece(k.swapped.first, k.swapped.second);
        db()->firstSwapped = swapped;
        const int64_t special = k.special.first < 0 ? -1 : h.piece(k.special.first, k.special.second);

        EXPECT_TRUE(RemoveLogic::getInstance()->UpEntity(h.piece(k.from.first, k.from.second)));
        EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject, "A"), k.marked);
        EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject), k.marked);
        EXPECT_EQ(h.scores(), std::vector<int>{k.score});
        int marked = 0;
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 6; ++c) {
                const int64_t e = h.piece(r, c);
                if (h.stateOf(e) != 0) {
                    EXPECT_EQ(h.stateOf(e), 2);
                    EXPECT_EQ(Board::keyOf(e), "A");
                    ++marked;
                }
                EXPECT_EQ(Board::skill(e)->pendingSkill, e == special ? k.kind : kSkillNone) << r << "," << c;
            }
        }
        EXPECT_EQ(marked, k.marked);
        // A crossing that puts its special on a swapped piece clears that swap record.
        if (k.kind == kSkillArea && swapped == special) {
            EXPECT_EQ(db()->firstSwapped, -1);
        }
    }
}

TEST_F(MatchTest, SwapIntoFourLeavesTheSpecialInTheSwappedPiecesCell) {
    struct Case {
        Level level;
        int r1, c1, r2, c2;  // the dragged red piece goes to (r2, c2)
        int kind;
        Cell end;  // where it rests: the row clearer falls on into the freed cell under it
    } cases[] = {{kSwap4H, 2, 2, 3, 2, kSkillCol, {3, 2}}, {kSwap4V, 2, 1, 2, 2, kSkillRow, {3, 2}}};
    for (const Case& k : cases) {
        SCOPED_TRACE("level " + std::to_string(k.level));
        h.restartLevel(k.level);
        const int64_t red = h.piece(k.r1, k.c1);
        h.swap(k.r1, k.c1, k.r2, k.c2);
        ASSERT_TRUE(h.runUntilStill());
        EXPECT_EQ(h.piece(k.end.first, k.end.second), red);
        EXPECT_EQ(h.stateOf(red), 0);
        EXPECT_EQ(Board::keyOf(red), "A");
        EXPECT_EQ(Board::skill(red)->skillType, k.kind);
        auto* effect = Board::skill(red)->effectNode;
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getParent(), Board::render(red)->node);
        EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject, "A"), 4);
        EXPECT_EQ(h.scores(), std::vector<int>{120});
    }
}

TEST_F(MatchTest, RunOfLockedPiecesGoesOnceItsLocksAreSpent) {
    // Each lock takes the hit for its piece, which stays idle in the run; later passes find the run again
    // while the locks still react. That must not keep the locks from ever finishing.
    h.restartLevel(kLocked);
    const int64_t red[] = {h.piece(2, 1), h.piece(2, 2), h.piece(2, 3)};
    ASSERT_TRUE(h.runUntilStill());
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Board::keyOf(db()->cell(db()->topGrid, 2, c)), "") << "lock " << c;
    // The outer locks were spent by the first hit and let their pieces go; the double lock took two.
    EXPECT_EQ(h.stateOf(red[0]), 8);
    EXPECT_EQ(h.piece(2, 2), red[1]);
    EXPECT_EQ(h.stateOf(red[1]), 0);
    EXPECT_EQ(h.stateOf(red[2]), 8);
    // Matched twice, once per round of locks, not once per pass while the locks reacted.
    EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject, "A"), 6);
    EXPECT_EQ(h.scores(), (std::vector<int>{60, 60}));
}

TEST_F(MatchTest, APieceStandingInTwoCellsDoesNotMatchWithItself) {
    // Between the two landings of a swap whose combination waits, the landed piece is in its old cell too.
    h.buildStill(kThree);
    const int64_t left = h.piece(2, 1), middle = h.piece(2, 2);
    db()->objGrid.set(2, 2, left);  // (2, 1) and (2, 2) both name the same piece; (2, 3) is a third "A"
    EntityList run;
    rs()->getColChain(left, run);
    EXPECT_EQ(run.size(), 1u);
    EXPECT_FALSE(RemoveLogic::getInstance()->UpEntity(left));
    db()->objGrid.set(2, 2, middle);
}

TEST_F(MatchTest, AMarkedPieceIsNotMarkedAgain) {
    h.buildStill(kThree);
    EXPECT_TRUE(RemoveLogic::getInstance()->UpEntity(h.piece(2, 2)));
    ASSERT_EQ(h.count(GameEvents::kRemoveSingleObject), 3);
    for (int c = 1; c <= 3; ++c) {
        rs()->RemoveEntity(h.piece(2, c), 0, false);
        rs()->RemoveEntity(h.piece(2, c), 0, true);
        EXPECT_FALSE(RemoveLogic::getInstance()->UpEntity(h.piece(2, c)));
    }
    rs()->RemoveEntity(-1, 0, true);
    EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject), 3);
    EXPECT_EQ(h.scores().size(), 1u);
}

// A score-table value near the int limit overflowed when multiplied by the length of its run; it is read
// clamped to the table's range, and said so once.
TEST(MatchScoreTable, ValuesBeyondTheRangeAreClampedWithOneLine) {
    const std::string dir = GameHarness::makeAssetRoot(
        {{kThree, std::string(VANTREL_FIXTURES) + "/levels/rules_m_three.json"}},
        {{"ScoreSettlement.csv", std::string(VANTREL_FIXTURES) + "/csv/score_huge.csv"}});
    GameHarness h{dir};
    std::vector<std::string> logged;
    engine::setLogSink([&](const std::string& line) { logged.push_back(line); });
    for (int round = 0; round < 2; ++round) {
        h.buildStill(kThree);
        EXPECT_TRUE(RemoveLogic::getInstance()->UpEntity(h.piece(2, 2)));
        EXPECT_EQ(h.scores(), std::vector<int>{RemoveSystem::kMaxScoreValue * 3});
    }
    engine::setLogSink(nullptr);
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& l) {
                                return l ==
                                       "score: CSV/ScoreSettlement.csv: record 3 is 2147483647, beyond 0 "
                                       "to 1000000; read as 1000000";
                            }),
              1);
}

// While a colour combination waits to fire, the piece that landed first is still recorded in the cell it
// left. Row 8 of a board of rocks is A A B A A under C C A: the first swap makes a five and leaves the
// colour clearer at (8, 2) with C C falling in beside it; the second swap starts the combination.
class StaleCellTest : public ::testing::Test {
protected:
    static std::string root() {
        static const std::string r = GameHarness::makeAssetRoot(
            {{1, std::string(VANTREL_FIXTURES) + "/levels/rules_stale_cell.json"}});
        return r;
    }
    void SetUp() override {
        h.startLevel(1);
        h.swap(8, 2, 7, 2);
        ASSERT_TRUE(h.runUntilStill());
        ASSERT_EQ(h.keyAt(8, 2), "G");
        ASSERT_EQ(h.keyAt(8, 0), "C");
        ASSERT_EQ(h.keyAt(8, 1), "C");
        h.clearEvents();
        h.swap(8, 2, 8, 1);
    }
    // A cell whose recorded piece stands in another cell, found by stepping into the wait.
    bool stepToStaleCell(Cell& stale, Cell& real) {
        for (int frame = 0; frame < 60; ++frame) {
            for (const auto& [row, cells] : db()->objGrid)
                for (const auto& [col, e] : cells) {
                    auto* pos = Board::position(e);
                    if (!pos || (pos->row == row && pos->col == col)) continue;
                    if (Board::stateOf(e) != 0) continue;  // a falling piece is not idle
                    stale = {row, col}, real = {pos->row, pos->col};
                    return true;
                }
            h.step();
        }
        return false;
    }
    GameHarness h{root()};
};

TEST_F(StaleCellTest, ARunDoesNotCountAPieceInTheCellItLeft) {
    ASSERT_TRUE(h.runUntilStill());
    for (int s : h.scores()) EXPECT_NE(s, 60) << "a three of two real C pieces";
    EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), 1);
}

TEST_F(StaleCellTest, ADragOntoTheCellALandedPieceLeftSwapsNothing) {
    Cell stale, real;
    ASSERT_TRUE(stepToStaleCell(stale, real));
    h.swap(real.first, real.second, stale.first, stale.second);
    EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), 1) << "only the swap that started the combination";
    ASSERT_TRUE(h.runUntilStill());
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) EXPECT_NE(h.stateOf(h.piece(r, c)), 1) << r << "," << c << " left busy";
}

}  // namespace
