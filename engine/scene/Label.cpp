/*
 * Lays text out as one quad per glyph that has an area, and draws those quads from the font's
 * pages. A change of font or text runs the layout, which rebuilds the quads and sets the content
 * size; drawing only reads the result, so new code that changes either has to run the layout too.
 * The label holds its own reference to the font, which keeps the page numbers in its quads usable
 * after the font cache is purged.
 */
#include "engine/scene/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Texture.h"

namespace engine {

namespace {
std::string& defaultFontFile() {
    static std::string file = "fonts/default_text.fnt";
    return file;
}
}  // namespace

void Label::setDefaultFontFile(const std::string& fontFile) {
    // Affects only labels created afterwards; the name is looked up once, at creation.
    defaultFontFile() = fontFile;
}

const std::string& Label::getDefaultFontFile() {
    return defaultFontFile();
}

Label* Label::createWithBMFont(const std::string& fontFile, const std::string& text) {
    Label* label = createAndInit<Label>();
    // The font goes first, while the text is still empty, so the glyphs are laid out only once, in
    // setString.
    label->setBMFontFilePath(fontFile.empty() ? getDefaultFontFile() : fontFile);
    label->setString(text);
    return label;
}

Label::~Label() {
    if (font_) font_->release();
}

bool Label::setBMFontFilePath(const std::string& fontFile) {
    // Without a loaded font the same name goes through load again, so a label can recover after
    // the cache is purged.
    if (font_ && fontFile == fontFile_) return true;
    fontFile_ = fontFile;
    BitmapFont* font = BitmapFont::load(fontFile);
    // Two names can resolve to the same cached font, so the new reference is taken before the old
    // one is dropped.
    if (font) font->retain();
    if (font_) font_->release();
    font_ = font;
    relayout();
    return font_ != nullptr;
}

void Label::setString(const std::string& text) {
    // The HUD sets its counters every frame, mostly to the text they already show.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::relayout() {
    quads_.clear();
    lineWidths_.clear();
    if (!font_ || text_.empty()) {
        setContentSize(Size());
        return;
    }
    // First pass: glyphs left-aligned, each line's y measured down from its own top.
    float pen = 0, ink = 0;
    int prev = -1, line = 0;
    for (size_t i = 0; i < text_.size();) {
        const int cp = nextCodepoint(text_, i);
        if (cp == '\n') {
            lineWidths_.push_back(std::max(pen, ink));
            pen = ink = 0;
            prev = -1;
            ++line;
            continue;
        }
        const BitmapGlyph* g = font_->glyph(cp);
        if (!g) continue;
        if (prev >= 0) pen += font_->kerning(prev, cp);
        // A glyph without area, such as a space, gets no quad but still moves the pen below.
        if (g->rect.size.width > 0 && g->rect.size.height > 0) {
            Quad q;
            q.src = g->rect;
            // For now y is the distance from the line's top down to the glyph's lower edge:
            // yoffset 4 and height 20 give 24.
            q.pos = Vec2(pen + g->xoffset, g->yoffset + g->rect.size.height);
            q.page = g->page;
            q.line = line;
            quads_.push_back(q);
        }
        ink = std::max(ink, pen + g->xoffset + g->rect.size.width);
        pen += g->xadvance;
        prev = cp;
    }
    lineWidths_.push_back(std::max(pen, ink));

    // The push above guarantees at least one line, so there is always a maximum to read.
    const float width = *std::max_element(lineWidths_.begin(), lineWidths_.end());
    const float lineHeight = font_->getLineHeight();
    const float height = lineHeight * static_cast<float>(lineWidths_.size());
    // Second pass: centre the lines on each other (on whole pixels, so glyphs stay crisp) and turn
    // the offsets from the line's top into y-up positions of each quad's lower edge.
    for (Quad& q : quads_) {
        q.pos.x += std::floor((width - lineWidths_[static_cast<size_t>(q.line)]) / 2);
        // With two lines of 30 the height is 60; a distance of 24 becomes 60 - 0 - 24 = 36 on the
        // first line and 60 - 30 - 24 = 6 on the second.
        q.pos.y = height - lineHeight * static_cast<float>(q.line) - q.pos.y;
    }
    setContentSize(Size(width, height));
}

void Label::draw(Renderer* renderer, const Affine& world, float opacity) {
    if (!renderer || !font_) return;
    for (const Quad& q : quads_)
        renderer->drawTexture(font_->getPage(q.page), q.src, world * Affine::translation(q.pos.x, q.pos.y),
                              opacity, color_);
}

}  // namespace engine
