/*
 * Carries entities out of their transitional removal states. excute feeds changed entities to
 * visit, which acts on the state it finds: a finished removal is settled by layer, a piece that
 * has reached its fall point frees its cell, and any other state makes the node visible. With
 * checkSweeps on, a second walk over the remaining entities tests whether the change list missed
 * one.
 */
#include "HealthSystem.h"

#include <vector>

#include "BoardAccess.h"
#include "EntityCreator.h"
#include "GameCodes.h"
#include "GameObjData.h"
#include "RemoveLogic.h"
#include "RemoveSystem.h"
#include "engine/scene/Node.h"

namespace Lumo {

// The list registered here belongs to this system until the destructor releases it.
HealthSystem::HealthSystem(int priority)
    : System(priority), changes_(EntityManager::getEntityManager()->registChangeList()) {}

HealthSystem::~HealthSystem() {
    EntityManager::getEntityManager()->releaseChangeList(changes_);
}

void HealthSystem::excute(float) {
    auto* em = EntityManager::getEntityManager();
    if (!checkSweeps) {
        em->sweepChanges(changes_, [this](int64_t e) { visit(e); });
        return;
    }
    // A visit is not idempotent (a piece parked in a visit is shown in the next), so the walk of the
    // check looks only at the entities the sweep did not visit.
    std::vector<char> visited(em->getEntitySize(), 0);
    em->sweepChanges(changes_, [this, &visited](int64_t e) {
        // The sweep may reach entities created since visited was sized, hence the bound.
        if (static_cast<size_t>(e) < visited.size()) visited[static_cast<size_t>(e)] = 1;
        visit(e);
    });
    const uint64_t before = BoardChanges::count;
    uint64_t shown = 0;
    auto& health = em->getComponentList(kHealth);
    for (size_t i = 0; i < health.size() && i < visited.size(); ++i) {
        if (visited[i]) continue;
        auto* render = health[i] ? Board::render(static_cast<int64_t>(i)) : nullptr;
        // Noted before the visit, because a node made visible again is counted separately from
        // BoardChanges.
        const bool hidden = render && render->node && !render->node->isVisible();
        visit(static_cast<int64_t>(i));
        shown += hidden && render->node->isVisible();
    }
    // A frame adds at most one fault, however many entities were missed.
    if (BoardChanges::count != before || shown) ++sweepFaults;
}

void HealthSystem::visit(int64_t e) {
    auto* em = EntityManager::getEntityManager();
    auto& health = em->getComponentList(kHealth);
    // The list is indexed by entity, and an entity beyond its end or with an empty slot has no
    // health component, so it is passed over.
    if (static_cast<size_t>(e) >= health.size() || !health[static_cast<size_t>(e)]) return;
    auto* objects = GameObjData::getInstance();
    auto* rs = RemoveSystem::getInstance();
    auto* st = Board::state(e);
    if (!st) return;
    auto* render = Board::render(e);
    if (st->state == kStateRemoveFinished) {
        if (!render) return;
        if (st->layer == kLayerPiece) {
            auto* sk = Board::skill(e);
            // A next kind takes precedence over a pending skill. A key missing from the table
            // reads as "" here and so has no next kind.
            if (!cellOf(objects->GetObjDateByKey(st->key), "nextlevel").empty()) {
                rs->ObjNextLevel(e);
                st->state = kStateIdle;
            } else if (!sk || sk->pendingSkill == kSkillNone) {
                if (render->node) render->node->setVisible(false);
                auto* pos = Board::position(e);
                pos->x = pos->y = -100;
                // Row and column -1 match no cell, so the parked piece no longer claims a place on
                // the board.
                pos->row = pos->col = -1;
                st->state = kStateParked;
                EntityCreator::noteParked(e);
            } else {
                rs->CheckObj(e, sk->pendingSkill);
                // Back to idle, so that a later visit does not finish the same removal again.
                st->state = kStateIdle;
            }
        } else if (st->layer == kLayerTile) {
            // A tile with no next kind keeps its key and only returns to idle, whereas an overlay
            // in that case loses its key.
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
        // The state is not changed here directly; an entity without a position is left alone.
        if (Board::position(e)) RemoveLogic::freeCellAtFall(e);
    } else if (render && render->node) {
        render->node->setVisible(true);
    }
}

}  // namespace Lumo
