#include "engine/core/Random.h"

namespace engine {

namespace {
// splitmix64 seeding a xorshift64*: small, fast and identical on every platform.
uint64_t state = 0x9E3779B97F4A7C15ull;
}  // namespace

void seedRandom(uint64_t seed) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    state = z ? z : 0x9E3779B97F4A7C15ull;
}

float randomFloat01() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    uint64_t v = state * 0x2545F4914F6CDD1Dull;
    // 24 bits divided by 2^24 - 1 so that 1.0 itself can occur, as callers expect.
    return static_cast<float>(v >> 40) / 16777215.0f;
}

}  // namespace engine
