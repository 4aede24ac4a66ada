// Cost of drawing one frame of a level (full 9 x 9 board, its HUD and background) offscreen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchGame.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Platform.h"

namespace {

void BM_DrawBoardFrameOffscreen(benchmark::State& state) {
    bench::Game game(1);
    game.settle();
    auto* director = engine::Director::getInstance();
    const engine::Size design = director->getVisibleSize();
    auto renderer = engine::createOffscreenRenderer(static_cast<int>(design.width + 0.5f),
                                                    static_cast<int>(design.height + 0.5f), design);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer in this build");
        return;
    }
    director->setRenderer(renderer.get());
    director->drawScene();  // the first frame decodes the images and makes the device copies
    std::vector<double> micros;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        director->drawScene();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    director->setRenderer(nullptr);
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
}
BENCHMARK(BM_DrawBoardFrameOffscreen)->Unit(benchmark::kMillisecond);

}  // namespace
