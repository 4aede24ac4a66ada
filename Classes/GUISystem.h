#pragma once

#include "engine/scene/Scene.h"

class GameLayer;

// The layer that holds every screen and dialog, and to which the board's entity nodes are added.
class GUISystem : public engine::Layer {
public:
    static GUISystem* create();
    bool init() override;
    GameLayer* getGameLayer() const { return gameLayer_; }

private:
    GameLayer* gameLayer_ = nullptr;
};
