#include "RenderComponent.h"

#include "engine/scene/Node.h"

namespace Lumo {

void releaseEntityNode(engine::Node*& node) {
    if (!node) return;
    engine::Node* n = node;
    node = nullptr;
    // Detach while our reference still keeps the node alive, then let it go.
    n->removeFromParentAndCleanup(true);
    n->release();
}

RenderComponent::~RenderComponent() { releaseEntityNode(node); }

void RenderComponent::setNode(engine::Node* n) {
    if (n) n->retain();
    engine::Node* old = node;
    node = n;
    releaseEntityNode(old);
}

}  // namespace Lumo
