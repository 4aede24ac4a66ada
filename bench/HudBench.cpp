// Frames of a running level with its HUD: the board's work, the HUD's checks, clock and counting actions,
// the level end and its bonus, without drawing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "BenchGame.h"
#include "BoardDump.h"
#include "DBSystem.h"
#include "GUISystem.h"
#include "GameEvents.h"
#include "GameRunner.h"
#include "LevelJsonData.h"
#include "LevelJsonFileLoader.h"
#include "MainMovesTopToolLayer.h"
#include "VantrelApp.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

// A level played with random swaps, the HUD loaded as the screen flow loads it; a level that ends (won
// after its bonus, or lost) starts again, so every frame has a level running.
struct HudGame {
    VantrelApp app;
    engine::RefPtr<LevelJsonData> level;
    MainMovesTopToolLayer* hud = nullptr;
    bool ended = false;
    int levelEnds = 0;

    explicit HudGame(int n) {
        char dir[] = "/tmp/vantrel-bench-XXXXXX";
        Options opts;
        opts.assets = VANTREL_ASSETS;
        opts.dataDir = ::mkdtemp(dir);
        opts.seed = 3;
        engine::setLogToStderr(false);
        prepareEngine(opts, true);
        app.onLaunch();
        // The screen flow's own HUD, booster bar and goal intro, as a player's level has them.
        startLevelThroughFlow(n);
        level.reset(LevelJsonFileLoader::getInstance()->getJsonData(n));
        hud = runningGUISystem()->getTopToolLayer();
        engine::NotificationCenter::getInstance()->addObserver(
            this, GameEvents::kEnterWinLayer, [this](const engine::Payload&) { ended = true; });
        engine::NotificationCenter::getInstance()->addObserver(
            this, GameEvents::kEnterLoseLayer, [this](const engine::Payload&) { ended = true; });
    }
    ~HudGame() {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        DBSystem::getInstance()->running = false;
        shutdownGame();
    }
    void frame() {
        if (ended) {
            ended = false;
            ++levelEnds;
            hud->reloadLayerData(level.get());
        }
        if (boardIsStill()) bench::randomSwap();
        engine::Director::getInstance()->step(kStep);
    }
};

// Median and 99th percentile of single frames.
void BM_FrameTimesWithHud(benchmark::State& state) {
    HudGame game(3);
    std::vector<double> micros;
    micros.reserve(8192);
    for (auto _ : state) {
        micros.clear();
        for (int f = 0; f < 6000; ++f) {
            const auto t0 = std::chrono::steady_clock::now();
            game.frame();
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["level_ends"] = game.levelEnds;
}
BENCHMARK(BM_FrameTimesWithHud)->Unit(benchmark::kMillisecond)->Iterations(3);

// A frame of a running level with its HUD while the board is still and no one touches it: what a player
// thinking about the next move costs.
void BM_StillFrameWithHud(benchmark::State& state) {
    HudGame game(3);
    for (int i = 0; i < 2000 && !boardIsStill(); ++i) engine::Director::getInstance()->step(kStep);
    auto* director = engine::Director::getInstance();
    for (auto _ : state) director->step(kStep);
}
BENCHMARK(BM_StillFrameWithHud);

// Score events as a cascade posts them: each starts a counting action on the score labels.
void BM_ScoreEvent(benchmark::State& state) {
    HudGame game(3);
    auto* director = engine::Director::getInstance();
    for (auto _ : state) {
        GameEvents::postInteger(GameEvents::kRemoveObjectAddScore, 60);
        director->step(kStep);
    }
}
BENCHMARK(BM_ScoreEvent);

}  // namespace
