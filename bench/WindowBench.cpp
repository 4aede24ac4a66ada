// Cost of drawing one frame of a level into a real window and showing it (the window's renderer, the
// present included), still and being played. It needs a display; where there is none, run it under a
// virtual one, with vertical sync off so that the present does not wait for a refresh:
//   SDL_RENDER_VSYNC=0 xvfb-run -a build-bench/bench/bench_window
// The label names the renderer SDL chose: under Xvfb that is opengl, on Mesa's software GL, whose threads
// make its figures swing with the machine's load; SDL_RENDER_DRIVER=software asks for SDL's own. Last
// measured at 666 x 1184 (an Xvfb screen of 1024 x 1400), load 4-7, runs alternating with the build
// before: a still frame 1.3-1.7 ms with opengl (ten runs) and 2.8-3.2 ms with software (five), a played
// one 3.5-4.2 ms (5.0-6.1 before, when a changed frame was drawn whole) and 3.6-4.4 ms. With opengl a
// played frame starts from a picture of its leading draws (see SdlRenderer's drawFromLeadingRun). With
// vertical sync on, 16 ms, the refresh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "engine/render/SdlRenderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Platform.h"

namespace {

// `between`, when given, runs before each frame, untimed (the game going on between frames).
void drawInWindow(benchmark::State& state, const std::function<void(bench::Game&)>& between) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto platform = engine::createWindowPlatform();
    if (!platform) {
        state.SkipWithError("this build has no window support");
        return;
    }
    bench::Game game(1);
    game.settle();
    // Frames in play are timed from the end of the level's goal intro, as in DrawBench.
    if (between)
        for (int i = 0; i < 120; ++i) engine::Director::getInstance()->step(bench::kStep);
    auto* director = engine::Director::getInstance();
    if (!platform->init() || !platform->openWindow(director->getView())) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    // Which of SDL's renderers the window got.
    if (auto* sdl = dynamic_cast<engine::SdlRenderer*>(director->getRenderer()))
        state.SetLabel(std::string(sdl->backendName()) +
                       (sdl->isAccelerated() ? " (accelerated)" : " (software)"));
    // The steps between the timed frames must not draw theirs (see DrawBench).
    director->setDrawEachStep(false);
    director->drawScene();  // the first frame decodes the images and makes the device copies
    std::vector<double> micros;
    for (auto _ : state) {
        if (between) {
            state.PauseTiming();
            between(game);
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        director->drawScene();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    director->setDrawEachStep(true);
    platform->close();
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
}

void BM_DrawLevelFrameInWindow(benchmark::State& state) {
    drawInWindow(state, nullptr);
}
BENCHMARK(BM_DrawLevelFrameInWindow)->Unit(benchmark::kMillisecond);

// As DrawBench's frames during play: a random swap whenever the board is still, a game step per frame.
void BM_DrawLevelFrameInWindowDuringPlay(benchmark::State& state) {
    drawInWindow(state, [](bench::Game& game) {
        if (game.over) game.playAgain();
        if (game.readyForSwap()) game.randomSwap();
        engine::Director::getInstance()->step(bench::kStep);
    });
}
BENCHMARK(BM_DrawLevelFrameInWindowDuringPlay)->Unit(benchmark::kMillisecond);

}  // namespace
