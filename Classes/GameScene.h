#pragma once

#include "engine/scene/Scene.h"

class GUISystem;

// The one scene of the game: sets up the board's singletons, the screen-flow layer, the systems and the
// touch input, and hands every frame to the system manager.
class GameScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    static GameScene* create();
    bool init() override;
    void update(float dt) override;
    GUISystem* getGUISystem() const { return gui_; }

private:
    GUISystem* gui_ = nullptr;
};
