#pragma once

#include <functional>
#include <vector>

#include "engine/ui/Layout.h"

namespace engine::ui {

// A vertical list of widgets, the first at the top, that draws and takes touches for its items only
// inside its content size while it clips (the default): rows scrolled out of it are neither drawn nor
// touched. Dragging scrolls it within its bounds, with a little inertia after release. A touch that
// moves more than kScrollThreshold points from where it began is a scroll: the item under it gets
// CANCELLED and no selection end is sent. A tap on an item sends ON_SELECTED_ITEM_START at the touch's
// beginning and ON_SELECTED_ITEM_END at its end; the current selected index is the tapped item's from
// the start on (and is put back when the tap turns into a scroll).
class ListView : public Layout {
public:
    enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
    enum class ScrollEventType { SCROLLING, SCROLL_TO_TOP, SCROLL_TO_BOTTOM };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;
    using ScrollCallback = std::function<void(Ref* sender, ScrollEventType type)>;

    static constexpr float kScrollThreshold = 10.0f;

    static ListView* create();
    ~ListView() override;

    void pushBackCustomItem(Widget* item);
    // Appends many items, laid out once at the end: a list built item by item is laid out per item.
    void pushBackCustomItems(const std::vector<Widget*>& items);
    void removeItem(size_t index);
    void removeAllItems();
    size_t getItemCount() const { return items_.size(); }
    // nullptr when out of range.
    Widget* getItem(size_t index) const;
    const std::vector<Widget*>& getItems() const { return items_; }
    // -1 when the widget is not an item of this list.
    long getIndex(const Widget* item) const;
    // -1 until an item has been tapped.
    long getCurSelectedIndex() const { return selected_; }
    // Vertical gap between items. Default 0.
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }

    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }
    void addScrollViewEventListener(ScrollCallback callback) { scrollCallback_ = std::move(callback); }

    // How far the list is scrolled down from its top, 0 to getMaxScrollOffset().
    float getScrollOffset() const { return offset_; }
    float getMaxScrollOffset() const;
    void setScrollOffset(float offset);
    // Jumps (no animation, inertia stopped) so that the item is wholly in view, moving as little as
    // needed. Out of range: nothing.
    void scrollToItem(size_t index);
    void jumpToTop() { setScrollOffset(0); }
    bool isScrolling() const { return dragging_ || velocity_ != 0; }
    // A glide of about `distance` points (positive: further down the list) with the list's own inertia,
    // stopped by its bounds, as a wheel's notch or a page key asks for. A glide under way is added to;
    // a finger on the list keeps it where the finger holds it (nothing happens).
    void glideBy(float distance);

    void setContentSize(const Size& size) override;
    void update(float dt) override;
    const char* kindName() const override { return "ListView"; }

    ListView();

protected:
    void interceptTouch(TouchEventType type, const Vec2& location, Widget* sender) override;

private:
    void relayout();
    long itemAt(const Vec2& worldPoint) const;
    void emitScroll(float before);

    Node* container_ = nullptr;  // holds the items; moved to scroll
    std::vector<Widget*> items_;
    float margin_ = 0;
    float offset_ = 0;
    float contentHeight_ = 0;
    long selected_ = -1;
    long pressedItem_ = -1;
    long selectedBeforePress_ = -1;
    bool dragging_ = false;   // a touch is held on the list
    bool scrolling_ = false;  // that touch has turned into a scroll
    Vec2 touchStart_, lastTouch_;
    float frameDrag_ = 0;     // points dragged since the last update
    float dragVelocity_ = 0;  // points per second while dragging
    float velocity_ = 0;      // points per second, after release
    EventCallback eventCallback_;
    ScrollCallback scrollCallback_;
};

}  // namespace engine::ui
