#pragma once

#include "engine/scene/Scene.h"

// The layer behind a running level: the background, the checkerboard of cell backgrounds, and the build
// and tear-down of a level's board.
class GameLayer : public engine::Layer {
public:
    static constexpr int kBackgroundContainerTag = 123456;

    static GameLayer* create();
    bool init() override;
    void initGameLayer(int level);
    void exitGameLayer();

    int rows = 9;
    int cols = 9;
};
