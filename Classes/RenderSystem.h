#pragma once

#include "System.h"

namespace engine {
class Node;
}

namespace Lumo {

// Connects entities to the scene graph: attaches each node to the layer, keeps idle entities where
// their components say, draws busy ones one step lower, hangs the special overlay on its piece.
class RenderSystem : public System {
public:
    RenderSystem(int priority, engine::Node* layer);
    ~RenderSystem() override;
    void enter() override {}
    void excute(float dt) override;
    void exit() override;

private:
    engine::Node* layer_;
};

}  // namespace Lumo
