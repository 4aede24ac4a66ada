#pragma once

#include <memory>

#include "engine/render/Renderer.h"

struct SDL_Window;

namespace engine {

// Draws through SDL2: into an offscreen RGBA surface (no display needed) or into a window. The design
// area (y up) fills the largest rectangle of its own shape in the output, centred, so that it is never
// stretched out of shape; the rest of the output (a fullscreen window's sides) keeps the frame's clear
// colour and takes no draws. Only builds with SDL2 have it (VANTREL_HAVE_SDL).
class SdlRenderer : public Renderer {
public:
    // A frame of width x height pixels. nullptr, with one log line, when SDL cannot make it.
    static std::unique_ptr<SdlRenderer> createOffscreen(int width, int height, const Size& design);
    // Draws into the window and shows each frame when it ends. The window must outlive the renderer.
    static std::unique_ptr<SdlRenderer> createForWindow(SDL_Window* window, const Size& design);
    ~SdlRenderer() override;

    void beginFrame(const Color& clear) override;
    void drawTexture(const TexturePixels* texture, const Rect& src, const Affine& world, float opacity,
                     const Color& tint) override;
    void fillRect(const Affine& world, const Size& size, const Color& color, float opacity) override;
    void pushClip(const Rect& rect) override;
    void popClip() override;
    void endFrame() override;
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;

    // A window's frame is read back only when asked for, since that costs a copy from the device.
    void setKeepFrames(bool keep);
    // Whether the renderer reuses what it drew before (on by default): a frame keeps the pixels of the
    // frame before where the same draws cover them, and draws again only the parts that changed (see
    // FrameCache); a region drawn at another size again is kept at that size. On a GPU, a frame starts
    // from a picture of the leading draws that the frames before it had in common instead. Off, every
    // frame is drawn whole through SDL alone (to compare the two).
    void setReuseDrawing(bool reuse);
    // Of the last frame's draws, how many were not drawn again (the picture of the frame before held them).
    size_t drawsFromPicture() const;
    // The SDL renderer drawing (for reports), and whether it draws on a GPU rather than in software.
    const char* backendName() const;
    bool isAccelerated() const;

    struct Impl;

private:
    explicit SdlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
