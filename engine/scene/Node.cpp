/*
 * Keeps the scene tree: a parent holds a reference to each child, transforms and opacity combine
 * from the root downwards, and a visit draws the tree in z order. Children are sorted lazily:
 * adding one or changing its z only marks the parent's list, and the next read or visit sorts it.
 * Callbacks and actions are registered elsewhere under the node's address, so the destructor has
 * to withdraw them all. The action host, the watchers and the source of the visible size are
 * plugged in through hooks.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/render/Renderer.h"
#include "engine/scene/NodeHooks.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/Scheduler.h"

namespace engine {

namespace {
// One counter for all parents; a child that is removed and added again therefore comes after its
// siblings of equal z.
unsigned nextArrival = 1;

NodeActionHost* actionHostSlot = nullptr;
std::vector<NodeWatcher*>& watchers() {
    // ~Node walks this list, so nodes released during static destruction still find it intact.
    static std::vector<NodeWatcher*>* list = new std::vector<NodeWatcher*>();  // lives through exit
    return *list;
}
Size (*visibleSizeSlot)() = nullptr;

}  // namespace

namespace nodehooks {
void setActionHost(NodeActionHost* host) {
    actionHostSlot = host;
}
NodeActionHost* actionHost() {
    return actionHostSlot;
}
void addWatcher(NodeWatcher* watcher) {
    // Null and repeated watchers are ignored, so each is told once per node. No code takes one out
    // again, so a watcher must outlive the nodes.
    if (watcher && std::find(watchers().begin(), watchers().end(), watcher) == watchers().end())
        watchers().push_back(watcher);
}
void setVisibleSizeSource(Size (*source)()) {
    visibleSizeSlot = source;
}
Size visibleSize() {
    // The design size before any view is set up, as the director has it.
    return visibleSizeSlot ? visibleSizeSlot() : Size(720, 1280);
}
}  // namespace nodehooks

Node* Node::create() {
    return createAndInit<Node>();
}

Node::~Node() {
    for (Node* child : children_) {
        // A child that someone else still holds survives this node and must not keep a pointer to
        // it.
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    Scheduler::getInstance()->unscheduleAllForTarget(this);
    // Takes back a pause() of this node, so that the mark does not pass to a later node at the
    // same address.
    Scheduler::getInstance()->resumeTarget(this);
    if (actionHostSlot) actionHostSlot->forgetTarget(this);
    // The parts of derived classes are already destroyed and the children gone, so a watcher
    // should use the pointer only as an identity. It must not add watchers here, which could
    // invalidate the loop.
    for (NodeWatcher* w : watchers()) w->nodeDestroyed(this);
    NotificationCenter::getInstance()->removeAllObservers(this);
}

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    assert(child && "addChild of null");
    assert(child->parent_ == nullptr && "child already has a parent");
    // With asserts compiled out, a null child or one that still has a parent is ignored; to move a
    // child, remove it from its old parent first.
    if (!child || child->parent_) return;
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextArrival++;
    children_.push_back(child);
    childrenDirty_ = true;
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before the add is checked, so the tag changes even if the add is then refused.
    if (child) child->tag_ = tag;
    addChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, localZOrder);
}

void Node::removeFromParentAndCleanup(bool cleanupToo) {
    // The parent's reference may be the last one, so this node may be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanupToo);
}

void Node::removeChild(Node* child, bool cleanupToo) {
    auto it = std::find(children_.begin(), children_.end(), child);
    // Null or a node that is not a direct child is simply not found, and nothing happens.
    if (it == children_.end()) return;
    children_.erase(it);
    if (cleanupToo) child->cleanup();
    child->parent_ = nullptr;
    // Last, because it may destroy the child, which the two steps above still need.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupToo) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanupToo);
}

void Node::removeAllChildren(bool cleanupToo) {
    std::vector<Node*> old;
    // The list is emptied first, so code run by a cleanup or destructor finds this node without
    // children and cannot disturb the loop.
    old.swap(children_);
    for (Node* child : old) {
        if (cleanupToo) child->cleanup();
        child->parent_ = nullptr;
        child->release();
    }
}

void Node::sortChildren() const {
    if (!childrenDirty_) return;
    // std::sort does not keep the order of equal elements, so the arrival number decides between
    // children of the same z.
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        if (l->localZOrder_ != r->localZOrder_) return l->localZOrder_ < r->localZOrder_;
        return l->orderOfArrival_ < r->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// Hands out the live list, not a copy: adding or removing children while looping over it
// invalidates the loop.
const std::vector<Node*>& Node::getChildren() const {
    sortChildren();
    return children_;
}

// Looks at direct children only; with duplicate tags the first in z order wins.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : getChildren())
        if (child->tag_ == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren())
        if (child->name_ == name) return child;
    return nullptr;
}

// Depth first: a child's whole subtree is searched before its next sibling, so a deep match under
// the first child beats a direct match on the second. The node itself is not tested.
Node* Node::findDescendantByName(const std::string& name) const {
    for (Node* child : getChildren()) {
        if (child->name_ == name) return child;
        if (Node* found = child->findDescendantByName(name)) return found;
    }
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) return;
    localZOrder_ = z;
    // The arrival number stays, so a child set back to its old z also returns to its old place
    // among equals.
    if (parent_) parent_->childrenDirty_ = true;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// The factors apply from right to left: shift by the anchor, scale, rotate, then move, so the
// anchor point lands on the position. With position (100, 50), anchor (0.5, 0.5), size 40 x 20 and
// scale 2, the corner (0, 0) goes to (-20, -10), (-40, -20) and finally (60, 30).
Affine Node::nodeToParentTransform() const {
    Affine t = Affine::translation(position_.x, position_.y);
    if (rotation_ != 0) t = t * Affine::rotationClockwise(rotation_);
    if (scaleX_ != 1 || scaleY_ != 1) t = t * Affine::scaling(scaleX_, scaleY_);
    float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    if (ax != 0 || ay != 0) t = t * Affine::translation(-ax, -ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // Each ancestor is multiplied on the left, so the nearest parent applies first and the root
    // last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return nodeToWorldTransform().apply(local);
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return nodeToWorldTransform().inverse().apply(world);
}

namespace {
// The axis-aligned box around the rectangle (0, 0)..size under t.
Rect worldBox(const Affine& t, const Size& size) {
    // Under a rotation any corner can become the extreme one, so all four are taken: a 10 x 20
    // rectangle turned by 90 degrees gives a 20 x 10 box.
    Vec2 p[4] = {t.apply({0, 0}), t.apply({size.width, 0}), t.apply({0, size.height}),
                 t.apply({size.width, size.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}
}  // namespace

// In the parent's space and from this node's own content size; children that stick out are not
// included.
Rect Node::getBoundingBox() const {
    return worldBox(nodeToParentTransform(), contentSize_);
}

// The action manager installs itself as the host when the program starts, in every program that links
// it; one that does not never steps actions, so without a host there are none to find or stop.
Action* Node::runAction(Action* action) {
    assert(actionHostSlot && "runAction without an action manager");
    if (actionHostSlot) actionHostSlot->addAction(action, this, false);
    return action;
}

void Node::stopAllActions() {
    if (actionHostSlot) actionHostSlot->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (actionHostSlot) actionHostSlot->removeAction(action);
}

size_t Node::getNumberOfRunningActions() const {
    return actionHostSlot ? actionHostSlot->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::scheduleUpdate() {
    // The callback holds a bare pointer to this node, which is valid only because the destructor
    // unschedules it.
    Scheduler::getInstance()->scheduleUpdate(this, 0, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    Scheduler::getInstance()->unscheduleUpdate(this);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    Scheduler::getInstance()->schedule(std::move(callback), this, interval, Scheduler::kRepeatForever, 0,
                                       false, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Scheduler::getInstance()->schedule(std::move(callback), this, interval, repeat, delay, false, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Registered under a key like the repeating ones, so unschedule(key) can withdraw it before it
    // fires.
    Scheduler::getInstance()->schedule(std::move(callback), this, 0, 0, delay, false, key);
}

void Node::unschedule(const std::string& key) {
    Scheduler::getInstance()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    Scheduler::getInstance()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Scheduler::getInstance()->isScheduled(key, this);
}

// Reaches this node only; its children keep running unless they are paused themselves.
void Node::pause() {
    Scheduler::getInstance()->pauseTarget(this);
    if (actionHostSlot) actionHostSlot->pauseTarget(this);
}

void Node::resume() {
    Scheduler::getInstance()->resumeTarget(this);
    if (actionHostSlot) actionHostSlot->resumeTarget(this);
}

// Stops the actions and callbacks of the whole subtree but leaves the tree itself in place.
// Notification observers stay registered until the destructor.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : children_) child->cleanup();
}

void Node::visit(Renderer* renderer, const Affine& parentTransform, float parentOpacity) {
    if (!visible_) return;
    Affine world = parentTransform * nodeToParentTransform();
    // Opacity multiplies down the tree: 128 on a parent and 128 on its child draw the child at
    // about 0.502 * 0.502 = 0.252.
    float opacity = parentOpacity * (static_cast<float>(opacity_) / 255.0f);
    sortChildren();
    // Decided once, so that push and pop stay paired even if a draw changes the clipping setting.
    const bool clip = renderer && isClippingEnabled();
    // The clip is the upright box around the node, so a rotated node clips to more than its own
    // rectangle. It covers the node's own draw and all its children.
    if (clip) renderer->pushClip(worldBox(world, contentSize_));
    // No copy of the list (no allocation per frame): draws must not change the tree, and the size is
    // read each time so that one that does cannot read past the end.
    size_t i = 0;
    // Children with negative z are drawn beneath the node's own content, the rest on top of it;
    // with z of -1, 0 and 2, the first comes before draw and the others after. This relies on the
    // sort above, as the second loop goes on from the same index.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, world, opacity);
    draw(renderer, world, opacity);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, opacity);
    if (clip) renderer->popClip();
}

}  // namespace engine
