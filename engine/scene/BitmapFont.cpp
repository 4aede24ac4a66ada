#include "engine/scene/BitmapFont.h"

namespace engine {

// TODO(fonts): the .fnt reader and the cache.
BitmapFont* BitmapFont::load(const std::string&) {
    return nullptr;
}

void BitmapFont::purgeCache() {}

BitmapFont::~BitmapFont() = default;

const BitmapGlyph* BitmapFont::glyph(int codepoint) const {
    auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BitmapFont::kerning(int, int) const {
    return 0;
}

Texture* BitmapFont::getPage(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

Size BitmapFont::measure(const std::string&) const {
    return Size();
}

}  // namespace engine
