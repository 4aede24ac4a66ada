#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Widget.h"

namespace engine::ui {
class Button;
class ImageView;
}  // namespace engine::ui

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

// What the start and win dialogs share: a scene file under the layer, the three yellow stars and the
// close and next buttons below its "panel_all", and the show and hide around them.
struct StarDialog {
    engine::Node* root = nullptr;
    engine::ui::ImageView* yellowStars[3] = {nullptr, nullptr, nullptr};
    engine::ui::Button* btnClose = nullptr;
    engine::ui::Button* btnNext = nullptr;

    // Adds the scene file's root to `layer`, finds the stars and buttons and binds the buttons to the
    // dialog's handlers. Returns "panel_all", below which the dialog finds its own widgets.
    engine::Node* load(engine::Node* layer, ComponetLayerAction* dialog, const char* sceneFile);
    // The first `count` yellow stars shown, the others hidden.
    void showStars(int count);
    // Both buttons act again; the layer becomes visible and the content drops in.
    void show(engine::Node* layer);
    // No button acts while the dialog leaves: a second tap would post its event twice.
    void hide(engine::Node* layer);
};

}  // namespace componetlayer
