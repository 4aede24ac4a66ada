#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/Widget.h"

namespace engine::ui {
class ActionTimeline;
class Button;
}  // namespace engine::ui

// The start screen: an animated scene with one start button that leads to the level map. Shown once,
// when the screen flow is set up, and left for good when its button is pressed.
class MainLayer : public engine::Layer {
public:
    static MainLayer* create();
    bool init() override;

    // Makes the start screen visible.
    void initMainLayer();
    // Makes it invisible.
    void exitMainLayer();
    // The start button: on a completed tap, leaves the start screen and posts "enterLevels".
    void playGameCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    engine::ui::ActionTimeline* getTimeLine() const { return timeline_; }
    engine::ui::Button* getStartButton() const { return btnStart_; }

    static constexpr const char* kSceneFile = "start_interface_layer.csb";

private:
    engine::Node* root_ = nullptr;
    engine::ui::Button* btnStart_ = nullptr;
    engine::ui::ActionTimeline* timeline_ = nullptr;  // runs on root_, which keeps it
};
