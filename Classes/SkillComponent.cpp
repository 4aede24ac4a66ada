/*
 * Manages the component's reference on its overlay node: the new node is retained before the old
 * is let go, so setting the same node again keeps it alive.
 */
#include "SkillComponent.h"

#include "RenderComponent.h"
#include "engine/scene/Node.h"

namespace Lumo {

SkillComponent::~SkillComponent() {
    releaseEntityNode(effectNode);
}

void SkillComponent::setEffectNode(engine::Node* n) {
    if (n) n->retain();
    engine::Node* old = effectNode;
    effectNode = n;
    releaseEntityNode(old);
    noteComponentChanged(this);
}

}  // namespace Lumo
