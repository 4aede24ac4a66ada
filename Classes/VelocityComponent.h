#pragma once

#include "MyComponent.h"

namespace Lumo {

// Kind 8: the ordered move (target cell) and its speed in points per second.
class VelocityComponent : public MyComponent {
public:
    int reserved = 0;
    float speed = 10;
    int targetRow = -1;
    int targetCol = -1;
};

}  // namespace Lumo
