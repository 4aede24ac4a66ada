/*
 * Builds sprites, and draws them and one-colour layers through the renderer. The factories go
 * through createAndInit and then setTexture, which holds one reference on the texture and sizes
 * the node to the whole image. A rectangle given by the caller is set after that, so it replaces
 * the full-image one.
 */
#include "engine/scene/Sprite.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace engine {

Sprite* Sprite::create() {
    return createAndInit<Sprite>();
}

Sprite* Sprite::create(const std::string& file) {
    Sprite* s = create();
    s->setTexture(TextureCache::getInstance()->addImage(file));
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    Sprite* s = create();
    s->setTexture(texture);
    return s;
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    Sprite* s = createWithTexture(texture);
    s->setTextureRect(rect);
    return s;
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

void Sprite::setTexture(Texture* texture) {
    // Retained before the old one is released, so that setting the texture already held cannot
    // destroy it in between.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    if (texture_)
        setTextureRect(
            Rect(0, 0, static_cast<float>(texture_->getWidth()), static_cast<float>(texture_->getHeight())));
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::draw(Renderer* renderer, const Affine& world, float opacity) {
    if (texture_ && renderer) renderer->drawTexture(texture_, rect_, world, opacity, color_);
}

void LayerColor::draw(Renderer* renderer, const Affine& world, float opacity) {
    if (renderer) renderer->fillRect(world, contentSize_, color_, opacity);
}

}  // namespace engine
