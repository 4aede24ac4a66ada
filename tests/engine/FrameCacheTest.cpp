#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/FrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "engine/ui/Layout.h"

#ifdef VANTREL_HAVE_SDL
#include <SDL.h>
#include <unistd.h>

#include "TestSupport.h"
#include "engine/render/SdlRenderer.h"
#endif

using engine::Color;
using engine::DrawCommand;
using engine::FrameCache;
using engine::RefPtr;

namespace {

// A frame written as letters, one fill each: a lower-case letter at x = 10 * (its place in the alphabet),
// 15 wide (so that neighbours overlap and their order shows), its upper case the same fill tinted. The
// letters of `inexact` are not exact (see DrawCommand).
std::vector<DrawCommand> frameOf(const std::string& letters, const std::string& inexact = "") {
    std::vector<DrawCommand> frame;
    for (char c : letters) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const int x = 10 * (lower - 'a');
        DrawCommand d;
        d.rect = engine::Rect(0, 0, 15, 10);
        d.world.tx = static_cast<float>(x);
        d.opacity = 1;
        d.color = Color(static_cast<uint8_t>(c), 0, 0);
        d.reach = engine::PixelArea{x, 0, x + 15, 10};
        d.exact = inexact.find(lower) == std::string::npos;
        frame.push_back(d);
    }
    return frame;
}

const engine::PixelArea kOutput{0, 0, 200, 10};

}  // namespace

TEST(FrameCacheTest, DrawsAgainOnlyWhatTheChangedDrawsReach) {
    using Span = std::pair<int, int>;  // a part's x0 and x1 (all are 10 high)
    struct Case {
        const char* what;
        const char *before, *after, *inexact;
        std::vector<Span> parts;
        bool whole = false;
    };
    const Case cases[] = {
        {"a still frame", "abcd", "abcd", "", {}},
        {"a draw tinted", "abcd", "abCd", "", {{20, 35}}},
        {"a draw taken away", "abcd", "abd", "", {{20, 35}}},
        {"a draw added after the rest", "abc", "abcd", "", {{30, 45}}},
        {"a draw added before the rest", "bcd", "abcd", "", {{0, 15}}},
        {"the first draw tinted", "abcdefgh", "Abcdefgh", "", {{0, 15}}},
        {"two changes apart are two parts", "abcdefgh", "AbcdefgH", "", {{0, 15}, {70, 85}}},
        // b and c overlap: where they meet, which is drawn last shows; the rest of c shows c either way.
        {"two overlapping draws swap order", "abcd", "acbd", "", {{10, 25}}},
        {"parts that overlap become one", "abcdef", "aBCdef", "", {{10, 35}}},
        // An inexact draw the part reaches into is drawn whole, and what it reaches is drawn too.
        {"a part grows over an inexact neighbour", "abcde", "abCde", "b", {{10, 35}}},
        {"and over one that the grown part reaches", "abcde", "abCde", "ab", {{0, 35}}},
        {"an inexact draw that no part meets", "abcdefgh", "abcdefgH", "a", {{70, 85}}},
        // A board's worth of change under a HUD that stayed: still cheaper in parts.
        {"over half the frame", "abcdefghijkl", "ABCDEFGHIJKl", "", {{0, 115}}},
        {"nine tenths or more is drawn whole", "abcdefghijklmnopqrs", "ABCDEFGHIJKLMNOPQRs", "", {}, true},
    };
    for (const Case& c : cases) {
        FrameCache cache;
        EXPECT_TRUE(cache.plan(frameOf(c.before, c.inexact), 1, kOutput).whole) << c.what;
        const FrameCache::Plan& p = cache.plan(frameOf(c.after, c.inexact), 1, kOutput);
        EXPECT_EQ(p.whole, c.whole) << c.what;
        std::vector<Span> parts;
        for (const engine::PixelArea& a : p.parts) {
            EXPECT_EQ(a.y0, 0) << c.what;
            EXPECT_EQ(a.y1, 10) << c.what;
            parts.emplace_back(a.x0, a.x1);
        }
        std::sort(parts.begin(), parts.end());
        EXPECT_EQ(parts, c.parts) << c.what << ": " << c.before << " then " << c.after;
    }
}

TEST(FrameCacheTest, AnotherKeyOrALostPictureDrawsTheFrameWhole) {
    FrameCache cache;
    EXPECT_TRUE(cache.plan(frameOf("abcd"), 1, kOutput).whole);
    EXPECT_FALSE(cache.plan(frameOf("abcd"), 1, kOutput).whole);
    // The output took another size or clear colour.
    EXPECT_TRUE(cache.plan(frameOf("abcd"), 2, kOutput).whole);
    EXPECT_FALSE(cache.plan(frameOf("abcd"), 2, kOutput).whole);
    cache.invalidate();
    EXPECT_TRUE(cache.plan(frameOf("abcd"), 2, kOutput).whole);
}

// The other form: a picture of the leading draws two frames in a row shared.
TEST(FrameCacheTest, LeadKeepsWhatTwoFramesInARowBeganWith) {
    struct Step {
        const char* frame;
        size_t reuse, keep;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Each letter covers 150: a picture is worth making once its draws cover two letters.
    const Case cases[] = {
        {"a still frame comes whole from the picture from the third on",
         {{"abcd", 0, 0}, {"abcd", 0, 4}, {"abcd", 4, 4}, {"abcd", 4, 4}}},
        {"a last draw that moves every frame is drawn over the picture of the rest",
         {{"abcd", 0, 0}, {"abce", 0, 3}, {"abcf", 3, 3}, {"abcg", 3, 3}}},
        {"a change inside the picture makes it again from what stayed, then grows it",
         {{"abcd", 0, 0}, {"abcd", 0, 4}, {"abXd", 0, 2}, {"abXd", 2, 4}, {"abXd", 4, 4}}},
        {"a draw taken away at the end", {{"abcd", 0, 0}, {"abcd", 0, 4}, {"abc", 0, 3}, {"abc", 3, 3}}},
        {"a draw added at the end reuses the picture and joins it once it stays",
         {{"abc", 0, 0}, {"abc", 0, 3}, {"abcd", 3, 3}, {"abcd", 3, 4}}},
        {"too little in common to be worth a copy of the frame", {{"ab", 0, 0}, {"aX", 0, 0}, {"aY", 0, 0}}},
        {"nothing in common", {{"ab", 0, 0}, {"cd", 0, 0}, {"", 0, 0}, {"", 0, 0}}},
    };
    for (const Case& c : cases) {
        FrameCache cache;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            const FrameCache::Lead l = cache.lead(frameOf(s.frame), 1, 200);
            EXPECT_EQ(l.reuse, s.reuse) << c.what << ", frame " << i << " (" << s.frame << ")";
            EXPECT_EQ(l.keep, s.keep) << c.what << ", frame " << i << " (" << s.frame << ")";
            EXPECT_EQ(cache.held(), s.keep);
        }
    }
    // Another key (the output's size, the clear colour) or a lost picture starts again.
    FrameCache cache;
    cache.lead(frameOf("abcd"), 1, 200);
    ASSERT_EQ(cache.lead(frameOf("abcd"), 1, 200).keep, 4u);
    EXPECT_EQ(cache.lead(frameOf("abcd"), 2, 200).reuse, 0u);
    EXPECT_EQ(cache.lead(frameOf("abcd"), 2, 200).keep, 4u);
    cache.invalidate();
    EXPECT_EQ(cache.lead(frameOf("abcd"), 2, 200).reuse, 0u);
    EXPECT_EQ(cache.held(), 0u);
}

TEST(FrameCacheTest, EveryPartOfADrawTellsItApart) {
    RefPtr<engine::Texture> t = engine::Texture::createFromPixels(1, 1, {1, 2, 3, 4});
    DrawCommand base;
    base.kind = DrawCommand::Kind::Texture;
    base.texture = t.get();
    base.textureSerial = t->serial();
    base.rect = engine::Rect(0, 0, 1, 1);
    base.opacity = 1;
    const std::vector<std::pair<const char*, std::function<void(DrawCommand&)>>> changes = {
        {"kind", [](DrawCommand& d) { d.kind = DrawCommand::Kind::Fill; }},
        {"texture", [](DrawCommand& d) { d.texture = nullptr; }},
        {"a later texture at the same address", [](DrawCommand& d) { ++d.textureSerial; }},
        {"texels", [](DrawCommand& d) { d.rect.origin.x = 0.5f; }},
        {"size", [](DrawCommand& d) { d.rect.size.height = 2; }},
        {"scale", [](DrawCommand& d) { d.world.a = 2; }},
        {"shear", [](DrawCommand& d) { d.world.b = 0.1f; }},
        {"turn", [](DrawCommand& d) { d.world.c = 0.1f; }},
        {"height", [](DrawCommand& d) { d.world.d = 0.5f; }},
        {"x", [](DrawCommand& d) { d.world.tx = 1; }},
        {"y", [](DrawCommand& d) { d.world.ty = -1; }},
        {"opacity", [](DrawCommand& d) { d.opacity = 0.5f; }},
        {"tint", [](DrawCommand& d) { d.color.g = 0; }},
        {"what it reaches (another clip)", [](DrawCommand& d) { d.reach.x1 = 3; }},
    };
    EXPECT_EQ(base, base);
    DrawCommand cut = base;
    cut.exact = !base.exact;
    EXPECT_EQ(base, cut) << "how a draw is drawn is not what it shows";
    for (const auto& c : changes) {
        DrawCommand other = base;
        c.second(other);
        EXPECT_NE(base, other) << c.first;
    }
    RefPtr<engine::Texture> u = engine::Texture::createFromPixels(1, 1, {1, 2, 3, 4});
    EXPECT_NE(t->serial(), u->serial());
}

#ifdef VANTREL_HAVE_SDL

namespace {

engine::Texture* solid(const Color& c, int w, int h) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return engine::Texture::createFromPixels(w, h, std::move(px));
}

// Every texel another colour and opacity, so that a stretch that samples elsewhere shows.
engine::Texture* gradient(int w, int h) {
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h),
                                 static_cast<uint8_t>(x * y), static_cast<uint8_t>(120 + x * 8)});
    return engine::Texture::createFromPixels(w, h, std::move(px));
}

// A board-like scene: an opaque background, a clipping panel, three tiles, a see-through dimming over
// them, a piece that moves every third frame and a see-through HUD drawn after it, over its path.
struct Board {
    RefPtr<engine::Node> root = engine::Node::create();
    RefPtr<engine::Texture> image = gradient(16, 16);
    RefPtr<engine::Texture> other = solid(Color(40, 200, 40), 16, 16);
    engine::Node* tiles = engine::Node::create();
    std::vector<engine::Sprite*> tile;
    engine::LayerColor* background = engine::LayerColor::create(Color(30, 30, 120), 120, 160);
    engine::ui::Layout* panel = engine::ui::Layout::create();
    engine::Sprite* clipped = nullptr;
    engine::LayerColor* dim = engine::LayerColor::create(Color(0, 0, 0, 90), 120, 160);
    engine::Sprite* piece = nullptr;
    engine::Sprite* hud = nullptr;
    Color clear = Color(10, 20, 30);

    Board() {
        root->addChild(background, -1);
        panel->setContentSize(engine::Size(50, 50));
        panel->setPosition(5, 5);
        panel->setClippingEnabled(true);
        root->addChild(panel);
        clipped = engine::Sprite::createWithTexture(image.get());
        clipped->setScale(3.3f);
        clipped->setPosition(45, 45);  // cut by the panel's edges
        panel->addChild(clipped);
        root->addChild(tiles, 1);
        for (int i = 0; i < 3; ++i) {
            tile.push_back(engine::Sprite::createWithTexture(image.get()));
            tile.back()->setPosition(80, 40.0f + 35.0f * static_cast<float>(i));
            tile.back()->setScale(1.5f);
            tiles->addChild(tile.back());
        }
        root->addChild(dim, 2);
        piece = engine::Sprite::createWithTexture(other.get());
        piece->setPosition(30, 120);
        root->addChild(piece, 3);
        hud = engine::Sprite::createWithTexture(image.get());
        hud->setPosition(40, 118);
        hud->setScaleX(2.5f);
        root->addChild(hud, 4);
    }
};

std::vector<uint8_t> draw(engine::SdlRenderer& r, Board& b) {
    r.beginFrame(b.clear);
    b.root->visit(&r, engine::Affine::identity(), 1.0f);
    r.endFrame();
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(r.readPixels(px, w, h));
    return px;
}

const std::vector<std::pair<const char*, std::function<void(Board&)>>>& changesUnderThePicture() {
    static const std::vector<std::pair<const char*, std::function<void(Board&)>>> changes = {
        {"nothing but the piece", [](Board&) {}},
        {"a tile moved", [](Board& b) { b.tile[1]->setPosition(70, 70); }},
        {"a tile hidden", [](Board& b) { b.tile[0]->setVisible(false); }},
        {"a tile given another image", [](Board& b) { b.tile[2]->setTexture(b.other.get()); }},
        {"a tile tinted", [](Board& b) { b.tile[1]->setColor(Color(255, 128, 0)); }},
        {"a tile faded", [](Board& b) { b.tile[1]->setOpacity(100); }},
        {"a tile scaled", [](Board& b) { b.tile[0]->setScale(1.25f); }},
        {"a tile turned", [](Board& b) { b.tile[0]->setRotation(90); }},
        {"a tile added",
         [](Board& b) {
             auto* s = engine::Sprite::createWithTexture(b.other.get());
             s->setPosition(100, 100);
             b.tiles->addChild(s);
         }},
        {"a tile taken away", [](Board& b) { b.tile[0]->removeFromParent(); }},
        {"tiles reordered", [](Board& b) { b.tile[2]->setLocalZOrder(-1); }},
        {"the clipped sprite moved", [](Board& b) { b.clipped->setPosition(20, 20); }},
        {"the clip grew", [](Board& b) { b.panel->setContentSize(engine::Size(80, 80)); }},
        {"the dimming lighter", [](Board& b) { b.dim->setOpacity(40); }},
        {"the dimming gone", [](Board& b) { b.dim->setVisible(false); }},
        {"another clear colour", [](Board& b) { b.clear = Color(200, 0, 0); }},
        {"the background gone: the piece moves over the clear colour",
         [](Board& b) { b.background->setVisible(false); }},
        {"the HUD over the piece tinted", [](Board& b) { b.hud->setColor(Color(90, 255, 90)); }},
        {"a tile scaled by less than a pixel", [](Board& b) { b.tile[1]->setScale(1.5002f); }},
        // Drawn cut to a part, these would sample anew: the part takes them whole.
        {"the piece moving over a stretch the clip cuts", [](Board& b) { b.piece->setPosition(52, 52); }},
        {"the piece moving over a turned tile",
         [](Board& b) {
             b.tile[0]->setPosition(44, 112);
             b.tile[0]->setRotation(30);
         }},
    };
    return changes;
}

// Draws the same frames through a renderer that keeps a picture and one that draws each frame whole;
// each frame must come out the same, while the picture is in use.
void expectSameFrames(engine::SdlRenderer& kept, engine::SdlRenderer& whole) {
    whole.setReuseDrawing(false);
    for (const auto& change : changesUnderThePicture()) {
        Board b;
        size_t fromPicture = 0;
        for (int frame = 0; frame < 10; ++frame) {
            if (frame == 5) change.second(b);
            if (frame % 3 == 0) b.piece->setPosition(b.piece->getPosition() + engine::Vec2(3, -2));
            const std::vector<uint8_t> got = draw(kept, b);
            EXPECT_EQ(whole.drawsFromPicture(), 0u);
            fromPicture += kept.drawsFromPicture();
            ASSERT_EQ(got, draw(whole, b)) << change.first << ", frame " << frame;
        }
        EXPECT_GT(fromPicture, 0u) << change.first << ": the picture was never used";
    }
}

TEST(SdlRendererTest, FramesFromThePictureOfWhatStayedAreTheFramesDrawnWhole) {
    // Design 120 x 160 at three quarters, so that edges and clips round as they do in a window.
    auto kept = engine::SdlRenderer::createOffscreen(90, 120, engine::Size(120, 160));
    auto whole = engine::SdlRenderer::createOffscreen(90, 120, engine::Size(120, 160));
    ASSERT_TRUE(kept && whole);
    expectSameFrames(*kept, *whole);
}

// Two windows of the SDL video driver given and of that size, one drawn through its picture and one
// drawn whole.
void inTwoWindows(const char* driver, int w, int h,
                  const std::function<void(engine::SdlRenderer&, engine::SdlRenderer&)>& f) {
    const char* was = SDL_getenv("SDL_VIDEODRIVER");
    const std::string before = was ? was : "";
    SDL_setenv("SDL_VIDEODRIVER", driver, 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* a = SDL_CreateWindow("kept", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    SDL_Window* b = SDL_CreateWindow("whole", 0, 0, w, h, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(a && b) << SDL_GetError();
    {
        auto kept = engine::SdlRenderer::createForWindow(a, engine::Size(120, 160));
        auto whole = engine::SdlRenderer::createForWindow(b, engine::Size(120, 160));
        ASSERT_TRUE(kept && whole);
        kept->setKeepFrames(true);
        whole->setKeepFrames(true);
        f(*kept, *whole);
    }
    SDL_DestroyWindow(a);
    SDL_DestroyWindow(b);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (before.empty())
        SDL_setenv("SDL_VIDEODRIVER", "", 1);
    else
        SDL_setenv("SDL_VIDEODRIVER", before.c_str(), 1);
}

}  // namespace

// A window's picture is a texture SDL draws into. SDL's dummy video driver gives windows that only its
// software renderer can draw into, with no display.
TEST(SdlRendererTest, AWindowsFramesFromItsPictureAreTheFramesDrawnWhole) {
    inTwoWindows("dummy", 90, 120, [](engine::SdlRenderer& kept, engine::SdlRenderer& whole) {
        // No GPU here: the accelerated renderer asked for first cannot be made, and SDL's own software
        // one is the fallback.
        EXPECT_FALSE(kept.isAccelerated());
        EXPECT_STREQ(kept.backendName(), "software");
        expectSameFrames(kept, whole);
    });
}

// On a GPU the picture holds the leading draws that frames share, the rest drawn over its copy. That
// needs a display with GL: the test runs itself again under a virtual one (Mesa's software GL there).
TEST(SdlRendererTest, AGpuWindowsFramesFromItsLeadingRunAreTheFramesDrawnWhole) {
    const char* kInside = "VANTREL_TEST_GPU_DISPLAY";
    if (!SDL_getenv(kInside)) {
        if (!testsupport::haveTool("xvfb-run")) {
            GTEST_SKIP() << "xvfb-run is not installed (Debian's xvfb): the GPU form is not tested";
        }
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        ASSERT_GT(n, 0);
        self[n] = 0;
        std::string out;
        const int rc = testsupport::runCommand(
            std::string(kInside) + "=1 SDL_AUDIODRIVER=dummy LSAN_OPTIONS=detect_leaks=0 xvfb-run -a -n " +
                std::to_string(100 + ::getpid() % 800) + " -s '-screen 0 320x240x24' '" + self +
                "' --gtest_filter=SdlRendererTest.AGpuWindowsFramesFromItsLeadingRunAreTheFramesDrawnWhole "
                "2>&1",
            &out);
        if (out.find("[  SKIPPED ]") != std::string::npos) {
            GTEST_SKIP() << out;
        }
        EXPECT_EQ(rc, 0) << out;
        EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
        return;
    }
    // At the design size: GL draws into a texture upside down, so an edge through a pixel centre (a
    // quarter-size edge at three quarters) rounds the other way there than in the window.
    inTwoWindows("x11", 120, 160, [](engine::SdlRenderer& kept, engine::SdlRenderer& whole) {
        if (!kept.isAccelerated()) {
            GTEST_SKIP() << "no GL on this display: " << kept.backendName();
        }
        expectSameFrames(kept, whole);
        // In play something moves every frame: what comes before it still comes from the picture.
        Board b;
        for (int frame = 0; frame < 8; ++frame) {
            b.piece->setPosition(b.piece->getPosition() + engine::Vec2(1, -1));
            const std::vector<uint8_t> got = draw(kept, b);
            ASSERT_EQ(got, draw(whole, b)) << "frame " << frame;
            if (frame >= 2) {
                EXPECT_GT(kept.drawsFromPicture(), 0u) << "frame " << frame;
            }
        }
    });
}

#endif
