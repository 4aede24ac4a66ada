#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "GameCodes.h"
#include "SimReport.h"

namespace {

SimGameResult game(int g, int outcome, int score, int left = 0) {
    SimGameResult r;
    r.game = g, r.outcome = outcome, r.score = score, r.left = left, r.frames = 1000 + g;
    return r;
}

// Shard k/n of a run of levels 1-2, three games each, seed 9, played by `bot`.
SimReport shard(int k, int n, std::initializer_list<std::pair<int, SimGameResult>> games,
                const std::string& bot = "greedy") {
    SimReport r;
    r.seed = 9, r.bots = {bot}, r.gamesPerLevel = 3;
    r.levelFrom = 1, r.levelTo = 2;
    r.shardIndex = k, r.shardCount = n;
    for (const auto& [level, g] : games) {
        SimLevelRun& run = r.run(level, bot);
        run.stars = {1000, 2000, 3000};
        run.levelHash = "hash-of-level-" + std::to_string(level);
        run.results.push_back(g);
    }
    r.normalise();
    return r;
}

// The same games, played by "random".
SimReport asRandom(SimReport r) {
    r.bots = {"random"};
    for (SimLevelRun& run : r.runs) run.bot = "random";
    return r;
}

SimReport shardA() {
    return shard(1, 2, {{1, game(0, 1, 2500, 4)}, {1, game(2, 1, 3100, 2)}, {2, game(1, 1, 1900, 7)}});
}
SimReport shardB() {
    return shard(2, 2, {{1, game(1, 0, 800)}, {2, game(0, 2, 1200)}, {2, game(2, 0, 500)}});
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
    const SimReport whole = shard(1, 1,
                                  {{1, game(0, 1, 2500, 4)},
                                   {1, game(1, 0, 800)},
                                   {1, game(2, 1, 3100, 2)},
                                   {2, game(0, 2, 1200)},
                                   {2, game(1, 1, 1900, 7)},
                                   {2, game(2, 0, 500)}});
    const SimReport a = shardA(), b = shardB();
    for (const auto& order : {std::make_pair(&a, &b), std::make_pair(&b, &a)}) {
        SimReport first, second, merged;
        std::string error;
        ASSERT_TRUE(first.fromJson(order.first->toJson(), error)) << error;
        ASSERT_TRUE(second.fromJson(order.second->toJson(), error)) << error;
        ASSERT_TRUE(merged.merge(first, error)) << error;
        ASSERT_TRUE(merged.merge(second, error)) << error;
        ASSERT_TRUE(merged.whole(error)) << error;
        EXPECT_EQ(merged.toJson(), whole.toJson());
    }
    // The summary fields of a level, from its games: 2 of 3 won, percentiles over all scores.
    const std::string json = whole.toJson();
    EXPECT_NE(json.find("\"games\": 3,\n      \"wins\": 2,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"stopped\": 1"), std::string::npos);
    EXPECT_NE(json.find("\"star_share\": [1.0, 1.0, 0.5]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"level_hash\": \"hash-of-level-1\""), std::string::npos) << json;
}

// Star shares count as the win dialog does: a score exactly on a threshold does not earn its star, and a win
// below the first threshold still earns one.
TEST(SimReportStars, SharesFollowTheWinDialog) {
    const SimReport r = shard(1, 1, {{1, game(0, 1, 500)}, {1, game(1, 1, 2000)}, {1, game(2, 1, 3000)}});
    const std::string json = r.toJson();
    EXPECT_NE(json.find("\"star_share\": [1.0, 0.3333333333333333, 0.0]"), std::string::npos) << json;
    // Thresholds out of order: the dialog counts those passed, so 1500 above 1000 alone is one star.
    SimReport unsorted = shard(1, 1, {{1, game(0, 1, 1500)}, {1, game(1, 1, 2500)}});
    unsorted.runs[0].stars = {2000, 1000, 3000};
    const std::string u = unsorted.toJson();
    EXPECT_NE(u.find("\"star_share\": [1.0, 0.5, 0.0]"), std::string::npos) << u;
}

// 1 / win rate, capped at 100 (an all-lost level shows the cap); wins before the first swap are counted
// and named, and survive a report read back and merged.
TEST(SimReportFields, AttemptsPerPassAndZeroMoveWins) {
    struct Case {
        int wins, games;
        const char* attempts;
    } cases[] = {
        {3, 3, "1.0"},     {2, 3, "1.5"}, {1, 99, "99.0"}, {1, 100, "100.0"},  // on the cap
        {1, 250, "100.0"},                                                     // past it
        {0, 4, "100.0"},                                                       // never won
    };
    for (const Case& c : cases) {
        SimReport r = shard(1, 1, {});
        SimLevelRun& run = r.run(1, "greedy");
        for (int g = 0; g < c.games; ++g) run.results.push_back(game(g, g < c.wins ? 1 : 0, 100));
        const std::string json = r.toJson();
        EXPECT_NE(json.find(std::string("\"attempts_per_pass\": ") + c.attempts + ","), std::string::npos)
            << c.wins << "/" << c.games << "\n"
            << json;
    }
    SimGameResult free = game(1, 1, 2500, 20), lostUntouched = game(2, 0, 0);
    free.untouched = lostUntouched.untouched = true;
    const SimReport r = shard(1, 1, {{1, game(0, 1, 2000)}, {1, free}, {1, lostUntouched}});
    const std::string json = r.toJson();
    EXPECT_NE(json.find("\"zero_move_wins\": 1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"zero_move_games\": [1]"), std::string::npos) << json;
    SimReport back, merged;
    std::string error;
    ASSERT_TRUE(back.fromJson(json, error)) << error;
    ASSERT_TRUE(merged.merge(back, error)) << error;
    EXPECT_EQ(merged.toJson(), json);
}

// Shard A with a second report that is shard B changed in one way: each is refused with its reason.
TEST(SimReportMerge, RefusesAShardOfAnotherRun) {
    struct Case {
        const char* says;
        std::function<void(SimReport&)> change;
    } cases[] = {
        {"different seeds (9 and 10)", [](SimReport& r) { r.seed = 10; }},
        {"different games per level (3 and 4)", [](SimReport& r) { r.gamesPerLevel = 4; }},
        {"different levels (1-2 and 1-3)", [](SimReport& r) { r.levelTo = 3; }},
        {"different shard counts (2 and 3)", [](SimReport& r) { r.shardCount = 3; }},
        {"shard 1/2 (greedy) is given twice", [](SimReport& r) { r.shardIndex = 1; }},
        {"Level/2.json differs between the reports", [](SimReport& r) { r.runs[1].levelHash = "other"; }},
        // The same game with another result: not made by the same build or options.
        {"game 0 of level 2 (greedy) differs", [](SimReport& r) { r.runs[1].results[1] = game(0, 0, 900); }},
        {"interrupted", [](SimReport& r) { r.interrupted = true; }},
    };
    for (const Case& c : cases) {
        SimReport merged, b = shardB();
        c.change(b);
        b.normalise();
        std::string error;
        ASSERT_TRUE(merged.merge(shardA(), error)) << error;
        EXPECT_FALSE(merged.merge(b, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.says << " -> " << error;
    }
    // A level file that could not be read is compared by its hash too.
    SimReport merged, b = shardB();
    b.runs.erase(b.runs.begin());
    b.addError(1, "greedy", "Level/1.json cannot be read as a level", "other");
    std::string error;
    ASSERT_TRUE(merged.merge(shardA(), error)) << error;
    EXPECT_FALSE(merged.merge(b, error));
    EXPECT_NE(error.find("Level/1.json differs"), std::string::npos) << error;
}

// Shards that fit each other but leave a hole are not the whole run.
TEST(SimReportMerge, WholeRefusesWhatIsMissing) {
    SimReport past = shardB();  // with a level past the run's end
    past.run(3, "greedy").results.push_back(game(0, 1, 10));
    struct Case {
        const char* says;  // "" when the merge is whole
        std::vector<SimReport> shards;
    } cases[] = {
        {"shard 2/2 (greedy) is missing: its games of levels 1-2", {shardA()}},
        // The other half played by another bot: two runs, each missing a half.
        {"shard 2/2 (greedy) is missing", {shardA(), asRandom(shardB())}},
        {"shard 2/3 (greedy) is missing",
         {shard(1, 3, {{1, game(0, 1, 10)}, {2, game(0, 1, 10)}}), shard(3, 3, {{1, game(2, 1, 10)}})}},
        {"shards 1/3, 3/3 (greedy) are missing: their games of levels 1-2",
         {shard(2, 3, {{1, game(1, 1, 10)}})}},
        // Six shards of six games: each holds one game, so a missing one names its level alone.
        {"shard 4/6 (greedy) is missing: its games of level 2",
         {shard(1, 6, {{1, game(0, 1, 10)}}), shard(2, 6, {{1, game(1, 1, 10)}}),
          shard(3, 6, {{1, game(2, 1, 10)}}), shard(5, 6, {{2, game(1, 1, 10)}}),
          shard(6, 6, {{2, game(2, 1, 10)}})}},
        // Many missing: the first few by name, the rest counted.
        {"shards 2/9, 3/9, 4/9, 5/9, 6/9 and 3 more (greedy) are missing",
         {shard(1, 9, {{1, game(0, 1, 10)}})}},
        {"level 1 (greedy) has 2 games, not games 0-2",
         {shardA(), shard(2, 2, {{2, game(0, 2, 1200)}, {2, game(2, 0, 500)}})}},
        {"level 2 (greedy) is in none of the reports",
         {shard(1, 2, {{1, game(0, 1, 10)}, {1, game(2, 1, 10)}}), shard(2, 2, {{1, game(1, 1, 10)}})}},
        {"level 3 (greedy) is not of the runs", {shardA(), past}},
        {"", {shardA(), shardB()}},
        // Whole runs of two bots side by side.
        {"", {shardA(), shardB(), asRandom(shardA()), asRandom(shardB())}},
    };
    for (const Case& c : cases) {
        SimReport merged;
        std::string error;
        for (const SimReport& s : c.shards) ASSERT_TRUE(merged.merge(s, error)) << c.says << ": " << error;
        EXPECT_EQ(merged.whole(error), !*c.says) << c.says;
        if (*c.says) {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.says << " -> " << error;
        }
    }
    // A level that could not be read counts by its error.
    SimReport merged, b = shardB();
    b.runs.pop_back();
    b.addError(2, "greedy", "Level/2.json cannot be read as a level", "hash-of-level-2");
    SimReport a = shard(1, 2, {{1, game(0, 1, 2500, 4)}, {1, game(2, 1, 3100, 2)}});
    std::string error;
    ASSERT_TRUE(merged.merge(a, error)) << error;
    ASSERT_TRUE(merged.merge(b, error)) << error;
    EXPECT_TRUE(merged.whole(error)) << error;
}

// The bracket's costly end played at fewer games: whole runs of two bots with their own games per level
// merge side by side, stay whole, and keep each bot's count through the report's text; one bot's shards
// still have to agree on it.
TEST(SimReportMerge, BotsKeepTheirOwnGamesPerLevel) {
    SimReport fewer = shard(1, 1, {{1, game(0, 1, 900)}, {2, game(0, 0, 100)}}, "lookahead:1");
    fewer.gamesPerLevel = 1;
    SimReport merged;
    std::string error;
    for (const SimReport& s : {shardA(), fewer, shardB()}) ASSERT_TRUE(merged.merge(s, error)) << error;
    ASSERT_TRUE(merged.whole(error)) << error;
    EXPECT_EQ(merged.gamesPerLevel, 3);
    EXPECT_EQ(merged.gamesOf("greedy"), 3);
    EXPECT_EQ(merged.gamesOf("lookahead:1"), 1);
    const std::string json = merged.toJson();
    EXPECT_NE(json.find(R"("games_per_bot": {)"), std::string::npos) << json;
    SimReport back, again;
    ASSERT_TRUE(back.fromJson(json, error)) << error;
    EXPECT_EQ(back.gamesOf("lookahead:1"), 1);
    ASSERT_TRUE(again.merge(back, error)) << error;
    ASSERT_TRUE(again.whole(error)) << error;
    EXPECT_EQ(again.toJson(), json);

    struct Case {
        const char* says;
        std::vector<SimReport> more;  // merged after shard A and the one-game run
    } cases[] = {
        {"runs of lookahead:1 with different games per level (1 and 3)",
         {shard(1, 1, {{1, game(0, 1, 900)}}, "lookahead:1")}},
        {"runs of greedy with different games per level (3 and 1)", {[] {
             SimReport b = shardB();
             b.gamesPerLevel = 1;
             return b;
         }()}},
    };
    for (const Case& c : cases) {
        SimReport m;
        ASSERT_TRUE(m.merge(shardA(), error)) << error;
        ASSERT_TRUE(m.merge(fewer, error)) << error;
        EXPECT_FALSE(m.merge(c.more[0], error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.says << " -> " << error;
    }
    // A game short by the bot's own count, not the report's largest.
    SimReport shortRun = shard(1, 1, {{1, game(0, 1, 900)}, {2, game(0, 0, 100)}}, "lookahead:1");
    shortRun.gamesPerLevel = 2;
    SimReport m;
    for (const SimReport& s : {shardA(), shardB(), shortRun}) ASSERT_TRUE(m.merge(s, error)) << error;
    EXPECT_FALSE(m.whole(error));
    EXPECT_NE(error.find("level 1 (lookahead:1) has 1 games, not games 0-1"), std::string::npos) << error;
}

// Game i of a run (levels in order, then games) is in shard i mod N: the levels named for missing shards
// follow that, also where a level's games wrap round from the last shard to the first.
TEST(SimReportMerge, WholeNamesTheLevelsOfMissingShards) {
    struct Case {
        int from, to, games, count;
        std::set<int> missing;
        const char* says;
    } cases[] = {
        // Levels 1-4 of 3 games on 4 shards: level 2 is games 3, 4, 5 = shards 4, 1, 2.
        {1, 4, 3, 4, {1}, "shard 1/4 (greedy) is missing: its games of levels 1-3"},
        {1, 4, 3, 4, {4}, "shard 4/4 (greedy) is missing: its games of levels 2-4"},
        // One game a level on two shards: every other level, the first few named.
        {1, 12, 1, 2, {2}, "its games of levels 2, 4, 6, 8, 10 and 1 more"},
        {5, 9, 10, 3, {1, 3}, "shards 1/3, 3/3 (greedy) are missing: their games of levels 5-9"},
    };
    for (const Case& c : cases) {
        SimReport merged;
        std::string error;
        for (int k = 1; k <= c.count; ++k) {
            if (c.missing.count(k)) continue;
            SimReport part;
            part.seed = 9, part.bots = {"greedy"}, part.gamesPerLevel = c.games;
            part.levelFrom = c.from, part.levelTo = c.to;
            part.shardIndex = k, part.shardCount = c.count;
            ASSERT_TRUE(merged.merge(part, error)) << error;
        }
        EXPECT_FALSE(merged.whole(error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.says << " -> " << error;
    }
}

TEST(SimReportMerge, NamesWhatIsWrongWithABrokenReport) {
    const std::string head =
        R"({"seed":1,"bots":["greedy"],"games_per_level":1,"level_range":[1,1],"shard":[1,1],"interrupted":false,)";
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {"not json", ""},
        {"{\"levels\":[]}", "\"seed\""},
        {R"({"seed":1,"levels":[],"bots":["greedy"],"games_per_level":1,"level_range":[1,1]})", "\"shard\""},
        {R"({"seed":1,"levels":[],"bots":["greedy"],"games_per_level":1,"level_range":[1,1],"shard":[3,2],)"
         R"("interrupted":false})",
         "out of range"},
        // Past what the command line allows: merge would name millions of missing shards, or count
        // levels past the largest int.
        {R"({"seed":1,"levels":[],"bots":["greedy"],"games_per_level":1,"level_range":[1,1],)"
         R"("shard":[1,2147483647],"interrupted":false})",
         "out of range"},
        {R"({"seed":1,"levels":[],"bots":["greedy"],"games_per_level":1,)"
         R"("level_range":[2147483647,2147483647],"shard":[1,1],"interrupted":false})",
         "out of range"},
        {R"({"seed":1,"levels":[],"bots":["greedy"],"games_per_level":2147483647,"level_range":[1,1],)"
         R"("shard":[1,1],"interrupted":false})",
         "out of range"},
        {head + R"("levels":[{"level":1,"bot":"greedy"}]})", "\"results\""},
        {head + R"("levels":[{"level":1,"bot":"greedy","results":[[0,1,2]]}]})", "[game, outcome"},
        {head + R"("levels":[{"level":1,"bot":"greedy","results":[[0,1,2,3,"x"]]}]})", "integers"},
        // Each bot's games: one of the bots, 1 to the report's games per level.
        {head + R"("games_per_bot":{"random":1},"levels":[]})", "\"games_per_bot\" has random"},
        {head + R"("games_per_bot":{"greedy":2},"levels":[]})", "\"games_per_bot\" has greedy"},
    };
    for (const Case& c : cases) {
        SimReport r;
        std::string error;
        EXPECT_FALSE(r.fromJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
    }
}
