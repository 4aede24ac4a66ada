/*
 * Draws a background and, while selected, a cross over it, both stretched to the content size. A
 * tap that ends inside flips the state and then reports it to the listener. The box holds a
 * reference on both textures until they are replaced or it is destroyed.
 */
#include "engine/ui/CheckBox.h"

#include "engine/ui/Draw.h"

namespace engine::ui {

CheckBox* CheckBox::create() {
    return createAndInit<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross) {
    CheckBox* c = create();
    c->loadTextures(background, cross);
    return c;
}

CheckBox::CheckBox() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchEnabled(true);
}

CheckBox::~CheckBox() {
    for (Texture*& t : textures_) detail::holdTexture(t, nullptr);
}

void CheckBox::loadTextures(const std::string& background, const std::string& cross) {
    files_[0] = background;
    files_[1] = cross;
    detail::holdTexture(textures_[0], detail::loadImage(background));
    detail::holdTexture(textures_[1], detail::loadImage(cross));
    if (textures_[0]) setContentSize(detail::wholeTexture(textures_[0]).size);
}

void CheckBox::onTouchEndedInside() {
    selected_ = !selected_;
    if (eventCallback_) {
        // Calls a copy, so a listener that replaces eventCallback_ does not destroy the function
        // while it runs. selected_ has already changed, so isSelected() matches the event.
        EventCallback callback = eventCallback_;
        callback(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
    }
}

void CheckBox::draw(Renderer* renderer, const Affine& world, float opacity) {
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && !selected_) break;
        if (const Texture* t = textures_[i])
            detail::drawStretched(renderer, t, detail::wholeTexture(t), world, contentSize_, opacity, color_);
    }
}

}  // namespace engine::ui
