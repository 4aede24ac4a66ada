#pragma once

#include "CAStar.h"
#include "System.h"

namespace Lumo {

// Runs the board rules on every second frame of play: gravity, then (when no move is waiting to start)
// removal starts and the match search.
class LogicSystem : public System, public CAStar {
public:
    explicit LogicSystem(int priority) : System(priority) {}
    void enter() override;
    void excute(float dt) override;
    void exit() override {}

    bool skipFrame = false;
};

}  // namespace Lumo
