#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Label;
}

namespace engine::ui {

// Plain text, drawn with the default bitmap font (engine::Label::getDefaultFontFile()). The widget's
// content size follows the text, so its anchor point aligns it.
class Text : public Widget {
public:
    static Text* create(const std::string& text = "");
    ~Text() override;

    void setString(const std::string& text);
    const std::string& getString() const;
    // Kept for the scene file; the bitmap font has one size.
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }
    Label* getLabel() const { return label_; }

    const char* kindName() const override { return "Text"; }

    Text();

protected:
    void fitLabel();
    Label* label_ = nullptr;
    float fontSize_ = 20;
};

}  // namespace engine::ui
