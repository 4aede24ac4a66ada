// Boosters armed from the booster bar ("USEDSKILL") and applied by the next touch on the board.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "RemoveSystem.h"
#include "engine/runtime/TouchDispatcher.h"

namespace {

std::string level(const std::string& name) {
    return fixture("levels", name);
}

// Keeps the order in which the events were recorded, so a caller can compare sequences and not
// just counts. A name that was never posted gives an empty vector.
std::vector<std::string> payloads(const GameHarness& game, const char* name) {
    std::vector<std::string> out;
    for (const auto& e : game.events())
        if (e.name == name) out.push_back(e.payload);
    return out;
}

void arm(int booster) {
    GameEvents::postInteger(GameEvents::kUsedSkill, booster);
}

class BoosterTest : public ::testing::Test {
protected:
    // Level numbers under which the two fixtures are registered in the asset root; startLevel
    // takes the same numbers.
    enum { kGrid = 1, kRock = 2 };
    static std::string root;
    // The asset root is built once for the suite and only its path is shared. Each test or case
    // creates its own GameHarness from it, so no board carries over.
    static void SetUpTestSuite() {
        root = GameHarness::makeAssetRoot({{kGrid, level("special_grid")}, {kRock, level("special_rock")}});
    }
};
std::string BoosterTest::root;

TEST_F(BoosterTest, BoosterOnAColourPieceGoesOffOnceAndDisarms) {
    // Both bounds are inclusive: square(2, 6, 2, 6) is 5 x 5, or 25 cells. For the corner target
    // (0, 0) the same reach of two cells is cut off by the board edge, which leaves square(0, 2,
    // 0, 2), or 9 cells.
    auto square = [](int r0, int r1, int c0, int c1) {
        return cellsWhere([=](int r, int c) { return r >= r0 && r <= r1 && c >= c0 && c <= c1; });
    };
    // The marked cells must match exactly, neither more nor fewer, and scores lists the score
    // payloads in posting order. The row clearer case therefore also shows that the bomb does not
    // set off the row: (4, 0) lies outside the expected square.
    struct Case {
        const char* name;
        int booster;
        Cell target;
        int kindBefore;
        Cells marked;
        std::vector<int> scores;
    } cases[] = {
        {"impact wave",
         kBoosterImpactWave,
         {4, 4},
         kSkillNone,
         cellsWhere([](int r, int c) { return r == 4 || c == 4; }),
         {300, 300}},
        {"bomb", kBoosterBomb, {4, 4}, kSkillNone, square(2, 6, 2, 6), {400}},
        {"bomb in the corner", kBoosterBomb, {0, 0}, kSkillNone, square(0, 2, 0, 2), {400}},
        {"bomb on a row clearer", kBoosterBomb, {4, 4}, kSkillRow, square(2, 6, 2, 6), {400}},
        {"colour ball", kBoosterColourBall, {4, 4}, kSkillNone, {}, {}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameHarness game(root);
        game.startLevel(kGrid);
        const int r = tc.target.first, c = tc.target.second;
        const int64_t piece = game.piece(r, c);
        if (tc.kindBefore != kSkillNone) RemoveSystem::getInstance()->CheckObj(piece, tc.kindBefore);
        // Keys are read before the touch, while the pieces are still in place. For (4, 4) this
        // gives 1 + 4 + 4 + 4 + 4 = 17 keys, the same number as the cells in row 4 and column 4
        // together.
        std::vector<std::string> waveOrder{game.keyAt(r, c)};  // centre, column down, up, row right, left
        for (int i = r + 1; i < 9; ++i) waveOrder.push_back(game.keyAt(i, c));
        for (int i = r - 1; i >= 0; --i) waveOrder.push_back(game.keyAt(i, c));
        for (int i = c + 1; i < 9; ++i) waveOrder.push_back(game.keyAt(r, i));
        for (int i = c - 1; i >= 0; --i) waveOrder.push_back(game.keyAt(r, i));
        arm(tc.booster);
        // Drops what the set-up and the arming posted, so that the counts below belong to the
        // touch alone.
        game.clearEvents();

        game.touchDown(r, c);
        EXPECT_EQ(game.count(GameEvents::kSkillFinished), 1);
        // No frame has run since the touch, so the cells have to be marked while the touch itself
        // is handled.
        EXPECT_EQ(markedCells(), tc.marked);
        std::vector<int> scores;
        for (const auto& s : payloads(game, GameEvents::kRemoveObjectAddScore))
            scores.push_back(std::stoi(s));
        EXPECT_EQ(scores, tc.scores);
        if (tc.booster == kBoosterImpactWave) {
            EXPECT_EQ(payloads(game, GameEvents::kRemoveSingleObject), waveOrder);
        }
        // The colour ball clears nothing by itself: the piece takes the new key and kind but stays
        // idle, which fits the empty mark and score lists of its case.
        if (tc.booster == kBoosterColourBall) {
            EXPECT_EQ(Board::keyOf(piece), "G");
            EXPECT_EQ(Board::skill(piece)->skillType, kSkillColour);
            EXPECT_EQ(game.stateOf(piece), 0);
        }
        // The board has to settle first, or marks left by the booster would be taken for an effect
        // of the second touch.
        ASSERT_TRUE(game.runUntilStill());

        game.clearEvents();
        game.touchDown(8, 8);
        EXPECT_EQ(game.count(GameEvents::kSkillFinished), 0) << "disarmed";
        EXPECT_TRUE(markedCells().empty());
    }
}

// special_rock: a rock at (4,4), a crate at (8,8).
TEST_F(BoosterTest, BoosterStaysArmedOverAColourClearerOrAnObstacle) {
    struct Case {
        const char* name;
        Cell target;
        bool makeColourClearer;
    } cases[] = {{"colour clearer", {2, 2}, true}, {"rock", {4, 4}, false}, {"crate", {8, 8}, false}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameHarness game(root);
        game.startLevel(kRock);
        if (tc.makeColourClearer)
            RemoveSystem::getInstance()->CheckObj(game.piece(tc.target.first, tc.target.second),
                                                  kSkillColour);
        // Armed once for both touches below; the second can only work if the first did not use the
        // booster up.
        arm(2);
        game.clearEvents();
        game.touchDown(tc.target.first, tc.target.second);
        EXPECT_EQ(game.count(GameEvents::kSkillFinished), 0);
        EXPECT_TRUE(markedCells().empty());

        game.touchDown(6, 6);
        EXPECT_EQ(game.count(GameEvents::kSkillFinished), 1) << "still armed for the next touch";
        EXPECT_FALSE(markedCells().empty());
        EXPECT_TRUE(game.runUntilStill());
    }
}

TEST_F(BoosterTest, ArmingKeepsTheLastValidChoice) {
    // Marks a post without a payload. It has to differ from the values posted as payloads, and -1
    // is one of those.
    constexpr int kNoPayload = -1000;
    // Unknown and negative values leave the bomb armed, while kBoosterNone and an event without a
    // payload disarm it.
    struct Case {
        const char* name;
        std::vector<int> posts;
        bool applies;
    } cases[] = {{"bomb", {kBoosterBomb}, true},
                 {"bomb, then an unknown value", {kBoosterBomb, 7}, true},
                 {"bomb, then a negative value", {kBoosterBomb, -1}, true},
                 {"bomb, then none", {kBoosterBomb, kBoosterNone}, false},
                 {"bomb, then the event without a payload", {kBoosterBomb, kNoPayload}, false}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameHarness game(root);
        game.startLevel(kGrid);
        for (int p : tc.posts) {
            if (p == kNoPayload) {
                GameEvents::post(GameEvents::kUsedSkill);
            } else {
                arm(p);
            }
        }
        game.clearEvents();
        game.touchDown(4, 4);
        EXPECT_EQ(game.count(GameEvents::kSkillFinished), tc.applies ? 1 : 0);
        // 25 is the bomb's full 5 x 5 square around (4, 4), so the count also shows that the
        // earlier choice survived unchanged.
        EXPECT_EQ(markedCells().size(), tc.applies ? 25u : 0u);
    }
}

TEST_F(BoosterTest, NothingHappensWhileTouchesAreDisabled) {
    GameHarness game(root);
    game.startLevel(kGrid);
    arm(2);
    // Posted after arming, so the booster is already waiting when touches go off.
    GameEvents::post(GameEvents::kObjTouchFalse);
    game.clearEvents();
    game.touchDown(4, 4);
    game.swap(4, 4, 4, 5);
    // Gives a delayed move or removal 30 frames to show up before the counts are checked.
    game.step(30);
    EXPECT_EQ(game.count(GameEvents::kSkillFinished), 0);
    EXPECT_EQ(game.count(GameEvents::kMoveObjectNotify), 0);
    EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject), 0);

    GameEvents::post(GameEvents::kObjTouchTrue);
    game.touchDown(4, 4);
    EXPECT_EQ(game.count(GameEvents::kSkillFinished), 1) << "the booster stayed armed";
}

// The colour ball turns the touched piece into a colour clearer at once; dragging on in the same touch
// swaps it with the neighbour, which fires the colour clear of the neighbour's key.
TEST_F(BoosterTest, ColourBallThenDragFiresTheColourClear) {
    GameHarness game(root);
    game.startLevel(kGrid);
    // Remembered before the drag, because the swap and the clear change what stands on (4, 5).
    const std::string neighbourKey = game.keyAt(4, 5);
    arm(3);
    game.clearEvents();
    auto* db = DBSystem::getInstance();
    auto* touch = engine::TouchDispatcher::getInstance();
    // Began, moved and ended go straight to the dispatcher as one touch, with no frame run in
    // between.
    touch->touchBegan(db->getPosByRowCol(4, 4));
    touch->touchMoved(db->getPosByRowCol(4, 5));
    touch->touchEnded(db->getPosByRowCol(4, 5));
    EXPECT_EQ(game.count(GameEvents::kSkillFinished), 1);
    EXPECT_EQ(game.count(GameEvents::kMoveObjectNotify), 1);

    // Worked out before the next frame, while the board still holds the keys that the clear will
    // look for.
    Cells expected = cellsWhere([&](int r, int c) { return game.keyAt(r, c) == neighbourKey; });
    expected.insert({4, 4});  // where the neighbour lands; the colour clearer lands on (4,5)
    Cells marked;
    // Stops at the first frame with marks, before later frames can remove the pieces. If none
    // appear within 120 frames, marked stays empty and the comparison below fails.
    for (int i = 0; i < 120 && marked.empty(); ++i) {
        game.step();
        marked = markedCells();
    }
    EXPECT_EQ(marked, expected);
    EXPECT_EQ(game.count(GameEvents::kRemoveObjectAddScore, "600"), 1);
    EXPECT_TRUE(game.runUntilStill());
}

}  // namespace
