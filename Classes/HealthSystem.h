#pragma once

#include <cstdint>

#include "System.h"

namespace Lumo {

// Finishes removals every frame: frees the cell of a disappearing piece, parks a vanished piece, turns
// a piece into its pending special piece, moves kinds to their next level.
// Visits only the entities that changed (the entity store's change list): a removal step is a change of
// state, and a node hidden by the rules (parked, a tile without a look, above the board) is noted as a
// change of its entity, so that it is shown again on the next pass.
class HealthSystem : public System {
public:
    explicit HealthSystem(int priority);
    ~HealthSystem() override;
    void enter() override {}
    void excute(float dt) override;
    void exit() override {}

private:
    void visit(int64_t e);
    int changes_;
};

}  // namespace Lumo
