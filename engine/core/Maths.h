#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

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

// Whether adding `step` to `from` n times, one rounded sum after another, is exact at every sum, so that
// it ends at from + n * step (itself exact then) and n steps can be added at once. True when both lie on
// the grid of step's last binary place and every sum stays far below where doubles leave that grid; a
// false answer only means "add them one by one".
// Inline, without the C library: skeletons ask it for every catch-up.
inline bool repeatedSumIsExact(double from, float step, uint64_t n) {
    uint32_t bits = 0;
    std::memcpy(&bits, &step, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xffu);
    // A float is a multiple of 2^(biased - 150) (of 2^-149 below the normal ones); steps of 2^24 and more,
    // endless ones and NaN are left to one by one.
    const int shift = 150 - (biased == 0 ? 1 : biased);
    if (shift <= 0 || n >= (uint64_t{1} << 20)) return false;
    const uint64_t scaleBits = static_cast<uint64_t>(shift + 1023) << 52;
    double scale = 0;
    std::memcpy(&scale, &scaleBits, sizeof scale);
    // In units of that place (a power of two: exact); every sum below 2^52 of them is exact.
    const double total =
        (std::fabs(from) + std::fabs(static_cast<double>(step)) * static_cast<double>(n)) * scale;
    if (!(total < 0x1p52)) return false;
    const double units = from * scale;
    return units == static_cast<double>(static_cast<int64_t>(units));
}

}  // namespace maths
}  // namespace engine
