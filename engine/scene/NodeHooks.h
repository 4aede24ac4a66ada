#pragma once

#include <cstddef>

#include "engine/core/Types.h"

namespace engine {

class Action;
class Node;

// What a node asks of the modules above the scene graph, which install themselves here: the scene does
// not include them. Nothing installed means nothing of that module exists yet, which for everything but
// the action host (installed when the program starts) also means nothing to tell it.

// Runs the actions of nodes (the action manager).
class NodeActionHost {
public:
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeAllActionsFromTarget(const Node* target) = 0;
    virtual size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
    virtual void pauseTarget(const Node* target) = 0;
    virtual void resumeTarget(const Node* target) = 0;
    // The node is being destroyed.
    virtual void forgetTarget(const Node* target) = 0;

protected:
    ~NodeActionHost() = default;
};

// Keeps nodes by address (touch listeners) and must hear of a node's end.
class NodeWatcher {
public:
    virtual void nodeDestroyed(const Node* node) = 0;

protected:
    ~NodeWatcher() = default;
};

namespace nodehooks {
// The host lives as long as the process; nullptr takes it out.
void setActionHost(NodeActionHost* host);
NodeActionHost* actionHost();
// Watchers are told in the order they were added; each lives as long as the process.
void addWatcher(NodeWatcher* watcher);
// The size of a full-screen scene or layer: the view's visible size once there is a view.
void setVisibleSizeSource(Size (*source)());
Size visibleSize();
}  // namespace nodehooks

}  // namespace engine
