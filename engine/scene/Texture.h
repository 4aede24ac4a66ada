#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

// An RGBA image in memory (straight alpha), top row first.
class Texture : public Ref {
public:
    // Larger images are refused before decoding: no asset needs more, and a phone could not hold it.
    static constexpr int kMaxImageSide = 8192;
    static Texture* createFromFile(const std::string& fullPath);
    static Texture* createFromPixels(int width, int height, std::vector<uint8_t> rgba);
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Renderers may keep their own copy here (e.g. a device texture).
    void* backendHandle = nullptr;
    void (*backendRelease)(void*) = nullptr;
    ~Texture() override;

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

// Loads each image once, by its resolved path.
class TextureCache {
public:
    static TextureCache* getInstance();
    // nullptr (with one log line) when the image is missing or cannot be decoded.
    Texture* addImage(const std::string& file);
    void removeAll();

private:
    std::unordered_map<std::string, Texture*> textures_;
};

}  // namespace engine
