// The screen flow end to end through the binary: each flow is a script from tests/fixtures/scripts run on
// the shipped game with a few fixture levels, from a fresh data folder, checked on its trace, dump and
// stored settings.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "BinaryRun.h"
#include "GameCodes.h"

namespace {

// The name is given without folder or extension: level("three") is the file levels/three.json in
// the fixtures folder, ready to be paired with a level number for GameAssets.
std::string level(const std::string& name) {
    return std::string(VANTREL_FIXTURES) + "/levels/" + name + ".json";
}

// Matches whole strings only, so an event has to be given with its arguments: "enterLoseLayer 1"
// is found, "enterLoseLayer" alone would not find it. For a part of a trace line use lines()
// instead.
int count(const std::vector<std::string>& list, const std::string& what) {
    return static_cast<int>(std::count(list.begin(), list.end(), what));
}

// Trace lines that contain every one of the parts.
int lines(const GameRun& run, const std::vector<std::string>& parts) {
    // Each line adds 0 or 1, however often a part occurs in it, and the parts may stand in any
    // order. They are plain substrings, so a frame number needs its trailing comma: "frame":30
    // without it would also match frame 300.
    int n = 0;
    for (const auto& line : run.traceLines)
        n += std::all_of(parts.begin(), parts.end(),
                         [&](const std::string& p) { return line.find(p) != std::string::npos; });
    return n;
}

// The asset root is shared by the whole suite, while the data folder belongs to one test, because
// gtest builds a new fixture object for each. Several play() calls in one test therefore see each
// other's stored settings; two tests never do.
class FlowTest : public ::testing::Test {
protected:
    // Static because SetUpTestSuite runs before any fixture object exists. It is valid from there
    // until TearDownTestSuite.
    static GameAssets* assets;
    static void SetUpTestSuite() {
        // Level number to the file that stands in for it. Number 2 is the one that cannot be read.
        // Numbers 3, 54 and the last level share one winnable file, so that winning can be tried
        // in the middle, just before the end and at the end of the list.
        assets = new GameAssets({{1, level("three")},
                                 {2, level("flow_broken")},
                                 {3, level("flow_win")},
                                 {4, level("flow_lose_moves")},
                                 {5, level("flow_lose_time")},
                                 {54, level("flow_win")},
                                 {kLevelCount, level("flow_win")}});
    }
    static void TearDownTestSuite() {
        delete assets;
        assets = nullptr;
    }

    // A run from the screens (level 0) or from level N, on this test's data folder.
    GameRun play(int levelNumber, const std::string& scriptName, const std::string& extra = "") {
        // An empty name means no script; those callers pass --frames in extra to set the length of
        // the run.
        const std::string script =
            scriptName.empty()
                ? std::string()
                : testsupport::readFile(std::string(VANTREL_FIXTURES) + "/scripts/" + scriptName + ".txt");
        // The paths are quoted for the shell. The seed is fixed so that runs of the same level can
        // be compared with each other, as the restart test does.
        std::string args = "--assets '" + assets->root() + "' --data-dir '" + data + "' --seed 3 " + extra;
        // Level 0 adds no option, which leaves the binary on its start screen.
        if (levelNumber > 0) args += " --level " + std::to_string(levelNumber);
        return runVantrel(args, script);
    }

    // Reads the file anew on each call, so it shows what the latest run stored. Text that does not
    // parse gives a null document, which is why tests check IsObject() before they look up a key
    // in it.
    rapidjson::Document settings() const {
        rapidjson::Document d;
        d.Parse(testsupport::readFile(data + "/settings.json").c_str());
        return d;
    }

    // The reference points into run.dump, so the run must outlive it. The name has to exist:
    // rapidjson asserts on a missing member instead of returning an empty value.
    static const rapidjson::Value& layer(const GameRun& run, const char* name) {
        return run.dump["ui"]["layers"][name];
    }
    static const rapidjson::Value& widget(const GameRun& run, const char* layerName, const char* name) {
        return layer(run, layerName)["widgets"][name];
    }

    // Must stay declared before data, which is initialised from it: members are built in the order
    // of their declaration.
    const testsupport::TempDir dataDir{"flow-data"};
    const std::string data = dataDir.path();
};
GameAssets* FlowTest::assets = nullptr;

// Needs a data folder without settings, so the defaults checked here can only have been stored by
// this very run.
TEST_F(FlowTest, AFreshInstallStoresMusicOnAndShowsOnlyTheStartScreen) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun run = play(0, "", "--frames 2");
    ASSERT_EQ(run.status, 0) << run.output;
    rapidjson::Document s = settings();
    ASSERT_TRUE(s.IsObject()) << run.output;
    EXPECT_FALSE(s["FIRSTSETMUSIC"].GetBool());
    EXPECT_TRUE(s["BGMMUSICONOFF"].GetBool());
    // One comparison checks both directions: MainLayer must be visible, and every other layer in
    // the dump must be hidden.
    for (const auto& m : run.dump["ui"]["layers"].GetObject())
        EXPECT_EQ(m.value["visible"].GetBool(), std::string(m.name.GetString()) == "MainLayer")
            << m.name.GetString();
    EXPECT_FALSE(run.dump["audio"]["playing"].GetBool());  // the start screen plays no music
}

// The level that cannot be read is not a failed run: the status stays 0 and the player is left on
// the start screen.
TEST_F(FlowTest, ALevelWhoseFileCannotBeReadIsNotStartedAndSaysWhyOnce) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun run = play(2, "", "--frames 2");
    ASSERT_EQ(run.status, 0) << run.output;
    int named = 0;
    // Counts log lines that name the file, so a message repeated on the second frame would make
    // this 2.
    for (const auto& line : run.logs) named += line.find("Level/2.json") != std::string::npos;
    EXPECT_EQ(named, 1);
    EXPECT_EQ(count(run.events, "game_play level:2"), 0);
    EXPECT_FALSE(run.dump["running"].GetBool());
    EXPECT_TRUE(layer(run, "MainLayer")["visible"].GetBool());
}

// Uses the shipped assets and not the suite's root, and calls runVantrel directly because play()
// always passes that root. The path is relative to the test's working folder.
TEST_F(FlowTest, ARelativeAssetRootReadsEveryScreenFileAsAnAbsoluteOneDoes) {
    SKIP_WITHOUT_PROGRAMS();
    const std::string relative = std::filesystem::relative(VANTREL_ASSETS).string();
    ASSERT_NE(relative.front(), '/');
    GameRun run = runVantrel("--assets '" + relative + "' --data-dir '" + data + "' --frames 2", "");
    ASSERT_EQ(run.status, 0) << run.output;
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(run.logs.empty()) << run.logs.front();
}

TEST_F(FlowTest, StartScreenToLevelOneAndBackToTheMapThroughPause) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun run = play(0, "flow_start_to_menu");
    ASSERT_EQ(run.status, 0) << run.output;
    // These must occur in this order, but other events may lie between them.
    const std::vector<std::string> flow = {"enterLevels", "game_play level:1", "moveObjectNotify",
                                           "enterPuased", "end_play"};
    auto at = run.events.begin();
    for (const auto& e : flow) {
        // The search resumes at the match itself, not after it. Two equal neighbours in the list
        // would both be satisfied by one event, so neighbouring entries have to differ.
        at = std::find(at, run.events.end(), e);
        ASSERT_NE(at, run.events.end()) << e << " missing or out of order";
    }
    EXPECT_EQ(lines(run, {"\"audio\":\"play\"", "Audio/bgmMusic.wma"}), 1);
    EXPECT_EQ(lines(run, {"\"audio\":\"stop\""}), 1);

    // Back on the map, its 55 rows reloaded; the level is gone.
    EXPECT_TRUE(layer(run, "LevelLayer")["visible"].GetBool());
    EXPECT_EQ(widget(run, "LevelLayer", "lv_levels")["items"].Size(), static_cast<unsigned>(kLevelCount));
    for (const char* gone :
         {"MainLayer", "MainMovesTopToolLayer", "PlayerToolsLayer", "PuasedLayer", "StartLevelLayer"})
        EXPECT_FALSE(layer(run, gone)["visible"].GetBool()) << gone;
    EXPECT_FALSE(run.dump["running"].GetBool());
    // Leaving the level also empties its entity store, not just the screen.
    EXPECT_EQ(run.dump["entities"].GetInt(), 0);
    EXPECT_FALSE(run.dump["audio"]["playing"].GetBool());
}

TEST_F(FlowTest, AWonScoreLevelCountsItsBonusShowsItsStarsAndStoresTheResult) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun run = play(3, "flow_win");
    ASSERT_EQ(run.status, 0) << run.output;
    // The moves left became bonus points: the total is above the one match's 60.
    EXPECT_EQ(count(run.events, "SETBTNENABLEFALSE"), 1);
    // Stays -1 if no total is logged, which then fails the check below. With several such lines
    // the last one counts; 11 is the length of "totalScore:".
    int total = -1;
    for (const auto& line : run.logs)
        if (line.rfind("totalScore:", 0) == 0) total = std::stoi(line.substr(11));
    EXPECT_GT(total, 60);
    EXPECT_EQ(count(run.events, "enterWinLayer level:3"), 1);

    EXPECT_TRUE(layer(run, "GoogleWinLayer")["visible"].GetBool());
    EXPECT_EQ(widget(run, "GoogleWinLayer", "text_you_score")["text"].GetString(), std::to_string(total));
    int shown = 0;
    // The number of visible stars is compared further down with the stored star count, so the
    // screen and the settings have to agree.
    for (const char* star : {"image_star_yellow_left", "image_star_yellow_middle", "image_star_yellow_right"})
        shown += widget(run, "GoogleWinLayer", star)["visible"].GetBool();
    EXPECT_GE(shown, 1);
    rapidjson::Document s = settings();
    ASSERT_TRUE(s.IsObject());
    // The keys of a level's result end in its number, here 3.
    EXPECT_FALSE(s["IS_NULL_DATA3"].GetBool());
    EXPECT_EQ(s["LEVEL_ID3"].GetInt(), 3);
    EXPECT_EQ(s["LEVEL_HIGH_SCORE3"].GetInt(), total);
    EXPECT_EQ(s["LEVEL_STAR_NUMS3"].GetInt(), shown);
    EXPECT_EQ(s["LEVEL_TYPE_MOVES_OR_TIMES3"].GetInt(), 1);
}

TEST_F(FlowTest, NextAfterAWinStartsTheFollowingLevelAndFiftyFiveIsFollowedByOne) {
    SKIP_WITHOUT_PROGRAMS();
    struct Case {
        // An ordinary step, the step onto the last level, and the wrap from the last level back to
        // the first.
        int level;
        const char* next;
    } cases[] = {{3, "4"}, {kLevelCount - 1, "55"}, {kLevelCount, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        GameRun run = play(c.level, "flow_win_next");
        ASSERT_EQ(run.status, 0) << run.output;
        // The whole log line has to match, so "5" would not pass for "55".
        EXPECT_EQ(count(run.logs, std::string("---------------------The next level is :") + c.next), 1);
        EXPECT_TRUE(run.dump["running"].GetBool());
        EXPECT_STREQ(widget(run, "MainMovesTopToolLayer", "fontLabel_level")["text"].GetString(), c.next);
        EXPECT_FALSE(layer(run, "GoogleWinLayer")["visible"].GetBool());
        EXPECT_FALSE(layer(run, "LevelLayer")["visible"].GetBool());
    }
}

TEST_F(FlowTest, ALostLevelRevivesWithFreshMovesOrSecondsAndGoesOn) {
    SKIP_WITHOUT_PROGRAMS();
    struct Case {
        int level;
        const char* script;
        const char* loseEvent;
        const char* revived;  // the HUD's counter right after the revive
    } cases[] = {{4, "flow_lose_moves", "enterLoseLayer 1", "5"},
                 {5, "flow_lose_time", "enterLoseLayer 2", "15"}};
    // Both levels show their counter in the same label, as moves in one case and seconds in the
    // other. The value left must lie strictly between 0 and the revived one, so 1 to 4 for the
    // moves.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        GameRun run = play(c.level, c.script);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(count(run.events, c.loseEvent), 1);
        EXPECT_EQ(count(run.events, "REVIVELIFE"), 1);
        EXPECT_EQ(count(run.events, "CLOSELOSELAYER"), 1);
        EXPECT_FALSE(layer(run, "LoseLayer")["visible"].GetBool());
        EXPECT_TRUE(run.dump["running"].GetBool());
        const int left =
            std::stoi(widget(run, "MainMovesTopToolLayer", "fontLabel_moves")["text"].GetString());
        // Play went on: a move was taken off the fresh moves, or the fresh seconds are running down.
        EXPECT_LT(left, std::stoi(c.revived));
        EXPECT_GT(left, 0);
    }
}

TEST_F(FlowTest, RestartFromPauseRebuildsTheBoardWhileTheMusicPlaysOn) {
    SKIP_WITHOUT_PROGRAMS();
    // The reference: the same level and seed, just built and not played.
    GameRun fresh = play(1, "", "--frames 1");
    GameRun run = play(1, "flow_restart");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(count(run.events, "retartGame level:1"), 1);
    // The pause dialog closes, the goal intro plays again.
    EXPECT_FALSE(layer(run, "PuasedLayer")["visible"].GetBool());
    // Once for the level start and once for the restart.
    EXPECT_EQ(lines(run, {"\"timeline\":\"target_mask_layer.csb\"", "\"ended\":[0,100]"}), 2);
    // Numbered from entity 0 again: the same store as a fresh build.
    EXPECT_EQ(run.dump["entities"].GetInt(), fresh.dump["entities"].GetInt());
    EXPECT_EQ(run.dump["cells"][0][0]["piece"]["entity"].GetInt(),
              fresh.dump["cells"][0][0]["piece"]["entity"].GetInt());
    EXPECT_TRUE(run.dump["running"].GetBool());
    // Matches audio lines of every kind, so a pause, stop or second play caused by the dialog or
    // the restart would raise the count.
    EXPECT_EQ(lines(run, {"\"audio\":"}), 1);  // the one "play" of the level start
    EXPECT_TRUE(run.dump["audio"]["playing"].GetBool());
}

TEST_F(FlowTest, MusicSwitchedOffIsStoredAndHonouredOnTheNextRun) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun off = play(1, "flow_music_off");
    ASSERT_EQ(off.status, 0) << off.output;
    // The box works the other way round from the setting: selected means music off, while
    // BGMMUSICONOFF is then false.
    EXPECT_TRUE(widget(off, "PuasedLayer", "box_music")["selected"].GetBool());
    EXPECT_TRUE(off.dump["audio"]["paused"].GetBool());
    EXPECT_FALSE(settings()["BGMMUSICONOFF"].GetBool());

    // A second process on the same data folder, so the choice can reach it only through the stored
    // settings. The music must not start at all, hence no audio line instead of a play followed by
    // a pause.
    GameRun later = play(1, "", "--frames 30");
    ASSERT_EQ(later.status, 0) << later.output;
    EXPECT_EQ(lines(later, {"\"audio\":"}), 0);
    EXPECT_FALSE(later.dump["audio"]["playing"].GetBool());
    EXPECT_TRUE(widget(later, "PuasedLayer", "box_music")["selected"].GetBool());
    EXPECT_FALSE(settings()["FIRSTSETMUSIC"].GetBool());
}

TEST_F(FlowTest, InTheBackgroundNothingAdvancesAndTheMusicWaits) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun run = play(1, "flow_background");
    ASSERT_EQ(run.status, 0) << run.output;
    // The comma after 30 keeps frame 300 from matching.
    EXPECT_EQ(lines(run, {"\"frame\":30,", "\"audio\":\"pause\""}), 1);
    EXPECT_EQ(lines(run, {"\"frame\":300,", "\"audio\":\"resume\""}), 1);
    // The goal intro's 100 frames ran 30 before and 70 after: it ends 270 frames late.
    EXPECT_EQ(lines(run, {"\"timeline\":\"target_mask_layer.csb\"", "\"frame\":369,"}), 1);
    EXPECT_TRUE(run.dump["audio"]["playing"].GetBool());
}

TEST_F(FlowTest, QuitInTheExitDialogEndsTheRunWithTheStoreWritten) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun run = play(0, "flow_quit");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(run.dump.IsObject());
    rapidjson::Document s = settings();
    ASSERT_TRUE(s.IsObject()) << run.output;
    EXPECT_TRUE(s.HasMember("BGMMUSICONOFF"));
    // Written whole: no temporary file is left beside it (the lock file stays, for the next run to take).
    std::string files;
    // The -A lists hidden files too, so a leftover temporary file would show whatever its name.
    testsupport::runCommand("ls -A '" + data + "'", &files);
    EXPECT_EQ(files, "settings.json\nsettings.lock\n");
}

// The back key does what the screen's own back control does; on an open dialog it is the dialog's close.
TEST_F(FlowTest, TheBackKeyOpensTheExitDialogOnTheMapAndPausesALevel) {
    SKIP_WITHOUT_PROGRAMS();
    GameRun run = play(0, "flow_back_key");
    ASSERT_EQ(run.status, 0) << run.output;
    // The dump shows where the run ended: in a paused level, with the exit dialog closed again.
    EXPECT_FALSE(layer(run, "MainLayer")["visible"].GetBool());
    EXPECT_EQ(count(run.events, "enterPuased"), 1);
    EXPECT_EQ(count(run.events, "objTouchFalse"), 1);
    EXPECT_TRUE(layer(run, "PuasedLayer")["visible"].GetBool());
    EXPECT_FALSE(layer(run, "ExitGameLayer")["visible"].GetBool());
}

TEST_F(FlowTest, TheBackKeyClosesTheTopmostDialogAsItsCloseOrResumeButtonWould) {
    SKIP_WITHOUT_PROGRAMS();
    struct Case {
        const char* dialog;
        int level;
        const char* script;  // the back key last, and time after it for the dialog to leave
        int frames;
        const char* closedBy;  // the event its button posts ("" for a dialog that only hides)
        bool onTheMap;         // where the player is afterwards
    };
    // Each script first brings its dialog up and presses back last. For the pause dialog the key
    // does both: at frame 30 it opens the dialog, at 90 it closes it. The win and lose scripts
    // expect their event 40 frames before the key, so that back meets the dialog and not the
    // level.
    const Case cases[] = {
        {"StartLevelLayer", 0, "at 5 tap btn_startGame\nat 15 tap-item lv_levels 0\nat 55 back\n", 95, "",
         true},
        {"PuasedLayer", 1, "at 30 back\nat 90 back\n", 150, "exitPuased", false},
        {"GoogleWinLayer", 3, "at 30 swap 8 2 8 3\nat 600 expect-event enterWinLayer\nat 640 back\n", 680,
         "end_play", true},
        {"LoseLayer", 4, "at 30 swap 8 2 8 3\nat 300 expect-event enterLoseLayer 1\nat 340 back\n", 380,
         "exitLoseLayer", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Built here and not through play(), which reads its script from a fixture file, while
        // these are written inline.
        std::string args = "--assets '" + assets->root() + "' --data-dir '" + data + "' --seed 3 --frames " +
                           std::to_string(c.frames);
        if (c.level > 0) args += " --level " + std::to_string(c.level);
        GameRun run = runVantrel(args, c.script);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(layer(run, c.dialog)["visible"].GetBool());
        // A dialog that only hides has "" here, and the expected count of such an event is 0.
        EXPECT_EQ(count(run.events, c.closedBy), *c.closedBy ? 1 : 0);
        EXPECT_EQ(layer(run, "LevelLayer")["visible"].GetBool(), c.onTheMap);
        // Closing is all it does: no level starts from the start dialog, no other dialog opens.
        EXPECT_EQ(count(run.events, "enterPuased"), c.level == 1 ? 1 : 0);
        EXPECT_FALSE(layer(run, "ExitGameLayer")["visible"].GetBool());
        // A substring search, so it catches the start of any level. Cases that begin in a level
        // have exactly their own start; the one from the map must have none.
        EXPECT_EQ(lines(run, {"game_play"}), c.level == 0 ? 0 : 1);
    }
}

}  // namespace
