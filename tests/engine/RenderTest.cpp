#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RecordingRenderer.h"
#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/ui/Layout.h"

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

TEST(TextureTest, AnImageFileIsDecodedOnFirstUseWithItsSizeKnownBefore) {
    const testsupport::TempDir tmp("lazy-png");
    const std::string& dir = tmp.path();
    const std::vector<uint8_t> rgba = {255, 0,  0,  255, 0, 255, 0, 128, 0,   0,   255, 0,
                                       10,  20, 30, 40,  1, 2,   3, 255, 250, 251, 252, 253};
    ASSERT_TRUE(engine::writePng(dir + "/good.png", rgba, 3, 2));
    // The same header (signature and IHDR, 33 bytes) over image data that is not zlib.
    const std::string good = testsupport::readFile(dir + "/good.png");
    std::string bad = good.substr(0, 33);
    bad += std::string("\0\0\0\x08IDAT", 8) + std::string(8, '\xff') + std::string(4, '\0');
    bad += std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    testsupport::writeFile(dir + "/bad.png", bad);

    std::vector<std::string> logs;
    engine::setLogToStderr(false);
    engine::setLogSink([&logs](const std::string& line) { logs.push_back(line); });
    RefPtr<engine::Texture> ok = engine::Texture::createFromFile(dir + "/good.png");
    RefPtr<engine::Texture> broken = engine::Texture::createFromFile(dir + "/bad.png");
    ASSERT_TRUE(ok && broken);
    EXPECT_EQ(ok->getWidth(), 3);
    EXPECT_EQ(broken->getHeight(), 2);
    EXPECT_TRUE(logs.empty()) << "the data is not looked at before it is needed";

    EXPECT_EQ(ok->pixels(), rgba);
    EXPECT_TRUE(broken->pixels().empty());
    EXPECT_TRUE(broken->pixels().empty());
    ASSERT_EQ(logs.size(), 1u) << "one line for the broken image, on its first use only";
    EXPECT_EQ(logs[0].rfind("image: " + dir + "/bad.png cannot be decoded", 0), 0u) << logs[0];
#ifdef VANTREL_HAVE_SDL
    // Drawn, the broken image shows nothing.
    auto renderer = engine::SdlRenderer::createOffscreen(4, 4, engine::Size(4, 4));
    ASSERT_TRUE(renderer);
    renderer->beginFrame(Color(0, 0, 0));
    renderer->drawTexture(broken.get(), engine::Rect(0, 0, 3, 2), engine::Affine::identity(), 1,
                          Color(255, 255, 255));
    renderer->endFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(px, w, h));
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 0;  // the clear colour's alpha
    EXPECT_EQ(px, std::vector<uint8_t>(px.size(), 0)) << "nothing drawn";
#endif
    engine::setLogSink(nullptr);
    engine::setLogToStderr(true);
}

TEST(ClipTest, ClippingNodesBracketTheirSubtreeWithTheirWorldBox) {
    // root
    //   outer: clipping panel 100x50 at (10, 20), turned a quarter clockwise about its centre
    //     inner: clipping panel 20x10 at (5, 5), itself with a fill
    //     plain: a panel that does not clip, with a fill
    //   hidden: clipping panel, invisible (no clip, nothing drawn)
    //   last: a fill after the clipped subtree
    RefPtr<engine::Node> root = engine::Node::create();
    auto* outer = engine::ui::Layout::create();
    outer->setContentSize(engine::Size(100, 50));
    outer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    outer->setPosition(60, 45);
    outer->setRotation(90);
    outer->setClippingEnabled(true);
    root->addChild(outer);
    auto* inner = engine::ui::Layout::create();
    inner->setContentSize(engine::Size(20, 10));
    inner->setClippingEnabled(true);
    inner->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    outer->addChild(inner);
    auto* plain = engine::ui::Layout::create();
    plain->setContentSize(engine::Size(5, 5));
    plain->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
    outer->addChild(plain, 1);
    auto* hidden = engine::ui::Layout::create();
    hidden->setClippingEnabled(true);
    hidden->setVisible(false);
    hidden->addChild(engine::LayerColor::create(Color(1, 2, 3), 4, 4));
    root->addChild(hidden);
    root->addChild(engine::LayerColor::create(Color(1, 2, 3), 4, 4), 5);

    RecordingRenderer r;
    root->visit(&r, engine::Affine::identity(), 1.0f);
    std::string order;
    for (const auto& op : r.ops) order += op.kind;
    EXPECT_EQ(order, "[[f]f]f");
    ASSERT_EQ(r.ops.size(), 7u);
    // Turned, the 100x50 panel centred on (60, 45) stands 50 wide and 100 tall.
    const engine::Rect& o = r.ops[0].clip;
    EXPECT_NEAR(o.getMinX(), 35, 1e-3);
    EXPECT_NEAR(o.getMinY(), -5, 1e-3);
    EXPECT_NEAR(o.size.width, 50, 1e-3);
    EXPECT_NEAR(o.size.height, 100, 1e-3);
    // The inner panel's local box (0..20, 0..10) from the outer one's top-left corner downwards.
    const engine::Rect& i = r.ops[1].clip;
    EXPECT_NEAR(i.getMinX(), 35, 1e-3);
    EXPECT_NEAR(i.getMinY(), 75, 1e-3);
    EXPECT_NEAR(i.size.width, 10, 1e-3);
    EXPECT_NEAR(i.size.height, 20, 1e-3);

    // Without a renderer nothing is pushed (and nothing breaks).
    root->visit(nullptr, engine::Affine::identity(), 1.0f);
}

TEST(ClipTest, NestedClipsIntersect) {
    struct Case {
        const char* what;
        engine::Rect outer, inner, expected;
    };
    const Case cases[] = {
        {"overlapping", {0, 0, 100, 100}, {50, 60, 100, 100}, {50, 60, 50, 40}},
        {"inner wholly inside", {0, 0, 100, 100}, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {"disjoint: nothing left", {0, 0, 10, 10}, {20, 0, 10, 10}, {20, 0, 0, 10}},
        {"negative size taken the right way round", {0, 0, 100, 100}, {50, 50, -20, -30}, {30, 20, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ClipStack clips;
        clips.push(c.outer);
        clips.push(c.inner);
        const engine::Rect& got = clips.top();
        EXPECT_FLOAT_EQ(got.getMinX(), c.expected.getMinX());
        EXPECT_FLOAT_EQ(got.getMinY(), c.expected.getMinY());
        EXPECT_FLOAT_EQ(got.size.width, c.expected.size.width);
        EXPECT_FLOAT_EQ(got.size.height, c.expected.size.height);
        clips.pop();
        EXPECT_FLOAT_EQ(clips.top().size.width, c.outer.size.width) << "the outer clip is back";
        clips.pop();
        clips.pop();  // unmatched: ignored
        EXPECT_TRUE(clips.empty());
    }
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
        // Half of 255 over black; SDL's blender may round it down.
        const std::vector<uint8_t> half = at(25, 35);
        EXPECT_NEAR(half[0], 128, 1) << "bottom-right quadrant";
        EXPECT_NEAR(half[1], 128, 1) << "bottom-right quadrant";
        EXPECT_EQ(half[2], 0) << "bottom-right quadrant";
        EXPECT_EQ(at(35, 25), (std::vector<uint8_t>{0, 0, 0})) << "outside";
    }
    // The texture may die first; the renderers then forget it.
    texture.reset(nullptr);
    root.reset(nullptr);
    engine::AutoreleasePool::getInstance()->clear();
}

// Each renderer keeps its own copy of a texture: one going leaves the others theirs, in any order.
TEST(SdlRendererTest, ARendererThatGoesLeavesTheOthersTheirCopiesOfATexture) {
    RefPtr<engine::Texture> texture = quadrants();
    RefPtr<engine::Node> root = engine::Node::create();
    addSprite(root.get(), texture.get(), 40, 40, 0);
    auto draw = [&root](engine::SdlRenderer& r) {
        r.beginFrame(Color(0, 0, 0));
        root->visit(&r, engine::Affine::identity(), 1.0f);
        r.endFrame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(r.readPixels(px, w, h));
        return px;
    };
    for (int first : {0, 1, 2}) {
        std::vector<std::unique_ptr<engine::SdlRenderer>> r;
        for (int i = 0; i < 3; ++i)
            r.push_back(engine::SdlRenderer::createOffscreen(100, 100, engine::Size(100, 100)));
        const std::vector<uint8_t> frame = draw(*r[0]);
        for (auto& each : r) EXPECT_EQ(draw(*each), frame);
        r[static_cast<size_t>(first)].reset();  // the list's last, middle or first entry
        for (auto& each : r)
            if (each) {
                each->setReuseDrawing(false);  // drawn again, from its copy
                EXPECT_EQ(draw(*each), frame) << "after renderer " << first << " went";
            }
        r.clear();
        EXPECT_EQ(texture->backendHandle, nullptr);
        EXPECT_EQ(texture->backendRelease, nullptr);
    }
}

TEST(SdlRendererTest, AFullScreenBackgroundHasNoSeamWhereItsTrianglesMeet) {
    // A background image as large as the screen, in a gradient: red grows to the right, green downwards.
    // Drawn over the whole frame, every row must keep growing in red and every column in green; SDL's
    // software triangles sampled texels from far away along the quad's diagonal at these sizes.
    struct Case {
        const char* what;
        int frameW, frameH;  // the design area is 720 x 1280
        bool mirrored;
    };
    const Case cases[] = {
        {"one to one, as headless screenshots draw", 720, 1280, false},
        {"enlarged", 1080, 1920, false},
        {"mirrored left to right", 720, 1280, true},
        {"shrunk", 360, 640, false},
    };
    const int kW = 720, kH = 1280;
    std::vector<uint8_t> gradient(static_cast<size_t>(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = &gradient[(static_cast<size_t>(y) * kW + x) * 4];
            p[0] = static_cast<uint8_t>(10 + x * 240 / (kW - 1));
            p[1] = static_cast<uint8_t>(10 + y * 240 / (kH - 1));
            p[2] = 0, p[3] = 255;
        }
    RefPtr<engine::Texture> texture = engine::Texture::createFromPixels(kW, kH, gradient);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto renderer = engine::SdlRenderer::createOffscreen(c.frameW, c.frameH, engine::Size(kW, kH));
        ASSERT_TRUE(renderer);
        RefPtr<engine::Sprite> sprite = engine::Sprite::createWithTexture(texture.get());
        sprite->setPosition(kW / 2.0f, kH / 2.0f);
        if (c.mirrored) sprite->setScale(-1, 1);
        renderer->beginFrame(Color(0, 0, 0));
        sprite->visit(renderer.get(), engine::Affine::identity(), 1.0f);
        renderer->endFrame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(px, w, h));
        auto at = [&](int x, int y) { return &px[(static_cast<size_t>(y) * w + x) * 4]; };
        int faults = 0;
        std::string first;
        auto fault = [&](const std::string& what) {
            if (faults++ == 0) first = what;
        };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = at(x, y);
                if (p[0] < 10 || p[1] < 10)
                    fault("uncovered at " + std::to_string(x) + "," + std::to_string(y));
                if (x > 0 && (c.mirrored ? p[0] > at(x - 1, y)[0] : p[0] < at(x - 1, y)[0]))
                    fault("red turns back at " + std::to_string(x) + "," + std::to_string(y));
                if (y > 0 && p[1] < at(x, y - 1)[1])
                    fault("green turns back at " + std::to_string(x) + "," + std::to_string(y));
            }
        EXPECT_EQ(faults, 0) << "first: " << first;
    }
}

TEST(SdlRendererTest, AFrameOfAnotherShapeShowsTheDesignCentredWithNothingBesideIt) {
    // 720 x 1280 in frames of other shapes: the largest 9:16 area, centred; the rest keeps the clear
    // colour even where a node reaches past the design area (a dialog dropping in from above).
    struct Case {
        const char* what;
        int frameW, frameH;
        int areaX, areaY, areaW, areaH;
    };
    const Case cases[] = {
        {"wider (fullscreen on a landscape screen)", 1000, 1000, 218, 0, 563, 1000},
        {"taller", 90, 400, 0, 120, 90, 160},
    };
    const Color clear(7, 8, 9), red(250, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto renderer = engine::SdlRenderer::createOffscreen(c.frameW, c.frameH, engine::Size(720, 1280));
        ASSERT_TRUE(renderer);
        renderer->beginFrame(clear);
        // Three times the design area, centred on it.
        const engine::Affine world = engine::Affine::translation(-720, -1280);
        renderer->fillRect(world, engine::Size(3 * 720, 3 * 1280), red, 1.0f);
        // A clip reaching past the area is cut to it as well.
        renderer->pushClip(engine::Rect(-720, 0, 3 * 720, 640));
        renderer->fillRect(world, engine::Size(3 * 720, 3 * 1280), Color(0, 250, 0), 1.0f);
        renderer->popClip();
        renderer->endFrame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(px, w, h));
        int beside = 0, missing = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
                const bool inside =
                    x >= c.areaX && x < c.areaX + c.areaW && y >= c.areaY && y < c.areaY + c.areaH;
                const bool lowerHalf = y >= c.areaY + c.areaH / 2;
                const Color want = !inside ? clear : lowerHalf ? Color(0, 250, 0) : red;
                const bool ok = p[0] == want.r && p[1] == want.g && p[2] == want.b;
                if (!ok) ++(inside ? missing : beside);
            }
        EXPECT_EQ(beside, 0);
        EXPECT_EQ(missing, 0);
    }
}

TEST(SdlRendererTest, TurnedAndMirroredQuadsKeepEveryQuadrantInPlace) {
    // The quadrants image at 3 pixels a texel, in each quarter-turn, mirrored or not: the centre of each
    // quadrant lands where the transform puts it.
    RefPtr<engine::Texture> texture = quadrants();
    const Color colours[2][2] = {{Color(255, 255, 255), Color(0, 255, 0)},  // top row: left, right
                                 {Color(0, 0, 0), Color(128, 128, 127)}};   // yellow at half over blue
    for (int turn : {0, 90, 180, 270})
        for (float mirror : {1.0f, -1.0f}) {
            SCOPED_TRACE("turned " + std::to_string(turn) + (mirror < 0 ? ", mirrored" : ""));
            auto renderer = engine::SdlRenderer::createOffscreen(100, 100, engine::Size(100, 100));
            ASSERT_TRUE(renderer);
            const engine::Affine world = engine::Affine::translation(50, 50) *
                                         engine::Affine::rotationClockwise(static_cast<float>(turn)) *
                                         engine::Affine::scaling(3 * mirror, 3) *
                                         engine::Affine::translation(-10, -10);
            renderer->beginFrame(Color(0, 0, 255));
            renderer->drawTexture(texture.get(), engine::Rect(0, 0, 20, 20), world, 1, Color(255, 255, 255));
            renderer->endFrame();
            std::vector<uint8_t> px;
            int w = 0, h = 0;
            ASSERT_TRUE(renderer->readPixels(px, w, h));
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 2; ++col) {
                    // The quadrant's centre in the quad's space (y up), then in the frame (y down).
                    const engine::Vec2 p = world.apply(engine::Vec2(5.0f + 10 * col, 15.0f - 10 * row));
                    const int x = static_cast<int>(p.x), y = 100 - 1 - static_cast<int>(p.y);
                    const uint8_t* got = &px[(static_cast<size_t>(y) * w + x) * 4];
                    const Color& want = colours[row][col];
                    EXPECT_TRUE(std::abs(got[0] - want.r) <= 2 && std::abs(got[1] - want.g) <= 2 &&
                                std::abs(got[2] - want.b) <= 2)
                        << "quadrant " << row << "," << col << ": got "
                        << describe({got[0], got[1], got[2], got[3]});
                }
        }
}

TEST(SdlRendererTest, ClippingPanelsCutTheirChildrenAtAnyFrameSize) {
    // Design 200 x 100, background blue.
    //   a: clipping panel (20..80, 20..80) with a red child at (50..110, 50..110): only 50..80 shows.
    //   b: clipping panel (100..180, 10..90) holding c: clipping panel (140..220, 50..130) holding a green
    //      fill over everything: only the overlap of b and c, (140..180, 50..90), shows.
    RefPtr<engine::Node> root = engine::Node::create();
    auto panel = [](engine::Node* parent, float x, float y, float w, float h) {
        auto* l = engine::ui::Layout::create();
        l->setPosition(x, y);
        l->setContentSize(engine::Size(w, h));
        l->setClippingEnabled(true);
        parent->addChild(l);
        return l;
    };
    auto* red = engine::LayerColor::create(Color(255, 0, 0), 60, 60);
    red->setPosition(30, 30);
    panel(root.get(), 20, 20, 60, 60)->addChild(red);
    auto* c = panel(panel(root.get(), 100, 10, 80, 80), 40, 40, 80, 80);
    auto* green = engine::LayerColor::create(Color(0, 255, 0), 300, 300);
    green->setPosition(-150, -150);
    c->addChild(green);

    struct Sample {
        const char* what;
        float x, y;  // design
        Color expected;
    };
    const Color blue(0, 0, 255), r(255, 0, 0), g(0, 255, 0);
    const Sample samples[] = {
        {"child inside its panel", 65, 65, r},
        {"child right of its panel", 95, 65, blue},
        {"child above its panel", 65, 90, blue},
        {"inside both nested panels", 160, 70, g},
        {"inside b only", 120, 70, blue},
        {"inside c only", 190, 70, blue},
        {"below c", 160, 30, blue},
    };
    // One to one, shrunk, and stretched unevenly as a window of any size would be.
    const int sizes[][2] = {{200, 100}, {100, 50}, {333, 301}};
    for (const auto& size : sizes) {
        const int fw = size[0], fh = size[1];
        SCOPED_TRACE(std::to_string(fw) + "x" + std::to_string(fh));
        auto renderer = engine::SdlRenderer::createOffscreen(fw, fh, engine::Size(200, 100));
        ASSERT_TRUE(renderer);
        // A clip left pushed at the end of a frame does not reach into the next one.
        renderer->beginFrame(blue);
        renderer->pushClip(engine::Rect(0, 0, 1, 1));
        renderer->endFrame();
        renderer->beginFrame(blue);
        root->visit(renderer.get(), engine::Affine::identity(), 1.0f);
        renderer->endFrame();
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        ASSERT_TRUE(renderer->readPixels(px, w, h));
        for (const Sample& s : samples) {
            const int x = static_cast<int>(s.x * fw / 200), y = fh - 1 - static_cast<int>(s.y * fh / 100);
            const uint8_t* p = &px[(static_cast<size_t>(y) * w + x) * 4];
            EXPECT_TRUE(p[0] == s.expected.r && p[1] == s.expected.g && p[2] == s.expected.b)
                << s.what << ": got " << describe({p[0], p[1], p[2], p[3]});
        }
        // The clip's edges fall on whole pixels: column by column along y = 65 the red ends exactly
        // where the panel does (design 80).
        const int row = fh - 1 - static_cast<int>(65.0f * fh / 100);
        const int edge = static_cast<int>(std::lround(80.0 * fw / 200));
        EXPECT_EQ(px[(static_cast<size_t>(row) * w + edge - 1) * 4], 255) << "last red column";
        EXPECT_EQ(px[(static_cast<size_t>(row) * w + edge) * 4], 0) << "first column past the panel";
    }
}

TEST(SdlRendererTest, SeeThroughFillsBlendAsSdlDoesAndKeepToTheClip) {
    // Two see-through fills over (10, 200, 255), the second inside a clip that cuts it in half. The
    // expected colours are what SDL's own blending gives for the same fills.
    auto renderer = engine::SdlRenderer::createOffscreen(40, 20, engine::Size(40, 20));
    ASSERT_TRUE(renderer);
    renderer->beginFrame(Color(10, 200, 255));
    renderer->fillRect(engine::Affine::identity(), engine::Size(40, 20), Color(255, 0, 77), 128 / 255.0f);
    renderer->pushClip(engine::Rect(0, 0, 20, 20));
    renderer->fillRect(engine::Affine::translation(10, 0), engine::Size(20, 20), Color(11, 22, 55),
                       88 / 255.0f);
    renderer->popClip();
    renderer->endFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(renderer->readPixels(px, w, h));
    struct Sample {
        const char* what;
        int x;
        std::vector<uint8_t> rgba;
    };
    const Sample samples[] = {
        {"first fill only", 5, {132, 99, 165, 255}},
        {"both fills", 15, {89, 71, 126, 255}},
        {"second fill cut off by the clip", 25, {132, 99, 165, 255}},
    };
    for (const Sample& s : samples) {
        const uint8_t* p = &px[(static_cast<size_t>(10) * w + s.x) * 4];
        EXPECT_EQ(std::vector<uint8_t>(p, p + 4), s.rgba) << s.what;
    }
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
    SKIP_WITHOUT_PROGRAMS();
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
