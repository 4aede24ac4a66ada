#pragma once

#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace engine {
class Touch;
class TouchListener;
}  // namespace engine

namespace engine::ui {

class ListView;

// A node that can take touches. A widget claims a touch that begins inside it only while it is enabled,
// touch-enabled, and it and all its ancestors are visible; touches go to widgets in scene-graph priority
// (front-most first) through the engine's touch dispatch, and a claimed touch is not seen by widgets
// behind it.
class Widget : public Node {
public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELLED };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();
    ~Widget() override;

    // A disabled widget takes no touches and shows its disabled look. Default: enabled.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Whether the widget takes part in touch dispatch at all. Default: on for buttons, check boxes and
    // list views, off for every other kind.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // True while a claimed touch is held inside the widget.
    bool isHighlighted() const { return highlighted_; }

    // Began, moved, ended and cancelled of the touches this widget claims. A touch that ends outside the
    // widget (or after the widget was disabled) is reported as cancelled, never as ended.
    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }

    // The world point lies inside the content rectangle, and inside every clipping ancestor.
    bool hitTest(const Vec2& worldPoint) const;
    // The centre of the widget in world (design) coordinates.
    Vec2 getWorldCenter() const;

    // Ends the current touch for this widget as cancelled (a list view does this when a tap turns into a
    // scroll). Later moves and the end of that touch are not reported.
    void cancelCurrentTouch();

    // Kind name as the scene file writes it ("Button", "ListView", ...).
    virtual const char* kindName() const { return "Widget"; }

    Widget();

protected:
    // Hooks for the kinds; the base sends the touch event type to the listener after each.
    virtual void onPressStateChanged() {}
    virtual void onTouchEndedInside() {}
    // For list views: the raw touch of a widget below them (or their own).
    virtual void interceptTouch(TouchEventType /*type*/, const Vec2& /*location*/, Widget* /*sender*/) {}

    void emitTouchEvent(TouchEventType type);
    ListView* enclosingListView() const;

    bool enabled_ = true;
    bool touchEnabled_ = false;
    bool highlighted_ = false;
    bool touchCancelled_ = false;
    bool touchActive_ = false;

private:
    friend class ListView;
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelledByDispatch(Touch* touch);

    TouchListener* listener_ = nullptr;
    TouchCallback touchCallback_;
};

// Depth-first search below `root` (excluded) for a widget of a name and kind; nullptr when there is none
// or the first node of that name is of another kind.
template <class T = Widget>
T* findWidget(const Node* root, const std::string& name) {
    return root ? dynamic_cast<T*>(root->findDescendantByName(name)) : nullptr;
}

// The first widget of the name, depth-first below `root` (excluded), that is visible with all its
// ancestors; nullptr when there is none. Used to aim scripted taps.
Widget* findVisibleWidget(const Node* root, const std::string& name);

}  // namespace engine::ui
