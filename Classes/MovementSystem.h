#pragma once

#include <cstdint>

#include "System.h"

namespace Lumo {

// Carries out ordered moves (state 6) and transfers (state 7) with engine actions, and settles each
// piece in its new cell when its move ends.
class MovementSystem : public System {
public:
    // Visits only the entities that changed (the entity store's change list): a move is ordered by a
    // change of state, and an order still waiting for its target is visited again every frame.
    explicit MovementSystem(int priority);
    ~MovementSystem() override;
    void enter() override {}
    void excute(float dt) override;
    void exit() override {}

    // The end of a move or a transfer of entity e (landing animation only for moves of unswapped pieces).
    static void endMove(int64_t e, bool landing);

private:
    void visit(int64_t e);
    int changes_;
    bool wasRunning_ = false;
};

}  // namespace Lumo
