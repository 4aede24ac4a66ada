/*
 * Drives the engine's shared Scheduler with hand-picked frame times and checks which callbacks
 * run, in what order and how often. Each test schedules lambdas that record into local variables,
 * calls update() once per simulated frame and then compares the record with the expected one.
 * Target addresses tell callbacks apart, and a key tells apart the timers of one target. Interval
 * timers, per-frame updates, pausing and cancelling, also from inside a running callback, are
 * covered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/services/Scheduler.h"

namespace {

using engine::Scheduler;

class SchedulerTest : public testsupport::Test {
protected:
    // Each element is a frame of its own: {0.5f, 0.5f} makes two updates, not one of a second,
    // which matters for callbacks that run once a frame.
    void stepAll(const std::vector<float>& steps) {
        for (float dt : steps) sched_->update(dt);
    }
    Scheduler* sched_ = Scheduler::getInstance();
    // Targets are only addresses.
    int a_ = 0, b_ = 0, c_ = 0, d_ = 0;
};

TEST_F(SchedulerTest, IntervalCallbacksCatchUpOverUnevenSteps) {
    struct Case {
        const char* label;
        float interval;
        std::vector<float> steps;
        // Running totals since scheduling, not calls per step. Needs one entry for each element of
        // steps, because the loop reads both with the same index.
        std::vector<size_t> callsAfterEachStep;
    };
    std::vector<float> frames(30, 1.0f / 60);
    std::vector<size_t> framesCalls;
    // Integer division: six frames of 1/60 s make one interval of 0.1 s, so the total is 0 up to
    // frame 5, 1 at frame 6 and 5 at frame 30.
    for (size_t i = 1; i <= frames.size(); ++i) framesCalls.push_back(i / 6);
    // In the first case 0.125 + 0.125 reaches 0.25 for call 1, 0.75 adds three calls, and 0.0625
    // is carried over until 0.1875 completes the fifth.
    const Case cases[] = {
        {"small then large", 0.25f, {0.125f, 0.125f, 0.75f, 0.0625f, 0.1875f}, {0, 1, 4, 4, 5}},
        {"one huge step", 0.5f, {10.0f}, {20}},
        {"frames shorter than the interval", 0.1f, frames, framesCalls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<float> args;
        sched_->schedule([&](float dt) { args.push_back(dt); }, &a_, c.interval, Scheduler::kRepeatForever, 0,
                         false, "tick");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            sched_->update(c.steps[i]);
            EXPECT_EQ(args.size(), c.callsAfterEachStep[i]) << "after step " << i;
        }
        for (float dt : args) EXPECT_EQ(dt, c.interval) << "each call gets the interval";
        // The callback holds a reference to args, which dies with this iteration, so the timer
        // must go before the next case calls update().
        sched_->unscheduleAllForTarget(&a_);
    }
}

TEST_F(SchedulerTest, DelayAndRepeat) {
    struct Case {
        const char* label;
        float interval;
        // Counts the calls after the first one, so 2 means three calls in total.
        unsigned repeat;
        float delay;
        std::vector<int> firingSteps;  // 1-based, over 16 steps of 1/8 s
    };
    // With a delay the first call comes when the delay ends, not one interval later: 0.5 s is step
    // 4, then every 0.25 s is two steps more. A delay of 0.3 s falls between steps 2 (0.25 s) and
    // 3 (0.375 s), so it fires on step 3.
    const Case cases[] = {
        {"delay then interval, repeat 2", 0.25f, 2, 0.5f, {4, 6, 8}},
        {"no delay, repeat 1", 0.5f, 1, 0, {4, 8}},
        {"once after a delay", 0, 0, 0.3f, {3}},
        // Every frame after the delay: once a frame, also in the frame the delay ends.
        {"every frame after a delay", 0, 2, 0.3f, {3, 4, 5}},
        {"every frame", 0, 3, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<int> fired;
        int step = 0;
        // Captures step by reference, so each call records the frame it ran in. The loop below
        // must therefore advance this same variable and not declare its own.
        sched_->schedule([&](float) { fired.push_back(step); }, &a_, c.interval, c.repeat, c.delay, false,
                         "k");
        for (step = 1; step <= 16; ++step) sched_->update(0.125f);
        EXPECT_EQ(fired, c.firingSteps);
        EXPECT_FALSE(sched_->isScheduled("k", &a_)) << "a finished timer is gone";
        sched_->unscheduleAllForTarget(&a_);
    }
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenArrivalBeforeIntervalCallbacks) {
    std::string order;
    // Scheduled before the updates yet expected last, so plain arrival order cannot give the
    // expected string.
    sched_->schedule([&](float) { order += "T"; }, &d_, 0, Scheduler::kRepeatForever, 0, false, "timer");
    sched_->scheduleUpdate(&a_, 5, [&](float) { order += "a"; });
    sched_->scheduleUpdate(&b_, -1, [&](float) { order += "b"; });
    sched_->scheduleUpdate(&c_, 0, [&](float) { order += "c"; });
    sched_->scheduleUpdate(&d_, 0, [&](float) { order += "d"; });

    sched_->update(0.016f);
    // Priorities run from low to high: b (-1), then c and d (both 0, in order of arrival), then a
    // (5).
    EXPECT_EQ(order, "bcdaT");
    order.clear();
    sched_->scheduleUpdate(&a_, -9, [&](float) { order += "A"; });  // again: replaces the call-back only
    sched_->update(0.016f);
    // The new callback still runs at the old priority 5; had -9 taken effect, A would come first.
    EXPECT_EQ(order, "bcdAT");
}

TEST_F(SchedulerTest, PausedTargetGetsNoCallbacksAndCatchesNothingUpOnResume) {
    int updates = 0, ticks = 0, others = 0;
    sched_->scheduleUpdate(&a_, 0, [&](float) { ++updates; });
    sched_->schedule([&](float) { ++ticks; }, &a_, 0.25f, Scheduler::kRepeatForever, 0, false, "tick");
    sched_->schedule([&](float) { ++others; }, &b_, 0.25f, Scheduler::kRepeatForever, 0, false, "tick");

    sched_->pauseTarget(&a_);
    stepAll({0.5f, 0.5f});
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(others, 4) << "other targets go on";

    sched_->resumeTarget(&a_);
    // An eighth of a second is half an interval, so a tick here could only come from the second
    // spent paused.
    stepAll({0.125f});
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(ticks, 0) << "paused time does not count";
    stepAll({0.125f});
    EXPECT_EQ(ticks, 1);
}

TEST_F(SchedulerTest, CancelAllOfATargetLeavesOthers) {
    int mine = 0, theirs = 0;
    sched_->scheduleUpdate(&a_, 0, [&](float) { ++mine; });
    sched_->schedule([&](float) { ++mine; }, &a_, 0, Scheduler::kRepeatForever, 0, false, "x");
    sched_->schedule([&](float) { ++mine; }, &a_, 0.1f, Scheduler::kRepeatForever, 0, false, "y");
    // Shares the key "x" with a timer of a_, which shows that a timer is identified by key and
    // target together.
    sched_->schedule([&](float) { ++theirs; }, &b_, 0, Scheduler::kRepeatForever, 0, false, "x");

    sched_->unscheduleAllForTarget(&a_);
    // With interval 0 the timer of b_ runs once in this frame, however long the frame is.
    stepAll({0.5f});
    EXPECT_EQ(mine, 0);
    EXPECT_EQ(theirs, 1);
    EXPECT_FALSE(sched_->isScheduled("x", &a_));
    EXPECT_TRUE(sched_->isScheduled("x", &b_));
}

TEST_F(SchedulerTest, UnschedulingFromInsideACallback) {
    int selfCalls = 0, victimCalls = 0, updateCalls = 0, lateCalls = 0;
    // Stops itself halfway through a catch-up of four intervals.
    sched_->schedule(
        [&](float) {
            if (++selfCalls == 2) sched_->unschedule("self", &a_);
        },
        &a_, 0.25f, Scheduler::kRepeatForever, 0, false, "self");
    // Cancels a timer that has not run yet in this frame.
    sched_->schedule([&](float) { sched_->unscheduleAllForTarget(&c_); }, &b_, 0, Scheduler::kRepeatForever,
                     0, false, "killer");
    sched_->schedule([&](float) { ++victimCalls; }, &c_, 0, Scheduler::kRepeatForever, 0, false, "victim");
    // An update that removes itself and schedules a new one: the new one starts next frame.
    sched_->scheduleUpdate(&d_, 0, [&](float) {
        ++updateCalls;
        // Without this removal the next call would only swap the callback of the existing entry.
        // The lambda goes on using its captures afterwards, so it must stay alive until it
        // returns.
        sched_->unscheduleUpdate(&d_);
        sched_->scheduleUpdate(&d_, 1, [&](float) { ++lateCalls; });
    });

    sched_->update(1.0f);
    EXPECT_EQ(selfCalls, 2);
    EXPECT_EQ(victimCalls, 0);
    EXPECT_EQ(updateCalls, 1);
    EXPECT_EQ(lateCalls, 0);
    EXPECT_FALSE(sched_->isScheduled("self", &a_));

    // A second frame shows that the cancelled callbacks stay cancelled and that the update added
    // during the first frame now runs.
    sched_->update(1.0f);
    EXPECT_EQ(selfCalls, 2);
    EXPECT_EQ(updateCalls, 1);
    EXPECT_EQ(lateCalls, 1);
}

}  // namespace
