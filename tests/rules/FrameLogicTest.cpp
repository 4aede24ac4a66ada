// The frame logic's rhythm and wait, and the settling pass by state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GUISystem.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "GameLayer.h"
#include "GameRunner.h"
#include "LogicSystem.h"
#include "RemoveSystem.h"
#include "SystemManager.h"
#include "engine/core/Random.h"
#include "engine/scene/Node.h"

namespace {

// rules_frame: 9 x 9 without runs but A A A at (8, 0..2); banded crate "T2" at (0, 0), two-layer jelly
// "D2" under (0, 1), lock "L" over (0, 2), double lock "L2" over (0, 3).
std::string root() {
    return GameHarness::makeAssetRoot({{1, fixture("levels", "rules_frame")}});
}

Lumo::LogicSystem* logic() {
    for (Lumo::System* s : Lumo::SystemManager::getSystemManager()->getSystems())
        if (auto* l = dynamic_cast<Lumo::LogicSystem*>(s)) return l;
    return nullptr;
}

class FrameLogicTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(logic(), nullptr); }
    GameHarness h{root()};
};

TEST_F(FrameLogicTest, RulesRunOnEverySecondFrameOfPlayOnly) {
    h.buildStill(1);
    logic()->skipFrame = false;
    h.step(5);
    EXPECT_FALSE(logic()->skipFrame) << "flipped while no level is in play";
    EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject), 0);

    db()->running = true;
    logic()->skipFrame = true;
    h.step();
    EXPECT_FALSE(logic()->skipFrame);
    EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject), 0) << "a skipped frame searched for matches";
    h.step();
    EXPECT_TRUE(logic()->skipFrame);
    EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject, "A"), 3);
    std::vector<bool> flips;
    for (int i = 0; i < 4; ++i) {
        h.step();
        flips.push_back(logic()->skipFrame);
    }
    EXPECT_EQ(flips, (std::vector<bool>{false, true, false, true}));
}

TEST_F(FrameLogicTest, NoMatchSearchWhileAMoveIsOrderedAndNotStarted) {
    for (int ordered : {6, 7}) {
        SCOPED_TRACE("state " + std::to_string(ordered));
        h.buildStill(1);
        db()->running = true;
        logic()->skipFrame = false;
        // An order without a target: the movement system leaves it waiting.
        const int64_t waiting = h.piece(4, 4);
        Board::state(waiting)->state = ordered;
        h.step(4);
        EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject), 0);
        EXPECT_EQ(h.stateOf(h.piece(8, 0)), 0);
        Board::state(waiting)->state = 0;
        h.step(2);
        EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject, "A"), 3);
        ASSERT_TRUE(h.runUntilStill());
    }
}

TEST_F(FrameLogicTest, SettlingPassByState) {
    enum Grid { kPiece, kTile, kOverlay };
    struct Case {
        const char* what;
        int r, c;
        Grid grid;
        int pending;              // pending special kind of a piece
        std::vector<int> states;  // set one after the other, one frame each
        int state;                // afterwards
        bool keepsCell;
        const char* key;
        int skill;
    } cases[] = {
        {"plain piece at its fall event frees its cell", 8, 0, kPiece, 1, {3}, 5, false, "A", 1},
        {"piece with a pending special keeps its cell", 8, 0, kPiece, kSkillRow, {3}, 5, true, "A", 1},
        {"piece with a next kind keeps its cell", 0, 0, kPiece, 1, {3}, 5, true, "T2", 1},
        {"plain piece is parked at the end", 8, 0, kPiece, 1, {3, 4}, 8, false, "A", 1},
        {"pending special: the special piece, in its cell",
         8,
         0,
         kPiece,
         kSkillRow,
         {3, 4},
         0,
         true,
         "A",
         kSkillRow},
        {"next kind: the next kind, in its cell", 0, 0, kPiece, 1, {3, 4}, 0, true, "T", 1},
        {"two-layer jelly becomes one layer", 0, 1, kTile, 1, {4}, 0, true, "D", 1},
        {"double lock becomes a lock", 0, 3, kOverlay, 1, {4}, 0, true, "L", 1},
        {"lock without next kind loses its key but stays", 0, 2, kOverlay, 1, {4}, 0, true, "", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        h.buildStill(1);  // play is off: the settling pass runs all the same
        const GridMap& grid = k.grid == kPiece  ? db()->objGrid
                              : k.grid == kTile ? db()->subGrid
                                                : db()->topGrid;
        const int64_t e = db()->cell(grid, k.r, k.c);
        ASSERT_NE(e, -1);
        Board::skill(e)->pendingSkill = k.pending;
        for (int s : k.states) {
            Board::state(e)->state = s;
            h.step();
        }
        EXPECT_EQ(h.stateOf(e), k.state);
        EXPECT_EQ(db()->cell(grid, k.r, k.c), k.keepsCell ? e : -1);
        EXPECT_EQ(Board::keyOf(e), k.key);
        EXPECT_EQ(Board::skill(e)->skillType, k.skill);
        auto* pos = Board::position(e);
        if (k.state == 8) {
            EXPECT_EQ(pos->x, -100);
            EXPECT_EQ(pos->y, -100);
            EXPECT_EQ(pos->row, -1);
            EXPECT_EQ(pos->col, -1);
            EXPECT_FALSE(Board::render(e)->node->isVisible());
        } else {
            EXPECT_EQ(pos->row, k.r);
            EXPECT_EQ(pos->col, k.c);
        }
        if (k.skill != 1) {
            EXPECT_EQ(Board::skill(e)->pendingSkill, 1);
            ASSERT_NE(Board::skill(e)->effectNode, nullptr);
        }
    }
}

// A pass on a board that has not changed since a pass that changed nothing is skipped; what the skip
// leaves must be what the full pass would have left. The board here has an empty cell under the crate at
// (0, 0) whose only source, (0, 1), is busy: every pass draws a float for that slide and moves nothing, so
// a skip that forgot the draws would shift the random stream of everything after it.
TEST(LogicPassSkip, LeavesTheBoardAndTheRandomStreamAsTheFullPass) {
    auto run = [](bool fullPasses) {
        GameHarness h{root()};
        h.buildStill(1);
        db()->running = true;
        const int64_t gone = h.piece(1, 0);
        Board::state(gone)->state = kStateParked;
        Board::position(gone)->row = Board::position(gone)->col = -1;
        db()->objGrid.set(1, 0, -1);
        Board::state(h.piece(0, 1))->state = kStateBusy;
        auto* l = logic();
        l->checkSkips = fullPasses;
        l->skippable = l->skipFaults = 0;
        h.step(200);  // the A A A at the bottom matches, the board settles, then nothing changes
        EXPECT_GT(l->skippable, 50u);
        EXPECT_EQ(l->skipFaults, 0u);
        EXPECT_EQ(db()->cell(db()->objGrid, 1, 0), -1);
        l->checkSkips = false;
        std::string cells;
        for (int r = 0; r < db()->rows; ++r)
            for (int c = 0; c < db()->cols; ++c) cells += Board::keyOf(db()->cell(db()->objGrid, r, c)) + ",";
        return std::make_pair(cells, engine::randomFloat01());
    };
    EXPECT_EQ(run(false), run(true));
}

// A piece whose search found nothing is searched again once a cell its walks read changes, the cell that
// ended a walk included. Four in a line are made by changing the cell that ended the walks of the first
// two; the special goes next to the first piece the pass searches, so it lands on the run's first cell only
// when that piece was searched again (from the changed piece, it would land on the second).
TEST_F(FrameLogicTest, ASearchComesBackWhenTheCellThatEndedItsWalkChanges) {
    struct Case {
        const char* line;
        int r[5], c[5];  // A A B A C along the line; the B turns into an A
        int skill;
    };
    const Case cases[] = {
        {"row", {4, 4, 4, 4, 4}, {0, 1, 2, 3, 4}, kSkillCol},
        {"column", {2, 3, 4, 5, 6}, {6, 6, 6, 6, 6}, kSkillRow},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        h.buildStill(1);
        db()->running = true;
        ASSERT_TRUE(h.runUntilStill());
        // No three alike in any line: neighbours differ by one colour down a column and two along a row.
        const char* colours[] = {"A", "B", "C", "D", "E"};
        for (int r = 0; r < db()->rows; ++r)
            for (int c = 0; c < db()->cols; ++c)
                if (auto* st = Board::state(h.piece(r, c)); st && st->key.size() == 1 && st->key[0] <= 'F')
                    st->key = colours[(r + 2 * c) % 5];
        const char* line[] = {"A", "A", "B", "A", "C"};
        for (int i = 0; i < 5; ++i) Board::state(h.piece(k.r[i], k.c[i]))->key = line[i];
        h.clearEvents();
        h.step(6);  // every piece searched, none matched
        ASSERT_EQ(h.count(GameEvents::kRemoveSingleObject), 0);
        Board::state(h.piece(k.r[2], k.c[2]))->key = "A";
        h.step(2);
        EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject, "A"), 4);
        EXPECT_EQ(Board::skill(h.piece(k.r[0], k.c[0]))->pendingSkill, k.skill);
        EXPECT_EQ(Board::skill(h.piece(k.r[1], k.c[1]))->pendingSkill, kSkillNone);
    }
}

// The skip trusts the count of board changes; a write that escapes it is what the check mode catches.
TEST_F(FrameLogicTest, CheckModeCatchesAWriteThatWasNotCounted) {
    h.buildStill(1);
    db()->running = true;
    ASSERT_TRUE(h.runUntilStill());
    logic()->checkSkips = true;
    logic()->skipFaults = 0;
    h.step(4);
    EXPECT_EQ(logic()->skipFaults, 0u);
    Board::state(h.piece(4, 4))->state.uncounted() = kStateMarked;
    h.step(2);
    EXPECT_EQ(logic()->skipFaults, 1u);
    logic()->checkSkips = false;
}

}  // namespace

// Only states busy to ordered-to-transfer keep the board from settling, and only on an entity that still
// carries its state: one whose state was taken off does not count, though its slot may be kept.
TEST_F(FrameLogicTest, TheBoardSettlesUnlessAnEntityIsBetweenBusyAndOrderedToTransfer) {
    h.buildStill(1);
    const int64_t p = db()->objGrid.at(4, 4);
    ASSERT_GE(p, 0);
    auto* st = Board::state(p);
    for (int s = kStateIdle; s <= kStateParked; ++s) {
        st->state = s;
        EXPECT_EQ(Board::isStill(), s < kStateBusy || s > kStateOrderedToTransfer) << "state " << s;
    }
    st->state = kStateBusy;
    ASSERT_FALSE(Board::isStill());
    auto* em = Lumo::EntityManager::getEntityManager();
    const uint64_t flags = em->getEntityFlag(p);
    em->setEntityFlag(p, flags & ~uint64_t{Lumo::kState});
    EXPECT_TRUE(Board::isStill()) << "an entity without its state counted";
    em->setEntityFlag(p, flags);
    st->state = kStateIdle;
}
