#pragma once

#include "engine/scene/Scene.h"

class GUISystem;
class IdleHint;

// The one scene of the game: sets up the board's singletons, the screen-flow layer, the systems and the
// touch input, and hands every frame to the system manager (and then to the idle hint).
class GameScene : public engine::Layer {
public:
    static engine::Scene* createScene();
    static GameScene* create();
    bool init() override;
    void update(float dt) override;
    GUISystem* getGUISystem() const { return gui_; }
    // The idle hint, when this run shows one (IdleHint::isAllowed); null otherwise.
    IdleHint* getIdleHint() const { return hint_; }

private:
    GUISystem* gui_ = nullptr;
    IdleHint* hint_ = nullptr;
};
