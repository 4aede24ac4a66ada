#pragma once

#include <cstdint>

namespace engine {

// The engine's one random source: reproducible for a given seed.
void seedRandom(uint64_t seed);
// A float in [0, 1], both ends included.
float randomFloat01();

}  // namespace engine
