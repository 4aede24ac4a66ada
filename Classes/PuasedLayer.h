#pragma once

#include "engine/scene/Scene.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Widget.h"

namespace engine::ui {
class ActionTimeline;
class Button;
class Layout;
}  // namespace engine::ui

// The pause dialog of a running level: resume, restart, back to the level map, and the music switch. It
// only posts events; the screen flow shows it (frames 10 to 61) and hides it (frames 70 to 115).
class PuasedLayer : public engine::LayerColor {
public:
    static PuasedLayer* createLayer();
    bool init() override;
    void draw(engine::Renderer* renderer, const engine::Affine& world, float opacity) override;

    // "exitPuased", then "objTouchTrue".
    void btnResumeCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // "stopAllExcuteAction", then "reloadCurrentLevel".
    void btnRetartCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // "stopAllExcuteAction", then "end_play".
    void btnMenuCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    // Does nothing: the box keeps the state the scene file gives it.
    void cbkSoundCallback(engine::Ref* sender, engine::ui::CheckBox::EventType type);
    // Selected: music off (stored, paused). Unselected: music on (stored, played or resumed).
    void cbkMusicCallback(engine::Ref* sender, engine::ui::CheckBox::EventType type);
    // End of the timeline's play range: hides the dialog when the range was the hide range.
    void actionFrameEnded();

    engine::ui::ActionTimeline* getTimeLine() const { return timeline_; }
    static void setIsLastFrame(bool value) { isLastFrame = value; }

    // True when the next end of the timeline's play range should hide the dialog.
    static bool isLastFrame;

    static constexpr const char* kSceneFile = "puased_layer.csb";
    static constexpr int kShowStart = 10, kShowEnd = 61;
    static constexpr int kHideStart = 70, kHideEnd = 115;

private:
    engine::Node* root_ = nullptr;
    engine::ui::Layout* panel_ = nullptr;
    engine::ui::ActionTimeline* timeline_ = nullptr;  // runs on root_, which keeps it
    engine::ui::Button* btnResume_ = nullptr;
    engine::ui::Button* btnRetart_ = nullptr;
    engine::ui::Button* btnMenu_ = nullptr;
    engine::ui::CheckBox* boxSound_ = nullptr;
    engine::ui::CheckBox* boxMusic_ = nullptr;
};
