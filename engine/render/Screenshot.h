#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes RGBA rows (top row first) as a PNG file. False when the size does not match the pixels or the
// file cannot be written.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
