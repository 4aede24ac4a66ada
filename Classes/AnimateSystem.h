#pragma once

#include "System.h"

namespace Lumo {

// Runs the timed actions attached to entities (kind 128) for their number of frames.
class AnimateSystem : public System {
public:
    explicit AnimateSystem(int priority) : System(priority) {}
    void enter() override {}
    void excute(float dt) override;
    void exit() override {}
};

}  // namespace Lumo
