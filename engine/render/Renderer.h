#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Affine.h"
#include "engine/core/Types.h"

namespace engine {

class Texture;

// Draws into a frame of the design size (y up). The transform maps a quad's local space (0..w, 0..h)
// into design coordinates.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Color& clear) = 0;
    // The sub-rectangle `src` of the texture (pixels, y down from the top of the image), drawn as a quad
    // of src.size in local space. The tint multiplies red, green and blue. Nodes carry their alpha as
    // `opacity`, so the alpha of `tint` and `color` is not applied again.
    virtual void drawTexture(const Texture* texture, const Rect& src, const Affine& world, float opacity,
                             const Color& tint) = 0;
    virtual void fillRect(const Affine& world, const Size& size, const Color& color, float opacity) = 0;
    virtual void endFrame() = 0;
    // The last frame as RGBA rows, top row first; false when this renderer keeps no pixels.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

// Draws nothing (builds without a drawing backend, and runs that need no pictures).
class NullRenderer : public Renderer {
public:
    void beginFrame(const Color&) override {}
    void drawTexture(const Texture*, const Rect&, const Affine&, float, const Color&) override {}
    void fillRect(const Affine&, const Size&, const Color&, float) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

}  // namespace engine
