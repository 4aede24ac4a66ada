#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Texture;
}

namespace engine::ui {

// A panel: a widget with an optional solid background colour and an optional background image, both
// stretched over its content size.
class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID };

    static Layout* create();
    ~Layout() override;

    void setBackGroundColorType(BackGroundColorType type) { colorType_ = type; }
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    void setBackGroundColor(const Color& color) { backGroundColor_ = color; }
    const Color& getBackGroundColor() const { return backGroundColor_; }
    // An empty name removes the image; a missing image leaves none (the cache logs it).
    void setBackGroundImage(const std::string& file);
    const std::string& getBackGroundImageFile() const { return imageFile_; }

    // Children draw only inside the panel (its world bounding box when it is turned), and touches
    // outside it do not reach them. Default: off for a panel, on for a list view.
    void setClippingEnabled(bool clip) { clipping_ = clip; }
    bool isClippingEnabled() const override { return clipping_; }

    void draw(Renderer* renderer, const Affine& world, float opacity) override;
    const char* kindName() const override { return "Layout"; }

protected:
    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    Color backGroundColor_;
    std::string imageFile_;
    Texture* image_ = nullptr;
    bool clipping_ = false;
};

}  // namespace engine::ui
