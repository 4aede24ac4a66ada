#include "engine/runtime/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TouchDispatcher.h"

#ifdef VANTREL_HAVE_SDL_MIXER
#include "engine/runtime/SdlMixerAudio.h"
#endif

namespace engine {

namespace {
constexpr double kFrame = 1.0 / 60.0;
}  // namespace

SdlPlatform::SdlPlatform() = default;

SdlPlatform::~SdlPlatform() {
    close();
}

bool SdlPlatform::init() {
    // Fingers come as finger events; the mouse events SDL would make of them (and the finger events it
    // would make of the mouse) would be the same touch twice.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        log("window: cannot start the display (%s)", SDL_GetError());
        return false;
    }
    sdlStarted_ = true;
#ifdef VANTREL_HAVE_SDL_MIXER
    if (auto backend = createSdlMixerBackend()) AudioPlayer::getInstance()->setBackend(std::move(backend));
#endif
    return true;
}

bool SdlPlatform::openWindow(const View* shown) {
    if (!shown) {
        log("window: the game set up no view to show");
        return false;
    }
    const View& view = *shown;
    const Size& frame = view.getFrameSize();
    const float zoom = view.getFrameZoomFactor();
    int w = std::max(1, static_cast<int>(std::lround(frame.width * zoom)));
    int h = std::max(1, static_cast<int>(std::lround(frame.height * zoom)));
    window_ = SDL_CreateWindow(view.getTitle().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        log("window: cannot open a %dx%d window (%s)", w, h, SDL_GetError());
        return false;
    }
    renderer_ = SdlRenderer::createForWindow(window_, view.getDesignResolutionSize());
    if (!renderer_) return false;
    Director::getInstance()->setRenderer(renderer_.get());
    return true;
}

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
        case SDL_KEYDOWN:
            if (e.key.repeat) return false;
            if (e.key.keysym.sym == SDLK_F12) return in.kind = Kind::Screenshot, true;
            if (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK) return false;
            in.kind = Kind::Back;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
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
                if (liveInput_) fingerDown_ = true, finger_ = e.tfinger.fingerId;
            } else if (!fingerDown_ || e.tfinger.fingerId != finger_) {
                return false;
            } else if (e.type == SDL_FINGERUP) {
                fingerDown_ = false;
            }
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
    return liveInput_ || in.kind == Kind::Screenshot;
}

void SdlPlatform::handle(const Input& input, Application& app) {
    TouchDispatcher* touches = TouchDispatcher::getInstance();
    auto design = [this, &input] {
        const View* view = Director::getInstance()->getView();
        float w = 0, h = 0;
        windowSize(w, h);
        if (!view || w <= 0 || h <= 0) return Vec2(input.x, input.y);
        // Exact fit: each axis is stretched on its own; design y runs up.
        const Size& d = view->getDesignResolutionSize();
        return Vec2(input.x / w * d.width, d.height - input.y / h * d.height);
    };
    switch (input.kind) {
        case Input::Kind::Press:
            if (pressed_ || background_) break;
            pressed_ = true;
            touches->touchBegan(design());
            break;
        case Input::Kind::Motion:
            if (pressed_) touches->touchMoved(design());
            break;
        case Input::Kind::Release:
            if (!pressed_) break;
            pressed_ = false;
            touches->touchEnded(design());
            break;
        case Input::Kind::Minimise:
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
        case Input::Kind::Screenshot:
            if (!renderer_) break;
            // The next frame drawn is kept and written once it has been shown.
            renderer_->setKeepFrames(true);
            screenshotPending_ = true;
            break;
    }
}

bool SdlPlatform::beginFrame(Application& app, float& dt) {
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

        Uint64 now = SDL_GetPerformanceCounter();
        double step = static_cast<double>(now - last_) / frequency_;
        last_ = now;
        if (background_) continue;
        frameStart_ = now;
        dt = static_cast<float>(std::min(step, kMaxStep));
        return true;
    }
}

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
    if (!writePng(path, rgba, w, h)) log("window: cannot write the screenshot %s", path.c_str());
}

void SdlPlatform::endFrame() {
    if (screenshotPending_ && renderer_) writeScreenshot();
    // With vertical sync the frame's present has waited already; without it, sleep to about 60 frames
    // a second.
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) / frequency_;
    if (spent < kFrame - 0.002) SDL_Delay(static_cast<Uint32>((kFrame - spent) * 1000.0));
}

void SdlPlatform::close() {
    if (renderer_) {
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
