#include "AnimateSystem.h"

#include "EntityManager.h"
#include "RenderComponent.h"
#include "TimedActionComponent.h"
#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace Lumo {

void AnimateSystem::excute(float) {
    auto* em = EntityManager::getEntityManager();
    auto& list = em->getComponentList(kTimedAction);
    for (size_t e = 0; e < list.size(); ++e) {
        auto* timed = static_cast<TimedActionComponent*>(list[e]);
        if (!timed) continue;
        auto* render = em->get<RenderComponent>(kRender, static_cast<int64_t>(e));
        engine::Node* node = render ? render->node : nullptr;
        if (timed->action && !timed->action->getTarget() && node) node->runAction(timed->action);
        if (--timed->framesLeft <= 0) {
            if (node && timed->action) node->stopAction(timed->action);
            timed->releaseAction();
            em->removeComponent(kTimedAction, static_cast<int64_t>(e));
        }
    }
}

}  // namespace Lumo
