// Cost of drawing one frame of a level into a real window and showing it (the window's renderer, the
// present included). It needs a display; where there is none, run it under a virtual one, with vertical
// sync off so that the present does not wait for a refresh, and SDL's software renderer:
//   SDL_RENDER_VSYNC=0 SDL_RENDER_DRIVER=software xvfb-run -a build-bench/bench/bench_window
// (last measured there: 5.5 ms median at 432 x 768; 1.6 ms with SDL_RENDER_DRIVER=opengl on Mesa's
// software GL; 16 ms, the refresh, with vertical sync on).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "BenchGame.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Platform.h"

namespace {

void BM_DrawLevelFrameInWindow(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto platform = engine::createWindowPlatform();
    if (!platform) {
        state.SkipWithError("this build has no window support");
        return;
    }
    bench::Game game(1);
    game.settle();
    auto* director = engine::Director::getInstance();
    if (!platform->init() || !platform->openWindow(director->getView())) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    director->drawScene();  // the first frame decodes the images and makes the device copies
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        director->drawScene();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    platform->close();
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(BM_DrawLevelFrameInWindow)->Unit(benchmark::kMillisecond);

}  // namespace
