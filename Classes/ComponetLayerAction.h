#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Widget.h"

// The pop-up interface of the dialogs and the booster bar: drop in, leave, and the two buttons every
// dialog has. The handlers act on the ended touch only.
class ComponetLayerAction {
public:
    virtual void showLayer() = 0;
    virtual void hideLayer() = 0;
    virtual void btnCloseCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) = 0;
    virtual void btnNextCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) = 0;

protected:
    // Not virtual: implementers are engine layers, released through their reference count, never
    // deleted through this interface (so it cannot be done by mistake either).
    ~ComponetLayerAction() = default;
};

namespace componetlayer {

// Seconds of the drop-in and of the leave.
constexpr float kShowSeconds = 0.4f;

// Drops `root` by the visible height under a bounce-out, so the content lands on the screen and bounces.
void runShow(engine::Node* root);
// Lifts `root` by the visible height under a back-in, then hides `layer`.
void runHide(engine::Node* root, engine::Node* layer);

}  // namespace componetlayer
