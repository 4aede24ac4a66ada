/*
 * Turns PNG files and raw pixels into textures and keeps one texture per resolved path. A file
 * goes through two stages: createFromFile parses only the header and counts the decoded size
 * against the shared budget, and decode later makes the pixels from the kept file bytes. The count
 * goes down again only when the texture is destroyed.
 */
#include "engine/scene/Texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"

namespace engine {

namespace {
size_t decodedInUse = 0;
}  // namespace

size_t Texture::decodedBytes() {
    return decodedInUse;
}

Texture::~Texture() {
    if (backendRelease && backendHandle) backendRelease(backendHandle);
    // Zero for textures made by createFromPixels, which are not counted.
    decodedInUse -= budgeted_;
}

Texture* Texture::createFromPixels(int width, int height, std::vector<uint8_t> rgba) {
    // The cast makes the product size_t rather than int; 2 x 3 pixels need exactly 24 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return nullptr;
    auto* t = new Texture();
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    t->autorelease();
    return t;
}

Texture* Texture::createFromFile(const std::string& fullPath) {
    std::string bytes, refused;
    if (!FileUtils::readWholeFile(fullPath, bytes, FileKind::Image, &refused) || bytes.empty()) {
        if (!refused.empty()) log("image: %s %s", fullPath.c_str(), refused.c_str());
        return nullptr;
    }
    if (bytes.size() > 0x7fffffff) return nullptr;
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    int w = 0, h = 0, n = 0;
    if (!stbi_info_from_memory(raw, static_cast<int>(bytes.size()), &w, &h, &n)) {
        log("image: %s cannot be decoded (%s)", fullPath.c_str(), stbi_failure_reason());
        return nullptr;
    }
    // A few bytes can claim a picture of gigabytes, which the decoder would try to allocate before it
    // finds the data missing.
    if (w > kMaxImageSide || h > kMaxImageSide) {
        log("image: %s claims %d x %d pixels (at most %d x %d)", fullPath.c_str(), w, h, kMaxImageSide,
            kMaxImageSide);
        return nullptr;
    }
    const size_t decoded = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    // Every addition to the count has passed this test, so the count stays within the budget and
    // the subtraction cannot wrap. A 1024 x 1024 image takes 4 MiB and fits while at most 124 MiB
    // are in use.
    if (decoded > kDecodedBudget - decodedInUse) {
        log("image: %s is %d x %d pixels, %zu MiB decoded, past the %zu MiB budget of all images (%zu MiB "
            "in use)",
            fullPath.c_str(), w, h, decoded >> 20, kDecodedBudget >> 20, decodedInUse >> 20);
        return nullptr;
    }
    auto* t = new Texture();
    t->budgeted_ = decoded;
    decodedInUse += decoded;
    t->width_ = w;
    t->height_ = h;
    t->path_ = fullPath;
    t->encoded_ = std::move(bytes);
    t->undecoded_ = true;
    t->autorelease();
    return t;
}

void Texture::decode() const {
    undecoded_ = false;
    const auto* raw = reinterpret_cast<const unsigned char*>(encoded_.data());
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load_from_memory(raw, static_cast<int>(encoded_.size()), &w, &h, &n, 4);
    // The budget was counted from the header's size, so pixels of another size are refused;
    // pixels_ is then left as it was.
    if (!data || w != width_ || h != height_) {
        log("image: %s cannot be decoded (%s)", path_.c_str(),
            data ? "size differs from its header" : stbi_failure_reason());
    } else {
        pixels_.assign(data, data + static_cast<size_t>(w) * h * 4);
    }
    stbi_image_free(data);
    decodedOnce_ = true;
}

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();  // never destroyed: safe to use during exit
    return cache;
}

Texture* TextureCache::addImage(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) {
        log("image: %s not found", file.c_str());
        return nullptr;
    }
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
    Texture* t = Texture::createFromFile(full);
    if (!t) return nullptr;
    // The new texture is autoreleased; this reference keeps it alive for the cache.
    t->retain();
    textures_[full] = t;
    return t;
}

void TextureCache::removeAll() {
    // Drops only the cache's references: a texture that a sprite still holds lives on and stays
    // counted, and loading its path again makes a second one, counted too.
    for (auto& [path, t] : textures_) t->release();
    textures_.clear();
}

}  // namespace engine
