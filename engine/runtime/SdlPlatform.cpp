/*
 * Runs the game's window on SDL2: it opens the window, feeds input to the game and paces the
 * frames. beginFrame drains SDL's queue, and translate turns an event into an Input that handle
 * passes on as a touch, a life-cycle call or a request, so the rules for SDL's quirks and those
 * for the game's state stay apart. Both share the flags for the held touch, the background and the
 * pending snap. init comes before openWindow, then beginFrame and endFrame alternate until
 * beginFrame returns false; close undoes it all and may run more than once.
 */
#include "engine/runtime/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/core/AspectFit.h"
#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileUtils.h"

#ifdef VANTREL_HAVE_SDL_MIXER
#include "engine/runtime/SdlMixerAudio.h"
#endif

namespace engine {

namespace {
constexpr double kFrame = 1.0 / 60.0;

// An empty size stands for "no view"; toDesign then passes window points through unchanged.
Size designOfView() {
    const View* view = Director::getInstance()->getView();
    return view ? view->getDesignResolutionSize() : Size();
}
}  // namespace

SdlPlatform::SdlPlatform(Display display) : display_(display) {}

SdlPlatform::~SdlPlatform() {
    close();
}

bool SdlPlatform::init() {
    // Fingers come as finger events; the mouse events SDL would make of them (and the finger events it
    // would make of the mouse) would be the same touch twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // DISPLAY is read only for the log lines, so that a failed start names the screen it tried.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) display = "unset";
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log("window: cannot start the display (DISPLAY=%s: %s); use --headless to run without one", display,
            SDL_GetError());
        return false;
    }
    // Set before the driver is checked, because close() calls SDL_Quit only when this flag is up,
    // and the refusal below relies on that.
    sdlStarted_ = true;
    // SDL ends up on a driver that shows nothing when it finds no usable screen (a stale DISPLAY over
    // ssh): a window there would run unseen.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (display_ == Display::Required && driver &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        log("window: no screen to show the window on (DISPLAY=%s, SDL video driver \"%s\"); "
            "use --headless to run without one",
            display, driver);
        close();
        return false;
    }
#ifdef VANTREL_HAVE_SDL_MIXER
    // Without a sound device the factory returns nullptr and the player keeps what it had; a
    // missing device does not make init fail.
    if (auto backend = createSdlMixerBackend()) AudioPlayer::getInstance()->setBackend(std::move(backend));
#endif
    return true;
}

// Works out the opening size, makes the window, then the renderer on it, and hands the renderer to
// the Director last. A false return may leave a window behind (when the renderer fails); close()
// destroys it.
bool SdlPlatform::openWindow(const View* shown) {
    if (!shown) {
        log("window: the game set up no view to show");
        return false;
    }
    const View& view = *shown;
    const Size& frame = view.getFrameSize();
    const float zoom = view.getFrameZoomFactor();
    // Without a display's usable area (some drivers have none), the size the view asks for.
    Size size(std::max(1.0f, std::round(frame.width * zoom)),
              std::max(1.0f, std::round(frame.height * zoom)));
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        size = openingSize(Size(static_cast<float>(usable.w), static_cast<float>(usable.h)),
                           view.getDesignResolutionSize(), kOpeningShare);
        // Centred within the usable area, not the whole display, whose corner may be taken by a
        // panel. With usable.x 0, usable.w 1920 and a width of 500, x is (1920 - 500) / 2 = 710.
        x = usable.x + (usable.w - static_cast<int>(size.width)) / 2;
        y = usable.y + (usable.h - static_cast<int>(size.height)) / 2;
    }
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (SettingsStore::getInstance()->getBoolForKey(kFullscreenKey, false))
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made for OpenGL from the start where it can be: SDL's usual renderer would otherwise destroy the
    // window just shown and open another.
    window_ = SDL_CreateWindow(view.getTitle().c_str(), x, y, w, h, flags | SDL_WINDOW_OPENGL);
    // Where no OpenGL window can be had, the same window is tried again without that flag; only a
    // second failure is an error.
    if (!window_) window_ = SDL_CreateWindow(view.getTitle().c_str(), x, y, w, h, flags);
    if (!window_) {
        log("window: cannot open a %dx%d window (%s)", w, h, SDL_GetError());
        return false;
    }
    // The reference for later resizes: handle compares a new size with this one to tell whether a
    // snap is due.
    shaped_ = size;
    renderer_ = SdlRenderer::createForWindow(window_, view.getDesignResolutionSize());
    if (!renderer_) return false;
    loadIcon(view);
    Director::getInstance()->setRenderer(renderer_.get());
    return true;
}

// The icon is optional: every failure here returns early and the window opens without it.
void SdlPlatform::loadIcon(const View& view) {
    const std::string& file = view.getIconFile();
    if (file.empty()) return;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        log("window: the icon %s is missing; the window shows none", file.c_str());
        return;
    }
    // A file that is there but cannot be decoded has been reported by the image reader.
    RefPtr<Texture> image(Texture::createFromFile(path));
    if (!image || image->pixels().empty()) return;
    // The surface borrows the image's pixels instead of copying them, so image must outlive it;
    // the row length is four bytes a pixel. SDL keeps its own copy of the icon, which is why the
    // surface can be freed right after it is set.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image->pixels().data()),
                                                           image->getWidth(), image->getHeight(), 32,
                                                           image->getWidth() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) {
        log("window: cannot use the icon %s (%s)", path.c_str(), SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

bool SdlPlatform::isFullscreen() const {
    // SDL's desktop fullscreen flag contains the plain fullscreen bit, so this one test covers
    // both.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Does nothing when the window is already in the wanted state, so the settings file is not written
// for no change.
void SdlPlatform::setFullscreen(bool on) {
    if (!window_ || on == isFullscreen()) return;
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log("window: cannot %s fullscreen (%s)", on ? "go" : "leave", SDL_GetError());
        return;
    }
    // A snap left over from before the switch would resize a window that has just changed its
    // mode. The choice is stored only after SDL has accepted the switch, so a refused one is not
    // remembered.
    snapDue_ = false;
    SettingsStore::getInstance()->setBoolForKey(kFullscreenKey, on);
}

// Computes the target without changing any state, so it can be asked at any time. The limit is the
// usable area of the display the window is on now, less the window's frame: 1080 usable points
// with a 30 point title bar leave 1050. When the display cannot be told, the limit stays (0, 0).
Size SdlPlatform::pendingSnap() const {
    if (!snapDue_ || !window_) return {};
    float w = 0, h = 0;
    windowSize(w, h);
    Size limit;
    SDL_Rect usable{0, 0, 0, 0};
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (index >= 0 && SDL_GetDisplayUsableBounds(index, &usable) == 0) {
        int top = 0, left = 0, bottom = 0, right = 0;
        // Some drivers cannot tell the borders; the window is then measured as if it had none.
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0)
            top = left = bottom = right = 0;
        limit =
            Size(static_cast<float>(usable.w - left - right), static_cast<float>(usable.h - top - bottom));
    }
    return snapToAspect(shaped_, Size(w, h), designOfView(), limit);
}

// Called on each turn of beginFrame's loop; acts once the size has been quiet for kSnapQuiet
// seconds and no mouse button is down. A fullscreen or maximised window drops the snap, since its
// size is not the player's to shape.
void SdlPlatform::snapWhenLetGo() {
    if (!snapDue_ || !window_) return;
    if (isFullscreen() || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MAXIMIZED)) {
        snapDue_ = false;
        return;
    }
    const double quiet = static_cast<double>(SDL_GetPerformanceCounter() - resizedAt_) / frequency_;
    // A button still held is the player still dragging the window's edge.
    if (quiet < kSnapQuiet || SDL_GetGlobalMouseState(nullptr, nullptr) != 0) return;
    // Asked before snapDue_ is cleared, since pendingSnap returns an empty size without it.
    // Clearing the flag before the resize makes one snap out of one drag.
    const Size target = pendingSnap();
    snapDue_ = false;
    if (target.width <= 0) return;
    float w = 0, h = 0;
    windowSize(w, h);
    // Set before the window is asked to change, so that the size event that follows matches it and
    // does not call for another snap.
    shaped_ = target;
    if (target == Size(w, h)) return;
    snapAsked_ = true;
    SDL_SetWindowSize(window_, static_cast<int>(target.width), static_cast<int>(target.height));
}

// Gives the size in window points, the unit mouse events use, not in pixels, which can be more on
// a dense display.
void SdlPlatform::windowSize(float& w, float& h) const {
    int iw = 0, ih = 0;
    if (window_) SDL_GetWindowSize(window_, &iw, &ih);
    if (iw > 0 && ih > 0) {
        w = static_cast<float>(iw), h = static_cast<float>(ih);
        return;
    }
    // No window yet (or a zero-sized one): the size the view asks for.
    const View* view = Director::getInstance()->getView();
    w = view ? view->getFrameSize().width * view->getFrameZoomFactor() : 0;
    h = view ? view->getFrameSize().height * view->getFrameZoomFactor() : 0;
}

// Example: a 1000 x 600 window with a 300 x 600 design has its area at x 350 to 650. The point
// (500, 150) gives u = 150 / 300 = 0.5 and v = 150 / 600 = 0.25, so the design point is (150,
// 450). The point is filled in even when the result is false, which a drag that leaves the area
// needs.
bool SdlPlatform::toDesign(float x, float y, Vec2& design) const {
    float w = 0, h = 0;
    windowSize(w, h);
    const Size d = designOfView();
    const Rect area = fitAspect(Size(w, h), d);
    // With no design or no window size there is nothing to scale by: the point counts as inside,
    // as it is.
    if (area.size.width <= 0 || area.size.height <= 0) {
        design = Vec2(x, y);
        return true;
    }
    // Exact fit inside the centred area; design y runs up.
    const float u = (x - area.origin.x) / area.size.width, v = (y - area.origin.y) / area.size.height;
    design = Vec2(u * d.width, d.height - v * d.height);
    return u >= 0 && u <= 1 && v >= 0 && v <= 1;
}

// Reads the event without touching the game; the finger fields are the only state it changes. The
// input starts as Close, so the cases that return true at once mean just that. A return skips the
// live input test at the end, while a break goes through it: closing and resizing therefore work
// during a replay, but minimising or a key press does not get in.
bool SdlPlatform::translate(const SDL_Event& e, Input& in) {
    using Kind = Input::Kind;
    in = Input{Kind::Close};
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            return true;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                in.kind = Kind::Minimise;
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
                in.kind = Kind::Restore;
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                in.kind = Kind::FocusLost;
            else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                return in.kind = Kind::Resized, true;  // the window's own business, even in a replay
            else
                return false;
            break;
        // A phone's app going away and coming back.
        case SDL_APP_WILLENTERBACKGROUND:
            in.kind = Kind::Minimise;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            in.kind = Kind::Restore;
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            // A held Page key goes on paging; every other key acts once per press.
            if (key == SDLK_PAGEUP || key == SDLK_PAGEDOWN) {
                in.kind = key == SDLK_PAGEUP ? Kind::PageUp : Kind::PageDown;
                break;
            }
            // Tested after the Page keys, which are meant to repeat; holding F11 would otherwise
            // flip fullscreen back and forth.
            if (e.key.repeat) return false;
            if (key == SDLK_F12) return in.kind = Kind::Screenshot, true;
            const bool altEnter =
                (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
            if (key == SDLK_F11 || altEnter) return in.kind = Kind::Fullscreen, true;
            if (key != SDLK_ESCAPE && key != SDLK_AC_BACK) return false;
            in.kind = Kind::Back;
            break;
        }
        case SDL_MOUSEWHEEL: {
            // A wheel event made from a touch is dropped, and so is a purely sideways one, whose y
            // is 0.
            if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) return false;
            // A flipped wheel reports the opposite sign, so it is turned back: a y of -1 with the
            // flipped direction becomes one notch up.
            const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            in = {Kind::Wheel, 0, static_cast<float>(notches)};
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Mouse events that SDL made from a finger carry this id. They are refused here as
            // well as by the hint in init, so one finger cannot press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            in = {e.type == SDL_MOUSEBUTTONDOWN ? Kind::Press : Kind::Release, static_cast<float>(e.button.x),
                  static_cast<float>(e.button.y)};
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            in = {Kind::Motion, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // One finger is the touch; others are ignored until it lifts.
            if (e.type == SDL_FINGERDOWN) {
                if (fingerDown_) return false;
                // The finger is remembered only while live input is on. One that goes down during
                // a replay is not kept, so its later moves and its lift are refused by the next
                // test even if live input has come back meanwhile.
                if (liveInput_) fingerDown_ = true, finger_ = e.tfinger.fingerId;
            } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
                return false;
            } else if (e.type == SDL_FINGERUP) {
                // Cleared even while live input is off, so that a finger lifted during a replay
                // does not block the next one.
                fingerDown_ = false;
            }
            // SDL gives finger positions as shares of the window, from 0 to 1. They are scaled to
            // points so that handle sees the same unit as for the mouse: 0.5 across an 800 point
            // window is 400.
            float w = 0, h = 0;
            windowSize(w, h);
            in = {e.type == SDL_FINGERDOWN ? Kind::Press
                  : e.type == SDL_FINGERUP ? Kind::Release
                                           : Kind::Motion,
                  e.tfinger.x * w, e.tfinger.y * h};
            break;
        }
        default:
            return false;
    }
    return liveInput_ || in.kind == Kind::Screenshot || in.kind == Kind::Fullscreen;
}

// Keeps the game's calls paired: pressed_ lets a touch begin only when none is held and end only
// once, and background_ does the same for going away and coming back. Keys, the wheel and a lost
// focus are ignored in the background.
void SdlPlatform::handle(const Input& input, Application& app) {
    TouchDispatcher* touches = TouchDispatcher::getInstance();
    auto design = [this, &input] {
        Vec2 at;
        toDesign(input.x, input.y, at);
        return at;
    };
    switch (input.kind) {
        case Input::Kind::Press: {
            Vec2 at;
            // A press beside the design area (a fullscreen window's sides) is no touch.
            if (pressed_ || background_ || !toDesign(input.x, input.y, at)) break;
            pressed_ = true;
            touches->touchBegan(at);
            break;
        }
        case Input::Kind::Motion:
            // Whether the point is inside the design area is not asked here: a touch that began
            // inside goes on when it is dragged out, and the game gets coordinates beyond the
            // design's edges.
            if (pressed_) touches->touchMoved(design());
            break;
        case Input::Kind::Release:
            if (!pressed_) break;
            pressed_ = false;
            touches->touchEnded(design());
            break;
        case Input::Kind::Minimise:
            // More than one event can report the same departure, such as a window event and a
            // phone's life-cycle event; the second one is dropped.
            if (background_) break;
            background_ = true;
            // The finger cannot stay down while the game is away.
            if (pressed_) touches->touchCancelled();
            pressed_ = false;
            app.enterBackground();
            // A phone may end an app in the background without another word.
            SettingsStore::getInstance()->flush();
            break;
        case Input::Kind::Restore:
            if (!background_) break;
            background_ = false;
            app.enterForeground();
            break;
        case Input::Kind::Close:
            closed_ = true;
            break;
        case Input::Kind::Back:
            if (!background_) app.backPressed();
            break;
        case Input::Kind::FocusLost:
            if (!background_) app.focusLost();
            break;
        case Input::Kind::Wheel:
            // A notch away from the player moves the view up a list.
            if (!background_) app.scroll(Application::ScrollUnit::Line, -static_cast<int>(input.y));
            break;
        case Input::Kind::PageUp:
        case Input::Kind::PageDown:
            if (!background_)
                app.scroll(Application::ScrollUnit::Page, input.kind == Input::Kind::PageUp ? -1 : 1);
            break;
        case Input::Kind::Fullscreen:
            // The window is asked for its present state rather than a stored flag, so the toggle
            // is right even when something else changed the mode.
            setFullscreen(!isFullscreen());
            break;
        case Input::Kind::Resized: {
            float w = 0, h = 0;
            windowSize(w, h);
            // A window manager that keeps its own size (a tiling one) has the last word: no second try.
            if (snapAsked_ && !(Size(w, h) == shaped_)) shaped_ = Size(w, h);
            snapAsked_ = false;
            snapDue_ = !(Size(w, h) == shaped_) && !isFullscreen();
            // frequency_ is 0 until the first beginFrame, which starts the clock.
            if (frequency_ > 0) resizedAt_ = SDL_GetPerformanceCounter();
            break;
        }
        case Input::Kind::Screenshot:
            if (!renderer_) break;
            // The next frame drawn is kept and written once it has been shown.
            renderer_->setKeepFrames(true);
            screenshotPending_ = true;
            break;
    }
}

// Returns true with the time since the last turn when a frame is to be drawn, and false once the
// window is closed. While in the background it does not return but loops, so the game makes no
// steps there.
bool SdlPlatform::beginFrame(Application& app, float& dt) {
    // The clock starts with the first frame, not with init, so the time spent loading before it
    // does not count as a step.
    if (frequency_ == 0) {
        frequency_ = static_cast<double>(SDL_GetPerformanceFrequency());
        last_ = SDL_GetPerformanceCounter();
    }
    for (;;) {
        SDL_Event e;
        // While minimised nothing is drawn: wait for events instead of spinning.
        bool got = background_ ? SDL_WaitEventTimeout(&e, 100) != 0 : SDL_PollEvent(&e) != 0;
        for (; got; got = SDL_PollEvent(&e) != 0) {
            Input input{Input::Kind::Close};
            if (translate(e, input)) handle(input, app);
        }
        if (closed_) return false;
        // Comes after the queue is empty, so a size that has just arrived restarts the quiet time
        // before it is judged.
        snapWhenLetGo();

        Uint64 now = SDL_GetPerformanceCounter();
        double step = static_cast<double>(now - last_) / frequency_;
        // Moved on even in the background, so that the time away does not build up into the first
        // step after the return.
        last_ = now;
        if (background_) continue;
        frameStart_ = now;
        // A stall of 0.5 s reaches the game as 1/15 s, about 0.067; the rest of the time is
        // dropped, not made up later.
        dt = static_cast<float>(std::min(step, kMaxStep));
        return true;
    }
}

// The request stays pending until pixels can be read, so a failed read is tried again at the end
// of the next frame. Once they are in hand, the request ends whether or not the file can be
// written.
void SdlPlatform::writeScreenshot() {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer_->readPixels(rgba, w, h)) return;  // nothing drawn yet: the next frame
    screenshotPending_ = false;
    renderer_->setKeepFrames(false);
    char stamp[32];
    const time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string path = SettingsStore::getInstance()->directory() + "/screenshot-" + stamp + ".png";
    if (writePng(path, rgba, w, h))
        log("window: saved the screenshot %s", path.c_str());
    else
        log("window: cannot write the screenshot %s", path.c_str());
}

void SdlPlatform::endFrame() {
    if (screenshotPending_ && renderer_) writeScreenshot();
    // With vertical sync the frame's present has waited already; without it, sleep to about 60 frames
    // a second.
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) / frequency_;
    // Example: after 5 ms of work, 16.67 - 5 = 11.67 ms are left, cut to a sleep of 11 ms. With
    // less than 2 ms left it does not sleep at all, as a sleep may run longer than asked and make
    // the frame late.
    if (spent < kFrame - 0.002) SDL_Delay(static_cast<Uint32>((kFrame - spent) * 1000.0));
}

// Takes things down in the reverse order of their making: the renderer draws into the window, so
// it goes first, and the window goes before SDL. Each part is checked and then cleared, so a
// second call, such as the destructor's after a failed init, finds nothing to do.
void SdlPlatform::close() {
    if (renderer_) {
        // The Director is cleared only if it still points at this renderer; one that someone else
        // has set is left alone.
        if (Director::getInstance()->getRenderer() == renderer_.get())
            Director::getInstance()->setRenderer(nullptr);
        renderer_.reset();
    }
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdlStarted_) {
        // The music backend holds the audio device: it goes before SDL does.
        AudioPlayer::getInstance()->setBackend(nullptr);
        SDL_Quit();
    }
    sdlStarted_ = false;
}

void SdlPlatform::showErrorBox(const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Vantrel", text.c_str(), nullptr);
}

}  // namespace engine
