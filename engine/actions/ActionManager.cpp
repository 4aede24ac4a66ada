#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <utility>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager* ActionManager::getInstance() {
    static ActionManager* manager = [] {
        auto* m = new ActionManager();  // never destroyed: safe to use during exit
        nodehooks::setActionHost(m);
        return m;
    }();
    return manager;
}

namespace {
// Before main: a node may run an action before anything has asked for the manager.
[[maybe_unused]] const bool installedAsHost = ActionManager::getInstance() != nullptr;
}  // namespace

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        auto p = pausedTargets_.find(target);
        const bool pausedNow = paused || (p != pausedTargets_.end() && p->second);
        if (spareEntries_.empty()) {
            e = new Entry{target, {}, pausedNow};
        } else {
            // A finished target's entry, with the room its list of actions had.
            e = spareEntries_.back();
            spareEntries_.pop_back();
            e->target = target;
            e->paused = pausedNow;
        }
        target->retain();
        entries_.push_back(e);
        byTarget_[target] = e;
    }
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->getTarget()) return;
    Entry* e = find(action->getTarget());
    if (!e) return;
    for (Action*& slot : e->actions) {
        if (slot == action) {
            slot = nullptr;
            holes_ = true;
            action->stop();
            action->release();
            break;
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (Action*& slot : e->actions) {
        if (!slot) continue;
        Action* a = slot;
        slot = nullptr;
        holes_ = true;
        a->stop();
        a->release();
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    std::vector<Entry*> all = entries_;
    for (Entry* e : all) removeAllActionsFromTarget(e->target);
}

void ActionManager::resetForTesting() {
    removeAllActions();
    pausedTargets_.clear();
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    return static_cast<size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a; }));
}

void ActionManager::pauseTarget(const Node* target) {
    pausedTargets_[target] = true;
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    pausedTargets_.erase(target);
    if (Entry* e = find(target)) e->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = pausedTargets_.find(target);
    return it != pausedTargets_.end() && it->second;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Entries and actions added during this update wait for the next one.
    const size_t entryCount = entries_.size();
    for (size_t i = 0; i < entryCount; ++i) {
        Entry* e = entries_[i];
        if (e->paused) continue;
        const size_t actionCount = e->actions.size();
        for (size_t j = 0; j < actionCount; ++j) {
            Action* a = e->actions[j];
            if (!a) continue;
            a->retain();
            a->step(dt);
            if (a->isDone() && e->actions[j] == a) {
                e->actions[j] = nullptr;
                holes_ = true;
                a->stop();
                a->release();
            }
            a->release();
            if (e->paused) break;
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    // Only a removed action leaves a hole or an entry without actions: most frames end none.
    if (!holes_) return;
    holes_ = false;
    // The spare list's room; a compact inside a release below takes a list of its own.
    std::vector<Node*> toRelease = std::move(spareReleases_);
    spareReleases_.clear();
    toRelease.clear();
    auto keep = entries_.begin();
    for (Entry* e : entries_) {
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->actions.empty()) {
            byTarget_.erase(e->target);
            toRelease.push_back(e->target);
            spareEntries_.push_back(e);
        } else {
            *keep++ = e;
        }
    }
    entries_.erase(keep, entries_.end());
    // Released last: a target's destructor may come back into the manager.
    for (Node* n : toRelease) n->release();
    toRelease.clear();
    if (toRelease.capacity() > spareReleases_.capacity()) spareReleases_ = std::move(toRelease);
}

}  // namespace engine
