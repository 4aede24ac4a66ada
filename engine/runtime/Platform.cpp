#include "engine/runtime/Platform.h"

#include "engine/render/Renderer.h"

#ifdef VANTREL_HAVE_SDL
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/SdlPlatform.h"
#endif

namespace engine {

namespace {

// No devices: fixed steps as fast as the CPU allows, no input but what the runner feeds in, and the
// audio player's silent backend.
class HeadlessPlatform final : public Platform {
public:
    bool init() override { return true; }
    bool openWindow(const View*) override { return true; }
    bool beginFrame(Application&, float& dt) override {
        dt = 1.0f / 60.0f;
        return true;
    }
    void endFrame() override {}
    void close() override {}
    bool runsUntilClosed() const override { return false; }
};

}  // namespace

std::unique_ptr<Platform> createHeadlessPlatform() {
    return std::make_unique<HeadlessPlatform>();
}

// The one place that knows whether this build has SDL2.
#ifdef VANTREL_HAVE_SDL

std::unique_ptr<Platform> createWindowPlatform() {
    return std::make_unique<SdlPlatform>(SdlPlatform::Display::Required);
}

std::unique_ptr<Renderer> createOffscreenRenderer(int width, int height, const Size& design) {
    return SdlRenderer::createOffscreen(width, height, design);
}

bool canDrawOffscreen() {
    return true;
}

void showErrorBox(const std::string& text) {
    SdlPlatform::showErrorBox(text);
}

#else

std::unique_ptr<Platform> createWindowPlatform() {
    return nullptr;
}

std::unique_ptr<Renderer> createOffscreenRenderer(int, int, const Size&) {
    return nullptr;
}

bool canDrawOffscreen() {
    return false;
}

void showErrorBox(const std::string&) {}

#endif

}  // namespace engine
