/*
 * Draws a rectangle of one held texture, stretched to the content size.
 */
#include "engine/ui/ImageView.h"

#include "engine/ui/Draw.h"

namespace engine::ui {

ImageView* ImageView::create() {
    return createAndInit<ImageView>();
}

ImageView* ImageView::create(const std::string& file) {
    ImageView* v = create();
    v->loadTexture(file);
    return v;
}

ImageView::ImageView() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

ImageView::~ImageView() {
    detail::holdTexture(texture_, nullptr);
}

void ImageView::loadTexture(const std::string& file) {
    file_ = file;
    detail::holdTexture(texture_, detail::loadImage(file));
    // Resets any earlier rectangle, so call setTextureRect after loading. If loading fails, the
    // old rectangle and size stay but nothing is drawn.
    if (texture_) setTextureRect(detail::wholeTexture(texture_));
}

void ImageView::setTextureRect(const Rect& rect) {
    rect_ = rect;
    // A content size set later stretches the image: a 32x32 rectangle in a 64x32 box is drawn at
    // twice its width.
    setContentSize(rect.size);
}

void ImageView::draw(Renderer* renderer, const Affine& world, float opacity) {
    if (texture_) detail::drawStretched(renderer, texture_, rect_, world, contentSize_, opacity, color_);
}

}  // namespace engine::ui
