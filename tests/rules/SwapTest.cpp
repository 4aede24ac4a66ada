// Touch input and the swap: when two pieces swap, the combinations that a swap of special pieces
// records, and the move event.
#include <gtest/gtest.h>

#include <string>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GUISystem.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "GameLayer.h"
#include "GameRunner.h"
#include "InputSystem.h"
#include "RemoveSystem.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

// rules_swap: 9 x 9 of five colours where no single swap makes a match; ice "Q" at (2, 2), locks "L"
// over (2, 5) and (5, 5), a hole at (6, 7). Spawns only ice.
std::string root() {
    return GameHarness::makeAssetRoot({{1, fixture("levels", "rules_swap")}});
}

// A fresh board of the fixture, in play, touches on.
void restart(GameHarness& h) {
    h.restartLevel(1);
}

engine::TouchDispatcher* touch() {
    return engine::TouchDispatcher::getInstance();
}
engine::Vec2 at(int r, int c) {
    return db()->getPosByRowCol(r, c);
}

class SwapTest : public ::testing::Test {
protected:
    GameHarness h{root()};
};

TEST_F(SwapTest, SwapHappensOnlyWhenBothPiecesMayMove) {
    enum class Setup { None, EmptyLockKey, TargetBusy };
    struct Case {
        const char* what;
        int r1, c1, r2, c2;
        Setup setup;
        bool swaps;
    } cases[] = {
        {"side by side, no match", 4, 4, 4, 5, Setup::None, true},
        {"one above the other, no match", 4, 4, 3, 4, Setup::None, true},
        {"onto ice, which may not move", 2, 1, 2, 2, Setup::None, false},
        {"ice dragged", 2, 2, 2, 3, Setup::None, false},
        {"piece under a lock dragged", 2, 5, 2, 6, Setup::None, false},
        {"onto a piece under a lock", 2, 4, 2, 5, Setup::None, false},
        {"onto a piece under a lock whose key was emptied", 5, 4, 5, 5, Setup::EmptyLockKey, true},
        {"onto a busy piece", 4, 4, 4, 5, Setup::TargetBusy, false},
        {"up from row 0", 0, 3, -1, 3, Setup::None, false},
        {"right from the last column", 3, 8, 3, 9, Setup::None, false},
        {"down from the last row", 8, 2, 9, 2, Setup::None, false},
        {"left from column 0", 4, 0, 4, -1, Setup::None, false},
        {"into a hole", 6, 6, 6, 7, Setup::None, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        restart(h);
        const int64_t a = h.piece(k.r1, k.c1), b = h.piece(k.r2, k.c2);
        ASSERT_NE(a, -1);
        if (k.setup == Setup::EmptyLockKey) Board::state(db()->cell(db()->topGrid, k.r2, k.c2))->key.clear();
        if (k.setup == Setup::TargetBusy) Board::state(b)->state = 1;

        h.swap(k.r1, k.c1, k.r2, k.c2);
        EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), k.swaps ? 1 : 0);
        if (!k.swaps) {
            EXPECT_EQ(h.stateOf(a), 0);
            EXPECT_EQ(Board::velocity(a)->targetRow, -1);
            if (k.setup == Setup::TargetBusy) Board::state(b)->state = 0;
            h.step(4);
            EXPECT_EQ(h.piece(k.r1, k.c1), a);
            continue;
        }
        EXPECT_EQ(h.stateOf(a), 6);
        EXPECT_EQ(h.stateOf(b), 6);
        EXPECT_EQ(db()->firstSwapped, a);
        EXPECT_EQ(db()->secondSwapped, b);
        ASSERT_TRUE(h.runUntilStill());
        // No match, and no swapping back.
        EXPECT_EQ(h.piece(k.r1, k.c1), b);
        EXPECT_EQ(h.piece(k.r2, k.c2), a);
        EXPECT_EQ(Board::position(a)->row, k.r2);
        EXPECT_EQ(Board::position(a)->col, k.c2);
        EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject), 0);
        EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), 1);
        // The two swapped pieces land without the landing animation.
        EXPECT_EQ(Board::skeleton(a)->getCurrentAnimation(), "static");
        EXPECT_EQ(Board::skeleton(b)->getCurrentAnimation(), "static");
    }
}

TEST_F(SwapTest, DiagonalDoesNothingAndAFingerLeftDownDragsThePieceOn) {
    restart(h);
    const int64_t p = h.piece(4, 4), above = h.piece(3, 4), next = h.piece(3, 5);
    touch()->touchBegan(at(4, 4));
    touch()->touchMoved(at(3, 5));  // the diagonal neighbour's centre lies in none of the four boxes
    EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), 0);
    EXPECT_EQ(h.stateOf(p), 0);
    touch()->touchMoved(at(3, 4));  // on into the cell straight above
    EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), 1);
    touch()->touchMoved(at(3, 4));  // tried again while both move: refused
    EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), 1);
    ASSERT_TRUE(h.runUntilStill());
    EXPECT_EQ(h.piece(3, 4), p);
    EXPECT_EQ(h.piece(4, 4), above);

    // Still the same touch: the boxes follow the selected piece to its new cell.
    touch()->touchMoved(at(3, 5));
    EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), 2);
    ASSERT_TRUE(h.runUntilStill());
    touch()->touchEnded(at(3, 5));
    EXPECT_EQ(h.piece(3, 5), p);
    EXPECT_EQ(h.piece(3, 4), next);
    EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject), 0);
}

TEST_F(SwapTest, CombinationOfTwoSpecialKinds) {
    struct Combo {
        int a, b;  // skill types of the dragged piece A and of the target B
        int code;
        bool onA;
    };
    const Combo table[] = {
        {7, 1, 7, true},  {2, 2, 6, true},   {4, 2, 6, true},    {7, 2, 8, true},    {12, 2, 3, true},
        {2, 4, 6, true},  {4, 4, 6, true},   {7, 4, 9, true},    {12, 4, 5, true},   {1, 7, 7, false},
        {2, 7, 8, false}, {4, 7, 9, false},  {7, 7, 11, false},  {12, 7, 10, false}, {2, 12, 3, true},
        {4, 12, 5, true}, {7, 12, 10, true}, {12, 12, 13, true},
    };
    const int kinds[] = {kSkillNone, kSkillRow, kSkillCol, kSkillColour, kSkillArea};
    for (int a : kinds) {
        for (int b : kinds) {
            SCOPED_TRACE("A " + std::to_string(a) + ", B " + std::to_string(b));
            Combo want{a, b, 1, true};  // pairs that are not listed make no combination
            for (const Combo& c : table)
                if (c.a == a && c.b == b) want = c;
            const InputSystem::Combination got = InputSystem::combinationFor(a, b);
            EXPECT_EQ(got.code, want.code);
            if (want.code != 1) {
                EXPECT_EQ(got.onA, want.onA);
            }

            restart(h);
            const int64_t pa = h.piece(4, 4), pb = h.piece(4, 5);
            if (a != kSkillNone) RemoveSystem::getInstance()->CheckObj(pa, a);
            if (b != kSkillNone) RemoveSystem::getInstance()->CheckObj(pb, b);
            const std::string keyA = Board::keyOf(pa), keyB = Board::keyOf(pb);
            h.swap(4, 4, 4, 5);
            EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), 1);
            auto* ka = Board::skill(pa);
            auto* kb = Board::skill(pb);
            if (want.code == 1) {
                EXPECT_EQ(ka->swapSkill, 1);
                EXPECT_EQ(kb->swapSkill, 1);
                EXPECT_EQ(ka->skillType, a);
                EXPECT_EQ(kb->skillType, b);
            } else {
                EXPECT_EQ((want.onA ? ka : kb)->swapSkill, want.code);
                EXPECT_EQ((want.onA ? kb : ka)->swapSkill, 1);
                EXPECT_EQ((want.onA ? ka : kb)->swapKey, want.onA ? keyB : keyA);
                EXPECT_EQ(ka->skillType, kSkillNone);  // both give up their special status
                EXPECT_EQ(kb->skillType, kSkillNone);
            }
            ASSERT_TRUE(h.runUntilStill());
        }
    }
}

TEST_F(SwapTest, DisabledTouchesNeitherSwapNorApplyABooster) {
    restart(h);
    GameEvents::post(GameEvents::kObjTouchFalse);
    GameEvents::postInteger(GameEvents::kUsedSkill, kBoosterBomb);
    h.clearEvents();
    const int64_t a = h.piece(4, 4);
    h.swap(4, 4, 4, 5);
    h.step(10);
    EXPECT_EQ(h.count(GameEvents::kMoveObjectNotify), 0);
    EXPECT_EQ(h.count(GameEvents::kSkillFinished), 0);
    EXPECT_EQ(h.count(GameEvents::kRemoveSingleObject), 0);
    EXPECT_EQ(h.piece(4, 4), a);

    GameEvents::post(GameEvents::kObjTouchTrue);
    h.touchDown(4, 4);  // the bomb stayed armed and goes off now
    EXPECT_EQ(h.count(GameEvents::kSkillFinished), 1);
    EXPECT_GT(h.count(GameEvents::kRemoveSingleObject), 0);
    ASSERT_TRUE(h.runUntilStill());
}

}  // namespace
