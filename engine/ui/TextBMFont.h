#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Label;
}

namespace engine::ui {

// A bitmap-font label as a widget. The content size follows the text, so the anchor point aligns it
// (0.5, 0.5 centres it on its position, 0, 0.5 left-aligns it). A missing font keeps the text and draws
// nothing.
class TextBMFont : public Widget {
public:
    static TextBMFont* create(const std::string& text = "", const std::string& fntFile = "");
    ~TextBMFont() override;

    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const;
    void setString(const std::string& text);
    const std::string& getString() const;
    Label* getLabel() const { return label_; }

    const char* kindName() const override { return "TextBMFont"; }

    TextBMFont();

private:
    void fitLabel();
    Label* label_ = nullptr;
};

}  // namespace engine::ui
