#pragma once

#include "engine/actions/Action.h"

// Counts a bitmap-font label (engine::ui::TextBMFont) from one integer to another over a duration. On a
// target of any other kind it does nothing.
class NumberChangeUtils : public engine::ActionInterval {
public:
    // A new counting action, autoreleased; running it on a label keeps it alive.
    static NumberChangeUtils* createUtils(float duration, int from, int to);
    // Stores the values; false only for a duration that is not a number.
    bool initWithDuration(float duration, int from, int to);

    int getFrom() const { return from_; }
    int getTo() const { return to_; }

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

protected:
    NumberChangeUtils() : engine::ActionInterval(0) {}

private:
    int from_ = 0;
    int to_ = 0;
};
