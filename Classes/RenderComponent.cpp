#include "RenderComponent.h"

#include "engine/scene/Node.h"
#include "engine/skeleton/SkeletonNode.h"

namespace Lumo {

void releaseEntityNode(engine::Node*& node) {
    if (!node) return;
    engine::Node* n = node;
    node = nullptr;
    // The node may outlive its entity (an autorelease, a pending action): its call-backs name the
    // entity by index, so none of them may run any more.
    if (auto* skeleton = dynamic_cast<engine::SkeletonNode*>(n)) {
        skeleton->onComplete = nullptr;
        skeleton->onEvent = nullptr;
    }
    n->cleanup();
    n->removeFromParentAndCleanup(true);
    n->release();
}

RenderComponent::~RenderComponent() {
    releaseEntityNode(node);
}

void RenderComponent::setNode(engine::Node* n) {
    if (n) n->retain();
    engine::Node* old = node;
    node = n;
    landingMixes = false;
    releaseEntityNode(old);
    noteComponentChanged(this);
}

}  // namespace Lumo
