/*
 * Wraps a bitmap-font label as a child; the label holds the text and font name, and each change of
 * either through the widget copies the label's new size to it.
 */
#include "engine/ui/TextBMFont.h"

#include "engine/scene/Label.h"

namespace engine::ui {

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    TextBMFont* t = createAndInit<TextBMFont>();
    // An empty name keeps the default font from the constructor.
    if (!fntFile.empty()) t->setFntFile(fntFile);
    t->setString(text);
    return t;
}

TextBMFont::TextBMFont() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    label_ = Label::createWithBMFont(Label::getDefaultFontFile(), "");
    label_->retain();
    label_->setAnchorPoint(Vec2(0, 0));
    addChild(label_);
}

TextBMFont::~TextBMFont() {
    label_->release();
}

void TextBMFont::setFntFile(const std::string& fntFile) {
    label_->setBMFontFilePath(fntFile);
    // Another font can change the size of the same text.
    fitLabel();
}

const std::string& TextBMFont::getFntFile() const {
    return label_->getBMFontFilePath();
}

void TextBMFont::setString(const std::string& text) {
    label_->setString(text);
    fitLabel();
}

const std::string& TextBMFont::getString() const {
    return label_->getString();
}

void TextBMFont::fitLabel() {
    setContentSize(label_->getContentSize());
}

}  // namespace engine::ui
