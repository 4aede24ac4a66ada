#pragma once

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

    engine::Node* node = nullptr;
    float rotation = 0;
    float scale = 1;
    float zOrder = 100;
    // Hidden by the render system while dropping in above the board.
    bool hiddenAboveBoard = false;
};

// Drops the holder's reference on a node and detaches it from its parent with clean-up.
void releaseEntityNode(engine::Node*& node);

}  // namespace Lumo
