#include "AnimateSystem.h"

#include "EntityManager.h"
#include "RenderComponent.h"
#include "TimedActionComponent.h"
#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace Lumo {

AnimateSystem::AnimateSystem(int priority)
    : System(priority), changes_(EntityManager::getEntityManager()->registChangeList()) {}

AnimateSystem::~AnimateSystem() {
    EntityManager::getEntityManager()->releaseChangeList(changes_);
}

void AnimateSystem::excute(float) {
    auto* em = EntityManager::getEntityManager();
    em->sweepChanges(changes_, [this](int64_t e) { visit(e); });
    if (!checkSweeps) return;
    // Every entity that holds one was visited and is kept for the next frame: a walk finds none left.
    auto& list = em->getComponentList(kTimedAction);
    for (size_t e = 0; e < list.size(); ++e)
        if (list[e] && !em->isKeptChanged(changes_, static_cast<int64_t>(e))) ++sweepFaults;
}

void AnimateSystem::visit(int64_t e) {
    auto* em = EntityManager::getEntityManager();
    auto& list = em->getComponentList(kTimedAction);
    if (static_cast<size_t>(e) >= list.size()) return;
    auto* timed = static_cast<TimedActionComponent*>(list[static_cast<size_t>(e)]);
    if (!timed) return;
    auto* render = em->get<RenderComponent>(kRender, e);
    engine::Node* node = render ? render->node : nullptr;
    if (timed->action && !timed->action->getTarget() && node) node->runAction(timed->action);
    if (--timed->framesLeft <= 0) {
        if (node && timed->action) node->stopAction(timed->action);
        timed->releaseAction();
        em->removeComponent(kTimedAction, e);
    }
    // Still held (also when its flag was cleared and it could not be removed): visited again next frame.
    auto& after = em->getComponentList(kTimedAction);
    if (static_cast<size_t>(e) < after.size() && after[static_cast<size_t>(e)]) em->keepChanged(changes_, e);
}

}  // namespace Lumo
