#pragma once

#include "MyComponent.h"

namespace engine {
class Action;
}

namespace Lumo {

// Kind 128: an action run on the entity's node for a number of frames.
class TimedActionComponent : public MyComponent {
public:
    ~TimedActionComponent() override;
    // Takes one reference on the action.
    void setAction(engine::Action* a);
    void releaseAction();

    engine::Action* action = nullptr;
    int framesLeft = 0;
};

}  // namespace Lumo
