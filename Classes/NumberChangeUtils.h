#pragma once

#include "engine/actions/Action.h"

// Counts the text of a bitmap-font label from one integer to another over a duration. On a target of any
// other kind it does nothing.
class NumberChangeUtils : public engine::ActionInterval {
public:
    // A new counting action, autoreleased and not yet retained; running it keeps it alive.
    static NumberChangeUtils* createUtils(float duration, int from, int to);
    bool initWithDuration(float duration, int from, int to);

    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

    int getFrom() const { return from_; }
    int getTo() const { return to_; }

protected:
    NumberChangeUtils() : engine::ActionInterval(0) {}

private:
    int from_ = 0;
    int to_ = 0;
};
