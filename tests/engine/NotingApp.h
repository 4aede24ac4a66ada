#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Application.h"

// An application that notes its life-cycle calls and requests by name, in order. With `keepDefault`
// each also does what the base does (the back request posts its key event, and so on).
struct NotingApp : engine::Application {
    bool onLaunch() override { return true; }
    void onEnterBackground() override { calls.push_back("background"); }
    void onEnterForeground() override { calls.push_back("foreground"); }
    void applicationBackPressed() override {
        calls.push_back("back");
        if (keepDefault) engine::Application::applicationBackPressed();
    }
    void applicationFocusLost() override {
        calls.push_back("focus");
        if (keepDefault) engine::Application::applicationFocusLost();
    }
    void applicationScrolled(ScrollUnit unit, int direction) override {
        calls.push_back((unit == ScrollUnit::Line ? "line " : "page ") + std::to_string(direction));
        if (keepDefault) engine::Application::applicationScrolled(unit, direction);
    }
    bool keepDefault = false;
    std::vector<std::string> calls;
};
