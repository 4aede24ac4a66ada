#pragma once

#include <cstdint>

#include "System.h"

namespace engine {
class Node;
}

namespace Lumo {

// Connects entities to the scene graph: attaches each node to the layer, keeps idle entities where
// their components say, draws busy ones one step lower, hangs the special overlay on its piece. Visits
// only the entities that changed (the entity store's change list) and the busy ones, whose nodes move.
class RenderSystem : public System {
public:
    RenderSystem(int priority, engine::Node* layer);
    ~RenderSystem() override;
    void enter() override {}
    void excute(float dt) override;
    void exit() override;

private:
    void visit(int64_t e, float boardTop);
    // Of every drawable entity's node: what a visit sets (tests).
    uint64_t nodesFingerprint() const;
    engine::Node* layer_;
    int changes_;
    bool wasRunning_ = false;
};

}  // namespace Lumo
