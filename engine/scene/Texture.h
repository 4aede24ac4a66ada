#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

namespace engine {

// An RGBA image in memory (straight alpha), top row first.
class Texture : public Ref, public TexturePixels {
public:
    // Larger images are refused before decoding: no asset needs more, and a phone could not hold it.
    static constexpr int kMaxImageSide = 8192;
    // All images read from files together may take at most this much once decoded (4 bytes a pixel),
    // counted from their headers before any is decoded; an image that would pass it is not loaded, as
    // if it were missing. The shipped game's images all together take 28.7 MiB.
    static constexpr size_t kDecodedBudget = size_t{128} << 20;
    // What the images read from files and still alive take, decoded.
    static size_t decodedBytes();
    // Reads the file and its header; the pixels are decoded on first use. nullptr (with one log line)
    // when the file is missing or its header is not a PNG's. A fault in the data past the header is
    // logged when the pixels are first asked for, and the image then has none.
    static Texture* createFromFile(const std::string& fullPath);
    static Texture* createFromPixels(int width, int height, std::vector<uint8_t> rgba);
    ~Texture() override;

private:
    void decode() const override;
    bool canDecodeAgain() const override { return decodedOnce_ && !pixels_.empty(); }
    std::string path_;
    size_t budgeted_ = 0;  // of the decoded budget, given back when the image goes
    // The file's bytes, kept once decoded so that the pixels can be let go after a renderer copied them.
    std::string encoded_;
    mutable bool decodedOnce_ = false;
};

// Loads each image once, by its resolved path.
class TextureCache {
public:
    static TextureCache* getInstance();
    // nullptr (with one log line) when the image is missing or cannot be decoded.
    Texture* addImage(const std::string& file);
    void removeAll();
    // removeAll() (tests).
    void resetForTesting() { removeAll(); }

private:
    std::unordered_map<std::string, Texture*> textures_;
};

}  // namespace engine
