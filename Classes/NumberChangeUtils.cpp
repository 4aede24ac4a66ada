/*
 * Shows the start value when the action starts, then on each update writes an interpolated integer
 * into the label, ending on the exact target value.
 */
#include "NumberChangeUtils.h"

#include <cmath>
#include <cstdio>

#include "engine/ui/TextBMFont.h"

namespace {

engine::ui::TextBMFont* asLabel(engine::Node* target) {
    return dynamic_cast<engine::ui::TextBMFont*>(target);
}

void show(engine::Node* target, int value) {
    if (auto* label = asLabel(target)) {
        // The longest int, -2147483648, needs 12 characters with its terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%i", value);
        label->setString(text);
    }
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
    // Only NaN is refused, and createUtils then returns null; a negative duration becomes 0.
    if (std::isnan(duration)) return false;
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
    if (t >= 1) {
        show(target_, to_);  // exact: a float cannot hold every large score
        return;
    }
    // The cast drops the fraction: from 0 to 10 at t = 0.37 gives 3.7 and shows 3.
    const float value = static_cast<float>(from_) + (static_cast<float>(to_) - static_cast<float>(from_)) * t;
    show(target_, static_cast<int>(value));
}
