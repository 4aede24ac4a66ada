#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Affine.h"
#include "engine/core/Types.h"

namespace engine {

// The pixels a renderer draws from: RGBA (straight alpha), top row first. A renderer may keep its own
// copy (a device texture) in the backend slot; whoever owns the pixels calls backendRelease when they
// go. The scene's textures are these, so drawing needs nothing of the scene graph.
class TexturePixels {
public:
    TexturePixels() : serial_(nextSerial()) {}
    virtual ~TexturePixels() = default;
    // Different for every texture the process makes: a renderer that remembers what it drew tells a
    // texture from a later one at the same address by it.
    uint64_t serial() const { return serial_; }
    // Known before the pixels are: an image file's header gives them.
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // width x height x 4 bytes, or none when the image could not be decoded. An image read from a file
    // is decoded here, on the first read: a run that never draws never pays for it.
    const std::vector<uint8_t>& pixels() const {
        if (undecoded_) decode();
        return pixels_;
    }
    // Frees the decoded pixels once a renderer holds its own copy, when they can be decoded again on the
    // next read (an image read from a file): the pixels then live once, in the renderer.
    void releasePixels() const {
        if (!canDecodeAgain()) return;
        std::vector<uint8_t>().swap(pixels_);
        undecoded_ = true;
    }
    void* backendHandle = nullptr;
    void (*backendRelease)(void*) = nullptr;

protected:
    TexturePixels(const TexturePixels&) = delete;
    TexturePixels& operator=(const TexturePixels&) = delete;
    // Fills pixels_ (or leaves it empty) and clears undecoded_.
    virtual void decode() const { undecoded_ = false; }
    virtual bool canDecodeAgain() const { return false; }
    int width_ = 0, height_ = 0;
    mutable bool undecoded_ = false;
    mutable std::vector<uint8_t> pixels_;

private:
    static uint64_t nextSerial() {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }
    uint64_t serial_;
};

// Draws into a frame of the design size (y up). The transform maps a quad's local space (0..w, 0..h)
// into design coordinates. A renderer may hold a frame's draws until it ends, so a texture drawn must
// live until then; what it shows may only be known (and read back) once endFrame has run.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const Color& clear) = 0;
    // The sub-rectangle `src` of the texture (pixels, y down from the top of the image), drawn as a quad
    // of src.size in local space. The tint multiplies red, green and blue. Nodes carry their alpha as
    // `opacity`, so the alpha of `tint` and `color` is not applied again.
    virtual void drawTexture(const TexturePixels* texture, const Rect& src, const Affine& world,
                             float opacity, const Color& tint) = 0;
    virtual void fillRect(const Affine& world, const Size& size, const Color& color, float opacity) = 0;
    // Until the matching popClip, draws reach only the part of the frame inside `rect` (design
    // coordinates, axis-aligned) and inside every clip pushed before it. beginFrame drops any clip left.
    // A renderer that keeps no pixels may ignore clips.
    virtual void pushClip(const Rect& /*rect*/) {}
    virtual void popClip() {}
    virtual void endFrame() = 0;
    // The last frame as RGBA rows, top row first; false when this renderer keeps no pixels.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

// The nested clips of a renderer: each entry is the rectangle in force, already intersected with the
// ones below it. An empty intersection has zero size (at the point where the two would meet).
class ClipStack {
public:
    void push(const Rect& rect) {
        if (stack_.empty()) {
            stack_.push_back(normalised(rect));
            return;
        }
        const Rect& outer = stack_.back();
        const Rect r = normalised(rect);
        const float x0 = std::max(outer.getMinX(), r.getMinX()), x1 = std::min(outer.getMaxX(), r.getMaxX());
        const float y0 = std::max(outer.getMinY(), r.getMinY()), y1 = std::min(outer.getMaxY(), r.getMaxY());
        stack_.push_back(Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)));
    }
    // An unmatched pop is ignored.
    void pop() {
        if (!stack_.empty()) stack_.pop_back();
    }
    // The capacity stays, so that frames after the first do not allocate.
    void clear() { stack_.clear(); }
    bool empty() const { return stack_.empty(); }
    // The rectangle in force; only while !empty().
    const Rect& top() const { return stack_.back(); }

private:
    static Rect normalised(const Rect& r) {
        Rect n = r;
        if (n.size.width < 0) n.origin.x += n.size.width, n.size.width = -n.size.width;
        if (n.size.height < 0) n.origin.y += n.size.height, n.size.height = -n.size.height;
        return n;
    }
    std::vector<Rect> stack_;
};

// Draws nothing (builds without a drawing backend, and runs that need no pictures).
class NullRenderer : public Renderer {
public:
    void beginFrame(const Color&) override {}
    void drawTexture(const TexturePixels*, const Rect&, const Affine&, float, const Color&) override {}
    void fillRect(const Affine&, const Size&, const Color&, float) override {}
    void pushClip(const Rect&) override {}
    void popClip() override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

}  // namespace engine
