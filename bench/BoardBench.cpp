// Costs of the board's per-frame work, without drawing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BoardAccess.h"
#include "BoardChanges.h"
#include "BoardDump.h"
#include "DBSystem.h"
#include "GameObjData.h"
#include "LogicSystem.h"
#include "SystemManager.h"
#include "engine/core/Random.h"
#include "engine/runtime/Director.h"

namespace {

using bench::Game;
using bench::kStep;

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

// The full pass, as after any change of the board: what a cascade's passes cost.
void BM_LogicPassChangedBoard(benchmark::State& state) {
    Game game(1);
    game.settle();
    Lumo::LogicSystem* logic = logicSystem();
    for (auto _ : state) {
        logic->skipFrame = false;
        Lumo::BoardChanges::bump();
        Lumo::BoardChanges::touchAll();  // every row and column: every piece is searched again
        logic->excute(kStep);
    }
}
BENCHMARK(BM_LogicPassChangedBoard);

void BM_FrameWhilePlaying(benchmark::State& state) {
    std::optional<Game> game(std::in_place, 3);
    game->settle();
    auto* director = engine::Director::getInstance();
    for (auto _ : state) {
        if (game->over) {  // a fresh level, outside the timing
            state.PauseTiming();
            game.reset();
            game.emplace(3);
            game->settle();
            state.ResumeTiming();
        }
        if (game->readyForSwap()) game->randomSwap();
        director->step(kStep);
    }
}
BENCHMARK(BM_FrameWhilePlaying);

// The spread of frame times while cascades run: median and 99th percentile of single frames, of the
// level's play until it is won or lost.
void BM_FrameTimesDuringPlay(benchmark::State& state) {
    std::vector<double> micros;
    micros.reserve(10 * 4000);
    int seed = 3;
    for (auto _ : state) {
        Game game(3, seed++);
        game.settle();
        auto* director = engine::Director::getInstance();
        for (int f = 0; f < 4000 && !game.over; ++f) {
            if (game.readyForSwap()) game.randomSwap();
            const auto t0 = std::chrono::steady_clock::now();
            director->step(kStep);
            micros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["frames"] = static_cast<double>(micros.size());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(BM_FrameTimesDuringPlay)->Unit(benchmark::kMillisecond)->Iterations(10);

// About 4,000 frames from the level's start: swaps while it runs, then its end screen.
void BM_SimulatedLevel(benchmark::State& state) {
    for (auto _ : state) {
        Game game(3);
        auto* director = engine::Director::getInstance();
        for (int f = 0; f < 4000; ++f) {
            if (f % 2 == 0 && game.readyForSwap()) game.randomSwap();
            director->step(kStep);
        }
    }
}
BENCHMARK(BM_SimulatedLevel)->Unit(benchmark::kMillisecond);

}  // namespace
