#pragma once

#include <vector>

#include "System.h"

namespace Lumo {

// The systems, kept in falling priority and run in that order every frame. Owns them.
class SystemManager {
public:
    static SystemManager* getSystemManager();
    ~SystemManager();

    void addSystem(System* system);
    void update(float dt);
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    const std::vector<System*>& getSystems() const { return systems_; }
    void _destroy();
    // No system, not paused (tests).
    void resetForTesting() {
        _destroy();
        paused_ = false;
    }

private:
    std::vector<System*> systems_;
    bool paused_ = false;
};

}  // namespace Lumo
