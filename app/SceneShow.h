#pragma once

#include <string>

#include "engine/runtime/Application.h"

// --scene FILE: an application that shows one scene file alone on the game's view, its timeline playing
// once from frame 0. The scene's layer is listed in the dump under the file's name.
class SceneShow : public engine::Application {
public:
    explicit SceneShow(std::string file) : file_(std::move(file)) {}
    // False, with one log line, when the file cannot be found.
    bool onLaunch() override;
    void onEnterBackground() override;
    void onEnterForeground() override;

private:
    std::string file_;
};
