#pragma once

#include <functional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Node;

// An action changes its target over time. The action manager steps it once per frame.
class Action : public Ref {
public:
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Advances by dt seconds of the target's time.
    virtual void step(float dt) = 0;
    // Applies the action at progress t in [0, 1].
    virtual void update(float /*t*/) {}
    virtual bool isDone() const = 0;
    virtual void stop() { target_ = nullptr; }
    Node* getTarget() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action with a duration: step() feeds update() with t = elapsed / duration, and the last step of a
// run always delivers exactly t = 1, whatever the step sizes.
class ActionInterval : public Action {
public:
    float getDuration() const { return duration_; }
    // Seconds still needed to reach the end.
    double remaining() const { return duration_ - elapsed_; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    explicit ActionInterval(float duration) : duration_(duration < 0 ? 0 : duration) {}
    float duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

// An action that happens at once (duration 0).
class ActionInstant : public ActionInterval {
protected:
    ActionInstant() : ActionInterval(0) {}
};

class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float duration, const Vec2& to) : ActionInterval(duration), to_(to) {}
    Vec2 from_, to_;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), delta_(delta) {}
    Vec2 from_, delta_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), toX_(sx), toY_(sy) {}
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);

protected:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    std::function<void()> fn_;
    bool called_ = false;
};

// Runs its actions one after another; time left over by one goes to the next in the same step.
class Sequence : public ActionInterval {
public:
    static Sequence* create(const std::vector<ActionInterval*>& actions);
    template <class... A>
    static Sequence* create(A*... actions) {
        return create(std::vector<ActionInterval*>{actions...});
    }
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;

protected:
    explicit Sequence(const std::vector<ActionInterval*>& actions);
    std::vector<ActionInterval*> actions_;
    size_t current_ = 0;
    bool currentStarted_ = false;
};

class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;

protected:
    explicit RepeatForever(ActionInterval* inner);
    ActionInterval* inner_;
};

// Easings wrap an interval action and transform its progress.
class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void step(float dt) override;
    void stop() override;
    virtual float ease(float t) const = 0;

protected:
    explicit ActionEase(ActionInterval* inner);
    ActionInterval* inner_;
};

class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    float ease(float t) const override;
    using ActionEase::ActionEase;
};

class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    float ease(float t) const override;
    using ActionEase::ActionEase;
};

class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    float ease(float t) const override;

protected:
    EaseIn(ActionInterval* inner, float rate) : ActionEase(inner), rate_(rate) {}
    float rate_;
};

}  // namespace engine
