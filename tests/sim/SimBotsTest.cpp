// The simulator's bot family: what each may choose on small still boards, and the softmax weights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BoardDump.h"
#include "GameCodes.h"
#include "GameHarness.h"
#include "GameRunner.h"
#include "GreedyMove.h"
#include "MoveFinder.h"
#include "SimBot.h"
#include "engine/services/NotificationCenter.h"

namespace {

struct TextBoard {
    const char* what;
    std::vector<std::string> rows;
};

// Still boards; each has swaps of several worths, or none that matches.
const TextBoard kBoards[] = {
    {"fours among threes",
     {
         "A A C A E",  // (0, 2) down: four A, a line clearer
         "C E A C B",  //
         "F C E F B",  //
         "E F C B F",  // (3, 3) right: four B
         "C E F B B",  //
     }},
    {"an L, five and threes",
     {
         "A C B F C",  //
         "A F C B F",  //
         "B A A C B",  // (2, 0) down: an L of A, an area clearer
         "A B E F C",  //
         "E E F E E",  // (3, 2) down: five E, a colour clearer
     }},
    {"nothing matches",
     {
         "A B C E F",  //
         "C E F A B",  //
         "F A B C E",  //
         "B C E F A",  //
         "E F A B C",  //
     }},
    {"a three that sets off a four",
     {
         "F F C F E",  // (0, 2) down: four F, a line clearer, and nothing after: greedy's choice
         "C E F A C",  //
         "C B B E F",  //
         "A A E B B",  // (3, 2) down: three A; the B B above fall beside B B, a four falls in
         "E C A F C",  //
     }},
};

bool counts(const MoveFinder::Move& m) {
    return m.matches() || m.combination != kComboNone;
}

class SimChooserTest : public ::testing::Test {
protected:
    static std::string root() {
        std::map<int, std::string> levels;
        for (size_t i = 0; i < std::size(kBoards); ++i)
            levels[static_cast<int>(i) + 1] = textLevel(kBoards[i].rows);
        return GameHarness::makeAssetRootFromText(levels);
    }
    GameHarness h{root()};
};

// Over many games' seeds on each board: the valid bot never takes a swap that matches nothing while one
// that matches is there, and reaches each of those; greedy, mix:1 and softmax as T -> 0 take a swap of the
// greedy chooser's best worth; softmax at a warm temperature and mix:0.5 do not always.
TEST_F(SimChooserTest, EachBotChoosesWithinItsRule) {
    struct Bot {
        const char* name;
        bool best;    // always a swap of the best worth
        bool varies;  // not always one of the best worth, on a board with swaps of other worths
    } bots[] = {
        {"greedy", true, false}, {"softmax:0.001", true, false}, {"mix:1", true, false},
        {"valid", false, true},  {"softmax:2", false, true},     {"mix:0.5", false, true},
    };
    for (size_t b = 0; b < std::size(kBoards); ++b) {
        SCOPED_TRACE(kBoards[b].what);
        h.restartLevel(static_cast<int>(b) + 1);
        MoveFinder finder;
        const MoveFinder::Moves moves = finder.find(true);
        ASSERT_FALSE(moves.empty());
        double top = -1;
        size_t useful = 0;
        for (const MoveFinder::Move& m : moves)
            if (counts(m)) ++useful, top = std::max(top, GreedyMove::value(m, {}, {}));
        const bool mixed =
            useful > 0 && std::any_of(moves.begin(), moves.end(), [&](const MoveFinder::Move& m) {
                return counts(m) && GreedyMove::value(m, {}, {}) < top;
            });
        ASSERT_EQ(useful == 0, std::string(kBoards[b].what) == "nothing matches")
            << "the boards are what their names say";
        for (const Bot& bot : bots) {
            SCOPED_TRACE(bot.name);
            SimBotSpec spec;
            std::string error;
            ASSERT_TRUE(parseSimBot(bot.name, spec, error)) << error;
            std::set<const MoveFinder::Move*> chosen;
            bool offBest = false;
            for (uint64_t seed = 1; seed <= 300; ++seed) {
                const std::unique_ptr<SimChooser> chooser = makeSimChooser(spec, seed, nullptr);
                const MoveFinder::Move& m = chooser->choose(moves, SimWatch{});
                chosen.insert(&m);
                if (useful == 0) continue;
                ASSERT_TRUE(counts(m)) << "a swap that matches nothing, at seed " << seed;
                offBest = offBest || GreedyMove::value(m, {}, {}) < top;
            }
            if (useful == 0) {
                EXPECT_GT(chosen.size(), 1u) << "with nothing to match, any swap, at random";
                continue;
            }
            if (bot.best) {
                EXPECT_FALSE(offBest);
            }
            if (bot.varies && mixed) {
                EXPECT_TRUE(offBest);
            }
            if (std::string(bot.name) == "valid") {
                EXPECT_EQ(chosen.size(), useful) << "each swap that matches, at some seed";
            }
        }
    }
}

// lookahead:1 plays every swap that matches out on a copy of the game and takes the best outcome by the
// goal: on every board its swap ends at least as well as greedy's (the same rollouts judge both), and the
// board is left as it was. With nothing to match it swaps at random.
TEST_F(SimChooserTest, LookaheadNeverScoresBelowGreedy) {
    SKIP_WITHOUT_PROGRAMS();  // rollouts and replays run in child processes
    SimBotSpec greedy, lookahead;
    std::string error;
    ASSERT_TRUE(parseSimBot("greedy", greedy, error));
    ASSERT_TRUE(parseSimBot("lookahead:1", lookahead, error));
    for (size_t b = 0; b < std::size(kBoards); ++b) {
        SCOPED_TRACE(kBoards[b].what);
        h.restartLevel(static_cast<int>(b) + 1);
        if (std::string(kBoards[b].what) == "nothing matches") {
            // Any swap at random, as greedy: always the same one would swap a pair back and forth.
            MoveFinder finder;  // the moves' runs live in it
            const MoveFinder::Moves moves = finder.find(true);
            std::set<const MoveFinder::Move*> chosen;
            for (uint64_t seed = 1; seed <= 20; ++seed)
                chosen.insert(&makeSimChooser(lookahead, seed, nullptr)->choose(moves, {}));
            EXPECT_GT(chosen.size(), 1u);
            continue;
        }
        std::vector<std::string> before;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) before.push_back(h.keyAt(r, c));
        MoveFinder finder;
        const MoveFinder::Moves moves = finder.find(true);
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            const MoveFinder::Move& g = makeSimChooser(greedy, seed, nullptr)->choose(moves, {});
            const MoveFinder::Move& l = makeSimChooser(lookahead, seed, nullptr)->choose(moves, {});
            const SimOutcome gv = simRollout(g, 1, 0, nullptr, {}, seed),
                             lv = simRollout(l, 1, 0, nullptr, {}, seed);
            EXPECT_GT(gv.score, 0) << "a rollout scores the match";
            EXPECT_FALSE(lv < gv) << "seed " << seed;
            // Greedy sees only the four; the three's cascade scores more.
            if (std::string(kBoards[b].what) == "a three that sets off a four") {
                EXPECT_LT(gv.score, lv.score);
            }
        }
        std::vector<std::string> after;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) after.push_back(h.keyAt(r, c));
        EXPECT_EQ(after, before) << "the rollouts played on the game itself";
    }
}

// The judge's order: a win above all, then the goal's progress, then the points; a rollout that could not
// be played loses to any that was.
TEST(SimOutcomeOrder, WinThenProgressThenPoints) {
    auto outcome = [](bool won, int progress, long score) {
        SimOutcome o;
        o.played = true, o.won = won, o.progress = progress, o.score = score;
        return o;
    };
    struct Case {
        const char* why;
        SimOutcome worse, better;
    } cases[] = {
        {"a win beats any number of points", outcome(false, 9, 1000000), outcome(true, 0, 0)},
        {"a piece of the goal beats points", outcome(false, 0, 1000000), outcome(false, 1, 0)},
        {"then the points", outcome(false, 2, 300), outcome(false, 2, 301)},
        {"not played", SimOutcome{}, outcome(false, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_LT(c.worse, c.better) << c.why;
        EXPECT_FALSE(c.better < c.worse) << c.why;
    }
}

// A level of the first board whose refills, of two colours, cascade: by moves, or timed (3 s).
std::string refillingLevel(bool timed) {
    std::string level = textLevel(kBoards[0].rows);
    auto put = [&level](const std::string& from, const std::string& to) {
        level.replace(level.find(from), from.size(), to);
    };
    put(R"("gemSpawnChance": {"Q": 100})", R"("gemSpawnChance": {"A": 100, "B": 100})");
    put(R"("target": 1000})", R"("target": 100000})");
    if (timed) put(R"("levelTpye": 1, "levelCondition": 30)", R"("levelTpye": 2, "levelCondition": 4)");
    return level;
}

// Swap `index` of the first still board's list (`past` when there is none), greedy moves after it; at that
// first swap it asks a rollout how the game will go from there.
class RolledOutFirstSwap : public SimBot {
public:
    RolledOutFirstSwap(size_t index, int depth, double think)
        : index_(index), depth_(depth), think_(think), greedy_(makeSimBot("greedy", 5, nullptr, think)) {}

    bool play(const SimWatch& watch) override {
        if (rolled_) return greedy_->play(watch);
        const MoveFinder::Moves moves = finder_.find(true);
        if ((past = index_ >= moves.size())) return false;
        const MoveFinder::Move& m = moves[index_];
        rolled_ = true;
        matches = counts(m);
        rollout = simRollout(m, depth_, think_, nullptr, watch, 5);
        return touchSwap(watch, m.row1, m.col1, m.row2, m.col2);
    }

    bool past = false;  // the list is shorter
    bool matches = false;
    SimOutcome rollout;

private:
    size_t index_;
    int depth_;
    double think_;
    bool rolled_ = false;
    MoveFinder finder_;
    std::unique_ptr<SimBot> greedy_;
};

// The copy keeps the game's random stream and waits on a still board as the game's turns do, so a rollout
// ends exactly as the game does when it makes the same moves: each swap of the first board, then greedy
// moves after each thinking time, on a board refilled with two colours so that the refills cascade. On
// the timed level (4 s) the clock runs out while the game thinks over its second move: a rollout that
// did not wait as long would make it.
TEST(SimRollout, EndsAsTheGameDoes) {
    SKIP_WITHOUT_PROGRAMS();
    const std::string root =
        GameHarness::makeAssetRootFromText({{1, refillingLevel(false)}, {2, refillingLevel(true)}});
    struct Case {
        int level, depth;
        double think;
    } cases[] = {{1, 1, 0}, {1, 2, 0}, {1, 1, 1}, {1, 2, 1}, {2, 2, 2.5}};
    int cascades = 0, timedOut = 0;
    for (const Case& c : cases) {
        for (size_t i = 0;; ++i) {
            SCOPED_TRACE(testing::Message() << "level " << c.level << ", depth " << c.depth << ", think "
                                            << c.think << ", swap " << i);
            GameHarness h(root);
            SimWatch watch;
            engine::NotificationCenter::getInstance()->setMonitor(
                [&watch](const std::string& name, const engine::Payload& p) {
                    noteSimEvent(watch, name, p);
                });
            ASSERT_TRUE(startLevelThroughFlow(c.level));
            RolledOutFirstSwap bot(i, c.depth, c.think);
            SimTurns turns(c.think);
            // Until the turn after the last move, or the end of the level.
            for (long frame = 1; frame < 3000 && watch.moves <= c.depth && !watch.lost; ++frame) {
                h.step();
                if (watch.moves == c.depth && boardIsStill()) break;
                turns.afterStep(frame, bot, watch);
            }
            if (bot.past) break;
            if (!bot.matches) continue;
            ASSERT_TRUE(bot.rollout.played);
            h.settle();
            EXPECT_EQ(bot.rollout.score, watch.score);
            cascades += watch.score > 60L * watch.moves;
            timedOut += watch.moves < c.depth;
        }
    }
    EXPECT_GT(cascades, 0) << "the refills cascade, so the stream they come from shows";
    EXPECT_GT(timedOut, 0) << "the clock runs out while the game thinks";
}

// The draw follows the chances: on the first board, softmax:2's picks of each swap over many seeds.
TEST_F(SimChooserTest, SoftmaxDrawsAtItsChances) {
    h.restartLevel(1);
    MoveFinder finder;
    const MoveFinder::Moves moves = finder.find(true);
    std::vector<const MoveFinder::Move*> useful;
    std::vector<double> values;
    for (const MoveFinder::Move& m : moves)
        if (counts(m)) useful.push_back(&m), values.push_back(GreedyMove::value(m, {}, {}));
    ASSERT_GT(useful.size(), 2u);
    const std::vector<double> chances = softmaxChances(softmaxLevels(values), 2.0);
    SimBotSpec spec;
    std::string error;
    ASSERT_TRUE(parseSimBot("softmax:2", spec, error));
    constexpr int kDraws = 4000;
    std::map<const MoveFinder::Move*, int> picks;
    for (uint64_t seed = 0; seed < kDraws; ++seed)
        ++picks[&makeSimChooser(spec, seed, nullptr)->choose(moves, {})];
    for (size_t i = 0; i < useful.size(); ++i) {
        const double expected = chances[i] * kDraws;
        // Four standard deviations of a binomial count.
        EXPECT_NEAR(picks[useful[i]], expected, 4 * std::sqrt(expected * (1 - chances[i])) + 1) << i;
    }
}

TEST(SoftmaxWeights, RanksThenExponentials) {
    struct Case {
        const char* why;
        std::vector<double> values, levels;
    } cases[] = {
        // Tiers of the greedy worth (a special is 1e2, a goal hit 1e4) are ranks, not distances.
        {"a three, a four with a special, a goal hit", {3, 204, 10003, 3}, {0, 5, 10, 0}},
        {"all alike: no preference", {5, 5, 5}, {0, 0, 0}},
        {"one swap", {7}, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(softmaxLevels(c.values), c.levels) << c.why;

    const std::vector<double> levels = {0, 5, 10, 10};
    const std::vector<double> warm = softmaxChances(levels, 5);
    const double z = 1 + std::exp(1.0) + 2 * std::exp(2.0);
    EXPECT_NEAR(warm[0], 1 / z, 1e-12);
    EXPECT_NEAR(warm[2], std::exp(2.0) / z, 1e-12);
    // Far below the gaps: the best two share it all, no overflow, no NaN.
    const std::vector<double> cold = softmaxChances(levels, 1e-6);
    EXPECT_EQ(cold, (std::vector<double>{0, 0, 0.5, 0.5}));
    // Far above: nearly uniform.
    for (double c : softmaxChances(levels, 1e6)) EXPECT_NEAR(c, 0.25, 1e-5);
}

TEST(SimBotNames, ParametersAndDefaults) {
    struct Case {
        const char* text;
        const char* name;  // "" for refused
        double think;
    } cases[] = {
        {"random", "random", 0},
        {"valid", "valid", 0},
        {"greedy", "greedy", 0},
        {"softmax:2.50", "softmax:2.5", 0},  // one name per bot, whatever the spelling
        {"softmax:1e-3", "softmax:0.001", 0},
        {"softmax:2.123456789", "softmax:2.12346", 0},  // the name is what is played
        {"mix:0", "mix:0", 0},
        {"mix:1", "mix:1", 0},
        {"human", "human", 1.5},
        {"lookahead:1", "lookahead:1", 0},
        {"lookahead:3", "lookahead:3", 0},
        {"lookahead:0", "", 0},
        {"lookahead:4", "", 0},
        {"lookahead:1.5", "", 0},
        {"lookahead", "", 0},
        {"softmax:0", "", 0},  // T must be positive
        {"softmax:-1", "", 0},
        {"softmax:inf", "", 0},
        {"softmax:nan", "", 0},
        {"softmax:", "", 0},
        {"softmax:2x", "", 0},
        {"softmax", "", 0},
        {"mix:1.5", "", 0},
        {"mix:-0.1", "", 0},
        {"greedy:1", "", 0},
        {"Greedy", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SimBotSpec spec;
        std::string error;
        const bool ok = parseSimBot(c.text, spec, error);
        EXPECT_EQ(ok, *c.name != 0) << c.text;
        if (ok) {
            EXPECT_EQ(spec.name, c.name) << c.text;
            EXPECT_EQ(spec.think, c.think) << c.text;
            SimBotSpec again;
            ASSERT_TRUE(parseSimBot(spec.name, again, error));
            EXPECT_EQ(again.param, spec.param) << c.text << ": its name plays another bot";
        } else {
            EXPECT_NE(error.find(std::string("not ") + c.text), std::string::npos) << error;
        }
    }
}

}  // namespace
