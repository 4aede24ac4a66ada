#pragma once

#include "engine/runtime/Application.h"

// The application object: sets up the view and runs the game scene.
class VantrelApp : public engine::Application {
public:
    bool onLaunch() override;
    // The game's view (720 x 1280, exact fit, frame zoom 0.6) and the scene files' search path: what a
    // launch does before it runs its scene.
    static void prepareView();
    void onEnterBackground() override;
    void onEnterForeground() override;
};
