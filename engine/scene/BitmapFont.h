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
    // Reads the font as load() does, without logging and without caching; false with the fault
    // ("missing page 1", "glyph 65 lies outside its page", ...) when the font would be refused.
    static bool validate(const std::string& file, std::string& fault);
    // Forgets every loaded font (tests, asset-root changes).
    static void purgeCache();

    const BitmapGlyph* glyph(int codepoint) const;
    float kerning(int first, int second) const;
    bool hasKerning() const { return !kerning_.empty(); }
    float getLineHeight() const { return lineHeight_; }
    float getBase() const { return base_; }
    Texture* getPage(int index) const;
    int getPageCount() const { return static_cast<int>(pages_.size()); }
    // Width of the widest line and height of all lines of `text`, in font pixels. A line is as wide as
    // its pen travel, or as far as its last glyph's ink reaches when that is further.
    Size measure(const std::string& text) const;

    ~BitmapFont() override;

private:
    BitmapFont() = default;
    // A new font with one reference owned by the caller, or nullptr with the fault.
    static BitmapFont* parse(const std::string& fullPath, std::string& fault);

    float lineHeight_ = 0, base_ = 0;
    std::unordered_map<int, BitmapGlyph> glyphs_;
    std::unordered_map<long long, float> kerning_;
    std::vector<Texture*> pages_;
    // Printable text is looked up every time a label changes; spare it the hash.
    const BitmapGlyph* ascii_[128] = {};
};

// Decodes one code point of UTF-8 at `i` and moves `i` past it. A byte that does not start a valid
// sequence is taken as a code point of its own value, so no text is ever skipped without a trace.
int nextCodepoint(const std::string& text, size_t& i);

}  // namespace engine
