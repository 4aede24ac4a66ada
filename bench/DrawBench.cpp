// Cost of drawing one frame offscreen: a level (full 9 x 9 board, its HUD and background) still and
// being played, the same level with a dialog open over it, and the level map scrolled to its middle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "GUISystem.h"
#include "GameEvents.h"
#include "LevelJsonFileLoader.h"
#include "LevelLayer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Platform.h"

namespace {
// Allocations through operator new, counted so that the benchmark can show a frame makes none.
std::atomic<long> allocations{0};
}  // namespace

// GCC takes the malloc in the replaced operator new for a mismatch with the free in operator delete.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Settles level 1, puts the screen in the state `show` makes (stepping the director until its
// animations have ended), then times single frames drawn offscreen. `between`, when given, runs before
// each frame, untimed (the game going on between frames).
void drawFrames(benchmark::State& state, const char* name, const std::function<void()>& show,
                const std::function<void(bench::Game&)>& between = nullptr) {
    bench::Game game(1);
    game.settle();
    if (show) {
        show();
        for (int i = 0; i < 120; ++i) engine::Director::getInstance()->step(bench::kStep);
    }
    auto* director = engine::Director::getInstance();
    const engine::Size design = director->getVisibleSize();
    auto renderer = engine::createOffscreenRenderer(static_cast<int>(design.width + 0.5f),
                                                    static_cast<int>(design.height + 0.5f), design);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer in this build");
        return;
    }
    director->setRenderer(renderer.get());
    // A step draws its frame by default: the game's steps between the timed frames must not, or each
    // timed frame would be the second drawing of a frame already drawn.
    director->setDrawEachStep(false);
    // The first frame decodes the images and makes the device copies; the next two keep the stretched
    // regions at their sizes, and the picture of the frame then holds a still frame's whole.
    for (int i = 0; i < 3; ++i) director->drawScene();
    std::vector<double> micros;
    micros.reserve(4096);
    long allocated = 0;
    for (auto _ : state) {
        if (between) {
            state.PauseTiming();
            between(game);
            state.ResumeTiming();
        }
        const long before = allocations.load(std::memory_order_relaxed);
        const auto t0 = std::chrono::steady_clock::now();
        director->drawScene();
        const auto t1 = std::chrono::steady_clock::now();
        allocated += allocations.load(std::memory_order_relaxed) - before;
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    // VANTREL_BENCH_PNG_DIR=DIR writes each case's frame as DIR/<case>.png.
    if (const char* dir = std::getenv("VANTREL_BENCH_PNG_DIR")) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (renderer->readPixels(rgba, w, h))
            engine::writePng(std::string(dir) + "/" + name + ".png", rgba, w, h);
    }
    director->setRenderer(nullptr);
    director->setDrawEachStep(true);
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(micros.size());
}

void BM_DrawBoardFrameOffscreen(benchmark::State& state) {
    drawFrames(state, "board", nullptr);
}
BENCHMARK(BM_DrawBoardFrameOffscreen)->Unit(benchmark::kMillisecond);

// Frames of a level being played: a random swap whenever the board is still, one game step before each
// frame, so that pieces move, fall and burst over the still background and tiles. Timed from the end of
// the level's goal intro (a dialog, timed apart), and when the level ends it is played again.
void BM_DrawBoardFrameDuringPlay(benchmark::State& state) {
    drawFrames(
        state, "play", []() {},
        [](bench::Game& game) {
            if (game.over) game.playAgain();
            if (game.readyForSwap()) game.randomSwap();
            engine::Director::getInstance()->step(bench::kStep);
        });
}
BENCHMARK(BM_DrawBoardFrameDuringPlay)->Unit(benchmark::kMillisecond);

// The pause dialog slid in over the running level.
void BM_DrawPauseDialogOverBoard(benchmark::State& state) {
    drawFrames(state, "pause", []() { GameEvents::post(GameEvents::kEnterPuased); });
}
BENCHMARK(BM_DrawPauseDialogOverBoard)->Unit(benchmark::kMillisecond);

// The win dialog shown over the level's board.
void BM_DrawWinDialogOverBoard(benchmark::State& state) {
    drawFrames(state, "win", []() {
        engine::RefPtr<LevelJsonData> record(LevelJsonFileLoader::getInstance()->getJsonData(1));
        GameEvents::postRecord(GameEvents::kEnterWinLayer, record.get());
    });
}
BENCHMARK(BM_DrawWinDialogOverBoard)->Unit(benchmark::kMillisecond);

// The level is left for the map, whose 55 rows are scrolled half way: rows above and below the list's
// box are cut away.
void BM_DrawLevelMap(benchmark::State& state) {
    drawFrames(state, "map", []() {
        GameEvents::post(GameEvents::kEndPlay);
        if (GUISystem* gui = runningGUISystem())
            if (LevelLayer* map = gui->getLevelLayer()) {
                auto* list = map->getListView();
                list->setScrollOffset(list->getMaxScrollOffset() / 2);
            }
    });
}
BENCHMARK(BM_DrawLevelMap)->Unit(benchmark::kMillisecond);

}  // namespace
