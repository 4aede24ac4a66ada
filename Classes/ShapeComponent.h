/*
 * Holds an entity's shape number and its row and column pairs, none at first.
 */
#pragma once

#include <vector>

#include "MyComponent.h"

namespace Lumo {

struct RowCol {
    int row = 0;
    int col = 0;
};

// Kind 512.
class ShapeComponent : public MyComponent {
public:
    int shape = 1;
    std::vector<RowCol> cells;
};

}  // namespace Lumo
