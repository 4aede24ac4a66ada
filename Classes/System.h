#pragma once

#include <cstdint>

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

    // Tests, for a system that visits only the entities that changed: after each such sweep a walk over
    // every entity runs too, and one that still changes something is counted in `sweepFaults`.
    bool checkSweeps = false;
    uint64_t sweepFaults = 0;
};

}  // namespace Lumo
