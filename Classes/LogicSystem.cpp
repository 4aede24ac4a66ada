#include "LogicSystem.h"

#include "BoardAccess.h"
#include "DBSystem.h"
#include "MoveLogic.h"
#include "RemoveLogic.h"
#include "engine/core/Random.h"

namespace Lumo {

void LogicSystem::enter() {
    auto* db = DBSystem::getInstance();
    SetRange(db->pathRangeCols, db->pathRangeRows);
    quiet_ = false;
}

void LogicSystem::excute(float) {
    if (!DBSystem::getInstance()->running) return;
    if (skipFrame) {
        skipFrame = false;
        return;
    }
    skipFrame = true;
    auto* moves = MoveLogic::getInstance();
    const bool unchanged = quiet_ && quietAt_ == BoardChanges::count;
    if (unchanged) {
        ++skippable;
        if (!checkSkips) {
            for (uint64_t i = 0; i < quietDraws_; ++i) engine::randomFloat01();
            return;
        }
    }
    const uint64_t before = BoardChanges::count, drawsBefore = moves->draws;
    pass();
    const uint64_t draws = moves->draws - drawsBefore;
    if (unchanged && (BoardChanges::count != before || draws != quietDraws_)) ++skipFaults;
    quiet_ = BoardChanges::count == before;
    quietAt_ = BoardChanges::count;
    quietDraws_ = draws;
}

void LogicSystem::pass() {
    MoveLogic::getInstance()->CheckMove();

    auto* em = EntityManager::getEntityManager();
    int64_t size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if ((em->getEntityFlag(e) & kMaskBoard) != kMaskBoard) continue;
        const int s = Board::stateOf(e);
        if (s == kStateOrderedToMove || s == kStateOrderedToTransfer)
            return;  // a move was ordered and has not started yet
    }
    auto* logic = RemoveLogic::getInstance();
    size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if ((em->getEntityFlag(e) & kMaskBoard) != kMaskBoard) continue;
        auto* st = Board::state(e);
        if (st->state == kStateParked) continue;
        if (st->layer == kLayerPiece) {
            logic->CheckEntity(e);
            logic->UpEntity(e);
        } else if (st->layer == kLayerTile) {
            logic->CheckSubEntity(e);
        }
    }
}

}  // namespace Lumo
