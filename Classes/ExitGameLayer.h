#pragma once

#include "ComponetLayerAction.h"
#include "engine/scene/Scene.h"

namespace engine::ui {
class Button;
class Layout;
}  // namespace engine::ui

// The exit dialog of the level map: stay, or quit the application. It waits above the screen, at
// (0, visible height), and slides down onto it when shown.
class ExitGameLayer : public engine::Layer, public ComponetLayerAction {
public:
    static ExitGameLayer* createLayer();
    bool init() override;

    void showLayer() override;
    void hideLayer() override;
    // "btn_close": hides the dialog.
    void btnCloseCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
    // "btn_next": ends the application through the director.
    void btnNextCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

    engine::Node* getRoot() const { return root_; }

    static constexpr const char* kSceneFile = "exit_game_layer.csb";

private:
    engine::Node* root_ = nullptr;
    engine::ui::Layout* panel_ = nullptr;
    engine::ui::Button* btnClose_ = nullptr;
    engine::ui::Button* btnNext_ = nullptr;
};
