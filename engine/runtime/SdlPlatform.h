#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/runtime/Platform.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Application;
class SdlRenderer;
class View;

// The window of a desk and the screen of a phone: SDL2 video and events, the mouse or the first finger
// as the single touch, measured time paced to about 60 frames a second. The window can be resized: the
// whole design area is stretched over it, and touches map back to design coordinates at any size.
// Minimising it (a phone app going away) sends the application to the background, restoring it brings
// the application back; Escape (a phone's back key) is the back request; F12 writes a PNG of the window
// beside the settings file. Only builds with SDL2 have it (VANTREL_HAVE_SDL).
class SdlPlatform final : public Platform {
public:
    SdlPlatform();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Starts SDL and installs the SDL_mixer backend when this build has it.
    bool init() override;
    // A resizable window of the view's frame size times its zoom, with the view's title.
    bool openWindow(const View* view) override;
    bool beginFrame(Application& app, float& dt) override;
    void endFrame() override;
    void close() override;
    bool runsUntilClosed() const override { return true; }
    void setLiveInput(bool on) override { liveInput_ = on; }

    // One input of the window, in window points (y down).
    struct Input {
        enum class Kind { Press, Motion, Release, Minimise, Restore, Close, Back, Screenshot };
        Kind kind;
        float x = 0, y = 0;
    };
    // Turns a window input into the single touch (the left button or the first finger held down), the
    // life-cycle calls and the back request.
    void handle(const Input& input, Application& app);
    // Translates one SDL event (mouse, finger, key, window and phone life-cycle events) into the input
    // it means; false for events of no meaning here, and for the player's input while live input is off.
    bool translate(const SDL_Event& event, Input& input);
    bool isClosed() const { return closed_; }
    bool isInBackground() const { return background_; }
    SDL_Window* window() const { return window_; }
    // A modal error box of its own, before or without a window; quietly nothing where no display answers.
    static void showErrorBox(const std::string& text);

    // The longest step one frame gets: a long stall (a dragged window, a debugger) must not pass as
    // one giant step.
    static constexpr double kMaxStep = 1.0 / 15.0;

private:
    void windowSize(float& w, float& h) const;
    void writeScreenshot();

    bool pressed_ = false, background_ = false, closed_ = false, liveInput_ = true;
    bool fingerDown_ = false;
    int64_t finger_ = 0;  // the finger that holds the touch
    bool sdlStarted_ = false, screenshotPending_ = false;
    uint64_t last_ = 0, frameStart_ = 0;  // performance counter: the last beginFrame, the frame's start
    double frequency_ = 0;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace engine
