#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Texture;

// One glyph of a bitmap font: its rectangle on a page (pixels, y down), where it sits relative to the pen
// (offset from the top of the line) and how far the pen moves after it.
struct BitmapGlyph {
    Rect rect;
    float xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0;
};

// A font in the BMFont text format (.fnt with its page images), loaded once per resolved path.
class BitmapFont : public Ref {
public:
    // nullptr when the file is missing (no log line) or malformed (one log line naming the file).
    static BitmapFont* load(const std::string& file);
    // Forgets every loaded font (tests, asset-root changes).
    static void purgeCache();

    const BitmapGlyph* glyph(int codepoint) const;
    float kerning(int first, int second) const;
    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    Texture* getPage(int index) const;
    // Width of the widest line and height of all lines of `text`, in font pixels.
    Size measure(const std::string& text) const;

    ~BitmapFont() override;

private:
    float lineHeight_ = 0, base_ = 0;
    std::unordered_map<int, BitmapGlyph> glyphs_;
    std::unordered_map<long long, float> kerning_;
    std::vector<Texture*> pages_;
};

}  // namespace engine
