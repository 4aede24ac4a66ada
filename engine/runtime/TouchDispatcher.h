#pragma once

#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/scene/NodeHooks.h"

namespace engine {

class Node;

// One finger, in design coordinates.
class Touch {
public:
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

private:
    friend class TouchDispatcher;
    Vec2 location_, previous_, start_;
};

// A single-touch listener. A listener that does not claim a touch (onTouchBegan returns false) gets no
// moves and no end for it.
class TouchListener : public Ref {
public:
    static TouchListener* create();
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

private:
    friend class TouchDispatcher;
    bool swallow_ = false;
    bool enabled_ = true;
    Node* node_ = nullptr;
};

// Delivers touches to listeners in scene-graph priority: the node drawn last (front-most) first. Only
// listeners whose node is in the running scene and visible take part; a claimed listener whose node
// leaves the scene or is hidden during the touch gets nothing more of it.
class TouchDispatcher final : public NodeWatcher {
public:
    static TouchDispatcher* getInstance();

    void addListener(TouchListener* listener, Node* node);
    void removeListener(TouchListener* listener);
    void removeListenersForTarget(const Node* node);
    void nodeDestroyed(const Node* node) override { removeListenersForTarget(node); }
    size_t listenerCount() const { return live_.size(); }

    void touchBegan(const Vec2& location);
    void touchMoved(const Vec2& location);
    void touchEnded(const Vec2& location);
    void touchCancelled();
    bool isTouching() const { return touching_; }

    // Sees every touch call as it is made, before the listeners do (a recording of the input).
    enum class Phase { Began, Moved, Ended, Cancelled };
    using Observer = std::function<void(Phase, const Vec2&)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    // No touch under way and no observer (tests). The listeners stay: each leaves with its node.
    void resetForTesting();

private:
    std::vector<TouchListener*> orderedListeners() const;
    bool alive(const TouchListener* l) const;
    bool takesPart(const TouchListener* l) const;

    void forget(TouchListener* listener);

    // By node, so that a node's end costs only its own listeners (a scene of thousands of widgets tears
    // down in linear time); each node's in the order they were added.
    std::unordered_map<const Node*, std::vector<TouchListener*>> byNode_;
    std::unordered_set<const TouchListener*> live_;
    std::vector<TouchListener*> claimed_;
    Touch touch_;
    bool touching_ = false;
    Observer observer_;
};

}  // namespace engine
