#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Texture;
}

namespace engine::ui {

// An image file, or a rectangle of it. Loading an image (or setting the rectangle) sets the content size
// to the picture's size; a content size set afterwards stretches the picture.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& file);
    ~ImageView() override;

    // An empty or missing file leaves no picture (the cache logs a missing one) and keeps the name.
    void loadTexture(const std::string& file);
    const std::string& getImageFile() const { return file_; }
    Texture* getTexture() const { return texture_; }
    // Pixels of the image, y down from its top.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }

    void draw(Renderer* renderer, const Affine& world, float opacity) override;
    const char* kindName() const override { return "ImageView"; }

    ImageView();

private:
    std::string file_;
    Texture* texture_ = nullptr;
    Rect rect_;
};

}  // namespace engine::ui
