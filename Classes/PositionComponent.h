#pragma once

#include <vector>

#include "BoardChanges.h"
#include "MyComponent.h"
#include "engine/core/Types.h"

namespace Lumo {

// Kind 4: where the entity is on screen and on the board.
class PositionComponent : public MyComponent {
public:
    Tracked<float> x{this, 0};  // tracked, as the cell: the render system places idle nodes from them
    Tracked<float> y{this, 0};
    float width = 77;
    float height = 77;
    Tracked<int> row{this, -1};  // the cell, read by the board rules: tracked
    Tracked<int> col{this, -1};
    std::vector<engine::Vec2> points;
};

}  // namespace Lumo
