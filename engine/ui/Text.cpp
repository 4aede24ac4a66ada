/*
 * Wraps a label as a child and copies its content size to the widget after each setString, so that
 * anchor and hit area follow the text.
 */
#include "engine/ui/Text.h"

#include "engine/scene/Label.h"

namespace engine::ui {

Text* Text::create(const std::string& text) {
    Text* t = createAndInit<Text>();
    t->setString(text);
    return t;
}

Text::Text() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    label_ = Label::createWithBMFont(Label::getDefaultFontFile(), "");
    label_->retain();
    // Puts the label's lower left corner at the widget's origin.
    label_->setAnchorPoint(Vec2(0, 0));
    addChild(label_);
}

Text::~Text() {
    label_->release();
}

void Text::setString(const std::string& text) {
    label_->setString(text);
    fitLabel();
}

const std::string& Text::getString() const {
    return label_->getString();
}

void Text::fitLabel() {
    setContentSize(label_->getContentSize());
}

}  // namespace engine::ui
