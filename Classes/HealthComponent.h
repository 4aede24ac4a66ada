#pragma once

#include "MyComponent.h"

namespace Lumo {

// Kind 16: its presence is what the settling pass looks for.
class HealthComponent : public MyComponent {
public:
    int hp = 100;
};

}  // namespace Lumo
