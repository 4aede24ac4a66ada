#include "engine/runtime/Platform.h"

#include "engine/render/Renderer.h"

#ifdef VANTREL_HAVE_SDL
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/SdlPlatform.h"
#endif
#ifdef VANTREL_WEB
#include "engine/runtime/WebPlatform.h"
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

// The one place that knows whether this build has SDL2, and whether it is a browser page.
#ifdef VANTREL_WEB

std::unique_ptr<Platform> createHeadlessPlatform() {
    return std::make_unique<WebPlatform>(WebPlatform::Steps::Fixed);
}

std::unique_ptr<Platform> createWindowPlatform() {
    return std::make_unique<WebPlatform>(WebPlatform::Steps::Measured);
}

// The page shows the line itself (the console has it).
void showErrorBox(const std::string&) {}

#else

std::unique_ptr<Platform> createHeadlessPlatform() {
    return std::make_unique<HeadlessPlatform>();
}

#ifdef VANTREL_HAVE_SDL
std::unique_ptr<Platform> createWindowPlatform() {
    return std::make_unique<SdlPlatform>(SdlPlatform::Display::Required);
}

void showErrorBox(const std::string& text) {
    SdlPlatform::showErrorBox(text);
}
#else
std::unique_ptr<Platform> createWindowPlatform() {
    return nullptr;
}

void showErrorBox(const std::string&) {}
#endif

#endif

#ifdef VANTREL_HAVE_SDL

std::unique_ptr<Renderer> createOffscreenRenderer(int width, int height, const Size& design) {
    return SdlRenderer::createOffscreen(width, height, design);
}

bool canDrawOffscreen() {
    return true;
}

#else

std::unique_ptr<Renderer> createOffscreenRenderer(int, int, const Size&) {
    return nullptr;
}

bool canDrawOffscreen() {
    return false;
}

#endif

}  // namespace engine
