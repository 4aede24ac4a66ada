#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>

#include "GameHarness.h"
#include "SimGame.h"
#include "SimReport.h"
#include "TestSupport.h"
#include "e2e/BinaryRun.h"
#include "engine/runtime/Platform.h"

namespace {

using SimProcess = CliRun;

SimProcess sim(const std::string& args, const std::string& assets = VANTREL_ASSETS) {
    return runCli("sim " + args + " --assets '" + assets + "'");
}

// The shipped assets with one scene file replaced by `text`: links to everything else.
std::string assetsWithScene(const testsupport::TempDir& dir, const std::string& scene,
                            const std::string& text) {
    namespace fs = std::filesystem;
    const fs::path shipped = VANTREL_ASSETS, root = dir / "assets";
    fs::create_directories(root / "CSBFILE");
    for (const auto& e : fs::directory_iterator(shipped))
        if (e.path().filename() != "CSBFILE") fs::create_symlink(e.path(), root / e.path().filename());
    for (const auto& e : fs::directory_iterator(shipped / "CSBFILE"))
        if (e.path().filename() != scene)
            fs::create_symlink(e.path(), root / "CSBFILE" / e.path().filename());
    testsupport::writeFile((root / "CSBFILE" / scene).string(), text);
    return root.string();
}

SimReport readReport(const std::string& path) {
    SimReport r;
    std::string error;
    EXPECT_TRUE(r.fromJson(testsupport::readFile(path), error)) << path << ": " << error;
    return r;
}

// Starts `vantrel sim ARGS` in the background of a shell (`prefix` first: "set -m\n" for job control, so
// that the run takes SIGINT as in a terminal), waits until its first level is done, runs `signal` (the
// run's pid is $pid) and returns the run's exit status. Its standard error is left in dir/err.
int signalMidRun(const testsupport::TempDir& dir, const std::string& args, const std::string& signal,
                 const std::string& prefix = "") {
    const std::string err = dir / "err";
    std::string script = prefix + VANTREL_BINARY + " sim --assets '" + VANTREL_ASSETS + "' " + args + " 2>" +
                         err + " &\npid=$!\n";
    script += "for i in $(seq 1200); do grep -q '^sim: level 1 ' " + err + " && break; sleep 0.05; done\n";
    script += signal + "\nwait $pid\necho $?\n";
    testsupport::writeFile(dir / "run.sh", script);
    std::string output;
    EXPECT_EQ(testsupport::runCommand("bash " + (dir / "run.sh"), &output), 0);
    return std::atoi(output.c_str());
}

}  // namespace

TEST(SimRun, BadOptionsExitTwoWithAMessage) {
    SKIP_WITHOUT_PROGRAMS();
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"--shard 0/2", "--shard needs K/N"},
        {"--shard 3/2", "--shard needs K/N"},
        {"--shard 2", "--shard needs K/N"},
        {"--levels 0-3", "--levels needs A-B"},
        {"--levels 5-3", "--levels needs A-B"},
        {"--levels 1-56", "out of range: the levels are 1-55"},  // past the last level file
        {"--levels 1-1 --games 4 --shard 5/5", "only 4 games"},  // an empty slice is a mistake
        {"--bot clever", "--bot is random, valid, greedy, softmax:T"},
        {"--bot softmax:0", "not softmax:0"},
        {"--bot mix:2", "not mix:2"},
        {"--think -1", "--think needs a number of seconds from 0 to 60"},
        {"--think 61", "--think needs"},
        {"--think nan", "--think needs"},
        {"--games 0", "--games needs"},
        {"--jobs x", "--jobs needs"},
        // Each ran before as its value cut to 32 bits: levels 1-1, one game, one job.
        {"--levels 1-4294967297", "--levels needs A-B"},
        {"--games 4294967297", "--games needs a whole number from 1 to"},
        {"--jobs 4294967296", "--jobs needs a whole number from 1 to"},
    };
    for (const Case& c : cases) {
        const SimProcess r = sim(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    // Merge's own mistakes: one line and where the usage is, as for every other mode.
    for (const char* args : {"merge", "merge --bogus a.json"}) {
        const SimProcess merge = sim(args);
        EXPECT_EQ(merge.status, 2) << args;
        EXPECT_NE(merge.output.find("\nTry 'vantrel sim merge --help'.\n"), std::string::npos)
            << merge.output;
    }
}

// The same games whatever the split: one process at a time, or two shards on three processes each,
// merged. Every game is replayed from (level, bot, seed), so the reports are equal byte for byte.
TEST(SimRun, ShardsMergedEqualOneFullRun) {
    SKIP_WITHOUT_PROGRAMS();
    for (const std::string bot :
         {"random", "valid", "greedy", "softmax:2", "mix:0.5", "human", "lookahead:1"}) {
        SCOPED_TRACE(bot);
        const testsupport::TempDir dir("sim");
        const std::string common = "--levels 1-2 --games 4 --bot " + bot + " --seed 11 ";
        ASSERT_EQ(sim(common + "--jobs 1 --out " + (dir / "full.json")).status, 0);
        ASSERT_EQ(sim(common + "--jobs 3 --shard 1/2 --out " + (dir / "a.json")).status, 0);
        ASSERT_EQ(sim(common + "--jobs 3 --shard 2/2 --out " + (dir / "b.json")).status, 0);
        const SimProcess merged =
            sim("merge " + (dir / "b.json") + " " + (dir / "a.json") + " --out " + (dir / "all.json"));
        ASSERT_EQ(merged.status, 0) << merged.output;

        EXPECT_EQ(testsupport::readFile(dir / "all.json"), testsupport::readFile(dir / "full.json"));
        const SimReport a = readReport(dir / "a.json"), whole = readReport(dir / "full.json");
        ASSERT_EQ(whole.runs.size(), 2u);
        int ended = 0;
        for (const SimLevelRun& run : whole.runs) {
            EXPECT_EQ(run.results.size(), 4u);
            for (const SimGameResult& g : run.results)
                ended += g.outcome == SimGameResult::Won || g.outcome == SimGameResult::Lost;
        }
        EXPECT_EQ(ended, 8) << "every game of these levels ends in a win or a loss";
        ASSERT_EQ(a.runs.size(), 2u);
        EXPECT_EQ(a.runs[0].results.size(), 2u);  // a slice, not the whole
    }
}

// The human stand-in is softmax:2 that waits 1.5 s of game time on each still board: with --think 0 it
// plays softmax:2's very games. A wait longer than any swap's own animation (5 s) shows in every won
// game's length: each of its swaps had its 300 frames.
TEST(SimRun, ThinkIsTheWaitOnAStillBoardBeforeEachSwap) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("sim");
    const std::string common = "--levels 1-1 --games 4 --seed 4 --jobs 4 ";
    ASSERT_EQ(sim(common + "--bot human --out " + (dir / "human.json")).status, 0);
    ASSERT_EQ(sim(common + "--bot human --think 0 --out " + (dir / "quick.json")).status, 0);
    ASSERT_EQ(sim(common + "--bot softmax:2 --out " + (dir / "softmax.json")).status, 0);
    ASSERT_EQ(sim(common + "--bot softmax:2 --think 5 --out " + (dir / "slow.json")).status, 0);
    const SimReport human = readReport(dir / "human.json"), quick = readReport(dir / "quick.json"),
                    softmax = readReport(dir / "softmax.json"), slow = readReport(dir / "slow.json");
    for (const SimReport* r : {&human, &quick, &softmax, &slow}) ASSERT_EQ(r->runs.size(), 1u);
    EXPECT_EQ(human.runs[0].think, 1.5);
    EXPECT_EQ(quick.runs[0].think, 0);
    EXPECT_EQ(slow.runs[0].think, 5);
    for (size_t g = 0; g < 4; ++g) {
        const SimGameResult &a = quick.runs[0].results[g], &b = softmax.runs[0].results[g];
        EXPECT_EQ(std::tie(a.outcome, a.score, a.left, a.frames),
                  std::tie(b.outcome, b.score, b.left, b.frames));
    }
    int wins = 0;
    for (const SimGameResult& g : slow.runs[0].results) {
        if (g.outcome != SimGameResult::Won) continue;
        ++wins;
        // Level 1 counts moves: those made are the limit less those left.
        EXPECT_GE(g.frames, (slow.runs[0].condition - g.left) * 300L) << "game " << g.game;
    }
    EXPECT_GT(wins, 0);
}

// A worker plays game after game, resetting the game in place between them: every level's game gives the
// same result after all the levels before it in one worker as it does first in a worker of its own (as
// many workers as this machine allows, up to one a game).
TEST(SimRun, AGameDoesNotDependOnTheGamesItsWorkerPlayedBefore) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("sim");
    const std::string run = "--levels 1-55 --games 1 --bot greedy --seed 4 --out ";
    const SimProcess one = sim("--jobs 1 " + run + (dir / "one.json"));
    ASSERT_EQ(one.status, 0) << one.output;
    const int jobs = std::min(55, static_cast<int>(4 * std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN))));
    const SimProcess many = sim("--jobs " + std::to_string(jobs) + " " + run + (dir / "many.json"));
    ASSERT_EQ(many.status, 0) << many.output;
    EXPECT_EQ(testsupport::readFile(dir / "one.json"), testsupport::readFile(dir / "many.json"));
}

// A worker killed in the middle of a game: that game is failed, a new worker plays the rest, and every
// other game is as a run without the kill has it.
TEST(SimRun, AKilledWorkerLosesOnlyItsGame) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("sim");
    const std::string run = "--levels 1-10 --games 10 --bot greedy --seed 3 --jobs 2 --out ";
    ASSERT_EQ(sim(run + (dir / "whole.json")).status, 0);
    const std::string err = dir / "err";
    EXPECT_EQ(signalMidRun(dir, run + (dir / "r.json"), "kill -KILL $(pgrep -P $pid | head -n 1)"), 0)
        << testsupport::readFile(err);
    EXPECT_NE(testsupport::readFile(err).find("ended without a result (signal 9)"), std::string::npos)
        << testsupport::readFile(err);

    const SimReport whole = readReport(dir / "whole.json"), killed = readReport(dir / "r.json");
    ASSERT_EQ(killed.runs.size(), whole.runs.size());
    int failed = 0;
    for (size_t l = 0; l < whole.runs.size(); ++l) {
        const auto &a = whole.runs[l].results, &b = killed.runs[l].results;
        ASSERT_EQ(a.size(), b.size()) << "level " << whole.runs[l].level;
        for (size_t g = 0; g < a.size(); ++g) {
            if (b[g].outcome == SimGameResult::Failed) {
                ++failed;
                continue;
            }
            EXPECT_EQ(std::tie(a[g].outcome, a[g].score, a[g].left, a[g].frames),
                      std::tie(b[g].outcome, b[g].score, b[g].left, b[g].frames))
                << "level " << whole.runs[l].level << " game " << g;
        }
    }
    EXPECT_EQ(failed, 1);
}

// --levels ends at the highest level file: other names in the level folder are not levels.
TEST(SimRun, TheLastLevelIsTheHighestLevelFileWhateverElseItsFolderHolds) {
    SKIP_WITHOUT_PROGRAMS();
    namespace fs = std::filesystem;
    const std::string level = testsupport::readFile(std::string(VANTREL_ASSETS) + "/Level/1.json");
    const std::string root = GameHarness::makeAssetRootFromText({{1, level}, {12, level}});
    // Not level files: a number written otherwise, another extension, a folder.
    for (const char* name : {"013.json", "30.json.bak", "+14.json"})
        testsupport::writeFile(root + "/Level/" + name, level);
    fs::create_directories(root + "/Level/40.json");
    const SimProcess r = sim("--levels 1-13 --games 1", root);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("the levels are 1-12"), std::string::npos) << r.output;
    EXPECT_EQ(sim("--levels 12-12 --games 1 --out /dev/null", root).status, 0);
}

// Shard 1/2 merged with what is not its other half: each refused with exit 1 and the reason.
TEST(SimRun, MergeRefusesShardsThatAreNotOneRun) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("sim");
    // Level 1 with one byte more: the same level to the game, another file.
    const std::string edited = GameHarness::makeAssetRootFromText(
        {{1, testsupport::readFile(std::string(VANTREL_ASSETS) + "/Level/1.json") + "\n"}});
    const std::string run = "--levels 1-1 --bot random ";
    ASSERT_EQ(sim(run + "--games 2 --seed 11 --shard 1/2 --out " + (dir / "a.json")).status, 0);
    ASSERT_EQ(sim(run + "--games 3 --seed 11 --shard 2/2 --out " + (dir / "games.json")).status, 0);
    ASSERT_EQ(sim(run + "--games 2 --seed 12 --shard 2/2 --out " + (dir / "seed.json")).status, 0);
    ASSERT_EQ(
        sim("--levels 1-1 --bot greedy --games 2 --seed 11 --shard 2/2 --out " + (dir / "bot.json")).status,
        0);
    ASSERT_EQ(sim(run + "--games 2 --seed 11 --shard 2/2 --out " + (dir / "file.json"), edited).status, 0);
    ASSERT_EQ(sim(run + "--games 2 --seed 11 --shard 2/2 --think 1 --out " + (dir / "think.json")).status, 0);
    struct Case {
        const char* with;
        const char* says;
    } cases[] = {
        {"", "shard 2/2 (random) is missing"},
        {"bot.json", "shard 1/2 (greedy) is missing"},  // the other half of another run
        {"games.json", "different games per level (2 and 3)"},
        {"seed.json", "different seeds (11 and 12)"},
        {"file.json", "Level/1.json differs between the reports"},
        {"think.json", "runs of random with different think (0 s and 1 s)"},
    };
    for (const Case& c : cases) {
        const std::string other = *c.with ? " " + (dir / c.with) : "";
        const SimProcess r = sim("merge " + (dir / "a.json") + other + " --out " + (dir / "all.json"));
        EXPECT_EQ(r.status, 1) << c.says << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.says << "\n" << r.output;
    }
}

// The bracket at fewer games for its costly end: whole runs of bots with their own games per level merge
// into one report, and its chart draws from it.
TEST(SimRun, MergeTakesWholeRunsOfBotsAtTheirOwnGames) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("sim");
    const std::string run = "--levels 1-1 --seed 11 ";
    ASSERT_EQ(sim(run + "--bot valid --games 3 --out " + (dir / "valid.json")).status, 0);
    ASSERT_EQ(sim(run + "--bot lookahead:1 --games 1 --out " + (dir / "lookahead.json")).status, 0);
    const SimProcess merged = sim("merge " + (dir / "valid.json") + " " + (dir / "lookahead.json") +
                                  " --out " + (dir / "all.json") + " --chart " + (dir / "all.png"));
    ASSERT_EQ(merged.status, 0) << merged.output;
    const SimReport all = readReport(dir / "all.json"), alone = readReport(dir / "lookahead.json");
    EXPECT_EQ(all.gamesOf("valid"), 3);
    EXPECT_EQ(all.gamesOf("lookahead:1"), 1);
    ASSERT_EQ(all.runs.size(), 2u);
    for (const SimLevelRun& r : all.runs)
        EXPECT_EQ(static_cast<int>(r.results.size()), all.gamesOf(r.bot)) << r.bot;
    EXPECT_EQ(all.runs[0].bot, "lookahead:1");
    EXPECT_EQ(all.runs[0].results[0].frames, alone.runs[0].results[0].frames);
    EXPECT_FALSE(testsupport::readFile(dir / "all.png").empty());
}

// A shard that failed (no report, an empty one, or one cut short by a signal) is named, the merge goes on
// with the others, and its end names the shard missing and the levels without its games: no report.
TEST(SimRun, MergeNamesAFailedShardAndTheLevelsItLeavesOut) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("sim");
    // One game a level on three shards: shard k plays level k.
    for (int k = 1; k <= 3; ++k)
        ASSERT_EQ(sim("--levels 1-3 --games 1 --bot greedy --seed 2 --shard " + std::to_string(k) +
                      "/3 --out " + (dir / ("s" + std::to_string(k) + ".json")))
                      .status,
                  0);
    std::string cut = testsupport::readFile(dir / "s2.json");
    const size_t at = cut.find("\"interrupted\": false");
    ASSERT_NE(at, std::string::npos);
    cut.replace(at, 20, "\"interrupted\": true");
    testsupport::writeFile(dir / "cut.json", cut);
    testsupport::writeFile(dir / "empty.json", "");
    struct Case {
        const char* second;
        const char* says;
    } cases[] = {
        {"none.json", "none.json"},
        {"empty.json", "empty.json is no simulator report"},
        {"cut.json", "cut.json is shard 2/3's partial report of an interrupted run"},
    };
    for (const Case& c : cases) {
        const SimProcess r = sim("merge " + (dir / "s1.json") + " " + (dir / c.second) + " " +
                                 (dir / "s3.json") + " --out " + (dir / "all.json"));
        EXPECT_EQ(r.status, 1) << c.second << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.second << "\n" << r.output;
        EXPECT_NE(r.output.find("shard 2/3 (greedy) is missing: its games of level 2\n"), std::string::npos)
            << c.second << "\n"
            << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "all.json")) << c.second;
    }
}

// A report or chart that cannot be written is found before the first game (exit 2, no game played), and
// the check leaves no file behind.
TEST(SimRun, UnwritableOutputsAreRefusedBeforeTheFirstGame) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("sim");
    const std::string fresh = dir / "fresh.json";
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--out " + dir.path(), "--out " + dir.path() + " cannot be written: it is a folder"},
        {"--out " + (dir / "none/r.json"), "--out " + (dir / "none/r.json") + " cannot be written: No such"},
        {"--out " + fresh + " --chart " + dir.path(), "--chart " + dir.path() + " cannot be written"},
    };
    for (const Case& c : cases) {
        const SimProcess r = sim("--levels 1-1 --games 1 " + c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(r.output.find("games in"), std::string::npos) << "a game was played\n" << r.output;
        EXPECT_FALSE(std::filesystem::exists(fresh)) << c.args;
    }
    const SimProcess merge = sim("merge " + fresh + " --out " + dir.path());
    EXPECT_EQ(merge.status, 2) << merge.output;
    EXPECT_NE(merge.output.find("it is a folder"), std::string::npos) << merge.output;
}

// SIGINT or SIGTERM to a run, once its first level is done: the games finished so far in a report marked
// interrupted, the children stopped, the scratch folder gone, and exit 128 + the signal.
TEST(SimRun, SignalEndsTheRunWithAPartialReport) {
    SKIP_WITHOUT_PROGRAMS();
    struct Case {
        const char* signal;
        int status;
    } cases[] = {{"INT", 130}, {"TERM", 143}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const testsupport::TempDir dir("sim");
        std::filesystem::create_directories(dir / "tmp");
        // Job control on, so that the run in the background takes SIGINT as it would in a terminal.
        const std::string err = dir / "err";
        EXPECT_EQ(
            signalMidRun(dir, "--levels 1-20 --games 20 --jobs 2 --out " + (dir / "r.json"),
                         std::string("kill -") + c.signal + " $pid", "set -m\nTMPDIR=" + (dir / "tmp") + " "),
            c.status)
            << testsupport::readFile(err);
        EXPECT_NE(testsupport::readFile(err).find(std::string("stopped by SIG") + c.signal),
                  std::string::npos);
        EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << "the scratch folder is left";

        const std::string json = testsupport::readFile(dir / "r.json");
        EXPECT_NE(json.find("\"interrupted\": true"), std::string::npos) << json.substr(0, 300);
        const SimReport report = readReport(dir / "r.json");
        size_t games = 0;
        for (const SimLevelRun& run : report.runs) {
            games += run.results.size();
            for (const SimGameResult& g : run.results) EXPECT_NE(g.outcome, SimGameResult::Failed);
        }
        EXPECT_GE(games, 20u);
        EXPECT_LT(games, 400u);
        // A partial report is no shard of a whole run.
        const SimProcess merge = sim("merge " + (dir / "r.json") + " --out " + (dir / "m.json"));
        EXPECT_EQ(merge.status, 1);
        EXPECT_NE(merge.output.find("interrupted"), std::string::npos) << merge.output;
    }
    // Started with SIGINT ignored (a script's background job, no job control): it plays on to the end.
    const testsupport::TempDir dir("sim");
    EXPECT_EQ(
        signalMidRun(dir, "--levels 1-10 --games 10 --jobs 2 --out " + (dir / "r.json"), "kill -INT $pid"), 0)
        << testsupport::readFile(dir / "err");
    EXPECT_NE(testsupport::readFile(dir / "r.json").find("\"interrupted\": false"), std::string::npos);
}

// Level 2 cannot be read and level 3 cannot be finished (every piece under a lock: no swap is taken, so
// the moves never run out). The run goes on: level 2 is an error of its own, level 3's games are stopped
// by the guard, level 1 is played, and the chart is drawn. Level 4 can never refill its board: the run
// says why its games stop.
TEST(SimRun, BadAndEndlessLevelsDoNotStopTheRun) {
    SKIP_WITHOUT_PROGRAMS();
    // Level 4: one match, and then nothing can drop in to refill the board.
    std::string noSpawn = textLevel({"A A B A", "B C D E", "C D E B", "D E B C"});
    noSpawn.replace(noSpawn.find("{\"Q\": 100}"), 10, "{}");
    const std::string root = GameHarness::makeAssetRootFromText({
        {1, testsupport::readFile(std::string(VANTREL_ASSETS) + "/Level/1.json")},
        {2, "{\"Objective\": {\"levelTpye\": 1,"},
        {3, textLevel({"A/L B/L A/L B/L", "B/L A/L B/L A/L", "A/L B/L A/L B/L", "B/L A/L B/L A/L"})},
        {4, noSpawn},
    });
    const testsupport::TempDir dir("sim");
    // A build without a drawing backend refuses the chart, so it is asked for only where it can be drawn.
    const bool chart = engine::canDrawOffscreen();
    const SimProcess r = sim("--levels 1-4 --games 2 --bot greedy --jobs 4 --out " + (dir / "r.json") +
                                 (chart ? " --chart " + (dir / "chart.png") : std::string()),
                             root);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Level/2.json"), std::string::npos) << r.output;
    // Said once for the level, not once per game.
    const std::string why = "Level/4.json: no pieces can drop in";
    const size_t said = r.output.find(why);
    EXPECT_NE(said, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(why, said + 1), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Level/1.json: no pieces"), std::string::npos) << r.output;

    const SimReport report = readReport(dir / "r.json");
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].level, 2);
    EXPECT_NE(report.errors[0].message.find("Level/2.json"), std::string::npos);
    ASSERT_EQ(report.runs.size(), 3u);
    EXPECT_EQ(report.runs[0].level, 1);
    ASSERT_EQ(report.runs[1].level, 3);
    for (const SimGameResult& g : report.runs[1].results) {
        EXPECT_EQ(g.outcome, SimGameResult::Stopped);
        EXPECT_EQ(g.frames, kSimGuardFrames);
    }
    const std::string json = testsupport::readFile(dir / "r.json");
    EXPECT_NE(json.find("\"stopped\": 2"), std::string::npos);

    if (!chart) return;
    // A PNG of the chart's size: 1400 x 700.
    const std::string png = testsupport::readFile(dir / "chart.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
               (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_EQ(be32(16), 1400u);
    EXPECT_EQ(be32(20), 700u);
}

// The moves or seconds left on a win are the HUD's counter, not its label: a HUD scene file without the
// label gives the same report. Level 15 is timed, where the frame count is no stand-in for the counter.
TEST(SimRun, LeftOnWinsComesFromTheHudNotItsLabel) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("sim");
    const std::string hud = "main_moves_toolBar_layer.csb";
    std::string scene = testsupport::readFile(std::string(VANTREL_ASSETS) + "/CSBFILE/" + hud);
    const size_t at = scene.find("\"fontLabel_moves\"");
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, 17, "\"fontLabel_gone\"");
    const std::string root = assetsWithScene(dir, hud, scene);
    const std::string run = "--levels 15-15 --games 3 --jobs 3 --seed 0 --out ";
    ASSERT_EQ(sim(run + (dir / "shipped.json")).status, 0);
    ASSERT_EQ(sim(run + (dir / "nolabel.json"), root).status, 0);
    const SimReport shipped = readReport(dir / "shipped.json"), nolabel = readReport(dir / "nolabel.json");
    ASSERT_EQ(shipped.runs.size(), 1u);
    ASSERT_EQ(nolabel.runs.size(), 1u);
    int wins = 0;
    for (size_t g = 0; g < shipped.runs[0].results.size(); ++g) {
        const SimGameResult &a = shipped.runs[0].results[g], &b = nolabel.runs[0].results.at(g);
        wins += a.outcome == SimGameResult::Won;
        EXPECT_EQ(a.left, b.left) << "game " << g;
        EXPECT_EQ(a.score, b.score) << "game " << g;
    }
    EXPECT_GT(wins, 0) << "no win to compare";
}

// The cluster script on this host alone: its shards, run by GNU parallel and merged, give the report of
// one direct run.
TEST(SimCluster, LocalShardsGiveTheDirectRunsReport) {
    SKIP_WITHOUT_PROGRAMS();
    if (!testsupport::haveTool("parallel")) GTEST_SKIP() << "GNU parallel is not installed";
    const testsupport::TempDir dir("sim");
    const std::string options = "--levels 1-2 --games 3 --bot greedy --seed 5";
    ASSERT_EQ(sim(options + " --jobs 2 --out " + (dir / "direct.json")).status, 0);
    std::string output;
    const int status = testsupport::runCommand(
        std::string(VANTREL_ASSETS) + "/../scripts/sim-cluster.sh --bin " + VANTREL_BINARY +
            " --shards 4 --out " + (dir / "cluster.json") + " -- " + options + " 2>&1",
        &output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(testsupport::readFile(dir / "cluster.json"), testsupport::readFile(dir / "direct.json"));
}

// The default of 4 x cores shards is capped at the run's games, here 2: each shard has a game to play.
TEST(SimCluster, DefaultShardsAreCappedAtTheGames) {
    SKIP_WITHOUT_PROGRAMS();
    if (!testsupport::haveTool("parallel")) GTEST_SKIP() << "GNU parallel is not installed";
    const testsupport::TempDir dir("sim");
    const std::string options = "--levels 1-1 --games 2 --bot random --seed 3";
    ASSERT_EQ(sim(options + " --out " + (dir / "direct.json")).status, 0);
    std::string output;
    const int status = testsupport::runCommand(
        std::string(VANTREL_ASSETS) + "/../scripts/sim-cluster.sh --bin " + VANTREL_BINARY + " --out " +
            (dir / "cluster.json") + " -- " + options + " 2>&1",
        &output);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(testsupport::readFile(dir / "cluster.json"), testsupport::readFile(dir / "direct.json"));
}

// Options the script sets for each shard itself are refused among the shards' options, before any shard.
TEST(SimCluster, RefusesShardOutAndChartForTheShards) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("sim");
    struct Case {
        const char* options;
        const char* says;
    } cases[] = {
        {"--shard 1/2", "--shard among the shards' options"},
        {"--levels 1-1 --shard=2/2", "--shard among the shards' options"},
        {"--out x.json", "--out among the shards' options"},
        {"--out=x.json", "--out among the shards' options"},
        {"--chart c.png", "--chart among the shards' options"},
    };
    for (const Case& c : cases) {
        std::string output;
        const int status = testsupport::runCommand(
            std::string(VANTREL_ASSETS) + "/../scripts/sim-cluster.sh --bin " + VANTREL_BINARY + " --out " +
                (dir / "all.json") + " -- " + c.options + " 2>&1",
            &output);
        EXPECT_EQ(status, 2) << c.options << "\n" << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.options << "\n" << output;
        EXPECT_FALSE(std::filesystem::exists(dir / "all.json")) << c.options;
    }
}

// Without a cluster: the job scripts of a dry run, run by hand as Slurm would (task k with
// SLURM_ARRAY_TASK_ID=k, then the merge), give the direct run's report; partition and account reach both
// sbatch commands, and the merge depends on the array.
TEST(SimSlurm, DryRunScriptsRunByHandGiveTheDirectRunsReport) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("slurm");
    const std::string options = "--levels 1-2 --games 2 --bot greedy --seed 8";
    ASSERT_EQ(sim(options + " --out " + (dir / "direct.json")).status, 0);
    std::string output;
    ASSERT_EQ(
        testsupport::runCommand(
            "'" + std::string(VANTREL_ASSETS) +
                "/../scripts/sim-slurm.sh' --dry-run --shards 3 --partition batch --account levels --bin " +
                VANTREL_BINARY + " --assets '" + VANTREL_ASSETS + "' --work " + (dir / "work") + " --out " +
                (dir / "all.json") + " -- " + options + " 2>&1",
            &output),
        0)
        << output;
    EXPECT_NE(output.find("sbatch --parsable --partition=batch --account=levels " + (dir / "work/shards.sh")),
              std::string::npos)
        << output;
    EXPECT_NE(
        output.find("--partition=batch --account=levels --kill-on-invalid-dep=yes --dependency=afterok:JOB " +
                    (dir / "work/merge.sh")),
        std::string::npos)
        << output;
    EXPECT_NE(testsupport::readFile(dir / "work/shards.sh").find("#SBATCH --array=0-2\n"), std::string::npos);
    for (int task = 0; task < 3; ++task)
        ASSERT_EQ(testsupport::runCommand("SLURM_ARRAY_TASK_ID=" + std::to_string(task) + " bash " +
                                              (dir / "work/shards.sh") + " 2>&1",
                                          &output),
                  0)
            << output;
    ASSERT_EQ(testsupport::runCommand("bash " + (dir / "work/merge.sh") + " 2>&1", &output), 0) << output;
    EXPECT_EQ(testsupport::readFile(dir / "all.json"), testsupport::readFile(dir / "direct.json"));
}

// The Slurm script on a one-node cluster made for the test (tests/sim/slurm-one-node.sh): a 3-shard array
// and its merge give the direct run's report byte for byte. A shard that fails (its report's path is a
// folder) cancels an afterok merge; an afterany merge runs and names the shard and its level.
TEST(SimSlurm, OneNodeClusterMergesTheArrayIntoTheDirectRunsReport) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dir("slurm");
    const std::string scripts = std::string(VANTREL_ASSETS) + "/../scripts/";
    const std::string options = " -- --levels 1-3 --games 1 --bot greedy --seed 5";
    ASSERT_EQ(sim(options.substr(4) + " --out " + (dir / "direct.json")).status, 0);
    auto slurm = [&](const std::string& name, const std::string& more) {
        const std::string work = dir / name;
        return "('" + scripts + "sim-slurm.sh' --wait --shards 3 --bin " + VANTREL_BINARY + " --assets '" +
               VANTREL_ASSETS + "' --work " + work + " --out " + work + "/all.json " + more + options + " >" +
               work + ".out 2>&1; echo $? >" + work + ".status) &\n";
    };
    // The three runs at once, in the background of one script: one cluster start, one wait.
    std::string script = "mkdir -p " + (dir / "fails/shard-2.json") + " " + (dir / "any/shard-2.json") + "\n";
    script += slurm("ok", "") + slurm("fails", "") + slurm("any", "--merge-after any") + "wait\n";
    testsupport::writeFile(dir / "jobs.sh", script);
    std::string output;
    const int status =
        testsupport::runCommand("'" + std::string(VANTREL_ASSETS) + "/../tests/sim/slurm-one-node.sh' " +
                                    (dir / "cluster") + " bash " + (dir / "jobs.sh") + " 2>&1",
                                &output);
    if (status == 77) GTEST_SKIP() << output.substr(output.rfind("slurm-one-node:"));
    ASSERT_EQ(status, 0) << output;

    auto said = [&](const char* name) { return testsupport::readFile(dir / (std::string(name) + ".out")); };
    auto ended = [&](const char* name) {
        return std::atoi(testsupport::readFile(dir / (std::string(name) + ".status")).c_str());
    };
    ASSERT_EQ(ended("ok"), 0) << said("ok");
    EXPECT_EQ(testsupport::readFile(dir / "ok/all.json"), testsupport::readFile(dir / "direct.json"));

    EXPECT_EQ(ended("fails"), 1) << said("fails");
    EXPECT_NE(said("fails").find("the merge ended CANCELLED"), std::string::npos) << said("fails");
    EXPECT_FALSE(std::filesystem::exists(dir / "fails/all.json"));

    EXPECT_EQ(ended("any"), 1) << said("any");
    EXPECT_NE(said("any").find("shard 2/3 (greedy) is missing: its games of level 2"), std::string::npos)
        << said("any");
    EXPECT_FALSE(std::filesystem::exists(dir / "any/all.json"));
    // Everything the cluster had is gone with it.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "cluster")) << output;
}
