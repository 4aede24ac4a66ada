#include "engine/runtime/TouchDispatcher.h"

#include <algorithm>

#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

TouchListener* TouchListener::create() {
    auto* l = new TouchListener();
    l->autorelease();
    return l;
}

TouchDispatcher* TouchDispatcher::getInstance() {
    static TouchDispatcher* dispatcher = [] {
        auto* d = new TouchDispatcher();  // never destroyed: safe to use during exit
        // Listeners exist only once the dispatcher does, so it hears of every node that had one.
        nodehooks::addWatcher(d);
        return d;
    }();
    return dispatcher;
}

void TouchDispatcher::addListener(TouchListener* listener, Node* node) {
    if (!listener || !node || listener->node_) return;
    listener->retain();
    listener->node_ = node;
    byNode_[node].push_back(listener);
    live_.insert(listener);
}

// Out of the dispatch: off the node's list (already done by the caller) and the claims, then let go.
void TouchDispatcher::forget(TouchListener* listener) {
    live_.erase(listener);
    claimed_.erase(std::remove(claimed_.begin(), claimed_.end(), listener), claimed_.end());
    listener->node_ = nullptr;
    listener->release();
}

void TouchDispatcher::resetForTesting() {
    claimed_.clear();
    touching_ = false;
    touch_ = Touch();
    observer_ = nullptr;
}

void TouchDispatcher::removeListener(TouchListener* listener) {
    if (!alive(listener)) return;
    auto it = byNode_.find(listener->node_);
    if (it != byNode_.end()) {
        std::vector<TouchListener*>& mine = it->second;
        mine.erase(std::remove(mine.begin(), mine.end(), listener), mine.end());
        if (mine.empty()) byNode_.erase(it);
    }
    forget(listener);
}

void TouchDispatcher::removeListenersForTarget(const Node* node) {
    auto it = byNode_.find(node);
    if (it == byNode_.end()) return;
    // Taken out first: letting a listener go may end other nodes, which come back here.
    std::vector<TouchListener*> mine = std::move(it->second);
    byNode_.erase(it);
    for (TouchListener* l : mine) forget(l);
}

bool TouchDispatcher::alive(const TouchListener* l) const {
    return live_.count(l) != 0;
}

bool TouchDispatcher::takesPart(const TouchListener* l) const {
    if (!alive(l) || !l->enabled_) return false;
    const Node* n = l->node_;
    for (; n->getParent(); n = n->getParent())
        if (!n->isVisible()) return false;
    return n == Director::getInstance()->getRunningScene() && n->isVisible();
}

namespace {
// The visible nodes in drawing order, back-most first.
void drawOrder(const Node* node, std::vector<const Node*>& out) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) drawOrder(children[i], out);
    out.push_back(node);
    for (; i < children.size(); ++i) drawOrder(children[i], out);
}
}  // namespace

std::vector<TouchListener*> TouchDispatcher::orderedListeners() const {
    std::vector<TouchListener*> out;
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || byNode_.empty()) return out;
    std::vector<const Node*> nodes;
    drawOrder(scene, nodes);
    // Front-most first; among listeners of one node, the earlier added first.
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) {
        auto it = byNode_.find(*n);
        if (it == byNode_.end()) continue;
        for (TouchListener* l : it->second)
            if (l->enabled_) out.push_back(l);
    }
    return out;
}

void TouchDispatcher::touchBegan(const Vec2& location) {
    // The cancel of a held touch is seen first, so that a replay of what was seen does the same.
    if (touching_) touchCancelled();
    if (observer_) observer_(Phase::Began, location);
    touching_ = true;
    touch_.start_ = touch_.previous_ = touch_.location_ = location;
    claimed_.clear();
    for (TouchListener* l : orderedListeners()) {
        if (!takesPart(l) || !l->onTouchBegan) continue;
        l->retain();
        bool claimed = l->onTouchBegan(&touch_);
        if (claimed && alive(l)) claimed_.push_back(l);
        bool swallow = claimed && l->swallow_;
        l->release();
        if (swallow) break;
    }
}

void TouchDispatcher::touchMoved(const Vec2& location) {
    if (observer_) observer_(Phase::Moved, location);
    if (!touching_) return;
    touch_.previous_ = touch_.location_;
    touch_.location_ = location;
    std::vector<TouchListener*> targets = claimed_;
    for (TouchListener* l : targets)
        if (takesPart(l) && l->onTouchMoved) l->onTouchMoved(&touch_);
}

void TouchDispatcher::touchEnded(const Vec2& location) {
    if (observer_) observer_(Phase::Ended, location);
    if (!touching_) return;
    touch_.previous_ = touch_.location_;
    touch_.location_ = location;
    touching_ = false;
    std::vector<TouchListener*> targets;
    targets.swap(claimed_);
    for (TouchListener* l : targets)
        if (takesPart(l) && l->onTouchEnded) l->onTouchEnded(&touch_);
}

void TouchDispatcher::touchCancelled() {
    if (observer_) observer_(Phase::Cancelled, Vec2());
    if (!touching_) return;
    touching_ = false;
    std::vector<TouchListener*> targets;
    targets.swap(claimed_);
    for (TouchListener* l : targets)
        if (takesPart(l) && l->onTouchCancelled) l->onTouchCancelled(&touch_);
}

}  // namespace engine
