// The window build under a virtual X display (xvfb-run): a scripted run from the start screen through a
// level and back, recorded, then replayed headless and in a window to the same trace; and --seconds
// ending a window run on measured time.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "BinaryRun.h"

namespace {

// The dummy audio driver opens a device everywhere, so a window run logs no missing sound card, which
// a headless run would not log either. SDL loads the X libraries itself and unloads them before a
// sanitized build's leak check, which then cannot tell their few leaked bytes from ours: window runs
// skip that check (the headless runs keep it for the game's own memory).
const std::string kWindowEnv = "SDL_AUDIODRIVER=dummy LSAN_OPTIONS=detect_leaks=0 ";

// xvfb-run with a screen of that size. Its search for a free display starts from a number of this test
// process's own: tests run side by side would otherwise pick the same display and one server would fail.
std::string xvfbRun(const char* screen) {
    return kWindowEnv + "xvfb-run -a -n " + std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 " +
           screen + "' ";
}

std::string windowRun(const std::string& args, std::string* output) {
    const std::string cmd = xvfbRun("1024x1400x24") + std::string(VANTREL_BINARY) + " " + args + " 2>&1";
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
        if (!testsupport::haveTool("xvfb-run"))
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
        xvfbRun("1024x1400x24") + "sh -c '" + std::string(VANTREL_BINARY) + " --assets \"" + assets.root() +
        "\" --data-dir \"" + tmp / "d" + "\" --trace \"" + trace +
        "\" & pid=$!; n=0; until grep -q start_interface_layer.csb \"" + trace +
        "\" 2>/dev/null; do n=$((n + 1)); if [ $n -gt 1200 ]; then echo no start screen after 120 s;"
        " kill -KILL $pid; exit 3; fi; sleep 0.1; done; kill -TERM $pid; wait $pid' 2>&1";
    std::string out;
    ASSERT_EQ(testsupport::runCommand(cmd, &out), 0) << out;
    const std::string settings = testsupport::readFile(tmp / "d/settings.json");
    EXPECT_NE(settings.find("\"FIRSTSETMUSIC\":false"), std::string::npos) << settings;
}

// A window run played from outside as a player would: keys, the wheel, a resize and another window
// taking the focus, sent through xdotool under a window manager (openbox). Each step waits for what the
// game shows (its trace, followed as it is written, or the window's geometry), never for a fixed time.
namespace {

class LiveWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        const std::pair<const char*, const char*> tools[] = {{"xdotool", "xdotool"},
                                                             {"openbox", "openbox"},
                                                             {"xprop", "x11-utils"},
                                                             {"xmessage", "x11-utils"}};
        for (const auto& [tool, package] : tools)
            if (!testsupport::haveTool(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's " << package << "): the window's keys, "
                             << "resizing and focus are not tested";
    }

    // Runs the game with `args` on a 1280 x 1024 screen, does `steps` (shell lines, with the trace T and
    // the helpers of tests/fixtures/window/live-window.sh), then closes the window.
    struct Live {
        int status = -1;
        std::string output;
        rapidjson::Document dump;
        std::string trace;
    };
    Live play(const std::string& args, const std::string& steps, const std::string& data = "d") {
        testsupport::writeFile(tmp / "steps.sh", steps);
        const std::string cmd = xvfbRun("1280x1024x24") + "sh '" + std::string(VANTREL_FIXTURES) +
                                "/window/live-window.sh' '" + tmp / "steps.sh" + "' '" + tmp / "t" + "' " +
                                VANTREL_BINARY + " --assets '" + assets.root() + "' --data-dir '" +
                                tmp / data + "' --dump '" + tmp / "u" + "' " + args + " 2>&1";
        Live run;
        run.status = testsupport::runCommand(cmd, &run.output);
        run.dump.Parse(testsupport::readFile(tmp / "u").c_str());
        run.trace = testsupport::readFile(tmp / "t");
        return run;
    }
    static const rapidjson::Value* widget(const Live& run, const char* layer, const char* name) {
        if (!run.dump.IsObject() || !run.dump.HasMember("ui")) return nullptr;
        const auto& layers = run.dump["ui"]["layers"];
        if (!layers.HasMember(layer) || !layers[layer]["widgets"].HasMember(name)) return nullptr;
        return &layers[layer]["widgets"][name];
    }
    static bool layerShown(const Live& run, const char* layer) {
        return run.dump.IsObject() && run.dump.HasMember("ui") && run.dump["ui"]["layers"].HasMember(layer) &&
               run.dump["ui"]["layers"][layer]["visible"].GetBool();
    }
};

}  // namespace

TEST_F(LiveWindowTest, AWindowResizedToAnOddSizeSnapsBackTo9By16) {
    // It opens at 864 points, 85 % of the 1024 of the screen in steps of 16; the player makes it much
    // shorter and a little wider: the height is kept, the width follows.
    const Live run = play("",
                          "echo opened $(geom)\n"
                          "xdotool windowsize \"$(win)\" 500 700\n"
                          "until_ '[ \"$(geom)\" != 486x864 ]'\n"
                          "until_ '[ \"$(geom)\" = 396x704 ]'\n"
                          "echo snapped $(geom)\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("opened 486x864"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("snapped 396x704"), std::string::npos) << run.output;
}

TEST_F(LiveWindowTest, F11GoesFullscreenWithTheGameCentredAltEnterComesBackAndTheSettingsKeepIt) {
    const Live run = play("",
                          "xdotool key F11\n"
                          "until_ '[ \"$(geom)\" = 1280x1024 ]'\n"
                          "xdotool key F12\n"
                          "until_ 'traced \"saved the screenshot\"'\n"
                          "xdotool key alt+Return\n"
                          "until_ '[ \"$(geom)\" = 486x864 ]'\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(testsupport::readFile(tmp / "d/settings.json").find("\"FULLSCREEN\":false"), std::string::npos);
    // F12 said where the picture went, in one line: the whole screen, the game in the middle at 9:16
    // (576 x 1024) and the night sky beside it.
    const std::string said = "saved the screenshot ";
    const size_t at = run.trace.find(said);
    ASSERT_NE(at, std::string::npos) << run.trace;
    const std::string shot = run.trace.substr(at + said.size(), run.trace.find('"', at) - at - said.size());
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr) << shot;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 1024);
    auto rgb = [&](int x, int y) {
        const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    for (int x : {0, 351, 928, 1279}) EXPECT_EQ(rgb(x, 512), "36,26,62") << x;
    EXPECT_NE(rgb(352, 512), "36,26,62");
    EXPECT_NE(rgb(927, 512), "36,26,62");
    stbi_image_free(px);

    // The next start opens as the player left the game: fullscreen.
    std::filesystem::create_directories(tmp / "d2");
    testsupport::writeFile(tmp / "d2/settings.json", "{\"FULLSCREEN\":true}");
    const Live again = play("", "until_ '[ \"$(geom)\" = 1280x1024 ]'\n", "d2");
    EXPECT_EQ(again.status, 0) << again.output;
}

TEST_F(LiveWindowTest, EscapeOnTheStartDialogClosesItAsItsCloseButtonWould) {
    testsupport::writeFile(tmp / "s.txt", "at 5 tap btn_startGame\nat 15 tap-item lv_levels 0\n");
    // The dialog has dropped in by frame 40; it has left 40 frames after the key.
    const Live run = play("--script '" + tmp / "s.txt" + "'",
                          "until_ 'reached 40'\n"
                          "xdotool key Escape\n"
                          "until_ 'traced keyBack'\n"
                          "until_ \"reached $(( $(frameOf keyBack) + 40 ))\"\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(layerShown(run, "LevelLayer"));
    EXPECT_FALSE(layerShown(run, "StartLevelLayer")) << run.trace;
    EXPECT_EQ(run.trace.find("game_play"), std::string::npos);
    EXPECT_FALSE(layerShown(run, "ExitGameLayer"));
}

TEST_F(LiveWindowTest, TheWheelAndPageDownScrollTheLevelMap) {
    testsupport::writeFile(tmp / "s.txt", "at 5 tap btn_startGame\n");
    const Live run = play("--script '" + tmp / "s.txt" + "'",
                          "until_ 'traced enterLevels'\n"
                          "xdotool mousemove --window \"$(win)\" 240 400\n"
                          "xdotool click 5 click 5\n"  // two notches towards the player: down the list
                          "until_ '[ $(grep -c scrollLines \"$T\") -eq 2 ]'\n"
                          "xdotool key Next\n"
                          "until_ 'traced scrollPages'\n"
                          "until_ \"reached $(( $(frameOf scrollPages) + 120 ))\"\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.trace.find("\"event\":\"scrollLines\",\"payload\":1}"), std::string::npos) << run.trace;
    const rapidjson::Value* list = widget(run, "LevelLayer", "lv_levels");
    ASSERT_NE(list, nullptr) << run.output;
    // Two rows and a page of the list down, well short of its end.
    EXPECT_GT((*list)["scroll"].GetDouble(), 900);
}

TEST_F(LiveWindowTest, AnotherWindowTakingTheFocusPausesALevel) {
    const Live run = play("--level 1",
                          "until_ 'traced game_play'\n"
                          "xmessage -name other 'another window' & other=$!\n"
                          "until_ 'traced focusLost'\n"
                          "until_ 'traced enterPuased'\n"
                          "kill $other\n");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(layerShown(run, "PuasedLayer")) << run.trace;
}

#ifdef VANTREL_HAVE_SDL
// A stale DISPLAY over ssh can leave SDL on a driver that shows nothing, or with no display at all: the
// window run says so in one line, naming the display and the way out, instead of playing unseen.
TEST(WindowDisplayTest, ADriverThatShowsNothingEndsTheWindowRunWithOneLine) {
    const testsupport::TempDir tmp("no-screen");
    // SDL's fallbacks that show nothing, and a display that is not there at all.
    for (const char* driver : {"dummy", "offscreen", "x11"}) {
        SCOPED_TRACE(driver);
        std::string out;
        // SDL's video start leaks a little of D-Bus, as every window run does (see kWindowEnv).
        const int status =
            testsupport::runCommand(kWindowEnv + "DISPLAY=:77 SDL_VIDEODRIVER=" + driver + " " +
                                        VANTREL_BINARY + " --frames 5 --data-dir '" + tmp / "d" + "' 2>&1",
                                    &out);
        EXPECT_EQ(status, 1) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_NE(out.find("DISPLAY=:77"), std::string::npos) << out;
        EXPECT_NE(out.find("--headless"), std::string::npos) << out;
    }
}
#endif
