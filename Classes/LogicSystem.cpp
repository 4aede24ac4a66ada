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
        if (s == 6 || s == 7) return;  // a move was ordered and has not started yet
    }
    auto* logic = RemoveLogic::getInstance();
    size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if ((em->getEntityFlag(e) & kMaskBoard) != kMaskBoard) continue;
        auto* st = Board::state(e);
        if (st->state == 8) continue;
        if (st->layer == 0) {
            logic->CheckEntity(e);
            logic->UpEntity(e);
        } else if (st->layer == 1) {
            logic->CheckSubEntity(e);
        }
    }
}

}  // namespace Lumo
