/*
 * Turns orders held in an entity's state and target cell into engine actions, and writes the
 * result back to the board when they end. While a level runs, each frame sweeps this system's
 * change list; an ordered entity with a target becomes busy and its node starts a slide or a
 * transfer. The last step of either action calls endMove, which settles grid, position and state
 * together.
 */
#include "MovementSystem.h"

#include "BoardAccess.h"
#include "DBSystem.h"
#include "RemoveSystem.h"
#include "engine/actions/Action.h"
#include "engine/skeleton/SkeletonNode.h"

namespace Lumo {

MovementSystem::MovementSystem(int priority)
    : System(priority), changes_(EntityManager::getEntityManager()->registChangeList()) {}

MovementSystem::~MovementSystem() {
    EntityManager::getEntityManager()->releaseChangeList(changes_);
}

void MovementSystem::excute(float) {
    auto* db = DBSystem::getInstance();
    auto* em = EntityManager::getEntityManager();
    if (!db->running) {
        wasRunning_ = false;
        return;
    }
    // While no level ran nothing was visited: all is looked at once again.
    if (!wasRunning_) em->markAll(changes_);
    wasRunning_ = true;
    em->sweepChanges(changes_, [this](int64_t e) { visit(e); });
    if (checkSweeps) {
        // The check visits every entity again right after the sweep. A rise in the change count
        // means the sweep left work undone; it adds one fault per frame, however many entities
        // were missed.
        const uint64_t before = BoardChanges::count;
        const int64_t size = em->getEntitySize();
        for (int64_t e = 0; e < size; ++e) visit(e);
        if (BoardChanges::count != before) ++sweepFaults;
    }
}

void MovementSystem::visit(int64_t e) {
    auto* db = DBSystem::getInstance();
    auto* em = EntityManager::getEntityManager();
    if ((em->getEntityFlag(e) & kMaskDrawable) != kMaskDrawable) return;
    auto* vel = Board::velocity(e);
    auto* st = Board::state(e);
    const bool ordered = st && (st->state == kStateOrderedToMove || st->state == kStateOrderedToTransfer);
    if (vel->targetRow == -1 && vel->targetCol == -1) {
        if (ordered) em->keepChanged(changes_, e);  // its target may come without a change of state
        return;
    }
    if (!ordered) return;
    auto* render = Board::render(e);
    auto* pos = Board::position(e);
    const engine::Vec2 target = db->getPosByRowCol(vel->targetRow, vel->targetCol);
    const bool move = st->state == kStateOrderedToMove;
    // Leaving the ordered state before the action starts keeps a later visit from starting a
    // second one.
    st->state = kStateBusy;
    engine::Node* node = render->node;
    if (!node) {
        endMove(e, move);
        return;
    }
    if (move) {
        auto* sk = Board::skill(e);
        const float delay = (sk && sk->swapSkill != kComboNone) ? 0.05f : 0.0f;
        // Measured from the stored position, so the duration follows the length of the path: 154
        // units at a speed of 770 take 0.2 seconds.
        const float distance = engine::Vec2(pos->x, pos->y).distance(target);
        auto* arrive = engine::MoveTo::create(distance / vel->speed, target);
        auto* end = engine::CallFunc::create([e] { endMove(e, true); });
        // A pause of no length ends in the step it starts: only a combination's swap has one.
        node->runAction(delay > 0 ? engine::Sequence::create(arrive, engine::DelayTime::create(delay), end)
                                  : engine::Sequence::create(arrive, end));
    } else {
        // The piece shrinks, crosses to the target at scale 0 and grows back to its own scale: 0.1
        // + 0 + 0.05 + 0.1 = 0.25 seconds.
        node->runAction(engine::Sequence::create(
            engine::ScaleTo::create(0.1f, 0.4f), engine::ScaleTo::create(0.0f, 0.0f),
            engine::MoveTo::create(0.05f, target), engine::ScaleTo::create(0.1f, render->scale),
            engine::CallFunc::create([e] { endMove(e, false); })));
    }
}

void MovementSystem::endMove(int64_t e, bool landing) {
    auto* db = DBSystem::getInstance();
    auto* pos = Board::position(e);
    auto* vel = Board::velocity(e);
    auto* st = Board::state(e);
    // The callback carries only the entity number, so the components are looked up afresh and may
    // be gone by now.
    if (!pos || !vel || !st) return;
    const engine::Vec2 target = db->getPosByRowCol(vel->targetRow, vel->targetCol);
    pos->x = target.x;
    pos->y = target.y;
    if (db->inBoard(vel->targetRow, vel->targetCol)) db->objGrid.set(vel->targetRow, vel->targetCol, e);
    if (landing && e != db->firstSwapped && e != db->secondSwapped) {
        if (auto* node = Board::skeleton(e)) {
            auto* render = Board::render(e);
            if (!render->landingMixes) {
                node->setMix("down", "static", 0.2f);
                node->setMix("static", "down", 0.2f);
                render->landingMixes = true;
            }
            node->setAnimation(0, "static", false);
            node->setAnimation(0, "down", false);
            node->addAnimation(0, "static", false, 0);
            node->addAnimation(0, "down", false, 0);
        }
    }
    pos->row = vel->targetRow;
    pos->col = vel->targetCol;
    // Cleared only after grid, position and cell have taken their values from it; -1 in both tells
    // visit that there is no target.
    vel->targetRow = -1;
    vel->targetCol = -1;
    st->state = kStateIdle;
    // Comes last, so the check finds the piece idle in its new cell.
    RemoveSystem::getInstance()->CheckSwapSkill(e);
}

}  // namespace Lumo
