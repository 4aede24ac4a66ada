/*
 * Checks an RGBA frame's dimensions against its byte count, then encodes it through
 * stb_image_write, whose implementation is compiled here.
 */
#include "engine/render/Screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace engine {

bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    // Sides stop at 32768, so the int row stride width * 4 below reaches at most 131072.
    if (width <= 0 || height <= 0 || width > (1 << 15) || height > (1 << 15)) return false;
    if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine
