#include "LogicSystem.h"

#include "BoardAccess.h"
#include "DBSystem.h"
#include "MoveLogic.h"
#include "RemoveLogic.h"

namespace Lumo {

void LogicSystem::enter() {
    auto* db = DBSystem::getInstance();
    SetRange(db->pathRangeCols, db->pathRangeRows);
}

void LogicSystem::excute(float) {
    if (!DBSystem::getInstance()->running) return;
    if (skipFrame) {
        skipFrame = false;
        return;
    }
    skipFrame = true;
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
