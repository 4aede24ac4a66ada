#include <gtest/gtest.h>

#include <set>

#include "GameCodes.h"
#include "SimReport.h"

namespace {

SimReport reportOf(uint64_t seed, std::initializer_list<std::pair<int, SimGameResult>> games) {
    SimReport r;
    r.seed = seed;
    r.gamesPerLevel = 4;
    for (const auto& [level, g] : games) {
        SimLevelRun& run = r.run(level, "greedy");
        run.stars = {1000, 2000, 3000};
        run.results.push_back(g);
    }
    r.normalise();
    return r;
}

SimGameResult game(int g, int outcome, int score, int left = 0) {
    SimGameResult r;
    r.game = g, r.outcome = outcome, r.score = score, r.left = left, r.frames = 1000 + g;
    return r;
}

}  // namespace

// Known values of the 95 % Wilson score interval (z = 1.96).
TEST(SimStats, WilsonIntervalMatchesKnownValues) {
    struct Case {
        int wins, games;
        double lo, hi;
    } cases[] = {
        {0, 0, 0.0, 1.0},         // no games: nothing is known
        {0, 10, 0.0, 0.2775},     // no wins still leaves room above 0
        {10, 10, 0.7225, 1.0},    // the mirror image
        {5, 10, 0.2366, 0.7634},  // symmetric about one half
        {81, 263, 0.2553, 0.3662}, {190, 200, 0.9102, 0.9726},
    };
    for (const Case& c : cases) {
        const auto ci = wilson95(c.wins, c.games);
        EXPECT_NEAR(ci.first, c.lo, 5e-4) << c.wins << "/" << c.games;
        EXPECT_NEAR(ci.second, c.hi, 5e-4) << c.wins << "/" << c.games;
    }
}

TEST(SimStats, PercentileInterpolatesBetweenNeighbours) {
    EXPECT_EQ(percentile({}, 50), 0);
    EXPECT_EQ(percentile({7}, 90), 7);
    EXPECT_EQ(percentile({40, 10, 30, 20}, 0), 10);
    EXPECT_EQ(percentile({40, 10, 30, 20}, 100), 40);
    EXPECT_DOUBLE_EQ(percentile({40, 10, 30, 20}, 50), 25);
}

// Game seeds depend on (seed, level, game) alone and differ between neighbours.
TEST(SimStats, GameSeedsAreStableAndDistinct) {
    EXPECT_EQ(gameSeed(7, 3, 11), gameSeed(7, 3, 11));
    std::set<uint64_t> seen;
    for (int level = 1; level <= kLevelCount; ++level)
        for (int g = 0; g < 50; ++g) {
            const uint64_t s = gameSeed(1, level, g);
            EXPECT_LT(s, 1ULL << 31);
            seen.insert(s);
        }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kLevelCount) * 50u);
    EXPECT_NE(gameSeed(1, 1, 0), gameSeed(2, 1, 0));
}

// Shards written as JSON and merged in any order give the report of the whole run, byte for byte.
TEST(SimReportMerge, ShardsMergeIntoTheWholeRun) {
    const SimReport whole = reportOf(9, {{1, game(0, 1, 2500, 4)},
                                         {1, game(1, 0, 800)},
                                         {1, game(2, 1, 3100, 2)},
                                         {2, game(0, 2, 1200)},
                                         {2, game(1, 1, 1900, 7)}});
    const SimReport a =
        reportOf(9, {{1, game(0, 1, 2500, 4)}, {1, game(2, 1, 3100, 2)}, {2, game(1, 1, 1900, 7)}});
    const SimReport b = reportOf(9, {{1, game(1, 0, 800)}, {2, game(0, 2, 1200)}});
    for (const auto& order : {std::make_pair(&a, &b), std::make_pair(&b, &a)}) {
        SimReport first, second, merged;
        std::string error;
        ASSERT_TRUE(first.fromJson(order.first->toJson(), error)) << error;
        ASSERT_TRUE(second.fromJson(order.second->toJson(), error)) << error;
        merged.seed = 9;
        ASSERT_TRUE(merged.merge(first, error)) << error;
        ASSERT_TRUE(merged.merge(second, error)) << error;
        EXPECT_EQ(merged.toJson(), whole.toJson());
    }
    // The summary fields of a level, from its games: 2 of 3 won, percentiles over all scores.
    const std::string json = whole.toJson();
    EXPECT_NE(json.find("\"games\": 3,\n      \"wins\": 2,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"stopped\": 1"), std::string::npos);
    EXPECT_NE(json.find("\"star_share\": [1.0, 1.0, 0.5]"), std::string::npos) << json;
}

TEST(SimReportMerge, RefusesReportsOfDifferentRuns) {
    SimReport mine = reportOf(1, {{1, game(0, 1, 2500, 4)}});
    std::string error;
    EXPECT_FALSE(mine.merge(reportOf(2, {{1, game(1, 1, 2500, 4)}}), error));
    EXPECT_NE(error.find("different seeds"), std::string::npos);
    // The same game with another result: the reports were not made by the same build or options.
    EXPECT_FALSE(mine.merge(reportOf(1, {{1, game(0, 0, 900)}}), error));
    EXPECT_NE(error.find("game 0 of level 1"), std::string::npos);
    // The same game twice with the same result is one game.
    EXPECT_TRUE(mine.merge(reportOf(1, {{1, game(0, 1, 2500, 4)}}), error));
    EXPECT_EQ(mine.runs[0].results.size(), 1u);
}

TEST(SimReportMerge, NamesWhatIsWrongWithABrokenReport) {
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"not json", ""},
        {"{\"levels\":[]}", "\"seed\""},
        {"{\"seed\":1,\"levels\":[{\"level\":1,\"bot\":\"greedy\"}]}", "\"results\""},
        {"{\"seed\":1,\"levels\":[{\"level\":1,\"bot\":\"greedy\",\"results\":[[0,1,2]]}]}",
         "[game, outcome"},
        {"{\"seed\":1,\"levels\":[{\"level\":1,\"bot\":\"greedy\",\"results\":[[0,1,2,3,\"x\"]]}]}",
         "integers"},
    };
    for (const Case& c : cases) {
        SimReport r;
        std::string error;
        EXPECT_FALSE(r.fromJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
}
