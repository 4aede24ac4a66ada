#include "engine/scene/Label.h"

#include "engine/scene/BitmapFont.h"

namespace engine {

namespace {
std::string& defaultFontFile() {
    static std::string file = "fonts/default_text.fnt";
    return file;
}
}  // namespace

void Label::setDefaultFontFile(const std::string& fontFile) {
    defaultFontFile() = fontFile;
}

const std::string& Label::getDefaultFontFile() {
    return defaultFontFile();
}

Label* Label::createWithBMFont(const std::string& fontFile, const std::string& text) {
    Label* label = createAndInit<Label>();
    label->setBMFontFilePath(fontFile.empty() ? getDefaultFontFile() : fontFile);
    label->setString(text);
    return label;
}

Label::~Label() {
    if (font_) font_->release();
}

bool Label::setBMFontFilePath(const std::string& fontFile) {
    fontFile_ = fontFile;
    BitmapFont* font = BitmapFont::load(fontFile);
    if (font) font->retain();
    if (font_) font_->release();
    font_ = font;
    relayout();
    return font_ != nullptr;
}

void Label::setString(const std::string& text) {
    text_ = text;
    relayout();
}

void Label::relayout() {
    setContentSize(font_ ? font_->measure(text_) : Size());
}

// TODO(fonts): glyph quads through the renderer.
void Label::draw(Renderer*, const Affine&, float) {}

}  // namespace engine
