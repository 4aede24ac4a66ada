#pragma once

#include <vector>

#include "MyComponent.h"
#include "engine/core/Types.h"

namespace Lumo {

// Kind 4: where the entity is on screen and on the board.
class PositionComponent : public MyComponent {
public:
    float x = 0;
    float y = 0;
    float width = 77;
    float height = 77;
    int row = -1;
    int col = -1;
    std::vector<engine::Vec2> points;
};

}  // namespace Lumo
