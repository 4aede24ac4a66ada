#pragma once

#include "System.h"

namespace Lumo {

// Finishes removals every frame: frees the cell of a disappearing piece, parks a vanished piece, turns
// a piece into its pending special piece, moves kinds to their next level.
class HealthSystem : public System {
public:
    explicit HealthSystem(int priority) : System(priority) {}
    void enter() override {}
    void excute(float dt) override;
    void exit() override {}
};

}  // namespace Lumo
