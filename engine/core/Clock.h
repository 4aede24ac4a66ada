#pragma once

#include <cstdint>

namespace engine {

// The clock the game reads. In a window it is wall time; headless it is virtual time (the seed plus
// the frames stepped so far), so that headless runs are reproducible.
class Clock {
public:
    static void useVirtualTime(int64_t startSeconds);
    static void useWallTime();
    static bool isVirtual();
    static void advance(double seconds);  // moves virtual time on; no effect on wall time
    static double now();                  // seconds
    // Whole seconds, as the C library's time() but 64 bits on every target: emscripten's time_t has 32,
    // and a seed past 2^31 would seed the end-of-level bonus differently there.
    static int64_t time();
};

}  // namespace engine
