/*
 * Owns one reference on the current action; retaining the new one before releasing the old keeps a
 * re-set action alive.
 */
#include "TimedActionComponent.h"

#include "engine/actions/Action.h"

namespace Lumo {

TimedActionComponent::~TimedActionComponent() {
    releaseAction();
}

void TimedActionComponent::setAction(engine::Action* a) {
    if (a) a->retain();
    releaseAction();
    action = a;
}

void TimedActionComponent::releaseAction() {
    if (action) action->release();
    action = nullptr;
}

}  // namespace Lumo
