#pragma once

#include "engine/core/Affine.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Texture.h"

namespace engine::ui::detail {

// Draws the texture rectangle `src` stretched over a local box of `size`.
inline void drawStretched(Renderer* renderer, const Texture* texture, const Rect& src, const Affine& world,
                          const Size& size, float opacity, const Color& tint) {
    if (!renderer || !texture || src.size.width <= 0 || src.size.height <= 0) return;
    if (size.width == src.size.width && size.height == src.size.height) {
        renderer->drawTexture(texture, src, world, opacity, tint);
        return;
    }
    Affine stretch = world * Affine::scaling(size.width / src.size.width, size.height / src.size.height);
    renderer->drawTexture(texture, src, stretch, opacity, tint);
}

inline Rect wholeTexture(const Texture* texture) {
    return texture
               ? Rect(0, 0, static_cast<float>(texture->getWidth()), static_cast<float>(texture->getHeight()))
               : Rect();
}

// Swaps a held texture for another, keeping one reference on the new one.
inline void holdTexture(Texture*& slot, Texture* texture) {
    if (texture) texture->retain();
    if (slot) slot->release();
    slot = texture;
}

// The cached image of a file, or nullptr for "" or a file that cannot be read (logged by the cache).
inline Texture* loadImage(const std::string& file) {
    return file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
}

}  // namespace engine::ui::detail
