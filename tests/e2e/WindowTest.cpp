// The window build under a virtual X display (xvfb-run): a scripted run from the start screen through a
// level and back, recorded, then replayed headless and in a window to the same trace; and --seconds
// ending a window run on measured time.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "BinaryRun.h"

namespace {

bool haveXvfb() {
    return testsupport::runCommand("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// The dummy audio driver opens a device everywhere, so a window run logs no missing sound card, which
// a headless run would not log either. SDL loads the X libraries itself and unloads them before a
// sanitized build's leak check, which then cannot tell their few leaked bytes from ours: window runs
// skip that check (the headless runs keep it for the game's own memory).
const std::string kWindowEnv = "SDL_AUDIODRIVER=dummy LSAN_OPTIONS=detect_leaks=0 ";

std::string windowRun(const std::string& args, std::string* output) {
    const std::string cmd = kWindowEnv + "xvfb-run -a -s '-screen 0 1024x1400x24' " +
                            std::string(VANTREL_BINARY) + " " + args + " 2>&1";
    return std::to_string(testsupport::runCommand(cmd, output));
}

std::string headlessRun(const std::string& args, std::string* output) {
    return std::to_string(
        testsupport::runCommand(std::string(VANTREL_BINARY) + " --headless " + args + " 2>&1", output));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef VANTREL_HAVE_SDL
        GTEST_SKIP() << "this build has no window support (no SDL2): the window run is not tested";
#else
        if (!haveXvfb())
            GTEST_SKIP() << "xvfb-run is not installed (Debian's xvfb): the window run is not tested";
#endif
    }
    GameAssets assets{{{1, std::string(VANTREL_FIXTURES) + "/levels/three.json"}}};
    const testsupport::TempDir tmp{"window"};
};

}  // namespace

TEST_F(WindowTest, AScriptedRunThroughTheScreensReplaysToTheSameTrace) {
    // Start -> map -> level 1 -> one swap -> away and back -> pause -> menu.
    testsupport::writeFile(tmp / "s.txt",
                           "at 5 tap btn_startGame\n"
                           "at 10 tap-item lv_levels 0\n"
                           "at 40 tap btn_next\n"
                           "at 60 swap 8 2 8 3\n"
                           "at 100 background\n"
                           "at 110 foreground\n"
                           "at 140 tap btn_paused\n"
                           "at 180 tap btn_menu\n"
                           "at 240 expect-event end_play\n");
    const std::string common = " --assets '" + assets.root() + "' --seed 3";
    std::string out;
    ASSERT_EQ(windowRun("--frames 250 --data-dir '" + tmp / "d1" + "' --script '" + tmp / "s.txt" +
                            "' --trace '" + tmp / "t1" + "' --record '" + tmp / "r" + "'" + common,
                        &out),
              "0")
        << out;
    const std::string trace = testsupport::readFile(tmp / "t1");
    for (const char* part :
         {"\"event\":\"game_play\"", "\"event\":\"moveObjectNotify\"", "\"audio\":\"pause\"",
          "\"audio\":\"resume\"", "\"event\":\"enterPuased\"", "\"event\":\"end_play\""})
        EXPECT_NE(trace.find(part), std::string::npos) << part << " is not in\n" << trace;

    ASSERT_EQ(headlessRun("--data-dir '" + tmp / "d2" + "' --replay '" + tmp / "r" + "' --trace '" +
                              tmp / "t2" + "' --assets '" + assets.root() + "'",
                          &out),
              "0")
        << out;
    EXPECT_EQ(testsupport::readFile(tmp / "t2"), trace);
    ASSERT_EQ(windowRun("--data-dir '" + tmp / "d3" + "' --replay '" + tmp / "r" + "' --trace '" +
                            tmp / "t3" + "' --assets '" + assets.root() + "'",
                        &out),
              "0")
        << out;
    EXPECT_EQ(testsupport::readFile(tmp / "t3"), trace);
}

TEST_F(WindowTest, SecondsEndAWindowRunOnMeasuredTime) {
    std::string out;
    ASSERT_EQ(windowRun("--seconds 1 --data-dir '" + tmp / "d" + "' --record '" + tmp / "r" + "' --assets '" +
                            assets.root() + "'",
                        &out),
              "0")
        << out;
    std::istringstream in(testsupport::readFile(tmp / "r"));
    double total = 0;
    int steps = 0;
    for (std::string word; in >> word;)
        if (word == "step") {
            double dt = 0;
            in >> dt;
            total += dt;
            ++steps;
        }
    // The run ends at the first frame past one second of game time; no step is longer than 1/15 s.
    EXPECT_GE(total, 1.0);
    EXPECT_LT(total, 1.0 + 1.0 / 15.0 + 1e-6);
    EXPECT_GT(steps, 1);
}

TEST_F(WindowTest, ClosingTheWindowEndsTheRunWithTheSettingsOnDisk) {
    // SDL turns a terminate signal into the same quit as the window's close button. It is sent once the
    // start screen's animation has ended in the trace: the window is up and its frames run.
    const std::string trace = tmp / "t";
    const std::string cmd =
        kWindowEnv + "xvfb-run -a -s '-screen 0 1024x1400x24' sh -c '" + std::string(VANTREL_BINARY) +
        " --assets \"" + assets.root() + "\" --data-dir \"" + tmp / "d" + "\" --trace \"" + trace +
        "\" & pid=$!; n=0; until grep -q start_interface_layer.csb \"" + trace +
        "\" 2>/dev/null; do n=$((n + 1)); if [ $n -gt 1200 ]; then echo no start screen after 120 s;"
        " kill -KILL $pid; exit 3; fi; sleep 0.1; done; kill -TERM $pid; wait $pid' 2>&1";
    std::string out;
    ASSERT_EQ(testsupport::runCommand(cmd, &out), 0) << out;
    const std::string settings = testsupport::readFile(tmp / "d/settings.json");
    EXPECT_NE(settings.find("\"FIRSTSETMUSIC\":false"), std::string::npos) << settings;
}
