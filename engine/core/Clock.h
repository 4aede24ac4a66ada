#pragma once

#include <cstdint>
#include <ctime>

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
    static time_t time();                 // whole seconds, as the C library's time()
};

}  // namespace engine
