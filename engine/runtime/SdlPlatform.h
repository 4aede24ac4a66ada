#pragma once

#include <cstdint>
#include <memory>

#include "engine/runtime/Platform.h"

struct SDL_Window;

namespace engine {

class Application;
class SdlRenderer;
class View;

// The desktop window: SDL2 video and events, the mouse as the single touch, measured time and about
// 60 frames a second. Minimising and restoring the window send the application to the background and
// back. Only builds with SDL2 have it (VANTREL_HAVE_SDL).
class SdlPlatform final : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Starts SDL and installs the SDL_mixer backend when this build has it.
    bool init() override;
    // The window has the view's title.
    bool openWindow(const View* view) override;
    bool beginFrame(Application& app, float& dt) override;
    void endFrame() override;
    void close() override;
    bool runsUntilClosed() const override { return true; }

    // One input of the window, in window coordinates (y down).
    struct Input {
        enum class Kind { Press, Motion, Release, Minimise, Restore, Close };
        Kind kind;
        int x = 0, y = 0;
    };
    // Turns a window input into the single touch (the left button held down) and the life-cycle calls.
    void handle(const Input& input, Application& app);
    bool isClosed() const { return closed_; }
    bool isInBackground() const { return background_; }

private:
    bool pressed_ = false, background_ = false, closed_ = false;
    bool sdlStarted_ = false;
    uint64_t last_ = 0, frameStart_ = 0;  // performance counter: the last beginFrame, the frame's start
    double frequency_ = 0;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace engine
