#pragma once

#include <memory>

struct SDL_Window;

namespace engine {

class Application;
class SdlRenderer;
class View;

// The desktop window: SDL2 video and events, the mouse as the single touch, and the frame loop with
// measured time. Only builds with SDL2 have it (VANTREL_HAVE_SDL).
class SdlPlatform {
public:
    SdlPlatform();
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Starts SDL and installs the audio backend (silent when there is no sound device). False, with one
    // log line, when there is no display.
    bool init();
    // Opens the window: the view's title, its frame size times its zoom factor; the window's renderer
    // becomes the director's.
    bool openWindow(const View& view);
    // Runs frames until the window is closed or the director ends. Minimising and restoring the window
    // send the application to the background and back.
    void run(Application& app);
    // Takes the window down; the director draws nothing afterwards.
    void close();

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
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace engine
