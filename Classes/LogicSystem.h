#pragma once

#include "CAStar.h"
#include "System.h"

namespace Lumo {

// Runs the board rules on every second frame of play: gravity, then (when no move is waiting to start)
// removal starts and the match search. The rules read only the board (grids, entities, their states and
// cells) and the random floats of the slides; a pass that changed nothing would, on the same board,
// change nothing again and draw as many floats. So while the board has not changed since such a pass
// (BoardChanges), a pass only draws those floats.
class LogicSystem : public System, public CAStar {
public:
    explicit LogicSystem(int priority) : System(priority) {}
    void enter() override;
    void excute(float dt) override;
    void exit() override {}

    bool skipFrame = false;

    // Tests: every pass runs in full; one that would have been skipped (counted in `skippable`) but
    // changed the board or drew another number of floats is counted in `skipFaults`.
    bool checkSkips = false;
    uint64_t skippable = 0;
    uint64_t skipFaults = 0;

private:
    void pass();
    bool quiet_ = false;       // the last pass changed nothing
    uint64_t quietAt_ = 0;     // BoardChanges::count after it
    uint64_t quietDraws_ = 0;  // the floats it drew
};

}  // namespace Lumo
