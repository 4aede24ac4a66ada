#include "engine/runtime/TouchDispatcher.h"

#include <algorithm>
#include <unordered_map>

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
    listeners_.push_back(listener);
}

void TouchDispatcher::removeListener(TouchListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return;
    listeners_.erase(it);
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

void TouchDispatcher::removeListenersForTarget(const Node* node) {
    std::vector<TouchListener*> mine;
    for (TouchListener* l : listeners_)
        if (l->node_ == node) mine.push_back(l);
    for (TouchListener* l : mine) removeListener(l);
}

bool TouchDispatcher::alive(const TouchListener* l) const {
    return std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end();
}

bool TouchDispatcher::takesPart(const TouchListener* l) const {
    if (!alive(l) || !l->enabled_) return false;
    const Node* n = l->node_;
    for (; n->getParent(); n = n->getParent())
        if (!n->isVisible()) return false;
    return n == Director::getInstance()->getRunningScene() && n->isVisible();
}

namespace {
void numberTree(const Node* node, std::unordered_map<const Node*, int>& order, int& counter) {
    if (!node->isVisible()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        numberTree(children[i], order, counter);
    order[node] = counter++;
    for (; i < children.size(); ++i) numberTree(children[i], order, counter);
}
}  // namespace

std::vector<TouchListener*> TouchDispatcher::orderedListeners() const {
    std::unordered_map<const Node*, int> order;
    int counter = 0;
    if (Scene* scene = Director::getInstance()->getRunningScene()) numberTree(scene, order, counter);
    std::vector<std::pair<int, TouchListener*>> ranked;
    for (TouchListener* l : listeners_) {
        auto it = order.find(l->node_);
        if (it == order.end() || !l->enabled_) continue;
        ranked.emplace_back(it->second, l);
    }
    // Front-most first; among listeners of one node, the earlier registered first.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<TouchListener*> out;
    for (auto& r : ranked) out.push_back(r.second);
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
