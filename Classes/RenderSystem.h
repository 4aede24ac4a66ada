#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "System.h"

namespace engine {
class Node;
}

namespace Lumo {

class PositionComponent;
class RenderComponent;
class SkillComponent;
class StateComponent;

// Connects entities to the scene graph: attaches each node to the layer, keeps idle entities where
// their components say, draws busy ones one step lower, hangs the special overlay on its piece. Visits
// only the entities that changed (the entity store's change list) and the busy ones, whose nodes move
// (a list of its own, walked every frame without going through the store's change lists).
class RenderSystem : public System {
public:
    RenderSystem(int priority, engine::Node* layer);
    ~RenderSystem() override;
    void enter() override {}
    void excute(float dt) override;
    void exit() override;

private:
    // The components of an entity a visit reads.
    struct Parts {
        RenderComponent* render = nullptr;
        PositionComponent* pos = nullptr;
        StateComponent* state = nullptr;
        SkillComponent* skill = nullptr;
    };
    void visit(int64_t e, float boardTop);
    // A visit of a drawable entity whose components are known.
    void apply(int64_t e, const Parts& parts, float boardTop);
    // Whether entity e is looked at again every frame.
    void setBusy(int64_t e, bool busy);
    // Makes room for entity e in the per-entity lists; inline, as every visit asks.
    void track(int64_t e) {
        if (static_cast<size_t>(e) >= isBusy_.size()) grow(e);
    }
    void grow(int64_t e);
    // Of every drawable entity's node: what a visit sets (tests).
    uint64_t nodesFingerprint() const;
    engine::Node* layer_;
    int changes_;
    bool wasRunning_ = false;
    std::vector<int64_t> busy_;      // ascending once sorted; an entry whose flag dropped waits to go
    std::vector<char> isBusy_;       // per entity: on busy_
    std::vector<uint32_t> visited_;  // per entity: the frame of its last visit
    std::vector<Parts> parts_;       // per entity: the components its last visit found
    uint32_t frame_ = 0;
    bool busyAdded_ = false;
    uint64_t renumberings_ = 0;
};

}  // namespace Lumo
