/*
 * Turns touches from the dispatcher into press state, callbacks and list scrolling. Each widget
 * owns a listener bound to its touch methods: touchBegan claims a touch, and the later ones act
 * only while touchActive_ is set. The widget handles an event first and then hands it to its list
 * view, if there is one, which can end the press through cancelCurrentTouch and still get the rest
 * of the touch. The search by name at the end stands apart from this.
 */
#include "engine/ui/Widget.h"

#include "engine/runtime/TouchDispatcher.h"
#include "engine/ui/ListView.h"

namespace engine::ui {

Widget* Widget::create() {
    return createAndInit<Widget>();
}

Widget::Widget() {
    listener_ = TouchListener::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->setEnabled(false);
    listener_->onTouchBegan = [this](Touch* t) { return touchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t) { touchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t) { touchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t) { touchCancelledByDispatch(t); };
    TouchDispatcher::getInstance()->addListener(listener_, this);
}

Widget::~Widget() {
    // The listener's handlers capture this widget, so it must leave the dispatcher before the
    // widget is gone.
    TouchDispatcher::getInstance()->removeListener(listener_);
    listener_->release();
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
}

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    listener_->setEnabled(enabled);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    if (!Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local)) return false;
    for (const Node* n = parent_; n; n = n->getParent()) {
        if (!n->isClippingEnabled()) continue;
        Vec2 p = n->convertToNodeSpace(worldPoint);
        const Size& s = n->getContentSize();
        if (!Rect(0, 0, s.width, s.height).containsPoint(p)) return false;
    }
    return true;
}

Vec2 Widget::getWorldCenter() const {
    return convertToWorldSpace(Vec2(contentSize_.width / 2, contentSize_.height / 2));
}

ListView* Widget::enclosingListView() const {
    for (Node* n = parent_; n; n = n->getParent())
        if (auto* list = dynamic_cast<ListView*>(n)) return list;
    return nullptr;
}

void Widget::emitTouchEvent(TouchEventType type) {
    if (touchCallback_) {
        // The handler may hide, disable or even drop the widget; a copy keeps the call-back alive.
        TouchCallback callback = touchCallback_;
        callback(this, type);
    }
}

namespace {
// The list view that sees a touch of `w`: the widget itself when it is one, else the nearest above it.
Widget* interceptorOf(Widget* w, ListView* enclosing) {
    if (dynamic_cast<ListView*>(w)) return w;
    return enclosing;
}
}  // namespace

bool Widget::touchBegan(Touch* touch) {
    if (!touchEnabled_ || !enabled_ || !isVisibleInTree()) return false;
    const Vec2 p = touch->getLocation();
    if (!hitTest(p)) return false;
    RefPtr<Widget> self(this);
    // Looked up and held before any handler runs, because a handler may take this widget out of
    // the tree or drop the list.
    RefPtr<Widget> list(interceptorOf(this, enclosingListView()));
    touchActive_ = true;
    touchCancelled_ = false;
    highlighted_ = true;
    onPressStateChanged();
    emitTouchEvent(TouchEventType::BEGAN);
    if (list.get()) list->interceptTouch(TouchEventType::BEGAN, p, this);
    return true;
}

void Widget::touchMoved(Touch* touch) {
    if (!touchActive_) return;
    const Vec2 p = touch->getLocation();
    RefPtr<Widget> self(this);
    RefPtr<Widget> list(interceptorOf(this, enclosingListView()));
    if (!touchCancelled_) {
        bool inside = hitTest(p);
        // Reports crossings of the edge alone: sliding out ends the pressed look, and sliding back
        // in restores it.
        if (inside != highlighted_) {
            highlighted_ = inside;
            onPressStateChanged();
        }
        emitTouchEvent(TouchEventType::MOVED);
    }
    if (list.get()) list->interceptTouch(TouchEventType::MOVED, p, this);
}

void Widget::touchEnded(Touch* touch) {
    if (!touchActive_) return;
    const Vec2 p = touch->getLocation();
    RefPtr<Widget> self(this);
    RefPtr<Widget> list(interceptorOf(this, enclosingListView()));
    // Cleared before the handlers run, so a cancelCurrentTouch from one of them does nothing.
    touchActive_ = false;
    if (!touchCancelled_) {
        bool inside = enabled_ && hitTest(p);
        highlighted_ = false;
        onPressStateChanged();
        if (inside) {
            // The hook comes first, so an ENDED handler sees the state it has changed.
            onTouchEndedInside();
            emitTouchEvent(TouchEventType::ENDED);
        } else {
            emitTouchEvent(TouchEventType::CANCELLED);
        }
    }
    // Sent even when the press was cancelled: the list needs the end of the touch to leave its
    // drag and start the glide.
    if (list.get()) list->interceptTouch(TouchEventType::ENDED, p, this);
}

void Widget::touchCancelledByDispatch(Touch* touch) {
    if (!touchActive_) return;
    RefPtr<Widget> self(this);
    RefPtr<Widget> list(interceptorOf(this, enclosingListView()));
    touchActive_ = false;
    if (!touchCancelled_) {
        highlighted_ = false;
        onPressStateChanged();
        emitTouchEvent(TouchEventType::CANCELLED);
    }
    if (list.get()) list->interceptTouch(TouchEventType::CANCELLED, touch->getLocation(), this);
}

void Widget::cancelCurrentTouch() {
    if (!touchActive_ || touchCancelled_) return;
    RefPtr<Widget> self(this);
    // touchActive_ stays set so that later moves still reach the list. Setting this flag before
    // the callback makes a nested call return at once.
    touchCancelled_ = true;
    highlighted_ = false;
    onPressStateChanged();
    emitTouchEvent(TouchEventType::CANCELLED);
}

namespace {
Widget* firstVisible(const Node* node, const std::string& name) {
    for (Node* child : node->getChildren()) {
        // Skips the hidden child's whole subtree.
        if (!child->isVisible()) continue;
        if (child->getName() == name)
            if (auto* w = dynamic_cast<Widget*>(child)) return w;
        // Also reached when a node has the name but is no widget: the search goes on below it and
        // then among its siblings.
        if (Widget* found = firstVisible(child, name)) return found;
    }
    return nullptr;
}
}  // namespace

Widget* findVisibleWidget(const Node* root, const std::string& name) {
    // Checks the ancestors of the root once; the walk below tests each node's own flag.
    if (!root || !root->isVisibleInTree()) return nullptr;
    return firstVisible(root, name);
}

}  // namespace engine::ui
