#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/scene/NodeHooks.h"

namespace engine {

class Action;
class Node;

// Steps every running action once per frame, per target in the order the targets first got an action.
// A target with actions is retained until its last action ends. It is the nodes' action host from the
// start of the program.
class ActionManager final : public NodeActionHost {
public:
    static ActionManager* getInstance();

    void addAction(Action* action, Node* target, bool paused) override;
    void removeAction(Action* action) override;
    void removeAllActionsFromTarget(const Node* target) override;
    void removeAllActions();
    size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
    void pauseTarget(const Node* target) override;
    void resumeTarget(const Node* target) override;
    bool isTargetPaused(const Node* target) const;
    // Drops what is remembered about a target that is being destroyed.
    void forgetTarget(const Node* target) override { pausedTargets_.erase(target); }
    // Back to the state of first use (tests): no action, no paused target.
    void resetForTesting();
    void update(float dt);

private:
    struct Entry {
        Node* target;
        std::vector<Action*> actions;  // null slots are removed after the current update
        bool paused;
    };
    Entry* find(const Node* target) const;
    void compact();

    std::vector<Entry*> entries_;
    // Kept for reuse, not freed: most frames start and end some targets' actions.
    std::vector<Entry*> spareEntries_;  // of targets whose actions all ended
    std::vector<Node*> spareReleases_;
    std::unordered_map<const Node*, Entry*> byTarget_;
    std::unordered_map<const Node*, bool> pausedTargets_;
    bool updating_ = false;
    bool holes_ = false;  // an action slot was emptied since the last compact
};

}  // namespace engine
