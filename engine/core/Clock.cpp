/*
 * Serves time from one of two sources, chosen by a flag shared by the whole process; time() reads
 * through now(), so both follow the same switch.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace engine {

namespace {
bool virtualMode = false;
double virtualNow = 0;
}  // namespace

void Clock::useVirtualTime(int64_t startSeconds) {
    virtualMode = true;
    virtualNow = static_cast<double>(startSeconds);
}

void Clock::useWallTime() {
    virtualMode = false;
}

bool Clock::isVirtual() {
    return virtualMode;
}

void Clock::advance(double seconds) {
    if (virtualMode) virtualNow += seconds;
}

double Clock::now() {
    if (virtualMode) return virtualNow;
    using namespace std::chrono;
    return duration_cast<duration<double>>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::time() {
    // The cast drops the fraction: 12.9 gives 12.
    return static_cast<int64_t>(now());
}

}  // namespace engine
