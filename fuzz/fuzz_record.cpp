#include <cmath>
#include <string>

#include "engine/runtime/InputRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Recording recording;
    std::string error;
    if (!recording.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.rec", error)) return 0;
    // What a replay feeds the game stays inside what a run can make.
    for (const engine::RecordEntry& e : recording.entries) {
        if (!std::isfinite(e.x) || !std::isfinite(e.y)) __builtin_trap();
        if (e.kind == engine::RecordEntry::Kind::Step && !(e.x >= 0 && e.x <= 1)) __builtin_trap();
        if (std::fabs(e.x) > 1e6f || std::fabs(e.y) > 1e6f) __builtin_trap();
    }
    return 0;
}
