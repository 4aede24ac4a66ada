/*
 * Sizes and places rectangles that keep a design's proportions. fitAspect centres the largest such
 * rectangle in an area, rounded to whole units, while snapToAspect and openingSize count in whole
 * steps of the design's reduced shape, so their results hold its rounded ratio exactly.
 */
#include "engine/core/AspectFit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine {

namespace {

// The design's shape in lowest terms (9 x 16 for 720 x 1280): one step of a snapped size.
void shapeStep(const Size& design, long& w, long& h) {
    w = std::max(1L, std::lround(design.width));
    h = std::max(1L, std::lround(design.height));
    const long g = std::gcd(w, h);
    w /= g, h /= g;
}

// Whole steps that fit `length` at `step` each; at least one.
long stepsIn(float length, long step) {
    return std::max(1L, static_cast<long>(std::floor(length / static_cast<float>(step))));
}

}  // namespace

// A 1000 x 1000 area with a 720 x 1280 design gives 563 x 1000 at x = 218, y = 0. Any empty side
// yields a default Rect and avoids dividing by zero.
Rect fitAspect(const Size& outer, const Size& design) {
    if (outer.width <= 0 || outer.height <= 0 || design.width <= 0 || design.height <= 0) return {};
    const float ratio = design.width / design.height;
    const float w = std::round(std::min(outer.width, outer.height * ratio));
    const float h = std::round(std::min(outer.height, outer.width / ratio));
    return Rect(std::floor((outer.width - w) / 2), std::floor((outer.height - h) / 2), w, h);
}

Size snapToAspect(const Size& before, const Size& after, const Size& design, const Size& limit) {
    long sw = 0, sh = 0;
    shapeStep(design, sw, sh);
    auto change = [](float from, float to) { return from > 0 ? std::fabs(to - from) / from : 0.0f; };
    // The side that changed more, relative to its old length, decides the size; a tie goes to the
    // height. From 720 x 1280 to 720 x 1000, the height gives 63 steps of 9 x 16, so 567 x 1008.
    const bool keepHeight = change(before.height, after.height) >= change(before.width, after.width);
    long steps = keepHeight ? std::lround(after.height / static_cast<float>(sh))
                            : std::lround(after.width / static_cast<float>(sw));
    if (limit.width > 0 && limit.height > 0)
        steps = std::min({steps, stepsIn(limit.width, sw), stepsIn(limit.height, sh)});
    steps = std::max(1L, steps);
    return Size(static_cast<float>(steps * sw), static_cast<float>(steps * sh));
}

// The share limits the height only; the width may fill all that is usable.
Size openingSize(const Size& usable, const Size& design, float share) {
    long sw = 0, sh = 0;
    shapeStep(design, sw, sh);
    const long steps = std::min(stepsIn(usable.height * share, sh), stepsIn(usable.width, sw));
    return Size(static_cast<float>(steps * sw), static_cast<float>(steps * sh));
}

}  // namespace engine
