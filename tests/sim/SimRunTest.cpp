#include <gtest/gtest.h>

#include <string>

#include "SimReport.h"
#include "TestSupport.h"

namespace {

struct SimProcess {
    int status;
    std::string output;
};

SimProcess sim(const std::string& args) {
    SimProcess r;
    r.status = testsupport::runCommand(
        std::string(VANTREL_BINARY) + " sim " + args + " --assets '" VANTREL_ASSETS "' 2>&1", &r.output);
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
    const testsupport::TempDir temp("sim");
    const std::string& dir = temp.path();
    const std::string common = "--levels 1-2 --games 4 --bot random --seed 11 ";
    ASSERT_EQ(sim(common + "--jobs 1 --out " + dir + "/full.json").status, 0);
    ASSERT_EQ(sim(common + "--jobs 3 --shard 1/2 --out " + dir + "/a.json").status, 0);
    ASSERT_EQ(sim(common + "--jobs 3 --shard 2/2 --out " + dir + "/b.json").status, 0);
    const SimProcess merged = sim("merge " + dir + "/b.json " + dir + "/a.json --out " + dir + "/all.json");
    ASSERT_EQ(merged.status, 0) << merged.output;

    const std::string full = testsupport::readFile(dir + "/full.json");
    EXPECT_EQ(testsupport::readFile(dir + "/all.json"), full);
    const SimReport a = readReport(dir + "/a.json"), whole = readReport(dir + "/full.json");
    ASSERT_EQ(whole.runs.size(), 2u);
    for (const SimLevelRun& run : whole.runs) EXPECT_EQ(run.results.size(), 4u);
    ASSERT_EQ(a.runs.size(), 2u);
    EXPECT_EQ(a.runs[0].results.size(), 2u);  // a slice, not the whole

    // Another seed plays other games; reports of two seeds do not merge.
    ASSERT_EQ(sim("--levels 1-1 --games 2 --bot random --seed 12 --out " + dir + "/other.json").status, 0);
    const SimProcess mixed =
        sim("merge " + dir + "/full.json " + dir + "/other.json --out " + dir + "/x.json");
    EXPECT_EQ(mixed.status, 1);
    EXPECT_NE(mixed.output.find("different seeds"), std::string::npos) << mixed.output;
}
