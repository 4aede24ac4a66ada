#include <gtest/gtest.h>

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

#include "engine/render/SdlRenderer.h"
#endif

using engine::Color;
using engine::DrawCommand;
using engine::FrameCache;
using engine::RefPtr;

namespace {

// A frame written as letters, one 10 x 10 fill each (a letter's colour tells it from the others).
std::vector<DrawCommand> frameOf(const std::string& letters) {
    std::vector<DrawCommand> frame;
    for (char c : letters) {
        DrawCommand d;
        d.rect = engine::Rect(0, 0, 10, 10);
        d.opacity = 1;
        d.color = Color(static_cast<uint8_t>(c), 0, 0);
        frame.push_back(d);
    }
    return frame;
}

}  // namespace

TEST(FrameCacheTest, KeepsWhatTwoFramesInARowBeganWith) {
    struct Step {
        const char* frame;
        size_t reuse, keep;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // A picture is worth making once its draws cover two letters' area.
    const Case cases[] = {
        {"a still frame comes whole from the picture from the third on",
         {{"abcd", 0, 0}, {"abcd", 0, 4}, {"abcd", 4, 4}, {"abcd", 4, 4}}},
        {"a last draw that moves every frame is drawn over the picture of the rest",
         {{"abcd", 0, 0}, {"abce", 0, 3}, {"abcf", 3, 3}}},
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
            const FrameCache::Plan p = cache.plan(frameOf(s.frame), 1, 200);
            EXPECT_EQ(p.reuse, s.reuse) << c.what << ", frame " << i << " (" << s.frame << ")";
            EXPECT_EQ(p.keep, s.keep) << c.what << ", frame " << i << " (" << s.frame << ")";
            EXPECT_EQ(cache.held(), s.keep);
        }
    }
}

TEST(FrameCacheTest, AnotherKeyOrALostPictureStartsAgain) {
    FrameCache cache;
    cache.plan(frameOf("abcd"), 1, 200);
    ASSERT_EQ(cache.plan(frameOf("abcd"), 1, 200).keep, 4u);
    // The output took another size: the picture and the frame before both stand for another one.
    FrameCache::Plan p = cache.plan(frameOf("abcd"), 2, 200);
    EXPECT_EQ(p.reuse, 0u);
    EXPECT_EQ(p.keep, 0u);
    EXPECT_EQ(cache.plan(frameOf("abcd"), 2, 200).keep, 4u);
    cache.invalidate();
    p = cache.plan(frameOf("abcd"), 2, 200);
    EXPECT_EQ(p.reuse, 0u);
    EXPECT_EQ(p.keep, 0u);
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
    };
    EXPECT_EQ(base, base);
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
// them and a piece on top that moves every third frame.
struct Board {
    RefPtr<engine::Node> root = engine::Node::create();
    RefPtr<engine::Texture> image = gradient(16, 16);
    RefPtr<engine::Texture> other = solid(Color(40, 200, 40), 16, 16);
    engine::Node* tiles = engine::Node::create();
    std::vector<engine::Sprite*> tile;
    engine::ui::Layout* panel = engine::ui::Layout::create();
    engine::Sprite* clipped = nullptr;
    engine::LayerColor* dim = engine::LayerColor::create(Color(0, 0, 0, 90), 120, 160);
    engine::Sprite* piece = nullptr;
    Color clear = Color(10, 20, 30);

    Board() {
        root->addChild(engine::LayerColor::create(Color(30, 30, 120), 120, 160), -1);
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

}  // namespace

TEST(SdlRendererTest, FramesFromThePictureOfWhatStayedAreTheFramesDrawnWhole) {
    // Design 120 x 160 at three quarters, so that edges and clips round as they do in a window.
    auto kept = engine::SdlRenderer::createOffscreen(90, 120, engine::Size(120, 160));
    auto whole = engine::SdlRenderer::createOffscreen(90, 120, engine::Size(120, 160));
    ASSERT_TRUE(kept && whole);
    expectSameFrames(*kept, *whole);
}

// A window's picture is a texture SDL draws into. SDL's dummy video driver gives windows that only its
// software renderer can draw into, with no display.
TEST(SdlRendererTest, AWindowsFramesFromItsPictureAreTheFramesDrawnWhole) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    const std::string before = driver ? driver : "";
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* a = SDL_CreateWindow("kept", 0, 0, 90, 120, SDL_WINDOW_HIDDEN);
    SDL_Window* b = SDL_CreateWindow("whole", 0, 0, 90, 120, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(a && b) << SDL_GetError();
    {
        auto kept = engine::SdlRenderer::createForWindow(a, engine::Size(120, 160));
        auto whole = engine::SdlRenderer::createForWindow(b, engine::Size(120, 160));
        ASSERT_TRUE(kept && whole);
        // No GPU here: the accelerated renderer asked for first cannot be made, and SDL's own software
        // one is the fallback.
        EXPECT_FALSE(kept->isAccelerated());
        EXPECT_STREQ(kept->backendName(), "software");
        kept->setKeepFrames(true);
        whole->setKeepFrames(true);
        expectSameFrames(*kept, *whole);
    }
    SDL_DestroyWindow(a);
    SDL_DestroyWindow(b);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (before.empty())
        SDL_setenv("SDL_VIDEODRIVER", "", 1);
    else
        SDL_setenv("SDL_VIDEODRIVER", before.c_str(), 1);
}

#endif
