#include "NumberChangeUtils.h"

#include <string>

#include "engine/ui/TextBMFont.h"

namespace {
void show(engine::Node* target, int value) {
    if (auto* label = dynamic_cast<engine::ui::TextBMFont*>(target)) label->setString(std::to_string(value));
}
}  // namespace

NumberChangeUtils* NumberChangeUtils::createUtils(float duration, int from, int to) {
    auto* action = new NumberChangeUtils();
    if (!action->initWithDuration(duration, from, to)) {
        action->release();
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool NumberChangeUtils::initWithDuration(float duration, int from, int to) {
    duration_ = duration < 0 ? 0 : duration;
    from_ = from;
    to_ = to;
    return true;
}

void NumberChangeUtils::startWithTarget(engine::Node* target) {
    engine::ActionInterval::startWithTarget(target);
    show(target, from_);
}

void NumberChangeUtils::update(float t) {
    // The end is shown exactly: a float cannot hold every large score, so t = 1 does not go through it.
    if (t >= 1) {
        show(target_, to_);
        return;
    }
    const float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    show(target_, static_cast<int>(value));
}
