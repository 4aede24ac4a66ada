// Record and replay: the recording format, the two platforms in process, and whole runs of the binary
// whose replays must give the recorded run's trace byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/DataTest.h"
#include "engine/NotingApp.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/InputRecord.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"

namespace {

using Kind = engine::RecordEntry::Kind;

// Every touch that reaches a listener on a running scene, with its exact point.
class TouchLog {
public:
    TouchLog() {
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_.get());
        listener_ = engine::TouchListener::create();
        listener_->onTouchBegan = [this](engine::Touch* t) { return note("began", t), true; };
        listener_->onTouchMoved = [this](engine::Touch* t) { note("moved", t); };
        listener_->onTouchEnded = [this](engine::Touch* t) { note("ended", t); };
        listener_->onTouchCancelled = [this](engine::Touch*) { lines.push_back("cancelled"); };
        engine::TouchDispatcher::getInstance()->addListener(listener_, scene_.get());
    }
    ~TouchLog() {
        engine::TouchDispatcher::getInstance()->removeListener(listener_);
        engine::Director::getInstance()->runWithScene(nullptr);
    }
    std::vector<std::string> lines;

private:
    void note(const char* what, engine::Touch* t) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %.9g %.9g", what, static_cast<double>(t->getLocation().x),
                      static_cast<double>(t->getLocation().y));
        lines.push_back(buf);
    }
    engine::RefPtr<engine::Scene> scene_;
    engine::TouchListener* listener_ = nullptr;
};

std::string run(const std::string& args, std::string* output = nullptr) {
    std::string out;
    int status = testsupport::runCommand(
        std::string(VANTREL_BINARY) + " --headless --assets '" + VANTREL_ASSETS + "' " + args + " 2>&1",
        &out);
    if (output) *output = out;
    return std::to_string(status);
}

}  // namespace

TEST(RecordingTest, MalformedRecordingsNameTheFileAndLine) {
    const std::string head = "vantrel-record 1\nseed 3\nlevel 1\n";
    // Each one fault; the line it is on comes first.
    const struct {
        const char* line;
        std::string text;
        const char* says;
    } cases[] = {
        {"1", "step 0.016\n", "not a recording"},
        {"2", "# comment\nvantrel-record 9\n", "version 9"},
        {"4", head + "jump 1 2\n", "unknown entry 'jump'"},
        {"4", head + "down 1\n", "needs 2 number(s)"},
        {"5", head + "step 0.01\nmove 1 nan\n", "'nan' is not a number"},
        {"4", head + "down 1 2x\n", "'2x' is not a number"},
        {"4", head + "step 2\n", "0 to 1 seconds"},
        {"4", head + "step -0.01\n", "0 to 1 seconds"},
        {"4", head + "up 5e7 0\n", "far off the screen"},
        {"4", head + "up 1e39 0\n", "'1e39' is not a number"},  // beyond a float
        {"5", head + "step 0.01\nseed 4\n", "'seed' after the first input"},
        {"3", "vantrel-record 1\nseed 3\nlevel -1\n", "level number"},
        {"2", "vantrel-record 1\nseed 99999999999999999999\n", "whole number"},
        {"5", head + "end\nstep 0.01\n", "after 'end'"},
    };
    for (const auto& c : cases) {
        engine::Recording r;
        std::string error;
        EXPECT_FALSE(r.parse(c.text, "rec.txt", error)) << c.text;
        EXPECT_EQ(error.rfind(std::string("rec.txt:") + c.line + ":", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    engine::Recording r;
    std::string error;
    EXPECT_FALSE(r.parse("\n# nothing\n", "empty.txt", error));
    EXPECT_EQ(error, "empty.txt: empty, not a recording");
    // CR line ends, comments, and a point too small for a normal float (written so by a recording).
    EXPECT_TRUE(r.parse(head + "\r\n# ok\ndown 1.40129846e-45 2\nstep 0\nend\n", "rec.txt", error)) << error;
    EXPECT_EQ(r.header.seed, 3u);
    EXPECT_EQ(r.header.level, 1);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_GT(r.entries[0].x, 0.0f);
}

// A run killed in the middle of a write leaves a last line without its end: it is left out and named,
// never read as what its first characters happen to say ("step 0.0" of "step 0.0166666675").
TEST(RecordingTest, ATornLastLineIsLeftOutAndNamed) {
    const std::string frames = "vantrel-record 1\nseed 3\nlevel 1\nstep 0.0166666675\n";
    const struct {
        std::string text;
        const char* logged;  // "" for none
    } cases[] = {
        {frames + "step 0.0",
         "record: rec.txt:5: the last line is cut short ('step 0.0'): replayed up to it"},
        {frames + "do", "record: rec.txt:5: the last line is cut short ('do'): replayed up to it"},
        {frames + "end", "record: rec.txt:5: the last line is cut short ('end'): replayed up to it"},
        {frames, ""},
        {frames + "end\n", ""},
    };
    for (const auto& c : cases) {
        datatest::LogCapture log;
        engine::Recording r;
        std::string error;
        ASSERT_TRUE(r.parse(c.text, "rec.txt", error)) << c.text << ": " << error;
        ASSERT_EQ(r.entries.size(), 1u) << c.text;
        EXPECT_EQ(r.entries[0].x, 1.0f / 60.0f);
        EXPECT_EQ(log.lines, *c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{})
            << c.text;
    }
}

// Each frame is on disk before the next begins, so a kill loses at most the frame in progress; a file
// that cannot take the writes is said once and marks the run.
TEST(RecordingTest, EachFrameReachesTheFileAsItEnds) {
    const testsupport::TempDir tmp("record-flush");
    NotingApp app;
    TouchLog touches;
    std::string error;
    auto platform =
        engine::createRecordingPlatform(engine::createHeadlessPlatform(), tmp / "run.rec", {1, 0}, error);
    ASSERT_TRUE(platform) << error;
    float dt = 0;
    engine::TouchDispatcher::getInstance()->touchBegan({10, 20});
    ASSERT_TRUE(platform->beginFrame(app, dt));
    ASSERT_TRUE(platform->beginFrame(app, dt));
    EXPECT_EQ(testsupport::readFile(tmp / "run.rec"),
              "vantrel-record 1\nseed 1\nlevel 0\ndown 10 20\nstep 0.0166666675\nstep 0.0166666675\n");
    EXPECT_FALSE(platform->lostOutput());
    platform->close();
    engine::TouchDispatcher::getInstance()->touchCancelled();

    datatest::LogCapture log;
    auto full = engine::createRecordingPlatform(engine::createHeadlessPlatform(), "/dev/full", {1, 0}, error);
    ASSERT_TRUE(full) << error;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(full->beginFrame(app, dt));
    full->close();
    EXPECT_TRUE(full->lostOutput());
    EXPECT_EQ(log.lines, std::vector<std::string>{
                             "record: cannot write the recording /dev/full (No space left on device)"});
}

// A run on a recording platform, replayed on a replay platform: the game gets the same calls in the
// same order, the same points to the last bit, and the same steps, frame by frame.
TEST(RecordingTest, RecordedInputReplaysExactly) {
    const testsupport::TempDir tmp("record");
    const std::string path = tmp / "run.rec";
    const float third = 1.0f / 3.0f, odd = 0.1f;  // no short decimal gives these back
    std::vector<std::string> recordedTouches, recordedCalls;
    {
        NotingApp app;
        TouchLog touches;
        std::string error;
        auto platform =
            engine::createRecordingPlatform(engine::createHeadlessPlatform(), path, {42, 7}, error);
        ASSERT_TRUE(platform) << error;
        auto* dispatch = engine::TouchDispatcher::getInstance();
        float dt = 0;
        dispatch->touchBegan({third, 1280 * odd});
        ASSERT_TRUE(platform->beginFrame(app, dt));
        dispatch->touchMoved({719.99994f, third});
        dispatch->touchBegan({5, 5});  // a new touch cancels the one held
        app.enterBackground();
        app.enterForeground();
        app.focusLost();
        app.scroll(engine::Application::ScrollUnit::Line, -2);
        app.scroll(engine::Application::ScrollUnit::Page, 1);
        ASSERT_TRUE(platform->beginFrame(app, dt));
        dispatch->touchEnded({6, 6});
        app.backPressed();  // after the last step: still part of the run
        platform->close();
        recordedTouches = touches.lines;
        recordedCalls = app.calls;
    }
    engine::Recording rec;
    std::string error;
    ASSERT_TRUE(rec.load(path, error)) << error;
    EXPECT_EQ(rec.header.seed, 42u);
    EXPECT_EQ(rec.header.level, 7);
    std::vector<Kind> kinds;
    for (const auto& e : rec.entries) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Down, Kind::Step, Kind::Move, Kind::Cancel, Kind::Down,
                                        Kind::Background, Kind::Foreground, Kind::FocusLost, Kind::LineUp,
                                        Kind::LineUp, Kind::PageDown, Kind::Step, Kind::Up, Kind::Back}));

    // Replayed with steps of its own, which the replay gives instead of the platform's.
    rec.entries[1].x = 0.0312f;
    NotingApp app;
    TouchLog touches;
    auto replay = engine::createReplayPlatform(engine::createHeadlessPlatform(), rec);
    std::vector<float> steps;
    float dt = 0;
    while (replay->beginFrame(app, dt)) steps.push_back(dt);
    EXPECT_EQ(steps, (std::vector<float>{0.0312f, 1.0f / 60.0f}));
    EXPECT_EQ(touches.lines, recordedTouches);
    EXPECT_EQ(app.calls, recordedCalls);
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground", "focus", "line -1", "line -1",
                                                   "page 1", "back"}));
}

TEST(RecordingTest, AScriptedLevelReplaysToTheSameTraceAndDump) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir tmp("record-run");
    testsupport::writeFile(
        tmp / "s.txt",
        "swap 4 4 4 5\nwait-idle\nat 5 background\nat 20 foreground\nswap 3 3 3 4\nwait-idle\n");
    const std::string common = " --level 1 --seed 11";
    ASSERT_EQ(run("--data-dir '" + tmp / "d1" + "' --script '" + tmp / "s.txt" + "' --trace '" + tmp / "t1" +
                  "' --dump '" + tmp / "u1" + "' --record '" + tmp / "r" + "'" + common),
              "0");
    // The seed and level come from the recording.
    ASSERT_EQ(run("--data-dir '" + tmp / "d2" + "' --replay '" + tmp / "r" + "' --trace '" + tmp / "t2" +
                  "' --dump '" + tmp / "u2" + "'"),
              "0");
    const std::string trace = testsupport::readFile(tmp / "t1");
    EXPECT_NE(trace.find("\"audio\":\"pause\""), std::string::npos);
    EXPECT_NE(trace.find("removeSingleObject"), std::string::npos);
    EXPECT_EQ(testsupport::readFile(tmp / "t2"), trace);
    EXPECT_EQ(testsupport::readFile(tmp / "u2"), testsupport::readFile(tmp / "u1"));
}

// Uneven steps, as a window gives them: a hand-written recording is replayed while it is recorded again;
// the second recording holds the same input, and replaying it gives the first replay's trace.
TEST(RecordingTest, UnevenStepsReplayToTheSameTrace) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir tmp("record-uneven");
    std::string text = "vantrel-record 1\nseed 5\nlevel 1\n";
    // Steps from a stalled frame (the 1/15 s cap) to none at all, repeated over three seconds.
    const char* steps[] = {"0.0166666675", "0.0666666701", "0", "0.00833333377", "0.0250000004"};
    for (int i = 0; i < 150; ++i) {
        if (i == 10) text += "down 360 565\nmove 435 565\nup 435 565\n";  // the swap of cells (4,4) and (4,5)
        if (i == 60) text += "background\n";
        if (i == 70) text += "foreground\n";
        text += std::string("step ") + steps[i % 5] + "\n";
    }
    text += "end\n";
    testsupport::writeFile(tmp / "a.rec", text);
    ASSERT_EQ(run("--data-dir '" + tmp / "d1" + "' --replay '" + tmp / "a.rec" + "' --record '" +
                  tmp / "b.rec" + "' --trace '" + tmp / "t1" + "'"),
              "0");
    EXPECT_EQ(testsupport::readFile(tmp / "b.rec"), text);
    ASSERT_EQ(
        run("--data-dir '" + tmp / "d2" + "' --replay '" + tmp / "b.rec" + "' --trace '" + tmp / "t2" + "'"),
        "0");
    const std::string trace = testsupport::readFile(tmp / "t1");
    EXPECT_NE(trace.find("moveObjectNotify"), std::string::npos);
    EXPECT_EQ(testsupport::readFile(tmp / "t2"), trace);
}

TEST(RecordingTest, BadRecordingsAndOptionsStopTheRun) {
    SKIP_WITHOUT_PROGRAMS();
    const testsupport::TempDir tmp("record-bad");
    testsupport::writeFile(tmp / "bad.rec", "vantrel-record 1\nseed 1\nstep 0.016\nstep fast\n");
    std::string out;
    EXPECT_EQ(run("--data-dir '" + tmp / "d" + "' --replay '" + tmp / "bad.rec" + "'", &out), "1");
    EXPECT_NE(out.find(tmp / "bad.rec" + ":4: 'fast' is not a number"), std::string::npos) << out;
    EXPECT_EQ(run("--data-dir '" + tmp / "d" + "' --replay '" + tmp / "none.rec" + "'", &out), "1");
    EXPECT_NE(out.find("none.rec"), std::string::npos) << out;
    EXPECT_EQ(
        run("--data-dir '" + tmp / "d" + "' --frames 1 --record '" + tmp / "no/such/dir.rec" + "'", &out),
        "1");
    EXPECT_NE(out.find("dir.rec"), std::string::npos) << out;
    // Opened, but every write fails: the run goes on and ends with status 1.
    EXPECT_EQ(run("--data-dir '" + tmp / "d" + "' --frames 10 --record /dev/full", &out), "1");
    EXPECT_NE(out.find("cannot write the recording /dev/full (No space left on device)"), std::string::npos)
        << out;
    testsupport::writeFile(tmp / "s.txt", "wait-idle\n");
    EXPECT_EQ(run("--replay '" + tmp / "bad.rec" + "' --script '" + tmp / "s.txt" + "'", &out), "2");
    EXPECT_NE(out.find("--replay"), std::string::npos) << out;
    EXPECT_EQ(run("--replay '" + tmp / "bad.rec" + "' --scene winLayer.csb", &out), "2");
    EXPECT_NE(out.find("--scene"), std::string::npos) << out;
}

// SIGTERM or SIGINT to a headless run ends it as its end would: the recording closed with its end line,
// the trace saying why, status 128 + the signal; and the recording replays. The run is started with both
// signals at their default, as from a terminal (a script's background job would ignore SIGINT).
TEST(RecordingTest, ASignalEndsAHeadlessRunCleanly) {
    SKIP_WITHOUT_PROGRAMS();
    const struct {
        const char* signal;
        const char* status;
    } cases[] = {{"TERM", "143"}, {"INT", "130"}};
    for (const auto& c : cases) {
        const testsupport::TempDir tmp("record-signal");
        const std::string rec = tmp / "r.rec";
        std::string out;
        // Killed once the run has recorded some frames: it plays far longer than that otherwise.
        testsupport::runCommand(
            "env --default-signal=INT,TERM " + std::string(VANTREL_BINARY) + " --headless --assets '" +
                VANTREL_ASSETS + "' --data-dir '" + tmp / "d" + "' --level 1 --seconds 36000 --record '" +
                rec + "' --trace '" + tmp / "t" + "' 2>/dev/null & pid=$!; i=0; " + "until grep -q step '" +
                rec + "' 2>/dev/null || [ $i -ge 600 ]; do sleep 0.05; i=$((i+1)); done; " + "kill -" +
                c.signal + " $pid; wait $pid; echo $?",
            &out);
        EXPECT_EQ(out, std::string(c.status) + "\n") << c.signal;
        const std::string text = testsupport::readFile(rec);
        ASSERT_GE(text.size(), 4u) << c.signal;
        EXPECT_EQ(text.substr(text.size() - 4), "end\n") << c.signal;
        EXPECT_NE(testsupport::readFile(tmp / "t").find(std::string("stopped by SIG") + c.signal),
                  std::string::npos)
            << c.signal;
        EXPECT_EQ(run("--data-dir '" + tmp / "d2" + "' --replay '" + rec + "'", &out), "0") << out;
        EXPECT_EQ(out.find("cut short"), std::string::npos) << out;
    }
}

namespace {

// A platform that keeps its frames for later, as a browser page does: runFrames returns at once.
class LaterPlatform final : public engine::Platform {
public:
    bool init() override { return true; }
    bool openWindow(const engine::View*) override { return true; }
    bool beginFrame(engine::Application&, float& dt) override { return dt = 0.5f, true; }
    void endFrame() override {}
    void close() override {}
    bool runsUntilClosed() const override { return true; }
    void runFrames(const std::function<bool()>& frame, const std::function<void()>& finished) override {
        *frame_ = frame, *finished_ = finished;
    }
    std::function<bool()>* frame_;
    std::function<void()>* finished_;
};

}  // namespace

// The wrappers leave the loop to the platform they wrap: a page's frames must not be run at once by the
// recording or the replay around it.
TEST(RecordingTest, RecordAndReplayLeaveTheLoopToTheirPlatform) {
    const testsupport::TempDir tmp("record-later");
    engine::Recording rec;
    rec.entries = {{Kind::Step, 0.25f}, {Kind::Step, 0.25f}};
    for (const bool replay : {false, true}) {
        SCOPED_TRACE(replay ? "replay" : "record");
        std::function<bool()> frame;
        std::function<void()> finished;
        auto inner = std::make_unique<LaterPlatform>();
        inner->frame_ = &frame, inner->finished_ = &finished;
        std::string error;
        auto platform =
            replay ? engine::createReplayPlatform(std::move(inner), rec)
                   : engine::createRecordingPlatform(std::move(inner), tmp / "run.rec", {1, 0}, error);
        ASSERT_TRUE(platform) << error;
        NotingApp app;
        int frames = 0, ends = 0;
        std::vector<float> steps;
        platform->runFrames(
            [&] {
                float dt = 0;
                if (!platform->beginFrame(app, dt)) return false;
                steps.push_back(dt);
                return ++frames < 2;
            },
            [&] { ++ends; });
        EXPECT_EQ(frames, 0);
        ASSERT_TRUE(frame && finished);
        // The page's animation frames, later.
        while (frame()) {
        }
        finished();
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(steps, (replay ? std::vector<float>{0.25f, 0.25f} : std::vector<float>{0.5f, 0.5f}));
        platform->close();
    }
    EXPECT_EQ(testsupport::readFile(tmp / "run.rec"),
              "vantrel-record 1\nseed 1\nlevel 0\nstep 0.5\nstep 0.5\nend\n");
}
