#pragma once

#include "engine/runtime/Application.h"

// The application object: sets up the view and runs the game scene.
class VantrelApp : public engine::Application {
public:
    bool onLaunch() override;
    void onEnterBackground() override;
    void onEnterForeground() override;
};
