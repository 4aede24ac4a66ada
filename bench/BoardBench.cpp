// Costs of the board's per-frame work, without drawing.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BoardAccess.h"
#include "BoardDump.h"
#include "DBSystem.h"
#include "GameObjData.h"
#include "GameRunner.h"
#include "LogicSystem.h"
#include "MoveFinder.h"
#include "SystemManager.h"
#include "VantrelApp.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct Game {
    VantrelApp app;
    std::string dataDir;
    explicit Game(int level) {
        char dir[] = "/tmp/vantrel-bench-XXXXXX";
        dataDir = ::mkdtemp(dir) ? dir : "/tmp";
        Options opts;
        opts.assets = VANTREL_ASSETS;
        opts.dataDir = dataDir;
        opts.seed = 3;
        engine::setLogToStderr(false);
        prepareEngine(opts, true);
        app.onLaunch();
        startLevelDirectly(level);
    }
    ~Game() {
        DBSystem::getInstance()->running = false;
        shutdownGame();
        if (dataDir != "/tmp") std::filesystem::remove_all(dataDir);
    }
    void settle() {
        int still = 0;
        for (int i = 0; i < 2000 && still < 3; ++i) {
            engine::Director::getInstance()->step(kStep);
            still = boardIsStill() ? still + 1 : 0;
        }
    }
    // A random swap of two neighbouring pieces (it may or may not match).
    void randomSwap() {
        auto* db = DBSystem::getInstance();
        int r = static_cast<int>(engine::randomFloat01() * (db->rows - 1));
        int c = static_cast<int>(engine::randomFloat01() * (db->cols - 1));
        bool down = engine::randomFloat01() < 0.5f;
        auto* t = engine::TouchDispatcher::getInstance();
        t->touchBegan(db->getPosByRowCol(r, c));
        t->touchMoved(db->getPosByRowCol(down ? r + 1 : r, down ? c : c + 1));
        t->touchEnded(db->getPosByRowCol(down ? r + 1 : r, down ? c : c + 1));
    }
};

Lumo::LogicSystem* logicSystem() {
    for (Lumo::System* s : Lumo::SystemManager::getSystemManager()->getSystems())
        if (auto* l = dynamic_cast<Lumo::LogicSystem*>(s)) return l;
    return nullptr;
}

void BM_LogicPassStillBoard(benchmark::State& state) {
    Game game(1);
    game.settle();
    Lumo::LogicSystem* logic = logicSystem();
    for (auto _ : state) {
        logic->skipFrame = false;
        logic->excute(kStep);
    }
}
BENCHMARK(BM_LogicPassStillBoard);

// The bot and the idle hint ask for every swap once per turn, on a still 9 x 9 board.
void BM_MoveFinderStillBoard(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)));
    game.settle();
    MoveFinder finder;
    size_t moves = 0;
    for (auto _ : state) {
        const MoveFinder::Moves found = finder.find(false);
        moves = found.size();
        benchmark::DoNotOptimize(found.begin());
    }
    state.counters["useful_moves"] = static_cast<double>(moves);
}
// Level 1 has four colours and many matching swaps; level 55 five colours, obstacles and locks.
BENCHMARK(BM_MoveFinderStillBoard)->Arg(1)->Arg(55);

void BM_FrameWhilePlaying(benchmark::State& state) {
    Game game(3);
    game.settle();
    auto* director = engine::Director::getInstance();
    for (auto _ : state) {
        if (boardIsStill()) game.randomSwap();
        director->step(kStep);
    }
}
BENCHMARK(BM_FrameWhilePlaying);

// The spread of frame times while cascades run: median and 99th percentile of single frames.
void BM_FrameTimesDuringPlay(benchmark::State& state) {
    Game game(3);
    game.settle();
    auto* director = engine::Director::getInstance();
    std::vector<double> micros;
    micros.reserve(8192);
    for (auto _ : state) {
        micros.clear();
        for (int f = 0; f < 4000; ++f) {
            if (boardIsStill()) game.randomSwap();
            const auto t0 = std::chrono::steady_clock::now();
            director->step(kStep);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(BM_FrameTimesDuringPlay)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SimulatedLevel(benchmark::State& state) {
    for (auto _ : state) {
        Game game(3);
        auto* director = engine::Director::getInstance();
        for (int f = 0; f < 4000; ++f) {
            if (f % 2 == 0 && boardIsStill()) game.randomSwap();
            director->step(kStep);
        }
    }
}
BENCHMARK(BM_SimulatedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
