#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CAStar.h"
#include "EntityManager.h"
#include "System.h"

namespace Lumo {

// Runs the board rules on every second frame of play: gravity, then (when no move is waiting to start)
// removal starts and the match search. The rules read only the board (grids, entities, their states and
// cells) and the random floats of the slides; a pass that changed nothing would, on the same board,
// change nothing again and draw as many floats. So while the board has not changed since such a pass
// (BoardChanges), a pass only draws those floats.
//
// Within a pass, the match search through an idle piece reads only its own cell and the cells its walks
// along its row and its column reached: a piece whose last search found nothing is not searched again
// while none of those cells changed since.
class LogicSystem : public System, public CAStar {
public:
    explicit LogicSystem(int priority);
    ~LogicSystem() override;
    void enter() override;
    void excute(float dt) override;
    void exit() override {}

    bool skipFrame = false;

    // Tests: every pass and every search runs in full; one that would have been skipped (counted in
    // `skippable`) but changed the board, drew another number of floats or found a match is counted in
    // `skipFaults`, and so is a walk for ordered moves that disagrees with the count kept of them.
    bool checkSkips = false;
    uint64_t skippable = 0;
    uint64_t skipFaults = 0;

private:
    void pass();
    // Takes in the entities that changed since: the rows and columns of the cells they stood in and
    // stand in are touched. Called around every piece's search, and mostly with nothing to take in.
    void learnChanges() {
        auto* em = EntityManager::getEntityManager();
        if (em->hasChanges(changes_) || cellOf_.size() != em->getEntitySize()) learnPending();
    }
    void learnPending();
    // A board entity whose move was ordered and has not started (states 6 and 7).
    static bool orderedNotStarted(int64_t e);
    // Whether the search through piece p would find nothing again.
    bool searchCannotFind(int64_t p) const;
    // Keeps the search through piece p, standing at (row, col), that found nothing.
    void keepMiss(int64_t p, int row, int col);
    int changes_;
    int rows_ = -1, cols_ = -1;                // the board's size at the last pass
    std::vector<std::pair<int, int>> cellOf_;  // per entity: the cell it stood in when last learnt
    // Per entity: BoardChanges::touches after a search that found nothing (0: none), the piece's cell
    // then, and the first and last cells its walks read along its row and along its column. A search
    // that read beyond the first BoardChanges::kLines rows or columns is not kept.
    struct Miss {
        uint64_t at = 0;
        uint8_t row = 0, col = 0, firstCol = 0, lastCol = 0, firstRow = 0, lastRow = 0;
    };
    std::vector<Miss> searchedAt_;
    std::vector<uint8_t> ordered_;  // per entity: orderedNotStarted when last learnt
    int64_t orderedCount_ = 0;      // how many of them
    bool quiet_ = false;            // the last pass changed nothing
    uint64_t quietAt_ = 0;          // BoardChanges::count after it
    uint64_t quietDraws_ = 0;       // the floats it drew
};

}  // namespace Lumo
