#include "RenderSystem.h"

#include <algorithm>

#include "DBSystem.h"
#include "EntityManager.h"
#include "GameCodes.h"
#include "PositionComponent.h"
#include "RenderComponent.h"
#include "SkillComponent.h"
#include "StateComponent.h"
#include "engine/scene/Node.h"

namespace Lumo {

RenderSystem::RenderSystem(int priority, engine::Node* layer)
    : System(priority), layer_(layer), changes_(EntityManager::getEntityManager()->registChangeList()) {
    if (layer_) layer_->retain();
}

RenderSystem::~RenderSystem() {
    EntityManager::getEntityManager()->releaseChangeList(changes_);
    if (layer_) layer_->release();
}

void RenderSystem::excute(float) {
    if (!DBSystem::getInstance()->running) {
        wasRunning_ = false;
        return;
    }
    auto* em = EntityManager::getEntityManager();
    auto* db = DBSystem::getInstance();
    // A piece dropping in starts above the board, where the HUD is; it shows once it reaches the board's
    // top edge.
    const float boardTop = db->getPosByRowCol(0, 0).y + static_cast<float>(db->cellSize) / 2;
    // While no level ran nothing was visited: all is looked at once again.
    if (!wasRunning_) em->markAll(changes_);
    wasRunning_ = true;
    // Ids given out anew: every entity is on the change list again and tells anew whether it is busy.
    if (em->renumberings() != renumberings_) {
        renumberings_ = em->renumberings();
        busy_.clear();
        isBusy_.clear();
        visited_.clear();
        parts_.clear();
    }
    ++frame_;
    em->sweepChanges(changes_, [this, boardTop](int64_t e) {
        track(e);
        visited_[static_cast<size_t>(e)] = frame_;
        visit(e, boardTop);
    });
    if (busyAdded_) {
        std::sort(busy_.begin(), busy_.end());
        busy_.erase(std::unique(busy_.begin(), busy_.end()), busy_.end());
        busyAdded_ = false;
    }
    // A busy node is moved by its actions: it is looked at again in every frame. Visits only take the
    // visited entity off this list, so it is walked by index and closed up after.
    size_t keep = 0;
    for (size_t i = 0; i < busy_.size(); ++i) {
        const int64_t e = busy_[i];
        // Its components are those its last visit found: adding or removing one is a change, visited above.
        if (isBusy_[static_cast<size_t>(e)] && visited_[static_cast<size_t>(e)] != frame_)
            apply(e, parts_[static_cast<size_t>(e)], boardTop);
        if (isBusy_[static_cast<size_t>(e)]) busy_[keep++] = e;
    }
    busy_.resize(keep);
    if (!checkSweeps) return;
    const uint64_t before = nodesFingerprint();
    const int64_t size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) visit(e, boardTop);
    if (nodesFingerprint() != before) ++sweepFaults;
}

void RenderSystem::visit(int64_t e, float boardTop) {
    auto* em = EntityManager::getEntityManager();
    if ((em->getEntityFlag(e) & kMaskDrawable) != kMaskDrawable) {
        setBusy(e, false);
        return;
    }
    track(e);
    Parts& parts = parts_[static_cast<size_t>(e)];
    parts.render = em->get<RenderComponent>(kRender, e);
    parts.pos = em->get<PositionComponent>(kPosition, e);
    parts.state = em->get<StateComponent>(kState, e);
    parts.skill = em->get<SkillComponent>(kSkill, e);
    apply(e, parts, boardTop);
}

// The parts are those of the per-entity list: nothing in a visit grows it (the entity has its room).
void RenderSystem::apply(int64_t e, const Parts& parts, float boardTop) {
    RenderComponent* render = parts.render;
    PositionComponent* pos = parts.pos;
    engine::Node* node = render->node;
    const int z = static_cast<int>(render->zOrder);
    if (node && !node->getParent() && layer_) {
        layer_->addChild(node, z);
        node->setPosition(pos->x, pos->y);
        node->setLocalZOrder(z);
        node->setScale(render->scale);
    }
    StateComponent* st = parts.state;
    const int state = st ? st->state.get() : 0;
    if (state == kStateParked) {
        render->hiddenAboveBoard = false;  // the health system shows and hides parked pieces
        setBusy(e, false);
        return;
    }
    if (node && state == kStateIdle) {
        node->setPosition(pos->x, pos->y);
        node->setRotation(render->rotation);
        node->setLocalZOrder(z);
        node->setScale(render->scale);
    } else if (node) {
        node->setLocalZOrder(static_cast<int>(render->zOrder - 1));
    }
    // Only what this pass hid is shown again, so no other rule's visibility is overridden.
    if (node && st && st->layer == kLayerPiece) {
        const bool above = state != kStateIdle && node->getPositionY() > boardTop;
        if (above && !render->hiddenAboveBoard && node->isVisible()) {
            node->setVisible(false);
            render->hiddenAboveBoard = true;
            EntityManager::getEntityManager()->noteChanged(
                e);  // for the health system, which shows hidden nodes
        } else if (!above && render->hiddenAboveBoard) {
            node->setVisible(true);
            render->hiddenAboveBoard = false;
        }
    }
    SkillComponent* skill = parts.skill;
    if (node && skill && skill->skillType != kSkillNone && skill->effectNode &&
        !skill->effectNode->getParent()) {
        node->addChild(skill->effectNode);
        node->setLocalZOrder(z);
        node->setScale(render->scale);
    }
    setBusy(e, state != kStateIdle);
}

void RenderSystem::grow(int64_t e) {
    const size_t size = std::max(static_cast<size_t>(e) + 1,
                                 static_cast<size_t>(EntityManager::getEntityManager()->getEntitySize()));
    isBusy_.resize(size, 0);
    visited_.resize(size, 0);
    parts_.resize(size);
}

void RenderSystem::setBusy(int64_t e, bool busy) {
    track(e);
    char& on = isBusy_[static_cast<size_t>(e)];
    // An entry dropped but not yet closed up may be added again: the list is made unique before its walk.
    if (busy && !on) busy_.push_back(e), busyAdded_ = true;
    on = busy;
}

uint64_t RenderSystem::nodesFingerprint() const {
    auto* em = EntityManager::getEntityManager();
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](double v) {
        h ^= static_cast<uint64_t>(static_cast<int64_t>(v * 1024.0)) + 0x9e3779b97f4a7c15ull + (h << 6) +
             (h >> 2);
    };
    const int64_t size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if ((em->getEntityFlag(e) & kMaskDrawable) != kMaskDrawable) continue;
        auto* render = em->get<RenderComponent>(kRender, e);
        auto* skill = em->get<SkillComponent>(kSkill, e);
        mix(render->hiddenAboveBoard);
        if (engine::Node* n = render->node) {
            mix(n->getPositionX()), mix(n->getPositionY()), mix(n->getRotation()), mix(n->getScale());
            mix(n->getLocalZOrder()), mix(n->isVisible()), mix(n->getParent() != nullptr);
        }
        if (skill && skill->effectNode) mix(skill->effectNode->getParent() != nullptr);
    }
    return h;
}

void RenderSystem::exit() {
    auto* em = EntityManager::getEntityManager();
    const int64_t size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        auto* render = em->get<RenderComponent>(kRender, e);
        if (!render || !render->node) continue;
        render->node->stopAllActions();
        render->node->removeFromParentAndCleanup(true);
    }
}

}  // namespace Lumo
