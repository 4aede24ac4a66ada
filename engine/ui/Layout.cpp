/*
 * Paints a panel's backdrop in two layers, a solid fill and then an image over it, and holds the
 * image's texture until it is replaced or the panel is destroyed.
 */
#include "engine/ui/Layout.h"

#include "engine/ui/Draw.h"

namespace engine::ui {

Layout* Layout::create() {
    return createAndInit<Layout>();
}

Layout::~Layout() {
    detail::holdTexture(image_, nullptr);
}

void Layout::setBackGroundImage(const std::string& file) {
    imageFile_ = file;
    detail::holdTexture(image_, detail::loadImage(file));
}

void Layout::draw(Renderer* renderer, const Affine& world, float opacity) {
    if (!renderer) return;
    // The colour's alpha scales the opacity: alpha 51 at opacity 0.5 fills at 0.1.
    if (colorType_ == BackGroundColorType::SOLID)
        renderer->fillRect(world, contentSize_, backGroundColor_,
                           opacity * static_cast<float>(backGroundColor_.a) / 255.0f);
    if (image_)
        detail::drawStretched(renderer, image_, detail::wholeTexture(image_), world, contentSize_, opacity,
                              color_);
}

}  // namespace engine::ui
