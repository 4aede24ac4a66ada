/*
 * Drives a node's position, scale or call-backs from elapsed time. A timed action's step() turns
 * the seconds it has used into a progress value, and update() applies that to the target from the
 * state captured in startWithTarget(), so starting must come before stepping. Sequence and
 * RepeatForever instead step the actions they hold and carry leftover time across the joins, while
 * the easings reshape the progress and pass it to the update() of the action they wrap. Containers
 * retain the actions they hold, and each create() hands back an autoreleased object.
 */
#include "engine/actions/Action.h"

#include <cmath>

#include "engine/core/Maths.h"
#include "engine/scene/Node.h"

namespace engine {

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

// A zero duration keeps t at 1, so such an action finishes on its first step, even with dt 0.
// done_ is set before update() runs, so a call-back fired from there already sees the action as
// done.
void ActionInterval::step(float dt) {
    if (done_) return;
    elapsed_ += dt;
    float t = 1.0f;
    if (duration_ > 0 && elapsed_ < duration_) t = static_cast<float>(elapsed_ / duration_);
    if (t >= 1.0f) done_ = true;
    update(done_ ? 1.0f : (t < 0 ? 0.0f : t));
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo(duration, position);
    a->autorelease();
    return a;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getPosition();
}

void MoveTo::update(float t) {
    // from + (to - from) * 1 can miss `to` in float arithmetic: the end is the target itself.
    if (target_) target_->setPosition(t >= 1.0f ? to_ : from_ + (to_ - from_) * t);
}

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy(duration, delta);
    a->autorelease();
    return a;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getPosition();
}

// Works from the start position rather than adding to the current one, so rounding does not build
// up over the steps. Anything else that moves the node meanwhile is overwritten.
void MoveBy::update(float t) {
    if (target_) target_->setPosition(from_ + delta_ * t);
}

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo(duration, sx, sy);
    a->autorelease();
    return a;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1.0f) {
        target_->setScale(toX_, toY_);
    } else {
        target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
    }
}

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime(duration);
    a->autorelease();
    return a;
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc(std::move(fn));
    a->autorelease();
    return a;
}

void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    called_ = false;  // a repeated or restarted sequence calls again
}

void CallFunc::update(float) {
    if (called_) return;
    called_ = true;
    if (fn_) fn_();
}

Sequence* Sequence::create(const std::vector<ActionInterval*>& actions) {
    auto* a = new Sequence(actions);
    a->autorelease();
    return a;
}

static float totalDuration(const std::vector<ActionInterval*>& actions) {
    float d = 0;
    for (auto* a : actions) d += a->getDuration();
    return d;
}

// The total length goes to the base class, so a sequence can itself sit in another sequence or an
// easing.
Sequence::Sequence(const std::vector<ActionInterval*>& actions)
    : ActionInterval(totalDuration(actions)), actions_(actions) {
    for (auto* a : actions_) a->retain();
}

Sequence::~Sequence() {
    for (auto* a : actions_) a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::step(float dt) {
    if (done_) return;
    // A call-back inside may stop this sequence and drop the manager's reference to it.
    retain();
    // Kept up to date so that remaining() is right when this sequence runs inside another action.
    elapsed_ += dt;
    double left = dt;
    // target_ is tested on each pass because a call-back may have stopped this sequence, which
    // clears it; the actions after that one must then not start.
    while (current_ < actions_.size() && target_) {
        ActionInterval* a = actions_[current_];
        if (!currentStarted_) {
            a->startWithTarget(target_);
            currentStarted_ = true;
        }
        // Read before the step, which advances the action's elapsed time. With 0.25 s left and a
        // step of 0.75 s, the next action gets 0.5 s.
        double need = a->remaining();
        a->step(static_cast<float>(left));
        if (!a->isDone()) break;
        // Time beyond the end of one action flows into the next in the same step.
        left = left > need ? left - need : 0;
        ++current_;
        currentStarted_ = false;
    }
    // The end is judged by the actions finished, not by elapsed_, so rounding in the summed
    // duration cannot cut off the last one.
    if (current_ >= actions_.size()) done_ = true;
    release();
}

// Only the action in progress needs stopping; those after it have not been started in this run.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    ActionInterval::stop();
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* a = new RepeatForever(action);
    a->autorelease();
    return a;
}

RepeatForever::RepeatForever(ActionInterval* inner) : inner_(inner) {
    inner_->retain();
}

RepeatForever::~RepeatForever() {
    inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Time beyond the end goes into the next round: with 0.25 s left and a step of 0.75 s, the new
// round begins 0.5 s in. One step restarts the inner action at most once.
void RepeatForever::step(float dt) {
    double need = inner_->remaining();
    inner_->step(dt);
    if (inner_->isDone() && target_) {
        double left = dt > need ? dt - need : 0;
        // Starting again captures the node's state afresh, so a repeated MoveBy goes on from where
        // the last round left it.
        inner_->startWithTarget(target_);
        // A zero-length inner action would loop for ever within one step.
        if (inner_->getDuration() > 0) inner_->step(static_cast<float>(left));
    }
}

void RepeatForever::stop() {
    inner_->stop();
    Action::stop();
}

ActionEase::ActionEase(ActionInterval* inner) : ActionInterval(inner->getDuration()), inner_(inner) {
    inner_->retain();
}

ActionEase::~ActionEase() {
    inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

// Only the inner update() is driven, never its step(), so the inner action's own clock stays at
// zero. The ends bypass the curve, so the inner action receives exactly 0 and 1.
void ActionEase::update(float t) {
    inner_->update(t >= 1.0f ? 1.0f : (t <= 0.0f ? 0.0f : ease(t)));
}

void ActionEase::step(float dt) {
    ActionInterval::step(dt);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    auto* a = new EaseBounceOut(action);
    a->autorelease();
    return a;
}

// Four parabolas that meet at 1, the later ones dipping less each time. For t = 0.5 the second
// applies: t becomes about -0.0455 and the result is 0.765625.
float EaseBounceOut::ease(float t) const {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    auto* a = new EaseBackIn(action);
    a->autorelease();
    return a;
}

// Negative until t is about 0.63, so the target first backs away from its goal: t = 0.5 gives
// about -0.088.
float EaseBackIn::ease(float t) const {
    const float overshoot = 1.70158f;
    return t * t * ((overshoot + 1) * t - overshoot);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* a = new EaseIn(action, rate);
    a->autorelease();
    return a;
}

float EaseIn::ease(float t) const {
    return maths::pow(t, rate_);  // the same eased positions on every platform
}

}  // namespace engine
