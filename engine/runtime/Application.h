#pragma once

namespace engine {

// The game's application object receives the three life-cycle calls.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* getInstance();

    // Called once at start; returns false when the game cannot start.
    virtual bool onLaunch() = 0;
    virtual void onEnterBackground() = 0;
    virtual void onEnterForeground() = 0;
};

}  // namespace engine
