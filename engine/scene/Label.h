#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class BitmapFont;

// A line (or lines, split at '\n') of text drawn with a bitmap font. The content size follows the text, so
// the anchor point aligns it. A label whose font cannot be loaded keeps its text and draws nothing.
class Label : public Node {
public:
    static Label* createWithBMFont(const std::string& fontFile, const std::string& text);
    ~Label() override;

    // The font used by labels created without one (plain text widgets).
    static void setDefaultFontFile(const std::string& fontFile);
    static const std::string& getDefaultFontFile();

    bool setBMFontFilePath(const std::string& fontFile);
    const std::string& getBMFontFilePath() const { return fontFile_; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void draw(Renderer* renderer, const Affine& world, float opacity) override;

    Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

    BitmapFont* getFont() const { return font_; }

private:
    // One glyph placed in the label's space (y up): the quad's lower-left corner and its page rectangle.
    struct Quad {
        Rect src;
        Vec2 pos;
        int page = 0;
        int line = 0;
    };
    void relayout();

    std::string fontFile_;
    std::string text_;
    BitmapFont* font_ = nullptr;
    // Reused from one text to the next, so that a label counting up every frame does not allocate.
    std::vector<Quad> quads_;
    std::vector<float> lineWidths_;
};

}  // namespace engine
