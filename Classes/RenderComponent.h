#pragma once

#include "BoardChanges.h"
#include "MyComponent.h"

namespace engine {
class Node;
}

namespace Lumo {

// Kind 2: the entity's skeleton node and how it is drawn while idle.
class RenderComponent : public MyComponent {
public:
    ~RenderComponent() override;
    // Takes one reference on the node (which may be null).
    void setNode(engine::Node* n);

    engine::Node* node = nullptr;  // changed through setNode
    // Tracked: the render system applies them only to entities that changed.
    Tracked<float> rotation{this, 0};
    Tracked<float> scale{this, 1};
    Tracked<float> zOrder{this, 100};
    // Hidden by the render system while dropping in above the board.
    bool hiddenAboveBoard = false;
    // The node has the blends of a landing (set once per node: a skeleton keeps its blends).
    bool landingMixes = false;
};

// Drops the holder's reference on a node and detaches it from its parent with clean-up.
void releaseEntityNode(engine::Node*& node);

}  // namespace Lumo
