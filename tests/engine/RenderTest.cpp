#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"

#ifdef VANTREL_HAVE_SDL
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SdlPlatform.h"
#include "engine/runtime/TouchDispatcher.h"
#endif

using engine::Color;
using engine::RefPtr;

TEST(ScreenshotTest, PngRoundTripsAndBadInputFails) {
    const testsupport::TempDir tmp("png");
    const std::string& dir = tmp.path();
    // 3x2 with transparent and half-transparent pixels: straight alpha must come back unchanged.
    const std::vector<uint8_t> rgba = {255, 0,  0,  255, 0, 255, 0, 128, 0,   0,   255, 0,
                                       10,  20, 30, 40,  1, 2,   3, 255, 250, 251, 252, 253};
    ASSERT_TRUE(engine::writePng(dir + "/a.png", rgba, 3, 2));
    int w = 0, h = 0, n = 0;
    unsigned char* back = stbi_load((dir + "/a.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<uint8_t>(back, back + rgba.size()), rgba);
    stbi_image_free(back);

    EXPECT_FALSE(engine::writePng(dir + "/b.png", rgba, 2, 2)) << "size does not match the pixels";
    EXPECT_FALSE(engine::writePng(dir + "/c.png", {}, 0, 0));
    EXPECT_FALSE(engine::writePng(dir + "/no/such/dir/d.png", rgba, 3, 2));
}

#ifdef VANTREL_HAVE_SDL

namespace {

struct Rgba {
    int r, g, b, a;
};

std::string describe(const Rgba& c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

// A 20x20 image in four quadrants (top row first): white | green over black | half-transparent yellow.
// SDL's software path may be off by a texel at the edges, so samples stay well inside a quadrant.
engine::Texture* quadrants() {
    const int n = 20;
    std::vector<uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            uint8_t* p = &px[static_cast<size_t>(y * n + x) * 4];
            Color c = y < n / 2 ? (x < n / 2 ? Color(255, 255, 255) : Color(0, 255, 0))
                                : (x < n / 2 ? Color(0, 0, 0) : Color(255, 255, 0, 128));
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return engine::Texture::createFromPixels(n, n, std::move(px));
}

// At scale 2 the sprite covers 40x40 points.
engine::Sprite* addSprite(engine::Node* parent, engine::Texture* t, float x, float y, int z) {
    auto* s = engine::Sprite::createWithTexture(t);
    s->setScale(2);
    s->setPosition(x, y);
    parent->addChild(s, z);
    return s;
}

}  // namespace

TEST(SdlRendererTest, DrawsASceneOffscreen) {
    const int kSize = 200;
    auto renderer = engine::SdlRenderer::createOffscreen(kSize, kSize, engine::Size(kSize, kSize));
    ASSERT_TRUE(renderer);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_FALSE(renderer->readPixels(px, w, h)) << "no frame drawn yet";

    RefPtr<engine::Texture> texture = quadrants();
    RefPtr<engine::Node> root = engine::Node::create();
    root->addChild(engine::LayerColor::create(Color(0, 0, 255), kSize, kSize), -1);
    // A red square over the sprite's bottom-left quadrant: z-order beats order of arrival.
    auto* red = engine::LayerColor::create(Color(255, 0, 0), 40, 40);
    red->setPosition(20, 20);
    root->addChild(red, 2);
    addSprite(root.get(), texture.get(), 50, 50, 1);                    // centred: 30..70 both ways
    addSprite(root.get(), texture.get(), 150, 50, 1)->setRotation(90);  // clockwise
    auto* corner = addSprite(root.get(), texture.get(), 100, 150, 1);   // anchored at its bottom-left
    corner->setAnchorPoint(engine::Vec2(0, 0));
    corner->setOpacity(128);
    addSprite(root.get(), texture.get(), 160, 160, 1)->setVisible(false);
    auto* small = engine::LayerColor::create(Color(0, 255, 255, 255), 10, 10);
    small->setPosition(10, 150);
    small->setScale(2, 1);
    root->addChild(small, 0);

    renderer->beginFrame(Color(0, 0, 0));
    root->visit(renderer.get(), engine::Affine::identity(), 1.0f);
    renderer->endFrame();
    ASSERT_TRUE(renderer->readPixels(px, w, h));
    ASSERT_EQ(w, kSize);
    ASSERT_EQ(h, kSize);
    auto at = [&](int x, int y) {  // design coordinates, y up
        const uint8_t* p = &px[static_cast<size_t>((kSize - 1 - y) * kSize + x) * 4];
        return Rgba{p[0], p[1], p[2], p[3]};
    };

    struct Sample {
        const char* what;
        int x, y;
        Rgba expected;
    };
    const Sample samples[] = {
        {"background", 5, 5, {0, 0, 255, 255}},
        {"red layer over the sprite", 35, 35, {255, 0, 0, 255}},
        {"red layer alone", 25, 25, {255, 0, 0, 255}},
        {"top-left quadrant", 40, 65, {255, 255, 255, 255}},
        {"top-right quadrant", 65, 65, {0, 255, 0, 255}},
        {"half-transparent yellow over blue", 65, 35, {128, 128, 127, 255}},
        {"beside the sprite", 75, 50, {0, 0, 255, 255}},
        {"rotated: top-left went to top-right", 165, 65, {255, 255, 255, 255}},
        {"rotated: bottom-left went to top-left", 135, 65, {0, 0, 0, 255}},
        {"rotated: top-right went to bottom-right", 165, 35, {0, 255, 0, 255}},
        {"anchored sprite at half opacity", 110, 180, {128, 128, 255, 255}},
        {"anchored sprite's green quadrant", 130, 180, {0, 128, 127, 255}},
        {"below the anchored sprite", 110, 145, {0, 0, 255, 255}},
        {"invisible sprite", 165, 175, {0, 0, 255, 255}},
        {"layer scaled twice as wide", 28, 155, {0, 255, 255, 255}},
        {"beyond the scaled layer", 32, 155, {0, 0, 255, 255}},
    };
    for (const Sample& s : samples) {
        Rgba got = at(s.x, s.y);
        bool close = std::abs(got.r - s.expected.r) <= 2 && std::abs(got.g - s.expected.g) <= 2 &&
                     std::abs(got.b - s.expected.b) <= 2 && std::abs(got.a - s.expected.a) <= 2;
        EXPECT_TRUE(close) << s.what << ": got " << describe(got) << ", expected " << describe(s.expected);
    }

    // The device copy lives in the texture's backend slot, and leaves it when the renderer goes.
    EXPECT_NE(texture->backendHandle, nullptr);
    renderer.reset();
    EXPECT_EQ(texture->backendHandle, nullptr);
    EXPECT_EQ(texture->backendRelease, nullptr);
}

TEST(SdlRendererTest, StretchesTheDesignAreaAndSharesTexturesBetweenRenderers) {
    // A 100x50 frame showing a 200x100 design area: a design point covers half a pixel each way.
    auto a = engine::SdlRenderer::createOffscreen(100, 50, engine::Size(200, 100));
    auto b = engine::SdlRenderer::createOffscreen(100, 50, engine::Size(200, 100));
    ASSERT_TRUE(a && b);
    RefPtr<engine::Texture> texture = quadrants();
    RefPtr<engine::Node> root = engine::Node::create();
    addSprite(root.get(), texture.get(), 40, 40, 0);  // design 20..60, pixels 10..30
    for (auto* r : {a.get(), b.get(), a.get()}) {
        r->beginFrame(Color(0, 0, 0));
        root->visit(r, engine::Affine::identity(), 1.0f);
        r->endFrame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(r->readPixels(px, w, h));
        ASSERT_EQ(w, 100);
        ASSERT_EQ(h, 50);
        auto at = [&](int x, int row) {
            return std::vector<uint8_t>(&px[(row * 100 + x) * 4], &px[(row * 100 + x) * 4 + 3]);
        };
        EXPECT_EQ(at(15, 25), (std::vector<uint8_t>{255, 255, 255})) << "top-left quadrant";
        EXPECT_EQ(at(25, 35), (std::vector<uint8_t>{128, 128, 0})) << "bottom-right quadrant";
        EXPECT_EQ(at(35, 25), (std::vector<uint8_t>{0, 0, 0})) << "outside";
    }
    // The texture may die first; the renderers then forget it.
    texture.reset(nullptr);
    root.reset(nullptr);
    engine::AutoreleasePool::getInstance()->clear();
}

TEST(SdlPlatformTest, TheLeftButtonIsTheTouchAndMinimisingSendsTheGameAway) {
    struct App : engine::Application {
        std::vector<std::string> calls;
        bool onLaunch() override { return true; }
        void onEnterBackground() override { calls.push_back("background"); }
        void onEnterForeground() override { calls.push_back("foreground"); }
    } app;
    auto* director = engine::Director::getInstance();
    RefPtr<engine::View> previous = director->getView();
    // The 720x1280 design shown at zoom 0.5: a window of 360x640 points.
    director->setView(engine::View::createWithRect("test", engine::Rect(0, 0, 720, 1280), 0.5f));
    RefPtr<engine::Scene> scene = engine::Scene::create();
    director->runWithScene(scene.get());
    std::vector<std::string> touches;
    auto note = [&touches](const char* what, engine::Touch* t) {
        touches.push_back(std::string(what) + " " + std::to_string(static_cast<int>(t->getLocation().x)) +
                          "," + std::to_string(static_cast<int>(t->getLocation().y)));
    };
    auto* listener = engine::TouchListener::create();
    listener->onTouchBegan = [&](engine::Touch* t) { return note("began", t), true; };
    listener->onTouchMoved = [&](engine::Touch* t) { note("moved", t); };
    listener->onTouchEnded = [&](engine::Touch* t) { note("ended", t); };
    listener->onTouchCancelled = [&](engine::Touch*) { touches.push_back("cancelled"); };
    engine::TouchDispatcher::getInstance()->addListener(listener, scene.get());

    engine::SdlPlatform platform;  // not started: inputs need no display
    using K = engine::SdlPlatform::Input::Kind;
    const engine::SdlPlatform::Input inputs[] = {
        {K::Motion, 10, 10},                      // no button held: nothing
        {K::Press, 36, 64},    {K::Press, 0, 0},  // a second press while down is no new touch
        {K::Motion, 180, 320}, {K::Release, 360, 640}, {K::Release, 1, 1},  // nothing held
        {K::Press, 90, 160},   {K::Minimise},          {K::Minimise},
        {K::Motion, 5, 5},     {K::Restore},           {K::Restore},
    };
    for (const auto& input : inputs) platform.handle(input, app);
    EXPECT_EQ(touches, (std::vector<std::string>{"began 72,1152", "moved 360,640", "ended 720,0",
                                                 "began 180,960", "cancelled"}));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_FALSE(platform.isClosed());
    platform.handle({K::Close}, app);
    EXPECT_TRUE(platform.isClosed());

    engine::TouchDispatcher::getInstance()->removeListener(listener);
    director->runWithScene(nullptr);
    director->setView(previous.get());
}

TEST(HeadlessScreenshotTest, WritesTheAskedFrame) {
    const testsupport::TempDir tmp("shot");
    const std::string& dir = tmp.path();
    const std::string base = std::string(VANTREL_BINARY) + " --headless --data-dir " + dir;
    ASSERT_EQ(testsupport::runCommand(base + " --frames 10 --at 4 --screenshot " + dir + "/s.png 2>&1"), 0);
    int w = 0, h = 0, n = 0;
    ASSERT_EQ(stbi_info((dir + "/s.png").c_str(), &w, &h, &n), 1);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 1280);

    std::string out;
    EXPECT_EQ(testsupport::runCommand(base + " --frames 3 --at 5 --screenshot " + dir + "/t.png 2>&1", &out),
              2);
    EXPECT_NE(out.find("--at"), std::string::npos) << out;
    EXPECT_EQ(testsupport::runCommand(base + " --frames 1 --screenshot " + dir + "/no/such/u.png 2>&1", &out),
              1);
    EXPECT_NE(out.find("u.png"), std::string::npos) << out;
}

#else

TEST(HeadlessScreenshotTest, NeedsSdl) {
    const testsupport::TempDir tmp("shot");
    const std::string& dir = tmp.path();
    std::string out;
    EXPECT_EQ(testsupport::runCommand(std::string(VANTREL_BINARY) + " --headless --frames 1 --data-dir " +
                                          dir + " --screenshot " + dir + "/s.png 2>&1",
                                      &out),
              2);
    EXPECT_NE(out.find("SDL"), std::string::npos) << out;
}

#endif
