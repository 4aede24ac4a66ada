#pragma once

#include <cstdint>

namespace Lumo {

class MyComponent;
// Tells the entity store that a tracked field of the component changed (EntityManager.cpp).
void noteComponentChanged(const MyComponent* component);

// Base of every component; the entity store deletes components through it.
class MyComponent {
public:
    virtual ~MyComponent() = default;
    MyComponent() = default;
    // A copy belongs to no entity until it is added to one.
    MyComponent(const MyComponent&) {}
    MyComponent& operator=(const MyComponent&) { return *this; }

    // The entity that holds the component; set by the entity store, -1 while it holds none.
    int64_t entity = -1;
};

}  // namespace Lumo
