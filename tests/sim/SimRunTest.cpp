#include <gtest/gtest.h>

#include <string>

#include "GameHarness.h"
#include "SimGame.h"
#include "SimReport.h"
#include "TestSupport.h"
#include "engine/runtime/Platform.h"

namespace {

struct SimProcess {
    int status;
    std::string output;
};

SimProcess sim(const std::string& args, const std::string& assets = VANTREL_ASSETS) {
    SimProcess r;
    r.status = testsupport::runCommand(
        std::string(VANTREL_BINARY) + " sim " + args + " --assets '" + assets + "' 2>&1", &r.output);
    return r;
}

SimReport readReport(const std::string& path) {
    SimReport r;
    std::string error;
    EXPECT_TRUE(r.fromJson(testsupport::readFile(path), error)) << path << ": " << error;
    return r;
}

}  // namespace

TEST(SimRun, BadOptionsExitTwoWithAMessage) {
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
        {"--bot clever", "--bot is greedy or random"},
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
    const SimProcess merge = sim("merge");
    EXPECT_EQ(merge.status, 2);
    EXPECT_NE(merge.output.find("needs the reports"), std::string::npos) << merge.output;
}

// The same games whatever the split: one process at a time, or two shards on three processes each,
// merged. Every game is replayed from (level, bot, seed), so the reports are equal byte for byte.
TEST(SimRun, ShardsMergedEqualOneFullRun) {
    for (const std::string bot : {"random", "greedy"}) {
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

// Reports of two seeds are two different runs: merging them is refused.
TEST(SimRun, MergeRefusesReportsOfTwoSeeds) {
    const testsupport::TempDir dir("sim");
    ASSERT_EQ(sim("--levels 1-1 --games 2 --bot random --seed 11 --out " + (dir / "a.json")).status, 0);
    ASSERT_EQ(sim("--levels 1-1 --games 2 --bot random --seed 12 --out " + (dir / "b.json")).status, 0);
    const SimProcess mixed =
        sim("merge " + (dir / "a.json") + " " + (dir / "b.json") + " --out " + (dir / "x.json"));
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.output.find("different seeds"), std::string::npos) << mixed.output;
}

// Level 2 cannot be read and level 3 cannot be finished (every piece under a lock: no swap is taken, so
// the moves never run out). The run goes on: level 2 is an error of its own, level 3's games are stopped
// by the guard, level 1 is played, and the chart is drawn.
TEST(SimRun, BadAndEndlessLevelsDoNotStopTheRun) {
    const std::string root = GameHarness::makeAssetRootFromText({
        {1, testsupport::readFile(std::string(VANTREL_ASSETS) + "/Level/1.json")},
        {2, "{\"Objective\": {\"levelTpye\": 1,"},
        {3, textLevel({"A/L B/L A/L B/L", "B/L A/L B/L A/L", "A/L B/L A/L B/L", "B/L A/L B/L A/L"})},
    });
    const testsupport::TempDir dir("sim");
    // A build without a drawing backend refuses the chart, so it is asked for only where it can be drawn.
    const bool chart = engine::canDrawOffscreen();
    const SimProcess r = sim("--levels 1-3 --games 2 --bot greedy --jobs 4 --out " + (dir / "r.json") +
                                 (chart ? " --chart " + (dir / "chart.png") : std::string()),
                             root);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Level/2.json"), std::string::npos) << r.output;

    const SimReport report = readReport(dir / "r.json");
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].level, 2);
    EXPECT_NE(report.errors[0].message.find("Level/2.json"), std::string::npos);
    ASSERT_EQ(report.runs.size(), 2u);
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

// The cluster script on this host alone: its shards, run by GNU parallel and merged, give the report of
// one direct run.
TEST(SimCluster, LocalShardsGiveTheDirectRunsReport) {
    if (testsupport::runCommand("command -v parallel >/dev/null") != 0)
        GTEST_SKIP() << "GNU parallel is not installed";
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
