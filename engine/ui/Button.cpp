/*
 * Picks one of three images from the enabled and highlighted state and draws it stretched over the
 * content size. Each load stores the file name and a counted texture reference under the same
 * index, and both drawing and getShownFile go through shownIndex, so they agree on the image.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Draw.h"

namespace engine::ui {

namespace {
// These values index files_ and textures_; the header's getters rely on the same order, 0 to 2.
enum { kNormal, kPressed, kDisabled };
// A disabled button without its own image is drawn greyed.
const Color kGreyed(128, 128, 128);
}  // namespace

Button* Button::create() {
    return createAndInit<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* b = create();
    b->loadTextures(normal, pressed, disabled);
    return b;
}

Button::Button() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchEnabled(true);
}

Button::~Button() {
    for (Texture*& t : textures_) detail::holdTexture(t, nullptr);
}

void Button::load(int index, const std::string& file) {
    files_[index] = file;
    detail::holdTexture(textures_[index], detail::loadImage(file));
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& file) {
    load(kNormal, file);
    // A failed load leaves the earlier content size in place.
    if (textures_[kNormal]) setContentSize(detail::wholeTexture(textures_[kNormal]).size);
}

void Button::loadTexturePressed(const std::string& file) {
    load(kPressed, file);
}

void Button::loadTextureDisabled(const std::string& file) {
    load(kDisabled, file);
}

int Button::shownIndex() const {
    // Disabled wins over pressed: a highlighted but disabled button without a disabled image gets
    // kNormal.
    if (!enabled_ && textures_[kDisabled]) return kDisabled;
    if (enabled_ && highlighted_ && textures_[kPressed]) return kPressed;
    return kNormal;
}

const std::string& Button::getShownFile() const {
    return files_[shownIndex()];
}

void Button::draw(Renderer* renderer, const Affine& world, float opacity) {
    int i = shownIndex();
    const Texture* t = textures_[i];
    if (!t) return;
    // Grey replaces color_ only when the disabled state fell back to another image.
    Color tint = (!enabled_ && i != kDisabled) ? kGreyed : color_;
    detail::drawStretched(renderer, t, detail::wholeTexture(t), world, contentSize_, opacity, tint);
}

}  // namespace engine::ui
