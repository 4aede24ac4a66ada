// Drives the vantrel binary with fixture levels and scripts, and reads its trace and dump.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sstream>
#include <string>
#include <vector>

#include "BinaryRun.h"
#include "GameHarness.h"
#include "TestSupport.h"

namespace {

GameRun runGame(const std::string& assets, const std::string& script, const std::string& extra = "") {
    return runBinary(assets, 1, 7, script, extra);
}

int count(const std::vector<std::string>& list, const std::string& what) {
    int n = 0;
    for (const auto& s : list) n += (s == what);
    return n;
}

class PlayTest : public ::testing::Test {
protected:
    static std::string assets;
    static void SetUpTestSuite() {
        assets = GameHarness::makeAssetRoot({{1, std::string(VANTREL_FIXTURES) + "/levels/three.json"}});
    }
};
std::string PlayTest::assets;

TEST_F(PlayTest, SwapIntoRowOfThreeRemovesAndScoresIt) {
    GameRun run = runGame(assets, "swap 8 2 8 3\nwait-idle\nexpect-event moveObjectNotify\n");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto& ev = run.events;
    EXPECT_EQ(count(ev, "moveObjectNotify"), 1);
    EXPECT_EQ(count(ev, "removeSingleObject A"), 3);
    int singles = 0, scores = 0;
    for (const auto& e : ev) {
        singles += e.rfind("removeSingleObject", 0) == 0;
        scores += e.rfind("removeObjectAddScore", 0) == 0;
    }
    EXPECT_EQ(singles, 3);
    EXPECT_EQ(scores, 1);
    EXPECT_EQ(count(ev, "removeObjectAddScore 60"), 1);  // 3 x 20

    ASSERT_TRUE(run.dump.IsObject());
    EXPECT_TRUE(run.dump["still"].GetBool());
    const auto& cells = run.dump["cells"];
    ASSERT_EQ(cells.Size(), 9u);
    for (const auto& row : cells.GetArray()) {
        for (const auto& cell : row.GetArray()) {
            ASSERT_TRUE(cell["piece"].IsObject());
            EXPECT_EQ(cell["piece"]["state"].GetInt(), 0);
        }
    }
    // The three removed cells of the bottom row were refilled from above: the columns fell by one.
    EXPECT_STREQ(cells[8][0]["piece"]["key"].GetString(), "C");
    EXPECT_STREQ(cells[0][0]["piece"]["key"].GetString(), "Q");
}

TEST_F(PlayTest, SameSeedGivesTheSameTrace) {
    const std::string script = "swap 8 2 8 3\nwait-idle\nswap 0 0 0 1\nwait-idle\n";
    GameRun a = runGame(assets, script);
    GameRun b = runGame(assets, script);
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(a.traceLines, b.traceLines);
    // A run that played (not an empty board): the first swap removed the row of three; the second drags
    // ice, which does not move.
    EXPECT_EQ(count(a.events, "moveObjectNotify"), 1);
    EXPECT_EQ(count(a.events, "removeSingleObject A"), 3);
}

TEST_F(PlayTest, ScriptErrorsFailTheRun) {
    struct Case {
        const char* script;
        const char* extra;
        const char* message;  // a line of the output
    } cases[] = {
        {"wait-idle\nexpect-event neverPosted\n", "",
         "vantrel: script line 2: expected event 'neverPosted' has not been posted"},
        {"tap NoSuchWidget\n", "", "vantrel: script line 1: no visible widget named 'NoSuchWidget'"},
        {"frobnicate\n", "", "vantrel: script line 1: unknown command 'frobnicate'"},
        {"swap 1 2\n", "", "vantrel: script line 1: wrong number of arguments for 'swap'"},
        {"at 100 swap 8 2 8 3\n", "--frames 10",
         "vantrel: the script had not run to its end after 10 frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        GameRun run = runGame(assets, c.script, c.extra);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(("\n" + run.output).find(std::string("\n") + c.message + "\n"), std::string::npos)
            << run.output;
        // Every run loads its level: nothing in the output is about a missing or broken file.
        EXPECT_EQ(run.output.find("missing"), std::string::npos) << run.output;
    }
}

TEST_F(PlayTest, BadCommandLineIsAUsageError) {
    std::string out;
    for (const char* args : {"--headless --frames x", "--wat", "--headless --frames 1 --seconds 1",
                             "--headless --at 3", "--headless --level 0"}) {
        EXPECT_EQ(testsupport::runCommand(std::string(VANTREL_BINARY) + " " + args + " 2>&1", &out), 2)
            << args;
        EXPECT_NE(out.find("usage"), std::string::npos) << args;
    }
}

}  // namespace
