#pragma once

#include "engine/scene/Scene.h"

class LevelJsonData;
namespace engine {
class Sprite;
namespace ui {
class ActionTimeline;
class Layout;
class TextBMFont;
}  // namespace ui
}  // namespace engine

// The goal intro shown at a level start: the pass score beside a goal picture, or up to four pictures of
// the kinds to collect with their numbers. The screen flow plays "show" on getTimeLine(); the overlay
// hides itself at the animation's last frame.
class TargetMaskLayer : public engine::Layer {
public:
    static constexpr const char* kSceneFile = "target_mask_layer.csb";
    static constexpr const char* kScoreGoalImage = "main_top_tool_bar_interface_images/main_goal.png";
    static constexpr float kPictureY = 100;
    static constexpr float kLabelOffsetX = 15;
    static constexpr float kLabelOffsetY = -15;
    static constexpr int kGoalSlots = 4;

    static TargetMaskLayer* createLayer();
    ~TargetMaskLayer() override;
    bool init() override;

    void reloadLayer(LevelJsonData* level);
    void resetFontAndImage();
    engine::ui::ActionTimeline* getTimeLine() const { return timeline_; }
    void lastFrameCallback();

    engine::Sprite* getImage(int slot) const { return images_[slot]; }
    engine::ui::TextBMFont* getLabel(int slot) const { return labels_[slot]; }
    engine::ui::Layout* getContent() const { return content_; }

private:
    engine::Node* root_ = nullptr;
    engine::ui::Layout* content_ = nullptr;
    engine::Sprite* images_[kGoalSlots] = {nullptr, nullptr, nullptr, nullptr};
    engine::ui::TextBMFont* labels_[kGoalSlots] = {nullptr, nullptr, nullptr, nullptr};
    engine::ui::ActionTimeline* timeline_ = nullptr;  // retained
    engine::Vec2 labelAnchor_{0.5f, 0.5f};            // goal number 1's anchor in the scene file
};
