#pragma once

#include <climits>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace engine {

// Per-frame update call-backs and interval call-backs, per target. Targets are identified by address
// and are not retained. Call-backs run in a fixed order: updates by priority then by arrival, then
// interval call-backs by arrival.
class Scheduler {
public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned kRepeatForever = UINT_MAX;

    static Scheduler* getInstance();

    void scheduleUpdate(const void* target, int priority, Callback fn);
    void unscheduleUpdate(const void* target);
    // Runs fn every `interval` seconds (every frame for 0) after `delay`; `repeat` more times after the
    // first (kRepeatForever for ever). Scheduling a live key again only changes its interval and call-back.
    void schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    bool isScheduled(const std::string& key, const void* target) const;
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;
    void setTimeScale(float s) { timeScale_ = s; }

    // Back to the state of first use (tests): nothing scheduled, nothing paused, time at its normal pace.
    void resetForTesting();
    void update(float dt);

private:
    struct Update {
        const void* target;
        int priority;
        unsigned long arrival;
        Callback fn;
        bool dead;
    };
    struct Timer {
        const void* target;
        std::string key;
        Callback fn;
        float interval;
        unsigned repeat;
        float delay;
        double elapsed;
        unsigned timesExecuted;
        bool useDelay;
        bool dead;
    };
    bool paused(const void* target) const { return pausedTargets_.count(target) != 0; }
    void compact();

    std::vector<Update> updates_;
    std::vector<Timer*> timers_;
    std::unordered_set<const void*> pausedTargets_;
    unsigned long arrival_ = 0;
    float timeScale_ = 1.0f;
    bool updating_ = false;
};

}  // namespace engine
