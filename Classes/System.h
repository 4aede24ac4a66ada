#pragma once

namespace Lumo {

// A board system: entered when added, run every frame, exited when the manager is destroyed.
class System {
public:
    explicit System(int priority) : priority(priority) {}
    virtual ~System() = default;
    virtual void enter() = 0;
    virtual void excute(float dt) = 0;
    virtual void exit() = 0;

    int priority;
};

}  // namespace Lumo
