#pragma once

#include <functional>

#include "engine/runtime/Platform.h"
#include "engine/runtime/SdlPlatform.h"

namespace engine {

// A browser page (WebAssembly): SDL2's canvas, its mouse, fingers and keys read as in the window (the
// same SdlPlatform translates them), and what a page adds to it.
//
// - The frames run from the page's animation frame: runFrames returns at once, and no frame waits.
// - The canvas is the largest rectangle of the design's shape in the page's viewport, at the device's
//   pixel ratio; it is fitted again whenever the viewport or the ratio changes (resize, rotation).
//   The page's stylesheet centres it; touches outside it are not the canvas's.
// - A hidden page is the background call at once (no frames come while it is hidden), a shown one the
//   foreground call; the browser's back (Module.vantrelBacks, counted by the page's history guard) and
//   Escape are the back key.
// - Every save of the settings store is followed by a sync of the data folder to IndexedDB
//   (Module.vantrelSync in the page).
// - Each frame tells the page its number and its step and draw times (Module.vantrelFrame), and the
//   end of the run (Module.vantrelDone).
// Steps: measured for a player; fixed (1/60 s, virtual time, until the script ends) for a run that must
// come out the same as a native headless one.
class WebPlatform final : public Platform {
public:
    enum class Steps { Measured, Fixed };
    explicit WebPlatform(Steps steps);
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    bool init() override;
    bool openWindow(const View* view) override;
    bool beginFrame(Application& app, float& dt) override;
    void endFrame() override;
    void close() override;
    bool runsUntilClosed() const override { return steps_ == Steps::Measured; }
    void setLiveInput(bool on) override { sdl_.setLiveInput(on); }
    void runFrames(const std::function<bool()>& frame, const std::function<void()>& finished) override;

    // Sends the application to the background or brings it back, as the page's visibility says.
    void pageShown(bool shown);

private:
    static void tick(void* self);
    // Fits the canvas to the viewport when its size or pixel ratio changed since the last fit.
    void fit();

    Steps steps_;
    SdlPlatform sdl_;
    double last_ = 0, stepStart_ = 0;  // performance.now(), ms: the last frame, this frame's step
    double viewW_ = 0, viewH_ = 0, ratio_ = 0;
    long frames_ = 0;
    std::function<bool()> frame_;
    std::function<void()> finished_;
};

}  // namespace engine
