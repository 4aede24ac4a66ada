// Levels played and paused, every frame drawn twice: by a renderer that reuses what it drew before and
// by one that draws each frame whole through SDL. The game's own pictures (skeletons, labels, the HUD,
// the pause dialog's dimming) must come out the same.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameEvents.h"
#include "GameHarness.h"
#include "GameRunner.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Platform.h"

#ifdef VANTREL_HAVE_SDL
#include "engine/render/SdlRenderer.h"

namespace {

// The two renderers, of the running scene's size.
struct SideBySide {
    std::unique_ptr<engine::SdlRenderer> reused, whole;

    SideBySide() {
        const engine::Size design = engine::Director::getInstance()->getVisibleSize();
        const int w = static_cast<int>(design.width), h = static_cast<int>(design.height);
        reused = engine::SdlRenderer::createOffscreen(w, h, design);
        whole = engine::SdlRenderer::createOffscreen(w, h, design);
        if (whole) whole->setReuseDrawing(false);
    }

    static std::vector<uint8_t> draw(engine::SdlRenderer& r) {
        auto* director = engine::Director::getInstance();
        director->setRenderer(&r);
        director->drawScene();
        director->setRenderer(nullptr);
        std::vector<uint8_t> px;
        int fw = 0, fh = 0;
        EXPECT_TRUE(r.readPixels(px, fw, fh));
        return px;
    }

    // Steps and draws `count` frames; the draws that came from the picture.
    size_t frames(GameHarness& h, int count, const char* what) {
        size_t fromPicture = 0;
        for (int i = 0; i < count; ++i) {
            h.step();
            const std::vector<uint8_t> got = draw(*reused);
            fromPicture += reused->drawsFromPicture();
            EXPECT_EQ(got, draw(*whole)) << what << ", frame " << i;
            if (::testing::Test::HasFailure()) break;
        }
        return fromPicture;
    }
};

}  // namespace

TEST(DrawnFramesTest, APlayedAndPausedLevelDrawsTheSameWhenDrawingIsReused) {
    // Swapping the first two of the top row lines up three A in the second column.
    const std::vector<std::string> board = {
        "A B C D E F",  //
        "B A D E F C",  //
        "C A E F C D",  //
        "D E F C D E",  //
        "E F C D E B",  //
        "F C D E B A",  //
    };
    GameHarness h{GameHarness::makeAssetRootFromText({{1, textLevel(board)}})};
    h.startLevel(1);
    SideBySide s;
    ASSERT_TRUE(s.reused && s.whole);
    size_t fromPicture = s.frames(h, 20, "the goal intro");
    h.swap(0, 0, 0, 1);
    fromPicture += s.frames(h, 60, "a match bursting and pieces falling");
    EXPECT_EQ(h.count("removeSingleObject", "A"), 3);
    h.swap(4, 4, 4, 5);
    fromPicture += s.frames(h, 30, "a second swap");
    GameEvents::post(GameEvents::kEnterPuased);
    fromPicture += s.frames(h, 60, "the pause dialog sliding in and standing");
    EXPECT_GT(fromPicture, 0u) << "the picture was never used";
}

// The shipped first level with its HUD, drawn after the pieces: while they move, the HUD's unchanged
// parts stay, and its score and moves change over them.
TEST(DrawnFramesTest, ALevelWithItsHudDrawsTheSameWhilePiecesMoveUnderIt) {
    GameHarness h{VANTREL_ASSETS};
    ASSERT_TRUE(startLevelThroughFlow(1));
    SideBySide s;
    ASSERT_TRUE(s.reused && s.whole);
    s.frames(h, 40, "the level's start");
    ASSERT_GT(h.settle(), 0) << "the first board never came to rest";
    // The first board's lesson: four in a row, a line clearer, and what falls after.
    h.swap(4, 4, 5, 4);
    const size_t duringPlay = s.frames(h, 90, "the lesson's match and cascade");
    EXPECT_GT(h.count("removeSingleObject"), 0) << "the swap matched nothing";
    EXPECT_GT(duringPlay, 0u) << "the picture was never used while pieces moved";
    h.swap(1, 1, 2, 1);
    s.frames(h, 60, "a second swap");
}

#endif
