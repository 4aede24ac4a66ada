// Special pieces in play: the combinations of two swapped specials, line and area clears, the colour
// clearer, and obstacles that explosions cannot take.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "engine/skeleton/SkeletonNode.h"

namespace {

std::string level(const std::string& name) {
    return fixture("levels", name);
}

using Keys = std::vector<std::vector<std::string>>;

RemoveSystem* rules() {
    return RemoveSystem::getInstance();
}

// Snapshots the key of each cell as plain strings, so the copy stays fixed while the game runs on.
// The size is written in as 9 x 9, so a level used with it must have at least that many rows and
// columns.
Keys boardKeys(const GameHarness& game) {
    Keys keys(9, std::vector<std::string>(9));
    for (int r = 0; r < 9; ++r)
        for (int c = 0; c < 9; ++c) keys[r][c] = game.keyAt(r, c);
    return keys;
}

// Returns 0 when the piece has no skill component, so a missing component fails a comparison with
// a real kind instead of crashing.
int skillAt(const GameHarness& game, int row, int col) {
    auto* sk = Board::skill(game.piece(row, col));
    return sk ? sk->skillType.get() : 0;
}

// Steps until a piece of the board is marked; the marks of one explosion all land within one frame.
Cells stepUntilMarked(GameHarness& game, int maxFrames = 120) {
    // The step comes before the look, so the board is never judged before one frame has run.
    // Returning at the first marks lets callers read the scores and kinds of that frame, before
    // later explosions add to them.
    for (int i = 0; i < maxFrames; ++i) {
        game.step();
        Cells marked = markedCells();
        if (!marked.empty()) return marked;
    }
    // An empty set means no mark appeared in maxFrames frames, which is the result the cases
    // without a combination expect.
    return {};
}

// The asset root is built once for the suite and only its path is shared. Tests build their own
// GameHarness from it, so the changes one makes to a board do not reach the next.
class SpecialTest : public ::testing::Test {
protected:
    // These are the level numbers the fixtures are filed under in the asset root, and the numbers
    // startLevel must be given.
    enum { kGrid = 1, kRock = 2 };
    static std::string root;
    static void SetUpTestSuite() {
        root = GameHarness::makeAssetRoot({{kGrid, level("special_grid")}, {kRock, level("special_rock")}});
    }
};
std::string SpecialTest::root;

// The combination of every pair of the swap table, fired where the moved pieces land. The dragged piece
// A goes from `a` to `b`; B goes the other way.
TEST_F(SpecialTest, EveryCombinationMarksItsCellsAndScoresOnce) {
    using Expect = std::function<bool(int r, int c, const Keys& after)>;
    const Cell a{4, 4}, b{4, 5};
    // Accepts the union of the rows and columns: lines({4}, {5}) is the cross of row 4 and column
    // 5. The inner lambda copies the sets, because the parameters are gone by the time the
    // predicate runs.
    auto lines = [](const std::set<int>& rows, const std::set<int>& cols) -> Expect {
        return [=](int r, int c, const Keys&) { return rows.count(r) || cols.count(c); };
    };
    // Both ends are included, so square(2, 6, 3, 7) is the 5 x 5 area centred on (4,5), the cell
    // the dragged piece lands in.
    auto square = [](int r0, int r1, int c0, int c1) -> Expect {
        return [=](int r, int c, const Keys&) { return r >= r0 && r <= r1 && c >= c0 && c <= c1; };
    };
    // Every piece of the key now standing at `other`, and the colour clearer at `bomb`.
    auto colour = [](Cell other, Cell bomb) -> Expect {
        // The cells are positions after the swap. With the clearer dragged from (4,4) to (4,5),
        // the other piece now stands at (4,4), so the case passes colour(a, b): the key is looked
        // up at a and the clearer itself is expected at b.
        return [=](int r, int c, const Keys& k) {
            return k[r][c] == k[other.first][other.second] || Cell{r, c} == bomb;
        };
    };
    auto nothing = [](int, int, const Keys&) { return false; };
    auto everything = [](int, int, const Keys&) { return true; };
    struct Case {
        const char* name;
        int kindA, kindB;
        Cell a, b;
        Expect marked;
        // The scores due by the frame of the first marks, in order. An empty list also tells the
        // test that this pair makes no combination.
        std::vector<int> scores;
        int givenKind;  // what a colour combination turns the pieces of the other key into (0: not one)
    } cases[] = {
        {"colour onto plain (7 on A)", 7, 1, a, b, colour(a, b), {600}, 0},
        {"row onto row (6)", 2, 2, a, b, lines({4}, {5}), {300, 300}, 0},
        {"column onto row (6)", 4, 2, a, b, lines({4}, {5}), {300, 300}, 0},
        {"colour onto row (8 on A)", 7, 2, a, b, colour(a, b), {600}, 2},
        {"area onto row (3)", 12, 2, a, b, lines({3, 4, 5}, {}), {300, 300, 300}, 0},
        {"row onto column (6)", 2, 4, a, b, lines({4}, {5}), {300, 300}, 0},
        {"column onto column (6)", 4, 4, a, b, lines({4}, {5}), {300, 300}, 0},
        {"colour onto column (9 on A)", 7, 4, a, b, colour(a, b), {600}, 4},
        {"area onto column (5)", 12, 4, a, b, lines({}, {4, 5, 6}), {300, 300, 300}, 0},
        {"plain onto colour (7 on B)", 1, 7, a, b, colour(b, a), {600}, 0},
        {"row onto colour (8 on B)", 2, 7, a, b, colour(b, a), {600}, 2},
        {"column onto colour (9 on B)", 4, 7, a, b, colour(b, a), {600}, 4},
        {"colour onto colour (11)", 7, 7, a, b, everything, {900}, 0},
        {"area onto colour (10 on B)", 12, 7, a, b, colour(b, a), {600}, 12},
        {"row onto area (3)", 2, 12, a, b, lines({3, 4, 5}, {}), {300, 300, 300}, 0},
        {"column onto area (5)", 4, 12, a, b, lines({}, {4, 5, 6}), {300, 300, 300}, 0},
        {"colour onto area (10 on A)", 7, 12, a, b, colour(a, b), {600}, 12},
        {"area onto area (13)", 12, 12, a, b, square(2, 6, 3, 7), {400}, 0},
        // The row above the board is skipped, with no effect and no score.
        {"area onto row on the top row (3)", 12, 2, {0, 4}, {0, 5}, lines({0, 1}, {}), {300, 300}, 0},
        {"row onto plain: no combination", 2, 1, a, b, nothing, {}, 0},
        {"area onto plain: no combination", 12, 1, a, b, nothing, {}, 0},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameHarness game(root);
        game.startLevel(kGrid);
        const int64_t pieceA = game.piece(tc.a.first, tc.a.second);
        const int64_t pieceB = game.piece(tc.b.first, tc.b.second);
        // Kind 1 is a plain piece and needs no change. The kinds must be set before the keys are
        // read below, since turning a piece into a colour clearer changes its key to "G".
        if (tc.kindA != 1) rules()->CheckObj(pieceA, tc.kindA);
        if (tc.kindB != 1) rules()->CheckObj(pieceB, tc.kindB);
        // Predicts the board after the swap by exchanging two entries of the snapshot. The real
        // board cannot be read later for this, as the combination may already have changed it.
        Keys after = boardKeys(game);
        std::swap(after[tc.a.first][tc.a.second], after[tc.b.first][tc.b.second]);
        game.clearEvents();

        game.swap(tc.a.first, tc.a.second, tc.b.first, tc.b.second);
        ASSERT_EQ(game.count(GameEvents::kMoveObjectNotify), 1);
        // Cases that expect nothing run through the whole wait, so theirs is shorter, at 40
        // frames. The others return as soon as a mark appears.
        const Cells marked = stepUntilMarked(game, tc.scores.empty() ? 40 : 120);
        EXPECT_EQ(marked, cellsWhere([&](int r, int c) { return tc.marked(r, c, after); }));
        EXPECT_EQ(game.scores(), tc.scores);
        // A colour combination gives its kind to the pieces it marks, so the kind is read here,
        // while they are still marked and before they go off.
        if (tc.givenKind) {
            for (const Cell& m : marked) {
                if (game.keyAt(m.first, m.second) == "G") continue;  // the colour clearer itself
                EXPECT_EQ(skillAt(game, m.first, m.second), tc.givenKind) << m.first << "," << m.second;
            }
        }
        if (tc.scores.empty()) {
            EXPECT_EQ(game.piece(tc.b.first, tc.b.second), pieceA) << "the swap itself was carried out";
            EXPECT_EQ(game.piece(tc.a.first, tc.a.second), pieceB);
        }
        // Afterwards only the pieces given a kind go off, once each: the two swapped pieces lost theirs.
        std::vector<int> explosions = tc.scores;
        // Adds one explosion for each marked piece that was given a kind: 400 for an area clear,
        // 300 for a line. If a colour and row combination marks three pieces besides the clearer,
        // the full list is 600, 300, 300, 300.
        for (const Cell& m : marked)
            if (tc.givenKind && after[m.first][m.second] != "G")
                explosions.push_back(tc.givenKind == 12 ? 400 : 300);
        ASSERT_TRUE(game.runUntilStill());
        std::vector<int> all;
        // The events were last cleared before the swap, so this list includes the combination's
        // own scores as well. Scores below 300 are dropped because no explosion expected here
        // gives so little.
        for (int score : game.scores())
            if (score >= 300) all.push_back(score);
        // Sorting both lists leaves the order in which the given pieces go off out of the
        // comparison; only the number and size of the scores count.
        std::sort(all.begin(), all.end());
        std::sort(explosions.begin(), explosions.end());
        EXPECT_EQ(all, explosions);
    }
}

// A line clear walks over a piece that is already on its way out and goes on to the edge; a clearer of
// its own direction that it catches goes off across it.
TEST_F(SpecialTest, LineClearSkipsBusyPiecesAndTurnsClearersOfItsDirection) {
    struct Case {
        const char* name;
        bool horizontal;
    } cases[] = {{"row clear", true}, {"column clear", false}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Index i runs along the cleared line, and across runs at right angles through the clearer
        // at index 2. For the row clear these are (4,i) and (i,2), for the column clear (i,4) and
        // (2,i).
        auto along = [&](int i) { return tc.horizontal ? Cell{4, i} : Cell{i, 4}; };
        auto across = [&](int i) { return tc.horizontal ? Cell{i, 2} : Cell{2, i}; };  // through the clearer
        GameHarness game(root);
        game.startLevel(kGrid);
        const Cell busy = along(6), clearer = along(2);
        rules()->CheckObj(game.piece(clearer.first, clearer.second), tc.horizontal ? kSkillRow : kSkillCol);
        // No frame is stepped between this and the explosion, so the piece is still on its way out
        // when the walk reaches it.
        rules()->RemoveEntity(game.piece(busy.first, busy.second), 0, false);
        std::vector<int64_t> acrossBefore;
        for (int i = 0; i < 9; ++i) acrossBefore.push_back(game.piece(across(i).first, across(i).second));
        // Drops the removal event of the busy piece, so the count below covers the explosion
        // alone: nine cells less the busy one make 8.
        game.clearEvents();

        if (tc.horizontal) {
            // The clear starts at index 4, between the clearer at 2 and the busy piece at 6, so
            // the walk has to pass both on its way to the two edges.
            rules()->ExplodeObjH(4, 4);
        } else {
            rules()->ExplodeObjV(4, 4);
        }
        Cells line;
        for (int i = 0; i < 9; ++i) line.insert(along(i));
        EXPECT_EQ(markedCells(), line) << "the walk goes on past the busy piece";
        EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject), 8) << "the busy piece is not marked again";
        EXPECT_EQ(skillAt(game, clearer.first, clearer.second), tc.horizontal ? kSkillCol : kSkillRow);
        // One score so far: the caught clearer has been turned but has not gone off. Its own 300
        // comes while the board settles, which makes the count 2 below.
        EXPECT_EQ(game.scores(), std::vector<int>{300});

        ASSERT_TRUE(game.runUntilStill());
        EXPECT_EQ(game.count(GameEvents::kRemoveObjectAddScore, "300"), 2) << "the caught clearer went off";
        for (int i = 0; i < 9; ++i) {
            const Cell cell = across(i);
            EXPECT_NE(game.piece(cell.first, cell.second), acrossBefore[i])
                << cell.first << "," << cell.second << " was cleared by the caught clearer";
            EXPECT_NE(game.piece(cell.first, cell.second), -1);
        }
    }
}

// The area clear reaches a colour clearer that is falling into the area: its colour clear of the centre
// piece's kind happens, but the colour clearer is busy and stays.
TEST_F(SpecialTest, AreaClearSetsOffAFallingColourClearerWithoutTakingIt) {
    GameHarness game(root);
    game.startLevel(kGrid);
    const int64_t clearer = game.piece(3, 4);
    rules()->CheckObj(clearer, kSkillColour);
    rules()->RemoveEntity(game.piece(4, 4), 0, true);  // the clearer falls into (4,4)
    // The loop gives up after 120 frames, so a clearer that never starts to fall fails the
    // assertion below instead of hanging the test.
    int frames = 0;
    while (game.stateOf(clearer) != 1 && frames++ < 120) game.step();
    ASSERT_EQ(game.stateOf(clearer), 1);
    ASSERT_EQ(game.piece(4, 4), clearer) << "a falling piece stands in its target cell of the grid";

    const std::string centreKey = game.keyAt(5, 5);
    auto idle = [&](int r, int c) { return game.stateOf(game.piece(r, c)) == 0; };
    // Worked out before the explosion, while the states are still untouched. The clearer at (4,4)
    // lies inside the 3 x 3 area round (5,5), but it is not idle and so drops out of the expected
    // cells.
    const Cells expected = cellsWhere([&](int r, int c) {
        const bool inArea = r >= 4 && r <= 6 && c >= 4 && c <= 6;
        return idle(r, c) && (inArea || game.keyAt(r, c) == centreKey);
    });
    game.clearEvents();
    rules()->ExplodeObjO(5, 5, 1);
    EXPECT_EQ(markedCells(), expected);
    // The order matters: the colour clear that was set off scores its 600 before the area clear
    // adds its 400.
    EXPECT_EQ(game.scores(), (std::vector<int>{600, 400}));

    ASSERT_TRUE(game.runUntilStill());
    EXPECT_EQ(Board::keyOf(clearer), "G");
    EXPECT_EQ(game.stateOf(clearer), 0);
    EXPECT_EQ(Board::skill(clearer)->skillType, kSkillColour);
    // The clearer may fall further once the cells below it are cleared, so it is looked up where
    // its position says it is, which also checks that position and grid agree.
    const auto* pos = Board::position(clearer);
    EXPECT_EQ(game.piece(pos->row, pos->col), clearer);
}

// Each hit gets a fresh board. The rock is checked straight after the hit and again once all is
// still, so damage that comes only with the cascade is caught too.
TEST_F(SpecialTest, RockSurvivesEveryExplosion) {
    struct Case {
        const char* name;
        std::function<void(GameHarness&)> hit;
    } cases[] = {
        {"row clear", [](GameHarness&) { rules()->ExplodeObjH(4, 0); }},
        {"column clear", [](GameHarness&) { rules()->ExplodeObjV(8, 4); }},
        {"area clear round it", [](GameHarness&) { rules()->ExplodeObjO(4, 4, 2); }},
        {"colour clear of its key", [](GameHarness& g) { rules()->ExplodeObjC(-1, g.piece(4, 4)); }},
        {"colour combination of its key", [](GameHarness&) { rules()->ExplodeObjC(-1, kSkillRow, "R"); }},
        {"board clear", [](GameHarness&) { rules()->ExplodeObjALL(-1); }},
        {"a neighbour removed", [](GameHarness& g) { rules()->RemoveEntity(g.piece(4, 3), 0, true); }},
        {"bomb booster beside it",
         [](GameHarness& g) {
             // The booster is armed first and applied by the touch, so this case goes through the
             // input path, while the others call the removal rules directly.
             GameEvents::postInteger(GameEvents::kUsedSkill, kBoosterBomb);
             g.touchDown(4, 5);
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameHarness game(root);
        game.startLevel(kRock);
        const int64_t rock = game.piece(4, 4);
        ASSERT_EQ(Board::keyOf(rock), "R");
        tc.hit(game);
        EXPECT_EQ(game.stateOf(rock), 0);
        ASSERT_TRUE(game.runUntilStill());
        // Compares the entity and not just the key, so another rock standing in the same cell
        // would not pass.
        EXPECT_EQ(game.piece(4, 4), rock);
        EXPECT_EQ(game.stateOf(rock), 0);
        EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, "R"), 0);
    }
}

// Two yellows in row 8 at (8,6) (8,7); swapping (7,8) down brings the third.
TEST_F(SpecialTest, YellowTurnedColourClearerNoLongerMatchesYellow) {
    // The plain run is the control: it shows that this swap does remove three yellows, without
    // which the zero of the turned run would prove nothing.
    for (bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned" : "plain");
        GameHarness game(root);
        game.startLevel(kGrid);
        const int64_t yellow = game.piece(8, 7);
        ASSERT_EQ(Board::keyOf(yellow), "C");
        if (turned) {
            rules()->CheckObj(yellow, kSkillColour);
            EXPECT_EQ(Board::keyOf(yellow), "G");
            EXPECT_EQ(Board::skill(yellow)->skillType, kSkillColour);
            EXPECT_EQ(game.stateOf(yellow), 0);
            ASSERT_NE(Board::skeleton(yellow), nullptr);
            EXPECT_EQ(Board::skeleton(yellow)->getSkin(), "colorball");
            // The cast is not checked at run time, so it relies on the colour clearer keeping a
            // SkeletonNode as its effect node.
            auto* cover = static_cast<engine::SkeletonNode*>(Board::skill(yellow)->effectNode);
            ASSERT_NE(cover, nullptr);
            EXPECT_EQ(cover->getSkin(), "cai");
        }
        game.clearEvents();
        game.swap(7, 8, 8, 8);
        ASSERT_TRUE(game.runUntilStill());
        // The swap must be carried out in both runs, so that no removals in the turned run means
        // no match and not a refused swap.
        EXPECT_EQ(game.count(GameEvents::kMoveObjectNotify), 1);
        EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject, "C"), turned ? 0 : 3);
        // The total without a key equals the yellow count, so no other piece was removed along the
        // way, by a cascade or otherwise.
        EXPECT_EQ(game.count(GameEvents::kRemoveSingleObject), turned ? 0 : 3);
    }
}

}  // namespace
