#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Affine.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Action;
class Renderer;

// A node of the scene graph. A node holds one reference on each child; children are kept in order of
// local z-order, then order of arrival.
class Node : public Ref {
public:
    Node() = default;
    static Node* create();
    ~Node() override;

    virtual bool init() { return true; }

    // --- tree
    void addChild(Node* child);
    void addChild(Node* child, int localZOrder);
    void addChild(Node* child, int localZOrder, int tag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree (the node itself excluded).
    Node* findDescendantByName(const std::string& name) const;

    // --- properties
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    // Visible itself and all its ancestors.
    bool isVisibleInTree() const;

    void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { position_ = Vec2(x, y); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s) { contentSize_ = s; }
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setRotation(float degrees) { rotation_ = degrees; }
    float getRotation() const { return rotation_; }
    void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    void setColor(const Color& c) { color_ = c; }
    const Color& getColor() const { return color_; }

    // --- geometry
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Rect getBoundingBox() const;  // in the parent's space

    // --- actions (run per target, paused with it)
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    size_t getNumberOfRunningActions() const;

    // --- scheduling
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pauses (resumes) this node's scheduled call-backs and actions.
    void pause();
    void resume();
    // Stops actions and call-backs of this node and its whole subtree.
    virtual void cleanup();

    // --- drawing
    // Whether the node's content rectangle bounds its descendants: they draw only inside it (the world
    // bounding box of it, when the node is turned) and, for widgets, take touches only inside it.
    virtual bool isClippingEnabled() const { return false; }
    void visit(Renderer* renderer, const Affine& parentTransform, float parentOpacity);
    virtual void draw(Renderer* /*renderer*/, const Affine& /*world*/, float /*opacity*/) {}

protected:
    void sortChildren() const;

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool childrenDirty_ = false;
    unsigned orderOfArrival_ = 0;
    int tag_ = -1;
    std::string name_;
    int localZOrder_ = 0;
    bool visible_ = true;
    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    uint8_t opacity_ = 255;
    Color color_;
};

// Helper for the create() factories: construct, init, autorelease; nullptr when init fails.
template <class T, class... Args>
T* createAndInit(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    if (!object->init()) {
        object->release();
        return nullptr;
    }
    object->autorelease();
    return object;
}

}  // namespace engine
