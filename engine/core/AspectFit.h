#pragma once

#include "engine/core/Types.h"

namespace engine {

// Sizes of a window or screen that shows a design of fixed shape (the game's 9:16) without stretching
// it. Pure arithmetic on whole pixels or points, shared by the window, its renderer and their tests.

// The largest rectangle of the design's shape inside `outer`, centred, with whole-number edges (origin
// at the top left of `outer`). Within half a pixel of the shape, the whole of `outer`. Empty when either
// size is not positive.
Rect fitAspect(const Size& outer, const Size& design);

// The window size after the player resized it from `before` to `after`: the side the player changed
// more (for its length) is kept, the other follows the design's shape, both in whole steps of that
// shape so that neither side is a fraction. Never larger than `limit` (ignored when not positive), never
// smaller than one step.
Size snapToAspect(const Size& before, const Size& after, const Size& design, const Size& limit);

// The size a window opens at: the largest of the design's shape whose height is at most `share` of the
// usable area's height and whose width fits the usable width.
Size openingSize(const Size& usable, const Size& design, float share);

}  // namespace engine
