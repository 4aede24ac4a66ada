#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "EntityManager.h"
#include "PositionComponent.h"
#include "RenderComponent.h"
#include "SkillComponent.h"
#include "StateComponent.h"
#include "VelocityComponent.h"
#include "engine/core/Types.h"

namespace engine {
class SkeletonNode;
}

// Component lookups of board entities, shared by the board rules. Each returns null for -1 or for an
// entity that lacks the component.
namespace Board {

inline Lumo::StateComponent* state(int64_t e) {
    return e < 0 ? nullptr
                 : Lumo::EntityManager::getEntityManager()->get<Lumo::StateComponent>(Lumo::kState, e);
}
inline Lumo::PositionComponent* position(int64_t e) {
    return e < 0 ? nullptr
                 : Lumo::EntityManager::getEntityManager()->get<Lumo::PositionComponent>(Lumo::kPosition, e);
}
inline Lumo::VelocityComponent* velocity(int64_t e) {
    return e < 0 ? nullptr
                 : Lumo::EntityManager::getEntityManager()->get<Lumo::VelocityComponent>(Lumo::kVelocity, e);
}
inline Lumo::SkillComponent* skill(int64_t e) {
    return e < 0 ? nullptr
                 : Lumo::EntityManager::getEntityManager()->get<Lumo::SkillComponent>(Lumo::kSkill, e);
}
inline Lumo::RenderComponent* render(int64_t e) {
    return e < 0 ? nullptr
                 : Lumo::EntityManager::getEntityManager()->get<Lumo::RenderComponent>(Lumo::kRender, e);
}
// Kind keys are one or two letters: compared in place rather than through a library call.
inline bool sameKey(const std::string& a, const std::string& b) {
    const size_t n = a.size();
    if (n != b.size()) return false;
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}
// The entity recorded in a cell of a grid, when it stands there; -1 otherwise. A recorded entity whose
// own cell is another one is a stale entry: between the two landings of a swap the piece that landed
// first is still recorded in the cell it left (and a falling piece in the cell it is falling to).
inline int64_t standingAt(int64_t e, int row, int col) {
    auto* p = position(e);
    return p && p->row == row && p->col == col ? e : -1;
}
// The entity's skeleton node, or null.
engine::SkeletonNode* skeleton(int64_t e);
// Plays an animation on track 0 of the entity's node, when it has one.
void play(int64_t e, const std::string& animation, bool loop);
// A one-off effect animation on the game scene above the board; it takes itself away 0.1 s after its
// animation ends.
void playOneOff(const std::string& resource, const char* animation, const engine::Vec2& at);
// The entity's state code, -1 for none.
inline int stateOf(int64_t e) {
    auto* s = state(e);
    return s ? s->state.get() : -1;
}
inline const std::string& keyOf(int64_t e) {
    static const std::string none;
    auto* s = state(e);
    return s ? s->key.get() : none;
}
// No entity is busy, marked, removing, moving or transferring (states 1 to 7): the board has settled.
// It reads only the entities and their states, every change of which is counted: asked again on the same
// count (the simulator and the idle wait ask every frame), the answer is the last one.
// Tests: with checkStill every ask walks the entities, and an answer that differs from the one the count
// would have given is counted in stillFaults.
inline bool checkStill = false;
inline uint64_t stillFaults = 0;
inline bool isStill() {
    static uint64_t askedAt = ~uint64_t{0};
    static bool still = true;
    const bool known = askedAt == Lumo::BoardChanges::count;
    if (known && !checkStill) return still;
    const bool last = still;
    askedAt = Lumo::BoardChanges::count;
    still = true;
    auto* em = Lumo::EntityManager::getEntityManager();
    // Read straight from the state list: a lookup per entity cost most of a walk.
    const std::vector<Lumo::MyComponent*>& states = em->getComponentList(Lumo::kState);
    const size_t size = std::min<size_t>(em->getEntitySize(), states.size());
    for (size_t e = 0; e < size && still; ++e) {
        if ((em->getEntityFlag(static_cast<int64_t>(e)) & Lumo::kState) != Lumo::kState || !states[e])
            continue;
        const int s = static_cast<const Lumo::StateComponent*>(states[e])->state;
        if (s >= kStateBusy && s <= kStateOrderedToTransfer) still = false;
    }
    if (known && still != last) ++stillFaults;
    return still;
}

}  // namespace Board
