// Drives the vantrel binary with fixture levels and scripts, and reads its trace and dump.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BinaryRun.h"
#include "GameHarness.h"
#include "TestSupport.h"
#include "Trace.h"
#include "engine/core/Log.h"
#include "engine/services/NotificationCenter.h"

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
    SKIP_WITHOUT_PROGRAMS();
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
    SKIP_WITHOUT_PROGRAMS();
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
    SKIP_WITHOUT_PROGRAMS();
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

// One line naming the mistake and where to look, never the whole usage over it.
TEST_F(PlayTest, BadCommandLineIsAUsageError) {
    SKIP_WITHOUT_PROGRAMS();
    std::string out;
    for (const char* args : {"--headless --frames x", "--wat", "--headless --frames 1 --seconds 1",
                             "--headless --at 3", "--headless --level 0", "--headless=yes"}) {
        EXPECT_EQ(testsupport::runCommand(std::string(VANTREL_BINARY) + " " + args + " 2>&1", &out), 2)
            << args;
        EXPECT_EQ(out.rfind("vantrel: ", 0), 0u) << args << "\n" << out;
        EXPECT_EQ(out.substr(out.find('\n') + 1), "Try 'vantrel --help'.\n") << args << "\n" << out;
    }
}

// Values that passed the checks before and then hung, overflowed or ran out of memory.
TEST_F(PlayTest, OutOfRangeCommandLineValuesAreUsageErrors) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir emptyDir("noassets");
    const std::string& empty = emptyDir.path();
    const struct {
        std::string args;
        const char* message;
    } cases[] = {
        {"--headless --seconds nan", "--seconds needs a number from 0 to"},
        {"--headless --seconds inf", "--seconds needs a number from 0 to"},
        {"--headless --seconds 1e308", "--seconds needs a number from 0 to"},
        {"--headless --frames 9223372036854775807", "--frames needs a whole number from 0 to"},
        {"--headless --level 56", "--level needs a level number from 1 to 55"},  // past the last level
        {"--headless --level=4294967297", "--level needs a level number from 1 to 55"},
        {"--headless --assets /nonexistent/vantrel", "is not a folder"},
        {"--headless --assets " + empty, "holds no game (no CSV/GameObj.csv)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        EXPECT_EQ(testsupport::runCommand(std::string(VANTREL_BINARY) + " " + c.args + " 2>&1", &out), 2);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}

// Each is a script error naming its line; before, they hung the runner, ran at once after an overflow,
// were ignored, or overflowed converting a cell to a position.
TEST_F(PlayTest, ScriptValuesOutOfRangeAreErrorsOnTheirLine) {
    SKIP_WITHOUT_PROGRAMS();
    const struct {
        std::string script;
        const char* message;
    } cases[] = {
        {"at 9223372036854775807 swap 8 2 8 3\n", "script line 1: 'at' needs a frame number from 0 to"},
        {"wait-idle\nat 9223372036854775000 swap 8 2 8 3\n", "script line 2: 'at' needs a frame number"},
        {"swap 9 2 8 2\n", "script line 1: swap: cell (9, 2) is off the board of 9 x 9"},
        {"# a comment\nswap 8 -1 8 0\n", "script line 2: swap: cell (8, -1) is off the board"},
        {"swap 8 2 8 99999999999999999999\n", "script line 1: '99999999999999999999' is not a cell number"},
        {"swap 8 2 8 1e300\n", "script line 1: '1e300' is not a cell number"},
        {"down nan 5\n", "script line 1: 'nan' is not a coordinate"},
        {"move 1e300 5\n", "script line 1: '1e300' is not a coordinate"},
        {std::string("swap 8 2 8 3\nswap 5") + '\0' + "garbage 3 8 4\n", "script line 2: '5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        GameRun run = runGame(assets, c.script);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    }
}

TEST_F(PlayTest, AScriptThatIsADeviceOrTooLargeIsRefused) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir dirDir("bigscript");
    const std::string& dir = dirDir.path();
    const std::string big = dir + "/big.txt";
    testsupport::writeFile(big, "");
    std::filesystem::resize_file(big, 16u * 1024 * 1024 + 1);  // sparse: no disk is spent
    const struct {
        std::string path;
        const char* message;
    } cases[] = {{"/dev/zero", "is not a regular file"}, {big, "is larger than 16777216 bytes"}};
    for (const auto& c : cases) {
        std::string out;
        const int status =
            testsupport::runCommand(std::string(VANTREL_BINARY) + " --headless --assets '" + assets +
                                        "' --data-dir '" + dir + "/data' --script " + c.path + " 2>&1",
                                    &out);
        EXPECT_EQ(status, 1) << c.path;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
    }
}

// The runner kept every event it saw, trace or not (about 1 KB a swap); it keeps each distinct one once.
TEST(TraceMemory, RepeatedEventsAreKeptOnceAndStillFound) {
    Trace trace;
    ASSERT_TRUE(trace.open(""));
    auto* centre = engine::NotificationCenter::getInstance();
    for (int i = 0; i < 10000; ++i) {
        centre->postNotification("moveObjectNotify");
        centre->postNotification("removeObjectAddScore", engine::Payload::integer(60));
    }
    centre->postNotification("removeSingleObject", engine::Payload::text("A"));
    trace.close();
    EXPECT_EQ(trace.distinctEvents(), 3u);
    const std::string sixty = "60", none = "", b = "B", a = "A";
    EXPECT_TRUE(trace.hasEvent("moveObjectNotify", nullptr));
    EXPECT_TRUE(trace.hasEvent("moveObjectNotify", &none));
    EXPECT_TRUE(trace.hasEvent("removeObjectAddScore", &sixty));
    EXPECT_FALSE(trace.hasEvent("removeObjectAddScore", &none));
    EXPECT_TRUE(trace.hasEvent("removeSingleObject", &a));
    EXPECT_FALSE(trace.hasEvent("removeSingleObject", &b));
    EXPECT_FALSE(trace.hasEvent("removeSingle", nullptr)) << "a prefix of a name is not the name";
}

// Text in a trace line is whatever a file name, a key or a log line holds: quotes, backslashes, control
// characters and UTF-8 come back from the line as they went in.
TEST(TraceLines, OddTextRoundTrips) {
    const std::vector<std::string> texts = {"say \"hi\"", "C:\\levels\\1.json", "two\nlines\ttab\r",
                                            std::string("bell\x07nul-free\x01\x1f"),
                                            "caf\xc3\xa9 \xe2\x98\x85"};
    testsupport::TempDir dir("trace-text");
    const std::string path = dir / "trace.jsonl";
    Trace trace;
    ASSERT_TRUE(trace.open(path));
    trace.setFrame(42);
    auto* centre = engine::NotificationCenter::getInstance();
    for (const std::string& t : texts) {
        centre->postNotification(t, engine::Payload::text(t.c_str()));
        engine::log("%s", t.c_str());
    }
    trace.close();
    std::istringstream lines(testsupport::readFile(path));
    std::string line;
    size_t i = 0;
    while (std::getline(lines, line)) {
        rapidjson::Document doc;
        ASSERT_FALSE(doc.Parse(line.c_str()).HasParseError()) << line;
        EXPECT_EQ(doc["frame"].GetInt(), 42);
        const std::string& want = texts.at(i / 2);
        if (i % 2 == 0) {
            EXPECT_EQ(doc["event"].GetString(), want);
            EXPECT_EQ(doc["payload"].GetString(), want);
        } else {
            EXPECT_EQ(doc["log"].GetString(), want);
        }
        ++i;
    }
    EXPECT_EQ(i, 2 * texts.size());
}

}  // namespace
