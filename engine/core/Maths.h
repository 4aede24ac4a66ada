#pragma once

namespace engine {

// The transcendental functions of the paths that can decide an outcome (a rotated node's hit test, an
// eased position, a pulsing scale), giving the same bits on every platform: the C libraries differ (glibc
// natively, musl under emscripten), ours are computed in double with only + - * / and exact steps, then
// rounded once. Within a whisker of correctly rounded, so that they agree with glibc's float functions
// on the inputs the game uses (the shipped traces and screenshots stay as they were).
namespace maths {

float sin(float radians);
float cos(float radians);
// x to the power y, for the x >= 0 of easings (a negative x only with a whole y); NaN where undefined.
float pow(float x, float y);

}  // namespace maths
}  // namespace engine
