/*
 * Adds to the component base one int that starts at 64.
 */
#pragma once

#include "MyComponent.h"

namespace Lumo {

// Kind 64.
class EntityTypeComponent : public MyComponent {
public:
    int type = 64;
};

}  // namespace Lumo
