// The move finder: every swap the touch input accepts and no other, and for each the match the game
// then finds, checked against the game itself playing the swap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BoardAccess.h"
#include "BoardDump.h"
#include "DBSystem.h"
#include "GUISystem.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "GameLayer.h"
#include "GameRunner.h"
#include "GreedyMove.h"
#include "MoveFinder.h"
#include "RemoveSystem.h"

namespace {

using Pair = std::tuple<int, int, int, int>;

struct TextBoard {
    const char* what;
    std::vector<std::string> rows;
    std::function<void()> setup;  // run on every fresh build
};

// Each board is still; the comments name the swaps that matter on it.
const TextBoard kBoards[] = {
    {"three, a lock and ice",
     {
         "B C A F B",    // (0, 2) down makes A A A in row 1
         "C A E A C",    //
         "E F B C E",    //
         "F B/L C E F",  // the locked B can neither be dragged nor be dragged onto
         "B C Q F B",    // ice does not move
     },
     nullptr},
    {"lines of four",
     {
         "A A C A E",  // (0, 2) down: four in row 0, a column clearer on the moved A
         "C E A C B",  //
         "F C E F B",  //
         "E F C B F",  // (3, 3) right: four B in column 4, a row clearer
         "C E F B B",  //
     },
     nullptr},
    {"an L and five",
     {
         "A C B F C",  //
         "A F C B F",  //
         "B A A C B",  // (2, 0) down: A A A down column 0 and along row 2, an area clearer at (2, 0)
         "A B E F C",  //
         "E E F E E",  // (3, 2) down: five E in row 4, a colour clearer
     },
     nullptr},
    {"specials",
     {
         "B C E F B",  // row clearer at (0, 0), column clearer at (0, 1)
         "C E F B C",  //
         "E F B C E",  // colour clearer at (2, 2)
         "F B C E F",  //
         "B C E F B",  //
     },
     [] {
         auto* rules = RemoveSystem::getInstance();
         rules->CheckObj(db()->cell(db()->objGrid, 0, 0), kSkillRow);
         rules->CheckObj(db()->cell(db()->objGrid, 0, 1), kSkillCol);
         rules->CheckObj(db()->cell(db()->objGrid, 2, 2), kSkillColour);
     }},
};
constexpr int kBoardCount = sizeof(kBoards) / sizeof(kBoards[0]);

std::string root() {
    std::map<int, std::string> levels;
    for (int i = 0; i < kBoardCount; ++i) levels[i + 1] = textLevel(kBoards[i].rows);
    return GameHarness::makeAssetRootFromText(levels);
}

Cell cellOf(int64_t e) {
    auto* pos = Board::position(e);
    return pos ? Cell{pos->row, pos->col} : Cell{-1, -1};
}

// Everything about the board that a search could disturb.
std::string snapshot() {
    std::string out = std::to_string(db()->firstSwapped) + "," + std::to_string(db()->secondSwapped) + ";";
    for (const auto& [r, row] : db()->objGrid) {
        for (const auto& [c, e] : row) {
            auto* sk = Board::skill(e);
            const Cell at = cellOf(e);
            out += std::to_string(r) + "," + std::to_string(c) + "=" + std::to_string(e) + "@" +
                   std::to_string(at.first) + "," + std::to_string(at.second) + ":" + Board::keyOf(e) + ":" +
                   std::to_string(Board::stateOf(e)) + ":" +
                   (sk ? std::to_string(sk->skillType) + "/" + std::to_string(sk->pendingSkill) : "-") + " ";
        }
    }
    return out;
}

// What the game does with one swap, played through the touch input on a fresh board: whether it is
// carried out, and the pieces the first matching pass takes (with the special each is to become).
struct Played {
    bool swapped = false;
    std::map<int64_t, int> taken;  // entity -> pending special kind
};

class MoveFinderTest : public ::testing::Test {
protected:
    void start(int board) {
        h.restartLevel(board + 1);
        if (kBoards[board].setup) kBoards[board].setup();
        h.clearEvents();
    }
    Played play(int board, const Pair& p) {
        start(board);
        const auto [r1, c1, r2, c2] = p;
        h.swap(r1, c1, r2, c2);
        Played out;
        out.swapped = h.count(GameEvents::kMoveObjectNotify) == 1;
        if (!out.swapped) return out;
        // The two are busy while they move; what the rules take is watched from their landing on.
        const int64_t a = h.piece(r1, c1), b = h.piece(r2, c2);
        auto moving = [](int64_t e) { return Board::stateOf(e) == 1 || Board::stateOf(e) == 6; };
        for (int frame = 0; frame < 90 && (moving(a) || moving(b)); ++frame) h.step();
        for (int frame = 0; out.taken.empty() && frame < 8; ++frame) {
            h.step();
            for (const auto& [r, row] : db()->objGrid) {
                for (const auto& [c, e] : row) {
                    const int st = Board::stateOf(e);
                    if (st >= 1 && st <= 5) out.taken[e] = Board::skill(e)->pendingSkill;
                }
            }
        }
        return out;
    }
    GameHarness h{root()};
};

TEST_F(MoveFinderTest, FindsWhatTheTouchInputAndTheMatchSearchWouldDo) {
    for (int b = 0; b < kBoardCount; ++b) {
        SCOPED_TRACE(kBoards[b].what);
        start(b);
        const std::string before = snapshot();
        MoveFinder finder;
        const MoveFinder::Moves moves = finder.find();
        EXPECT_EQ(snapshot(), before) << "the search changed the board";
        EXPECT_TRUE(h.events().empty()) << "the search posted " << h.events().front().name;

        std::map<Pair, MoveFinder::Move> listed;
        for (const MoveFinder::Move& m : moves) listed[{m.row1, m.col1, m.row2, m.col2}] = m;
        // Every pair of neighbours, played for real.
        for (int r = 0; r < db()->rows; ++r) {
            for (int c = 0; c < db()->cols; ++c) {
                for (const Pair& p : {Pair{r, c, r, c + 1}, Pair{r, c, r + 1, c}}) {
                    if (std::get<2>(p) >= db()->rows || std::get<3>(p) >= db()->cols) continue;
                    SCOPED_TRACE(testing::Message() << "swap (" << r << "," << c << ") with ("
                                                    << std::get<2>(p) << "," << std::get<3>(p) << ")");
                    const Played game = play(b, p);
                    const auto found = listed.find(p);
                    ASSERT_EQ(found != listed.end(), game.swapped);
                    if (!game.swapped) continue;
                    const MoveFinder::Move& m = found->second;
                    if (m.combination != 1) continue;  // it fires on landing rather than matching
                    std::map<int64_t, int> predicted;
                    for (const MoveFinder::Run& run : m.runs)
                        for (int64_t e : run.group) predicted[e] = e == run.place ? run.special : kSkillNone;
                    EXPECT_EQ(predicted, game.taken);
                }
            }
        }
    }
}

TEST_F(MoveFinderTest, GivesTheRunsAndTheSpecialOfEachSwap) {
    struct Case {
        int board;
        Pair swap;
        int special;
        int pieces;       // in the match
        bool placeMoved;  // the special goes to the dragged piece (else: the one dragged onto)
        int combination;
    } cases[] = {
        {0, {0, 2, 1, 2}, kSkillNone, 3, false, 1},
        {1, {0, 2, 1, 2}, kSkillCol, 4, false, 1},  // the A that came up from (1, 2)
        {1, {3, 3, 3, 4}, kSkillRow, 4, true, 1},
        {2, {2, 0, 3, 0}, kSkillArea, 5, false, 1},  // the A that came up from (3, 0)
        {2, {3, 2, 4, 2}, kSkillColour, 5, true, 1},
        {3, {0, 0, 0, 1}, kSkillNone, 0, false, 6},  // row clearer with column clearer
        {3, {1, 2, 2, 2}, kSkillNone, 0, false, 7},  // a plain piece dragged onto the colour clearer
        {3, {2, 2, 2, 3}, kSkillNone, 0, false, 7},  // the colour clearer dragged onto a plain piece
    };
    MoveFinder finder;
    for (const Case& k : cases) {
        const auto [r1, c1, r2, c2] = k.swap;
        SCOPED_TRACE(testing::Message() << kBoards[k.board].what << ": (" << r1 << "," << c1 << ") with ("
                                        << r2 << "," << c2 << ")");
        start(k.board);
        const int64_t dragged = h.piece(r1, c1), onto = h.piece(r2, c2);
        const MoveFinder::Moves moves = finder.find(false);
        const auto m = std::find_if(moves.begin(), moves.end(), [&](const MoveFinder::Move& x) {
            return Pair{x.row1, x.col1, x.row2, x.col2} == k.swap;
        });
        ASSERT_NE(m, moves.end());
        EXPECT_EQ(m->first, dragged);
        EXPECT_EQ(m->second, onto);
        EXPECT_EQ(m->combination, k.combination);
        EXPECT_EQ(m->special(), k.special);
        if (k.pieces == 0) continue;
        ASSERT_EQ(m->runs.size(), 1u) << "one match, found once";
        EXPECT_EQ(static_cast<int>(m->runs[0].group.size()), k.pieces);
        if (k.special != kSkillNone) {
            EXPECT_EQ(m->runs[0].place, k.placeMoved ? dragged : onto);
        }
    }
}

TEST_F(MoveFinderTest, WithoutAllOnlySwapsThatMatchOrCombine) {
    start(0);
    MoveFinder finder;
    const size_t all = finder.find(true).size();
    const MoveFinder::Moves useful = finder.find(false);
    ASSERT_EQ(useful.size(), 1u);
    EXPECT_LT(useful.size(), all);
    EXPECT_EQ(Pair(useful[0].row1, useful[0].col1, useful[0].row2, useful[0].col2), Pair(0, 2, 1, 2));
}

// The greedy chooser that the simulator's bot and the idle hint share: what the goal still needs, then the
// special, then the pieces; the first of equal moves without a tie-break.
TEST_F(MoveFinderTest, GreedyChoiceServesTheGoalThenTheSpecial) {
    struct Case {
        const char* why;
        int board;
        GreedyMove::Goal goal;
        GreedyMove::Removed removed;
        Pair expected;
    } cases[] = {
        {"a colour clearer over an area clearer", 2, {}, {}, {3, 2, 4, 2}},
        {"the A the goal needs over the colour clearer", 2, {{"A", 5}}, {}, {2, 0, 3, 0}},
        {"a goal already met counts for nothing", 2, {{"A", 5}}, {{"A", 5}}, {3, 2, 4, 2}},
        {"two line clearers of four: the first", 1, {}, {}, {0, 2, 1, 2}},
        {"a combination over any match", 3, {}, {}, {0, 0, 0, 1}},
    };
    MoveFinder finder;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        start(k.board);
        const MoveFinder::Move* best = GreedyMove::choose(finder.find(false), k.goal, k.removed);
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(Pair(best->row1, best->col1, best->row2, best->col2), k.expected);
    }
    // Among every accepted swap, the swaps that neither match nor combine are never chosen.
    start(0);
    const MoveFinder::Move* best = GreedyMove::choose(finder.find(true), {}, {}, [] { return 0.4; });
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(Pair(best->row1, best->col1, best->row2, best->col2), Pair(0, 2, 1, 2));
}

// What the tables' walk finds must be what the match search itself finds on the board, move for move and in
// the same order (the bots draw by index), on every shipped level's first board and on the boards that
// play leads to, cascades under way included: pieces moving or being removed, overlays still reacting,
// specials made in play.
std::string describe(const MoveFinder::Move& m) {
    std::ostringstream out;
    out << "(" << m.row1 << "," << m.col1 << ")-(" << m.row2 << "," << m.col2 << ") " << m.first << "/"
        << m.second << " combination " << m.combination;
    for (const MoveFinder::Run& r : m.runs) {
        out << " | through " << r.through << " line";
        for (int64_t e : r.line) out << " " << e;
        out << " group";
        for (int64_t e : r.group) out << " " << e;
        out << " place " << r.place << " special " << r.special;
    }
    return out.str();
}

std::string listOf(const MoveFinder::Moves& moves) {
    std::string out;
    for (const MoveFinder::Move& m : moves) out += describe(m) + "\n";
    return out;
}

// Level number -> file, of every level in the shipped assets.
std::map<int, std::string> shippedLevels() {
    std::map<int, std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(std::string(VANTREL_ASSETS) + "/Level"))
        files[std::stoi(f.path().stem().string())] = f.path().string();
    return files;
}

TEST(MoveFinderTables, FindWhatTheMatchSearchFindsOnEveryLevelAndInPlay) {
    const std::map<int, std::string> levels = shippedLevels();
    ASSERT_FALSE(levels.empty());
    GameHarness h(GameHarness::makeAssetRoot(levels), 7);
    MoveFinder fast, plain;
    int boards = 0;
    auto same = [&](int level, const char* when) {
        ++boards;
        for (bool all : {true, false}) {
            const std::string want = listOf(plain.findByRules(all)), got = listOf(fast.find(all));
            if (want == got) continue;
            ADD_FAILURE() << "level " << level << ", " << when << (all ? ", every swap" : ", useful swaps")
                          << "\nthe match search:\n"
                          << want << "the tables:\n"
                          << got;
            return false;
        }
        return true;
    };
    for (const auto& [level, file] : levels) {
        h.restartLevel(level);
        ASSERT_GT(h.settle(), 0);
        if (!same(level, "its first board")) continue;
        std::mt19937 random(static_cast<unsigned>(level));
        bool agreed = true;
        for (int swap = 0; swap < 5 && agreed; ++swap) {
            // Mostly a swap that matches, so that cascades run; sometimes one that is sent back.
            std::vector<std::pair<Cell, Cell>> matching, any;
            for (const MoveFinder::Move& m : fast.find(true)) {
                any.push_back({{m.row1, m.col1}, {m.row2, m.col2}});
                if (m.matches() || m.combination != kComboNone) matching.push_back(any.back());
            }
            const auto& from = !matching.empty() && random() % 4 != 0 ? matching : any;
            if (from.empty()) break;
            const auto [a, b] = from[random() % from.size()];
            h.swap(a.first, a.second, b.first, b.second);
            int still = 0;
            for (int frame = 1; frame <= 900 && agreed && still < 3; ++frame) {
                h.step();
                still = boardIsStill() ? still + 1 : 0;
                if (frame % 3 == 0) agreed = same(level, "during play");
            }
            agreed = agreed && same(level, "a board of play");
        }
    }
    RecordProperty("boards", boards);
}

}  // namespace
