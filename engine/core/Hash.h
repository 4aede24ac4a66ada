#pragma once

#include <cstdint>
#include <string>

namespace engine {

// FNV-1a, 64 bits: a stable hash of bytes, the same on every platform and build.
inline uint64_t fnv1a64(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace engine
