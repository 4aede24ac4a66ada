// Start-up to the first frame of the start screen, headless: the application's launch (view, game scene,
// screen flow with every screen and dialog, tables), then one frame. Each run starts from empty caches,
// as a new process does: scene files, textures, skeletons and tables are read again.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "GameObjData.h"
#include "GameRunner.h"
#include "VantrelApp.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Texture.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/skeleton/SkeletonData.h"

namespace {

// Set-up of the engine and the game scene to its first frame, with every cache empty as at a process
// start; with `timeShutdown`, the orderly end that follows too, for comparison with a whole process.
void runStartup(benchmark::State& state, bool timeShutdown) {
    char dir[] = "/tmp/vantrel-bench-XXXXXX";
    Options opts;
    opts.assets = VANTREL_ASSETS;
    opts.dataDir = ::mkdtemp(dir);
    engine::setLogToStderr(false);
    for (auto _ : state) {
        state.PauseTiming();
        engine::ui::SceneReader::purgeCache();
        engine::TextureCache::getInstance()->removeAll();
        engine::SkeletonData::purgeCache();
        GameObjData::getInstance()->resetForTesting();
        state.ResumeTiming();

        prepareEngine(opts, true);
        VantrelApp app;
        app.onLaunch();
        engine::Director::getInstance()->step(1.0f / 60.0f);

        if (!timeShutdown) state.PauseTiming();
        shutdownGame();
        if (!timeShutdown) state.ResumeTiming();
    }
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    runStartup(state, false);
}
void BM_StartupFrameAndShutdown(benchmark::State& state) {
    runStartup(state, true);
}
BENCHMARK(BM_StartupFrameAndShutdown)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
