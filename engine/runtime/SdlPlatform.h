#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Types.h"
#include "engine/runtime/Platform.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class Application;
class SdlRenderer;
class View;

// The window of a desk and the screen of a phone: SDL2 video and events, the mouse or the first finger
// as the single touch, measured time paced to about 60 frames a second.
//
// On a desk the window behaves as desktop games do. It opens at the largest size of the design's shape
// that fits 85 % of the display's usable height, centred, at the display's full pixel density. It can be
// resized: once the player lets go it snaps back to the design's shape; where the window cannot take
// that shape (fullscreen, maximised, or until the snap) the design area is the largest rectangle of its
// shape, centred, and touches outside it go nowhere. F11 or Alt+Enter switches fullscreen and back, and
// the choice is kept in the settings (kFullscreenKey). Minimising it (a phone app going away) sends the
// application to the background, restoring it brings the application back; losing the keyboard focus
// is the application's focusLost; Escape (a phone's back key) is the back request; the wheel and Page
// Up / Page Down are scroll requests; F12 writes a PNG of the window beside the settings file and logs
// where. Only builds with SDL2 have it (VANTREL_HAVE_SDL).
class SdlPlatform final : public Platform {
public:
    // Required: a video driver that shows nothing (SDL's "offscreen" or "dummy", as a stale DISPLAY over
    // ssh can end in) makes init fail, with one line naming the display. The game's window requires
    // one; tests that need no picture on a screen do not.
    enum class Display { Required, AnyDriver };
    explicit SdlPlatform(Display display = Display::AnyDriver);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // Starts SDL and installs the SDL_mixer backend when this build has it.
    bool init() override;
    // A resizable window of the opening size with the view's title and icon; fullscreen when the
    // settings say so.
    bool openWindow(const View* view) override;
    bool beginFrame(Application& app, float& dt) override;
    void endFrame() override;
    void close() override;
    bool runsUntilClosed() const override { return true; }
    void setLiveInput(bool on) override { liveInput_ = on; }

    // One input of the window, in window points (y down); for Wheel, y is the notches, up positive.
    struct Input {
        enum class Kind {
            Press,
            Motion,
            Release,
            Minimise,
            Restore,
            Close,
            Back,
            Screenshot,
            FocusLost,
            Wheel,
            PageUp,
            PageDown,
            Fullscreen,
            Resized
        };
        Kind kind;
        float x = 0, y = 0;
    };
    // Turns a window input into the single touch (the left button or the first finger held down), the
    // life-cycle calls and the requests of the keys and the wheel.
    void handle(const Input& input, Application& app);
    // Translates one SDL event (mouse, finger, key, window and phone life-cycle events) into the input
    // it means; false for events of no meaning here, and for the player's input while live input is off.
    bool translate(const SDL_Event& event, Input& input);
    bool isClosed() const { return closed_; }
    bool isInBackground() const { return background_; }
    bool isFullscreen() const;
    SDL_Window* window() const { return window_; }
    // A modal error box of its own, before or without a window; quietly nothing where no display answers.
    static void showErrorBox(const std::string& text);
    // The size the window will snap to once the player has let go of it; (0, 0) when none is due.
    Size pendingSnap() const;

    // The longest step one frame gets: a long stall (a dragged window, a debugger) must not pass as
    // one giant step.
    static constexpr double kMaxStep = 1.0 / 15.0;
    // The share of the display's usable height that the window opens at.
    static constexpr float kOpeningShare = 0.85f;
    // Seconds without a new size, with no mouse button held, before a resized window snaps.
    static constexpr double kSnapQuiet = 0.2;
    // The settings key that keeps the fullscreen choice (a boolean, default false).
    static constexpr const char* kFullscreenKey = "FULLSCREEN";

private:
    void windowSize(float& w, float& h) const;
    // A window point in design coordinates (y up), through the centred design area; false when the
    // point lies outside that area.
    bool toDesign(float x, float y, Vec2& design) const;
    void writeScreenshot();
    void setFullscreen(bool on);
    void loadIcon(const View& view);
    // The resized window is given the design's shape once the player has let go.
    void snapWhenLetGo();

    Display display_;
    bool pressed_ = false, background_ = false, closed_ = false, liveInput_ = true;
    bool fingerDown_ = false;
    int64_t finger_ = 0;  // the finger that holds the touch
    bool sdlStarted_ = false, screenshotPending_ = false;
    uint64_t last_ = 0, frameStart_ = 0;  // performance counter: the last beginFrame, the frame's start
    double frequency_ = 0;
    Size shaped_;             // the window's last size of the design's shape, in points
    bool snapDue_ = false;    // the player has resized the window away from that shape
    bool snapAsked_ = false;  // a snap was asked for and its new size has not come yet
    uint64_t resizedAt_ = 0;  // performance counter at the last new size
    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace engine
