#include "engine/runtime/WebPlatform.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/core/AspectFit.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"

namespace engine {

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
    static_cast<WebPlatform*>(self)->pageShown(!event->hidden);
    return EM_FALSE;
}

// The page's sync of the data folder to IndexedDB (it runs one at a time and repeats for a save that
// came while one ran).
void syncData() {
    EM_ASM({
        if (Module.vantrelSync) Module.vantrelSync();
    });
}

}  // namespace

WebPlatform::WebPlatform(Steps steps) : steps_(steps), sdl_(SdlPlatform::Display::AnyDriver) {}

WebPlatform::~WebPlatform() {
    close();
}

bool WebPlatform::init() {
    if (!sdl_.init()) return false;
    emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
    SettingsStore::setSavedObserver(syncData);
    return true;
}

bool WebPlatform::openWindow(const View* view) {
    if (!sdl_.openWindow(view)) return false;
    // The page decides the canvas's size, never SDL's own resizing to the whole viewport; F11 and the
    // fullscreen choice are the browser's own.
    SDL_SetWindowResizable(sdl_.window(), SDL_FALSE);
    if (sdl_.isFullscreen()) SDL_SetWindowFullscreen(sdl_.window(), 0);
    fit();
    // Drawn in endFrame, so that the step and the draw are timed apart.
    Director::getInstance()->setDrawEachStep(false);
    return true;
}

void WebPlatform::fit() {
    const double w = EM_ASM_DOUBLE({ return window.innerWidth; });
    const double h = EM_ASM_DOUBLE({ return window.innerHeight; });
    const double ratio = emscripten_get_device_pixel_ratio();
    if (w == viewW_ && h == viewH_ && ratio == ratio_) return;
    viewW_ = w, viewH_ = h, ratio_ = ratio;
    const View* view = Director::getInstance()->getView();
    if (!view || !sdl_.window() || w <= 0 || h <= 0) return;
    const Rect area =
        fitAspect(Size(static_cast<float>(w), static_cast<float>(h)), view->getDesignResolutionSize());
    // Whole CSS pixels; SDL gives the canvas ratio times as many of its own.
    SDL_SetWindowSize(sdl_.window(), std::max(1, static_cast<int>(area.size.width)),
                      std::max(1, static_cast<int>(area.size.height)));
}

void WebPlatform::pageShown(bool shown) {
    Application* app = Application::getInstance();
    if (!app) return;
    SdlPlatform::Input input{shown ? SdlPlatform::Input::Kind::Restore : SdlPlatform::Input::Kind::Minimise};
    sdl_.handle(input, *app);
    // The first frame after the page comes back is not a step over the time it was away.
    last_ = emscripten_get_now();
}

bool WebPlatform::beginFrame(Application& app, float& dt) {
    fit();
    const int backs = EM_ASM_INT({
        var n = Module.vantrelBacks | 0;
        Module.vantrelBacks = 0;
        return n;
    });
    for (int i = 0; i < backs; ++i) sdl_.handle(SdlPlatform::Input{SdlPlatform::Input::Kind::Back}, app);
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        SdlPlatform::Input input{SdlPlatform::Input::Kind::Close};
        if (!sdl_.translate(e, input)) continue;
        using Kind = SdlPlatform::Input::Kind;
        // No window to close, resize, take fullscreen or picture: the page is the browser's.
        if (input.kind == Kind::Close || input.kind == Kind::Fullscreen || input.kind == Kind::Screenshot ||
            input.kind == Kind::Resized || input.kind == Kind::Minimise || input.kind == Kind::Restore)
            continue;
        sdl_.handle(input, app);
    }
    const double now = emscripten_get_now();
    if (steps_ == Steps::Fixed) {
        dt = 1.0f / 60.0f;
    } else {
        const double step = last_ > 0 ? (now - last_) / 1000.0 : kFrameMs / 1000.0;
        dt = static_cast<float>(std::min(std::max(step, 0.0), SdlPlatform::kMaxStep));
    }
    last_ = now;
    stepStart_ = now;
    return true;
}

void WebPlatform::endFrame() {
    auto* director = Director::getInstance();
    const double drawStart = emscripten_get_now();
    if (director->isAnimating() && !director->isEnded()) director->drawScene();
    const double end = emscripten_get_now();
    ++frames_;
    EM_ASM(
        {
            if (Module.vantrelFrame) Module.vantrelFrame($0, $1, $2, HEAP8.length);
        },
        frames_, drawStart - stepStart_, end - drawStart);
}

void WebPlatform::close() {
    emscripten_set_visibilitychange_callback(this, EM_TRUE, nullptr);
    SettingsStore::setSavedObserver(nullptr);
    sdl_.close();
}

void WebPlatform::tick(void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    // No frame is due while the page is away; the foreground call brings the frames back.
    if (p->sdl_.isInBackground()) return;
    if (p->frame_()) return;
    emscripten_cancel_main_loop();
    const long frames = p->frames_;
    // The run owns this platform and the two call-backs hold the run: it goes when they do, at the end
    // of this call. Nothing of p after finished().
    const std::function<bool()> frame = std::move(p->frame_);
    const std::function<void()> finished = std::move(p->finished_);
    finished();
    EM_ASM(
        {
            if (Module.vantrelDone) Module.vantrelDone($0);
        },
        frames);
}

void WebPlatform::runFrames(const std::function<bool()>& frame, const std::function<void()>& finished) {
    frame_ = frame;
    finished_ = finished;
    // The page's animation frame, and no simulated endless loop: this returns and so does main().
    emscripten_set_main_loop_arg(&WebPlatform::tick, this, 0, EM_FALSE);
}

}  // namespace engine
