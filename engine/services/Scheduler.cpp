#include "engine/services/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler* Scheduler::getInstance() {
    static Scheduler* scheduler = new Scheduler();  // never destroyed: safe to use during exit
    return scheduler;
}

void Scheduler::scheduleUpdate(const void* target, int priority, Callback fn) {
    for (Update& u : updates_) {
        if (u.target == target && !u.dead) {
            u.fn = std::move(fn);
            return;
        }
    }
    Update u{target, priority, arrival_++, std::move(fn), false};
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), u, [](const Update& a, const Update& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.arrival < b.arrival;
    });
    // Inserting during an update could move the one being run; append then and sort after.
    if (updating_) {
        updates_.push_back(std::move(u));
    } else {
        updates_.insert(pos, std::move(u));
    }
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (Update& u : updates_)
        if (u.target == target) u.dead = true;
    if (!updating_) compact();
}

void Scheduler::schedule(Callback fn, const void* target, float interval, unsigned repeat, float delay,
                         bool pausedNow, const std::string& key) {
    for (Timer* t : timers_) {
        if (t->target == target && t->key == key && !t->dead) {
            t->interval = interval;
            t->fn = std::move(fn);
            return;
        }
    }
    if (pausedNow) pausedTargets_.insert(target);
    timers_.push_back(new Timer{target, key, std::move(fn), interval, repeat, delay, 0, 0, delay > 0, false});
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (Timer* t : timers_)
        if (t->target == target && t->key == key) t->dead = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    // Every node asks as it goes; few have anything scheduled. Outside an update the lists are compact,
    // so there is nothing to compact when nothing was found.
    bool found = false;
    for (Timer* t : timers_)
        if (t->target == target) t->dead = true, found = true;
    for (Update& u : updates_)
        if (u.target == target) u.dead = true, found = true;
    if (found && !updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    for (const Timer* t : timers_)
        if (t->target == target && t->key == key && !t->dead) return true;
    return false;
}

void Scheduler::pauseTarget(const void* target) {
    pausedTargets_.insert(target);
}
void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(target);
}
bool Scheduler::isTargetPaused(const void* target) const {
    return paused(target);
}

void Scheduler::update(float dt) {
    dt *= timeScale_;
    updating_ = true;
    const size_t updateCount = updates_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        if (updates_[i].dead || paused(updates_[i].target)) continue;
        Callback fn = updates_[i].fn;  // the call may reschedule and replace the stored one
        fn(dt);
    }
    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer* t = timers_[i];
        if (t->dead || paused(t->target)) continue;
        t->elapsed += dt;
        if (t->useDelay) {
            if (t->elapsed < t->delay) continue;
            t->elapsed -= t->delay;
            t->useDelay = false;
            t->timesExecuted++;
            Callback fn = t->fn;
            fn(t->delay);
            if (t->dead) continue;
            if (t->repeat != kRepeatForever && t->timesExecuted > t->repeat) {
                t->dead = true;
                continue;
            }
            // A per-frame timer has had this frame's call.
            if (t->interval <= 0) {
                t->elapsed = 0;
                continue;
            }
        }
        if (t->interval <= 0) {
            t->timesExecuted++;
            Callback fn = t->fn;
            fn(static_cast<float>(t->elapsed));
            t->elapsed = 0;
            if (t->repeat != kRepeatForever && t->timesExecuted > t->repeat) t->dead = true;
            continue;
        }
        // Catch up: an uneven step can cover several intervals.
        while (!t->dead && t->elapsed >= t->interval) {
            t->elapsed -= t->interval;
            t->timesExecuted++;
            Callback fn = t->fn;
            fn(t->interval);
            if (t->repeat != kRepeatForever && t->timesExecuted > t->repeat) t->dead = true;
        }
    }
    updating_ = false;
    compact();
}

void Scheduler::resetForTesting() {
    for (Update& u : updates_) u.dead = true;
    for (Timer* t : timers_) t->dead = true;
    compact();
    pausedTargets_.clear();
    arrival_ = 0;
    timeScale_ = 1.0f;
}

void Scheduler::compact() {
    // Every frame ends here, and most change nothing: the list is sorted again (with a buffer of its own)
    // only after an update was added during a frame, and rewritten only when one has gone.
    auto dead = [](const Update& u) { return u.dead; };
    if (std::any_of(updates_.begin(), updates_.end(), dead))
        updates_.erase(std::remove_if(updates_.begin(), updates_.end(), dead), updates_.end());
    auto before = [](const Update& a, const Update& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.arrival < b.arrival;
    };
    if (!std::is_sorted(updates_.begin(), updates_.end(), before))
        std::stable_sort(updates_.begin(), updates_.end(), before);
    auto keep = timers_.begin();
    for (Timer* t : timers_) {
        if (t->dead) {
            delete t;
        } else {
            *keep++ = t;
        }
    }
    timers_.erase(keep, timers_.end());
}

}  // namespace engine
