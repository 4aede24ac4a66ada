/*
 * Feeds hand-picked time steps to the action system and checks which progress values, positions
 * and call-backs come out. A test puts an action on the fixture's node, advances the shared
 * ActionManager with stepAll, then looks at what a Recorder wrote or where the node ended up. The
 * easing test also calls update directly, to hit chosen points of a curve. Expected values are
 * mostly compared without tolerance, since ending exactly on 1 or on the target is the rule under
 * test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace {

using engine::ActionManager;
using engine::Node;
using engine::Vec2;

// An interval action that records the progress it is given.
class Recorder : public engine::ActionInterval {
public:
    // The recorder is autoreleased, so the caller need not delete it. `out` is borrowed and must
    // outlive the running action.
    static Recorder* create(float duration, std::vector<float>* out) {
        auto* r = new Recorder(duration, out);
        r->autorelease();
        return r;
    }
    void update(float t) override { out_->push_back(t); }

private:
    Recorder(float duration, std::vector<float>* out) : ActionInterval(duration), out_(out) {}
    std::vector<float>* out_;
};

// Gives each test a fresh node to run actions on; the manager that steps them is a singleton and
// is not created here.
class ActionTest : public testsupport::Test {
protected:
    void SetUp() override { node_.reset(Node::create()); }
    // One manager update per entry, in order. An action that ends early simply sees no more of the
    // remaining steps.
    void stepAll(const std::vector<float>& steps) {
        for (float dt : steps) ActionManager::getInstance()->update(dt);
    }
    engine::RefPtr<Node> node_;
};

// Parentheses choose the count-and-value constructor; braces would ask for a list of two elements.
// `n` must not be negative, as the cast would turn it into a huge count.
std::vector<float> repeated(float dt, int n) {
    return std::vector<float>(static_cast<size_t>(n), dt);
}

TEST_F(ActionTest, IntervalEndsOnExactlyOneWhateverTheSteps) {
    struct Case {
        const char* label;
        float duration;
        std::vector<float> steps;
        size_t updates;  // steps until the end is reached
    };
    // The lists run past the end on purpose, so an extra update after t = 1 would show in the
    // count. For "uneven" the time reaches 0.3, 0.35, 0.85 and 1.25, so the fourth step ends it
    // and the fifth adds nothing. The 1e-4 and 1/60 lists check that rounding in the summed time
    // does not move the end by a step.
    const Case cases[] = {
        {"uneven", 1.0f, {0.3f, 0.05f, 0.5f, 0.4f, 0.4f}, 4},
        {"one huge step", 0.5f, {1000.0f, 1.0f}, 1},
        {"lands on the end", 1.0f, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, 4},
        {"frames of 1/60", 0.7f, repeated(1.0f / 60, 60), 42},
        {"many tiny steps", 1.0f, repeated(1e-4f, 10100), 10000},
        {"thirds", 1.0f, repeated(1.0f / 3, 5), 3},
        {"zero duration", 0.0f, {0.016f, 0.016f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<float> t;
        Recorder* r = Recorder::create(c.duration, &t);
        node_->runAction(r);
        stepAll(c.steps);
        // Stops here on a wrong count, because back() on an empty vector below would be undefined.
        ASSERT_EQ(t.size(), c.updates);
        EXPECT_EQ(t.back(), 1.0f);
        // The last entry is left out, being the one allowed to be 1. Writing i + 1 < size() avoids
        // the wrap of size() - 1 when the size is 0.
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            EXPECT_GT(t[i], 0.0f);
            EXPECT_LT(t[i], 1.0f) << "t = 1 before the last step, at " << i;
            EXPECT_LE(t[i], t[i + 1]);
        }
        EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ActionTest, SequenceHandsLeftoverTimeToTheNextAction) {
    std::vector<float> first, second;
    node_->runAction(engine::Sequence::create(Recorder::create(1, &first), Recorder::create(1, &second)));

    // The first action uses 1 s of the 1.5 s step and the second gets the other 0.5 s within the
    // same update. The next step brings the second to 1.25 s, which is reported as 1.
    stepAll({1.5f});
    EXPECT_EQ(first, std::vector<float>({1.0f}));
    EXPECT_EQ(second, std::vector<float>({0.5f}));
    stepAll({0.75f});
    EXPECT_EQ(second, std::vector<float>({0.5f, 1.0f}));
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, NestedSequenceHandsOnItsLeftoverToo) {
    std::vector<float> inner, after;
    node_->runAction(engine::Sequence::create(engine::Sequence::create(Recorder::create(1, &inner)),
                                              Recorder::create(1, &after)));

    // The second step takes the inner action from 0.75 to its end with 0.25 s, and 0.5 s must pass
    // out through the inner sequence. The single entry in `after` also shows that it was not
    // touched in the first step.
    stepAll({0.75f, 0.75f});
    EXPECT_EQ(inner.back(), 1.0f);
    EXPECT_EQ(after, std::vector<float>({0.5f}));
}

TEST_F(ActionTest, CallbackFiresInTheStepThatEndsTheMoveBeforeIt) {
    struct Case {
        const char* label;
        std::vector<float> steps;
        int firingStep;  // 1-based
    };
    // With steps of 0.4 the time is 0.8 after two and 1.2 after three, so the third step both ends
    // the move and fires the call-back. The fourth would reveal a second call.
    const Case cases[] = {
        {"overshoot", {0.4f, 0.4f, 0.4f, 0.4f}, 3},
        {"exact landing", {0.5f, 0.5f, 0.5f}, 2},
        {"all at once", {3.0f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case before left the node at the target. Without this reset, `seen` would match even
        // if the move did nothing.
        node_->setPosition(0, 0);
        int step = 0, firedAt = 0, calls = 0;
        Vec2 seen;
        node_->runAction(
            engine::Sequence::create(engine::MoveTo::create(1, {10, -4}), engine::CallFunc::create([&] {
                                         ++calls;
                                         firedAt = step;
                                         seen = node_->getPosition();
                                     })));
        for (float dt : c.steps) {
            // Counted before the update, so a call-back running inside it stores the number of the
            // current step.
            ++step;
            ActionManager::getInstance()->update(dt);
        }
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(firedAt, c.firingStep);
        EXPECT_EQ(seen, Vec2(10, -4)) << "the move must be complete when the call-back runs";
    }
}

TEST_F(ActionTest, MoveToAndScaleToEndExactlyAtTheirTargets) {
    struct Case {
        float from, to;
    };
    // Values where from + (to - from) differs from `to` in float arithmetic.
    const Case cases[] = {{1.3f, 0.1f}, {100.1f, -0.3f}, {1.0f, 1e-8f}, {0.7f, 333.3f}, {0, 0}};
    // The steps add up to 1.25 s, so the last one overshoots the duration of 1 s.
    const std::vector<float> steps = {0.3f, 0.25f, 0.7f};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        // x and y take the pair in opposite directions, so one case checks both. For 1 and 1e-8,
        // the float difference rounds to -1 and adding it back to 1 gives 0 instead of 1e-8.
        node_->setPosition(c.from, c.to);
        node_->setScale(c.from);
        node_->runAction(engine::MoveTo::create(1, {c.to, c.from}));
        node_->runAction(engine::ScaleTo::create(1, c.to, c.from));
        stepAll(steps);
        EXPECT_EQ(node_->getPositionX(), c.to);
        EXPECT_EQ(node_->getPositionY(), c.from);
        EXPECT_EQ(node_->getScaleX(), c.to);
        EXPECT_EQ(node_->getScaleY(), c.from);
    }
}

TEST_F(ActionTest, RepeatForeverKeepsGoingWithoutLosingTime) {
    int calls = 0;
    node_->setPosition(0, 0);
    node_->runAction(engine::RepeatForever::create(engine::MoveBy::create(1, {8, 0})));
    node_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(1), engine::CallFunc::create([&] { ++calls; }))));

    // 8 steps of 3/8 s: the cycles end inside steps 3 and 6 and exactly at the end of step 8.
    stepAll(repeated(0.375f, 8));
    // 3 s at 8 units per second. If the 0.125 s left over in step 3 were dropped, each cycle would
    // take three whole steps and the node would be at 22 with 2 calls. 0.375 is exact in binary,
    // so the equality needs no tolerance.
    EXPECT_EQ(node_->getPositionX(), 24.0f);
    EXPECT_EQ(calls, 3);
    stepAll(repeated(0.375f, 8));
    EXPECT_EQ(node_->getPositionX(), 48.0f);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(node_->getNumberOfRunningActions(), 2u);
}

// Each easing as a table of (t, eased t): both ends exact, and points inside each piece of its curve
// (the bounce has four arcs; back-in dips below 0 before it rises).
TEST_F(ActionTest, EasingsFollowTheirCurvesAndEndAtOneExactly) {
    struct Case {
        const char* label;
        // A plain function pointer, which the lambdas below convert to because they capture
        // nothing and spell out this return type.
        engine::ActionInterval* (*make)(engine::ActionInterval*);
        std::vector<std::pair<float, float>> points;
    };
    const Case cases[] = {
        {"bounce-out",
         [](engine::ActionInterval* a) -> engine::ActionInterval* {
             return engine::EaseBounceOut::create(a);
         },
         {{0, 0}, {0.2f, 0.3025f}, {0.5f, 0.765625f}, {0.8f, 0.94f}, {0.95f, 0.9845313f}, {1, 1}}},
        {"back-in",
         [](engine::ActionInterval* a) -> engine::ActionInterval* { return engine::EaseBackIn::create(a); },
         {{0, 0}, {0.25f, -0.0641366f}, {0.5f, -0.0876975f}, {0.75f, 0.1825903f}, {1, 1}}},
        {"ease-in rate 2.5",
         [](engine::ActionInterval* a) -> engine::ActionInterval* { return engine::EaseIn::create(a, 2.5f); },
         {{0, 0}, {0.25f, 0.03125f}, {0.5f, 0.1767767f}, {0.75f, 0.4871392f}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<float> t;
        engine::ActionInterval* ease = c.make(Recorder::create(1, &t));
        // Started by hand and not given to the manager, so update gets exactly the t of the table.
        // The ease passes its result on to the recorder, and t[i] belongs to points[i].
        ease->startWithTarget(node_.get());
        for (const auto& [at, expected] : c.points) ease->update(at);
        ASSERT_EQ(t.size(), c.points.size());
        for (size_t i = 0; i < t.size(); ++i)
            EXPECT_NEAR(t[i], c.points[i].second, 1e-5) << "t = " << c.points[i].first;
        EXPECT_EQ(t.front(), 0.0f);
        EXPECT_EQ(t.back(), 1.0f);

        // Run by steps, the last progress handed on is exactly 1 as well.
        t.clear();
        // 0.7 s takes 42 frames of 1/60 s, so 50 steps are enough to finish.
        node_->runAction(c.make(Recorder::create(0.7f, &t)));
        stepAll(repeated(1.0f / 60, 50));
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.back(), 1.0f);
    }
}

TEST_F(ActionTest, PausedTargetHoldsItsActionsAndResumeGoesOn) {
    node_->setPosition(0, 0);
    node_->runAction(engine::MoveTo::create(1, {10, 0}));
    stepAll({0.25f});
    EXPECT_EQ(node_->getPositionX(), 2.5f);

    node_->pause();
    std::vector<float> late;
    node_->runAction(Recorder::create(1, &late));  // added while paused: waits too
    // 5.25 s go by, more than either action lasts; if paused time counted, both would be over.
    stepAll({0.25f, 5.0f});
    EXPECT_EQ(node_->getPositionX(), 2.5f);
    EXPECT_TRUE(late.empty());

    node_->resume();
    // The move goes on from 0.25 s to 0.5 s, while the recorder added during the pause starts from
    // 0 and so gets 0.25.
    stepAll({0.25f});
    EXPECT_EQ(node_->getPositionX(), 5.0f);
    EXPECT_EQ(late, std::vector<float>({0.25f}));
    stepAll({1.0f});
    EXPECT_EQ(node_->getPositionX(), 10.0f);
}

TEST_F(ActionTest, StoppingFromACallbackEndsTheSequence) {
    std::vector<float> after;
    // The call-back removes the sequence that is running it, in the middle of the manager's
    // update. The rest of that 0.5 s step must not reach the recorder, and the second step shows
    // that it is not picked up later.
    node_->runAction(engine::Sequence::create(engine::CallFunc::create([this] { node_->stopAllActions(); }),
                                              Recorder::create(1, &after)));
    stepAll({0.5f, 0.5f});
    EXPECT_TRUE(after.empty());
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

}  // namespace
