#pragma once

#include <cstdint>

#include "System.h"

namespace Lumo {

// Runs the timed actions attached to entities (kind 128) for their number of frames. Visits only the
// entities that changed (the entity store's change list: adding the component is a change) and keeps
// those that still hold one.
class AnimateSystem : public System {
public:
    explicit AnimateSystem(int priority);
    ~AnimateSystem() override;
    void enter() override {}
    void excute(float dt) override;
    void exit() override {}

private:
    void visit(int64_t e);
    int changes_;
};

}  // namespace Lumo
