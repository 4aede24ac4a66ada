// A level played and paused, every frame drawn twice: by a renderer that reuses what it drew before and
// by one that draws each frame whole through SDL. The game's own pictures (skeletons, labels, the HUD,
// the pause dialog's dimming) must come out the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameEvents.h"
#include "GameHarness.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Platform.h"

#ifdef VANTREL_HAVE_SDL
#include "engine/render/SdlRenderer.h"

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
    auto* director = engine::Director::getInstance();
    const engine::Size design = director->getVisibleSize();
    const int w = static_cast<int>(design.width), ht = static_cast<int>(design.height);
    auto reused = engine::SdlRenderer::createOffscreen(w, ht, design);
    auto whole = engine::SdlRenderer::createOffscreen(w, ht, design);
    ASSERT_TRUE(reused && whole);
    whole->setReuseDrawing(false);
    auto draw = [director](engine::SdlRenderer& r) {
        director->setRenderer(&r);
        director->drawScene();
        director->setRenderer(nullptr);
        std::vector<uint8_t> px;
        int fw = 0, fh = 0;
        EXPECT_TRUE(r.readPixels(px, fw, fh));
        return px;
    };
    size_t fromPicture = 0;
    auto frames = [&](int count, const char* what) {
        for (int i = 0; i < count; ++i) {
            h.step();
            const std::vector<uint8_t> got = draw(*reused);
            fromPicture += reused->drawsFromPicture();
            ASSERT_EQ(got, draw(*whole)) << what << ", frame " << i;
        }
    };
    frames(20, "the goal intro");
    h.swap(0, 0, 0, 1);
    frames(60, "a match bursting and pieces falling");
    EXPECT_EQ(h.count("removeSingleObject", "A"), 3);
    h.swap(4, 4, 4, 5);
    frames(30, "a second swap");
    GameEvents::post(GameEvents::kEnterPuased);
    frames(60, "the pause dialog sliding in and standing");
    EXPECT_GT(fromPicture, 0u) << "the picture was never used";
}

#endif
