#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/actions/ActionManager.h"
#include "engine/scenefile/ActionTimeline.h"

namespace {

using engine::ui::ActionTimeline;
using engine::ui::TimelineData;

struct Ended {
    std::string file;
    int start, end;
    int frameAtCall;
};

class TimelineTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto data = std::make_shared<TimelineData>();
        data->duration = 120;
        data->animations = {{"show", 0, 45}, {"hide", 70, 115}};
        TimelineData::Track slide{"panel", TimelineData::Property::Position, {}};
        slide.keys = {key(0, 0, 1280), key(30, 0, 0)};
        TimelineData::Track grow{"panel", TimelineData::Property::Scale, {}};
        grow.keys = {key(0, 0, 0, TimelineData::Easing::In), key(40, 1, 1)};
        TimelineData::Track blink{"panel", TimelineData::Property::Visible, {}};
        blink.keys = {key(0, 0), key(10, 1)};
        data->tracks = {slide, grow, blink};
        root_ = engine::Node::create();
        root_->setName("root");
        panel_ = engine::Node::create();
        panel_->setName("panel");
        root_->addChild(panel_);
        scene_->addChild(root_);
        timeline_ = ActionTimeline::create(data, "t.csb");
        root_->runAction(timeline_);
        ActionTimeline::setRangeEndObserver([this](const std::string& file, int start, int end) {
            observed_.push_back({file, start, end, timeline_->getCurrentFrame()});
        });
        timeline_->setAnimationEndCallFunc([this] {
            rangeEnds_.push_back(
                {"", timeline_->getStartFrame(), timeline_->getEndFrame(), timeline_->getCurrentFrame()});
        });
        timeline_->setLastFrameCallFunc([this] { ++lastFrames_; });
    }
    static TimelineData::Key key(int frame, float a, float b = 0,
                                 TimelineData::Easing e = TimelineData::Easing::Linear) {
        TimelineData::Key k;
        k.frame = frame;
        k.v[0] = a;
        k.v[1] = b;
        k.easing = e;
        return k;
    }
    void steps(const std::vector<float>& dts) {
        for (float dt : dts) engine::ActionManager::getInstance()->update(dt);
    }

    engine::Node* root_ = nullptr;
    engine::Node* panel_ = nullptr;
    ActionTimeline* timeline_ = nullptr;
    std::vector<Ended> rangeEnds_, observed_;
    int lastFrames_ = 0;
};

TEST_F(TimelineTest, ARangePlayedOnceEndsOnceAtItsLastFrameWhateverTheSteps) {
    const float f = 1.0f / 60;
    struct Row {
        const char* why;
        std::vector<float> steps;
        size_t endsAtStep;  // index of the step during which the range ends
        int from = 10, to = 61;
    } rows[] = {
        // 51 frames from 10 to 61: it ends on the 51st step, not a step late.
        {"51 steps of one frame", std::vector<float>(60, f), 50},
        {"uneven steps", {0.004f, 0.3f, f, 0.5f, 0.25f, 0.1f}, 4},
        {"one step past the end and beyond", {5.0f, 1.0f}, 0},
        {"a step that lands on the end exactly", {50 * f, f, f}, 1},
        // 1.2 frames a step: the summed float steps fall short of frame 30 by less than a millionth.
        {"25 steps of 0.02 s over 30 frames", std::vector<float>(26, 0.02f), 24, 0, 30},
    };
    for (const Row& r : rows) {
        rangeEnds_.clear();
        observed_.clear();
        lastFrames_ = 0;
        timeline_->gotoFrameAndPlay(r.from, r.to, false);
        EXPECT_EQ(timeline_->getCurrentFrame(), r.from) << r.why;
        for (size_t i = 0; i < r.steps.size(); ++i) {
            steps({r.steps[i]});
            EXPECT_EQ(rangeEnds_.size(), i >= r.endsAtStep ? 1u : 0u) << r.why << " step " << i;
        }
        ASSERT_EQ(rangeEnds_.size(), 1u) << r.why;
        EXPECT_EQ(rangeEnds_[0].frameAtCall, r.to) << r.why;
        EXPECT_EQ(lastFrames_, 1) << r.why;
        ASSERT_EQ(observed_.size(), 1u) << r.why;
        EXPECT_EQ(observed_[0].file, "t.csb");
        EXPECT_EQ(observed_[0].start, r.from);
        EXPECT_EQ(observed_[0].end, r.to);
        EXPECT_FALSE(timeline_->isPlaying()) << r.why;
        EXPECT_EQ(timeline_->getCurrentFrame(), r.to) << r.why;
    }
}

TEST_F(TimelineTest, NamedAnimationAppliesKeysBetweenFrames) {
    EXPECT_FALSE(timeline_->play("missing", false));
    ASSERT_TRUE(timeline_->play("show", false));
    EXPECT_EQ(timeline_->getStartFrame(), 0);
    EXPECT_EQ(timeline_->getEndFrame(), 45);
    EXPECT_FALSE(panel_->isVisible());  // frame 0 applied at once
    steps(std::vector<float>(20, 1.0f / 60));
    EXPECT_EQ(timeline_->getCurrentFrame(), 20);
    EXPECT_FLOAT_EQ(panel_->getPositionY(), 1280.0f / 3);  // linear, 20 of 30 frames
    EXPECT_FLOAT_EQ(panel_->getScale(), 0.25f);            // eased in, halfway
    EXPECT_TRUE(panel_->isVisible());                      // switched on at frame 10
    steps(std::vector<float>(30, 1.0f / 60));
    EXPECT_EQ(panel_->getPositionY(), 0);  // the last key holds
    EXPECT_EQ(panel_->getScale(), 1);
    ASSERT_EQ(rangeEnds_.size(), 1u);
    EXPECT_EQ(rangeEnds_[0].end, 45);
}

// Frames applied in any order, forwards a frame at a time, back, and in jumps over several keys, each
// take the pair of keys around them.
TEST_F(TimelineTest, FramesInAnyOrderTakeTheKeysAroundThem) {
    auto data = std::make_shared<TimelineData>();
    data->duration = 40;
    TimelineData::Track path{"panel", TimelineData::Property::Position, {}};
    path.keys = {key(0, 0), key(10, 100), key(20, 50), key(30, 200)};
    data->tracks = {path};
    auto* timeline = ActionTimeline::create(data, "path.csb");
    root_->stopAllActions();
    root_->runAction(timeline);
    const struct {
        int frame;
        float x;
    } visits[] = {{0, 0},    {1, 10},   {2, 20}, {10, 100}, {11, 95}, {25, 125}, {30, 200},
                  {40, 200}, {29, 185}, {5, 50}, {5, 50},   {20, 50}, {19, 55},  {0, 0}};
    for (const auto& v : visits) {
        timeline->gotoFrameAndPause(v.frame);
        EXPECT_FLOAT_EQ(panel_->getPositionX(), v.x) << "frame " << v.frame;
    }
}

TEST_F(TimelineTest, ALoopingRangeEndsOncePerLoopAndStartsOver) {
    timeline_->gotoFrameAndPlay(0, 20, true);
    steps(std::vector<float>(70, 1.0f / 60));
    EXPECT_EQ(rangeEnds_.size(), 3u);  // at 20, 40 and 60 frames
    EXPECT_EQ(timeline_->getCurrentFrame(), 10);
    EXPECT_TRUE(timeline_->isPlaying());
    rangeEnds_.clear();
    steps({45.0f / 60});  // one long step from frame 10 over two loop ends
    EXPECT_EQ(rangeEnds_.size(), 2u);
    EXPECT_EQ(lastFrames_, 5);
    EXPECT_EQ(timeline_->getCurrentFrame(), 15);
}

TEST_F(TimelineTest, APlayStartedMidRangeOrFromACallBackTakesOver) {
    // As a pause dialog does: the hide range is started while the show range still plays, and the
    // call-back of the show range's end must never come.
    timeline_->gotoFrameAndPlay(10, 61, false);
    steps(std::vector<float>(20, 1.0f / 60));
    timeline_->gotoFrameAndPlay(70, 115, false);
    steps(std::vector<float>(60, 1.0f / 60));
    ASSERT_EQ(observed_.size(), 1u);
    EXPECT_EQ(observed_[0].start, 70);
    EXPECT_EQ(observed_[0].end, 115);

    // Replaying from the end call-back (a start screen that chains ranges) restarts cleanly.
    observed_.clear();
    int replays = 0;
    timeline_->setAnimationEndCallFunc([&] {
        if (replays++ == 0) timeline_->gotoFrameAndPlay(0, 5, false);
    });
    timeline_->gotoFrameAndPlay(100, 110, false);
    steps({1.0f});  // passes both ends in one step: the replayed range starts at its own start
    ASSERT_EQ(observed_.size(), 1u);
    EXPECT_EQ(observed_[0].start, 100);
    EXPECT_EQ(timeline_->getCurrentFrame(), 0);
    steps(std::vector<float>(5, 1.0f / 60));
    ASSERT_EQ(observed_.size(), 2u);
    EXPECT_EQ(observed_[1].end, 5);
}

TEST_F(TimelineTest, ARangePastTheLastFrameKeepsItsTiming) {
    // An empty timeline (a missing scene file) still ends the range the game plays, on time.
    auto* empty = ActionTimeline::create(nullptr, "missing.csb");
    root_->runAction(empty);
    empty->gotoFrameAndPlay(70, 115, false);
    steps(std::vector<float>(44, 1.0f / 60));
    EXPECT_TRUE(observed_.empty());
    steps({1.0f / 60});
    ASSERT_EQ(observed_.size(), 1u);
    EXPECT_EQ(observed_[0].file, "missing.csb");
    EXPECT_EQ(observed_[0].start, 70);
    EXPECT_EQ(observed_[0].end, 115);
}

TEST_F(TimelineTest, APausedNodePausesItsTimeline) {
    timeline_->gotoFrameAndPlay(0, 45, false);
    root_->pause();
    steps(std::vector<float>(30, 1.0f / 60));
    EXPECT_EQ(timeline_->getCurrentFrame(), 0);
    root_->resume();
    steps(std::vector<float>(30, 1.0f / 60));
    EXPECT_EQ(timeline_->getCurrentFrame(), 30);
}

}  // namespace
