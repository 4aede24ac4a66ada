#include "engine/runtime/SdlPlatform.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"

#ifdef VANTREL_HAVE_SDL_MIXER
#include "engine/runtime/SdlMixerAudio.h"
#endif

namespace engine {

namespace {
// A long stall (a dragged window, a debugger) must not turn into one huge step.
constexpr double kMaxStep = 0.1;
constexpr double kFrame = 1.0 / 60.0;
}  // namespace

SdlPlatform::SdlPlatform() = default;

SdlPlatform::~SdlPlatform() {
    close();
}

bool SdlPlatform::init() {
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
                               SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        log("window: cannot open a %dx%d window (%s)", w, h, SDL_GetError());
        return false;
    }
    renderer_ = SdlRenderer::createForWindow(window_, view.getDesignResolutionSize());
    if (!renderer_) return false;
    Director::getInstance()->setRenderer(renderer_.get());
    return true;
}

void SdlPlatform::handle(const Input& input, Application& app) {
    TouchDispatcher* touches = TouchDispatcher::getInstance();
    auto design = [&input] {
        View* view = Director::getInstance()->getView();
        float x = static_cast<float>(input.x), y = static_cast<float>(input.y);
        return view ? view->windowToDesign(x, y) : Vec2(x, y);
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
            app.onEnterBackground();
            break;
        case Input::Kind::Restore:
            if (!background_) break;
            background_ = false;
            app.onEnterForeground();
            break;
        case Input::Kind::Close:
            closed_ = true;
            break;
    }
}

bool SdlPlatform::beginFrame(Application& app, float& dt) {
    if (frequency_ == 0) {
        frequency_ = static_cast<double>(SDL_GetPerformanceFrequency());
        last_ = SDL_GetPerformanceCounter();
    }
    using Kind = Input::Kind;
    for (;;) {
        SDL_Event e;
        // While minimised nothing is drawn: wait for events instead of spinning.
        bool got = background_ ? SDL_WaitEventTimeout(&e, 100) != 0 : SDL_PollEvent(&e) != 0;
        for (; got; got = SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_QUIT) {
                handle({Kind::Close}, app);
            } else if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) handle({Kind::Minimise}, app);
                if (e.window.event == SDL_WINDOWEVENT_RESTORED) handle({Kind::Restore}, app);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) handle({Kind::Close}, app);
            } else if ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
                       e.button.button == SDL_BUTTON_LEFT) {
                handle({e.type == SDL_MOUSEBUTTONDOWN ? Kind::Press : Kind::Release, e.button.x, e.button.y},
                       app);
            } else if (e.type == SDL_MOUSEMOTION) {
                handle({Kind::Motion, e.motion.x, e.motion.y}, app);
            }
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

void SdlPlatform::endFrame() {
    // Without vertical sync, keep to about 60 frames a second.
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

}  // namespace engine
