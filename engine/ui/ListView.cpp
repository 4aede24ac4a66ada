/*
 * Stacks widgets in one container node and scrolls by moving that node, so the items keep their
 * places in it. Changes to the items, the margin or the size end in relayout, which measures the
 * stack, places the items and clamps the offset. Touches arrive through interceptTouch, which
 * tells taps from drags and adds up the dragged distance; update turns that distance into a speed
 * and, after release, glides on it. Drags, glides and jumps move the container through
 * setScrollOffset, which clamps the offset and reports a change to the scroll callback.
 */
#include "engine/ui/ListView.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
// Inertia after release: the speed falls by this share per second and stops below kMinSpeed.
constexpr float kDeceleration = 5.0f;
constexpr float kMinSpeed = 20.0f;
// Caps the speed taken over from a drag at release; glideBy is not bound by it.
constexpr float kMaxSpeed = 4000.0f;
}  // namespace

ListView* ListView::create() {
    return createAndInit<ListView>();
}

ListView::ListView() {
    setTouchEnabled(true);
    clipping_ = true;
    container_ = Node::create();
    // The list's own reference, given back in the destructor.
    container_->retain();
    addChild(container_);
    scheduleUpdate();
}

ListView::~ListView() {
    for (Widget* item : items_) item->release();
    container_->release();
}

void ListView::pushBackCustomItem(Widget* item) {
    pushBackCustomItems({item});
}

void ListView::pushBackCustomItems(const std::vector<Widget*>& items) {
    for (Widget* item : items) {
        // Widgets that already have a parent are skipped, so one passed twice in a call is added
        // once.
        if (!item || item->getParent()) continue;
        item->retain();
        items_.push_back(item);
        container_->addChild(item);
    }
    relayout();
}

void ListView::removeItem(size_t index) {
    if (index >= items_.size()) return;
    Widget* item = items_[index];
    items_.erase(items_.begin() + static_cast<long>(index));
    // An item moved to another parent in the meantime stays there; the list just gives up its
    // reference.
    if (item->getParent() == container_) container_->removeChild(item, true);
    item->release();
    if (selected_ == static_cast<long>(index)) selected_ = -1;
    // Later items move down by one: with item 4 selected, removing item 2 leaves 3 selected.
    if (selected_ > static_cast<long>(index)) --selected_;
    pressedItem_ = -1;
    relayout();
}

void ListView::removeAllItems() {
    std::vector<Widget*> old;
    old.swap(items_);
    // The container holds the items alone; emptied at once, not item by item (each a search of it).
    container_->removeAllChildren(true);
    for (Widget* item : old) item->release();
    selected_ = pressedItem_ = selectedBeforePress_ = -1;
    velocity_ = 0;
    offset_ = 0;
    relayout();
}

Widget* ListView::getItem(size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

long ListView::getIndex(const Widget* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<long>(it - items_.begin());
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin < 0 ? 0 : margin;
    relayout();
}

void ListView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    if (container_) relayout();
}

float ListView::getMaxScrollOffset() const {
    return std::max(0.0f, contentHeight_ - contentSize_.height);
}

// Two items 40 high with a margin of 10 make a content height of 90. In a view 60 high the largest
// offset is then 30, and at offset 0 the container sits at y = 60 - 90 = -30, which brings its top
// level with the view's top.
void ListView::relayout() {
    float height = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i) height += margin_;
        height += items_[i]->getBoundingBox().size.height;
    }
    contentHeight_ = height;
    container_->setContentSize(Size(contentSize_.width, height));
    // Items from the top of the container down, each placed by its own anchor.
    float top = height;
    for (Widget* item : items_) {
        Rect box = item->getBoundingBox();
        // From the box's lower left corner to the item's position: 20 up for an item 40 high
        // anchored at its middle, so with top at 90 it goes to y = 90 - 40 + 20 = 70.
        Vec2 anchorOffset = item->getPosition() - box.origin;
        item->setPosition(anchorOffset.x, top - box.size.height + anchorOffset.y);
        top -= box.size.height + margin_;
    }
    // Clamped here and not through setScrollOffset, so a new layout does not call the scroll
    // callback.
    offset_ = std::min(std::max(offset_, 0.0f), getMaxScrollOffset());
    container_->setPosition(0, contentSize_.height - contentHeight_ + offset_);
}

void ListView::setScrollOffset(float offset) {
    float before = offset_;
    offset_ = std::min(std::max(offset, 0.0f), getMaxScrollOffset());
    container_->setPosition(0, contentSize_.height - contentHeight_ + offset_);
    emitScroll(before);
}

void ListView::emitScroll(float before) {
    if (offset_ == before || !scrollCallback_) return;
    // The callback may replace itself or drop the list; the copy and the reference last until the
    // final call.
    ScrollCallback callback = scrollCallback_;
    RefPtr<ListView> self(this);
    callback(this, ScrollEventType::SCROLLING);
    if (offset_ == 0) callback(this, ScrollEventType::SCROLL_TO_TOP);
    if (offset_ == getMaxScrollOffset()) callback(this, ScrollEventType::SCROLL_TO_BOTTOM);
}

void ListView::scrollToItem(size_t index) {
    if (index >= items_.size()) return;
    // Item heights may have changed since the last layout, and the clamp in setScrollOffset needs
    // the current content height.
    relayout();
    velocity_ = 0;
    float top = 0;
    for (size_t i = 0; i < index; ++i) top += items_[i]->getBoundingBox().size.height + margin_;
    float bottom = top + items_[index]->getBoundingBox().size.height;
    float view = contentSize_.height;
    // In a view 100 high at offset 0, an item from 130 to 170 moves the offset to 70.
    if (top < offset_)
        setScrollOffset(top);
    else if (bottom > offset_ + view)
        setScrollOffset(bottom - view);
}

void ListView::glideBy(float distance) {
    if (dragging_) return;
    // With the speed falling by kDeceleration of itself per second, a glide at speed v covers v /
    // kDeceleration points in all: `distance` more takes that much more speed.
    velocity_ += distance * kDeceleration;
}

long ListView::itemAt(const Vec2& worldPoint) const {
    if (!hitTest(worldPoint)) return -1;
    // Item boxes are in the container's space, so this conversion takes the scroll into account. A
    // point in the gap between two items gives -1.
    Vec2 p = container_->convertToNodeSpace(worldPoint);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->getBoundingBox().containsPoint(p)) return static_cast<long>(i);
    return -1;
}

// Called by Widget's touch methods after the touched widget has handled the event itself; the
// sender is that widget, which may be the list.
void ListView::interceptTouch(TouchEventType type, const Vec2& location, Widget* sender) {
    RefPtr<ListView> self(this);
    switch (type) {
        case TouchEventType::BEGAN:
            dragging_ = true;
            scrolling_ = false;
            // Clearing the speed makes a touch stop a glide under way.
            velocity_ = dragVelocity_ = frameDrag_ = 0;
            touchStart_ = lastTouch_ = location;
            pressedItem_ = itemAt(location);
            if (pressedItem_ >= 0) {
                selectedBeforePress_ = selected_;
                selected_ = pressedItem_;
                if (eventCallback_) {
                    EventCallback callback = eventCallback_;
                    callback(this, EventType::ON_SELECTED_ITEM_START);
                }
            }
            break;
        case TouchEventType::MOVED: {
            if (!dragging_) break;
            float dy = location.y - lastTouch_.y;
            if (!scrolling_ && std::fabs(location.y - touchStart_.y) > kScrollThreshold) {
                scrolling_ = true;
                // The first scrolling step catches up with the whole distance since the touch
                // began: after two moves of 6 points, the second scrolls by 12.
                dy = location.y - touchStart_.y;
                if (pressedItem_ >= 0) {
                    selected_ = selectedBeforePress_;
                    pressedItem_ = -1;
                }
                // The sender's press ends here, but it goes on passing the touch to the list.
                if (sender && sender != this) sender->cancelCurrentTouch();
            }
            lastTouch_ = location;
            if (scrolling_) {
                frameDrag_ += dy;
                // A finger moving up raises the offset and so brings lower items into view.
                setScrollOffset(offset_ + dy);
            }
            break;
        }
        case TouchEventType::ENDED:
            if (!dragging_) break;
            dragging_ = false;
            if (scrolling_) {
                velocity_ = std::min(std::max(dragVelocity_, -kMaxSpeed), kMaxSpeed);
            } else if (pressedItem_ >= 0) {
                long item = pressedItem_;
                pressedItem_ = -1;
                // A tap counts only when it ends on the item where it began; otherwise the earlier
                // selection returns.
                if (itemAt(location) == item) {
                    if (eventCallback_) {
                        EventCallback callback = eventCallback_;
                        callback(this, EventType::ON_SELECTED_ITEM_END);
                    }
                } else {
                    selected_ = selectedBeforePress_;
                }
            }
            scrolling_ = false;
            break;
        case TouchEventType::CANCELLED:
            if (!dragging_) break;
            dragging_ = scrolling_ = false;
            if (pressedItem_ >= 0) selected_ = selectedBeforePress_;
            pressedItem_ = -1;
            break;
    }
}

void ListView::update(float dt) {
    // The drag speed below divides by dt.
    if (dt <= 0) return;
    if (dragging_) {
        // Smoothed drag speed, so that the release keeps the finger's recent pace.
        if (scrolling_) dragVelocity_ = 0.5f * dragVelocity_ + 0.5f * (frameDrag_ / dt);
        frameDrag_ = 0;
        return;
    }
    if (velocity_ == 0) return;
    float before = offset_;
    setScrollOffset(offset_ + velocity_ * dt);
    // At dt = 0.02 a tenth of the speed goes; the lower limit of 0 keeps a step longer than 0.2
    // seconds from reversing it.
    velocity_ *= std::max(0.0f, 1.0f - kDeceleration * dt);
    // An offset that did not move, as at either bound, also ends the glide.
    if (std::fabs(velocity_) < kMinSpeed || offset_ == before) velocity_ = 0;
}

}  // namespace engine::ui
