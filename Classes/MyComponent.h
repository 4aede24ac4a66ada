#pragma once

namespace Lumo {

// Base of every component; the entity store deletes components through it.
class MyComponent {
public:
    virtual ~MyComponent() = default;
};

}  // namespace Lumo
