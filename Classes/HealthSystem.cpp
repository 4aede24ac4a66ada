#include "HealthSystem.h"

#include "BoardAccess.h"
#include "GameCodes.h"
#include "GameObjData.h"
#include "RemoveLogic.h"
#include "RemoveSystem.h"
#include "engine/scene/Node.h"

namespace Lumo {

void HealthSystem::excute(float) {
    auto* em = EntityManager::getEntityManager();
    auto* objects = GameObjData::getInstance();
    auto* rs = RemoveSystem::getInstance();
    auto& health = em->getComponentList(kHealth);
    for (size_t i = 0; i < health.size(); ++i) {
        if (!health[i]) continue;
        const int64_t e = static_cast<int64_t>(i);
        auto* st = Board::state(e);
        if (!st) continue;
        auto* render = Board::render(e);
        if (st->state == kStateRemoveFinished) {
            if (!render) continue;
            if (st->layer == kLayerPiece) {
                auto* sk = Board::skill(e);
                if (!cellOf(objects->GetObjDateByKey(st->key), "nextlevel").empty()) {
                    rs->ObjNextLevel(e);
                    st->state = kStateIdle;
                } else if (!sk || sk->pendingSkill == kSkillNone) {
                    if (render->node) render->node->setVisible(false);
                    auto* pos = Board::position(e);
                    pos->x = pos->y = -100;
                    pos->row = pos->col = -1;
                    st->state = kStateParked;
                } else {
                    rs->CheckObj(e, sk->pendingSkill);
                    st->state = kStateIdle;
                }
            } else if (st->layer == kLayerTile) {
                if (!cellOf(objects->GetSubDateByKey(st->key), "nextlevel").empty()) rs->SubNextLevel(e);
                st->state = kStateIdle;
            } else if (st->layer == kLayerOverlay) {
                if (!cellOf(objects->GetTopDateByKey(st->key), "nextlevel").empty()) {
                    rs->TopNextLevel(e);
                } else {
                    st->key.clear();
                }
                st->state = kStateIdle;
            }
        } else if (st->state == kStateFallReached) {
            if (Board::position(e)) RemoveLogic::freeCellAtFall(e);
        } else if (render && render->node) {
            render->node->setVisible(true);
        }
    }
}

}  // namespace Lumo
