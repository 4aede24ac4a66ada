// A frame of the level map while its list scrolls, without drawing and drawn offscreen: the director's step
// with the 55 rows on the list (a finger dragging, then inertia), and a whole entry of the map (the rows
// rebuilt).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "LevelDataUtils.h"
#include "LevelLayer.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Platform.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;

struct Map {
    std::string dir;
    LevelLayer* layer = nullptr;

    Map() {
        char tmp[] = "/tmp/vantrel-bench-map-XXXXXX";
        dir = ::mkdtemp(tmp);
        engine::setLogToStderr(false);
        auto* files = engine::FileUtils::getInstance();
        files->setAssetRoot(VANTREL_ASSETS);
        files->addSearchPath("CSBFILE");
        engine::SettingsStore::setDirectory(dir);
        // Half the levels passed, so rows of both looks are on the list.
        for (int n = 1; n <= 27; ++n) {
            PASS_LEVEL_DATA_RECORD r;
            r.isNullData = false;
            r.levelId = n;
            r.highScore = 1000 * n;
            r.starNums = 1 + n % 3;
            r.levelType = n % 2 ? PASS_LEVEL_DATA_RECORD::kMoves : PASS_LEVEL_DATA_RECORD::kTimed;
            LevelDataUtils::getInstance()->savePassLevelData(r);
        }
        auto* scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        layer = LevelLayer::createLayer();
        scene->addChild(layer);
        layer->reloadLayerData();
        layer->setVisible(true);
    }
    ~Map() {
        engine::TouchDispatcher::getInstance()->touchCancelled();
        engine::Director::getInstance()->reset();
        std::filesystem::remove_all(dir);
    }
};

// Single frames while a finger drags the list up and down its whole length (a flick at each end lets
// the inertia run too): median and 99th percentile.
void BM_LevelMapFrameWhileScrolling(benchmark::State& state) {
    Map map;
    auto* director = engine::Director::getInstance();
    auto* touch = engine::TouchDispatcher::getInstance();
    auto* list = map.layer->getListView();
    const engine::Vec2 centre = list->getWorldCenter();
    std::vector<double> micros;
    micros.reserve(8192);
    double travelled = 0;  // points scrolled, to show that the frames did scroll
    // One frame: the finger's move (nullptr: none, inertia only), then the director's step.
    auto frame = [&](const engine::Vec2* finger) {
        const float before = list->getScrollOffset();
        const auto t0 = std::chrono::steady_clock::now();
        if (finger) touch->touchMoved(*finger);
        director->step(kStep);
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        travelled += std::abs(list->getScrollOffset() - before);
    };
    for (auto _ : state) {
        micros.clear();
        for (int sweep = 0; sweep < 8; ++sweep) {
            const float dir = sweep % 2 ? -1.0f : 1.0f;  // up the list, then down
            engine::Vec2 finger(centre.x, centre.y - dir * 400);
            touch->touchBegan(finger);
            for (int f = 0; f < 400; ++f) {
                finger.y += dir * 12;
                if (finger.y > centre.y + 500 || finger.y < centre.y - 500) {
                    touch->touchEnded(finger);  // a flick: inertia for the next frames
                    for (int g = 0; g < 20; ++g) frame(nullptr);
                    finger.y = centre.y - dir * 400;
                    touch->touchBegan(finger);
                }
                frame(&finger);
            }
            touch->touchEnded(finger);
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["scrolled_pt_per_frame"] =
        travelled / static_cast<double>(micros.size() * state.iterations());
}
BENCHMARK(BM_LevelMapFrameWhileScrolling)->Unit(benchmark::kMillisecond)->Iterations(3);

// Drawing one frame of the map offscreen, scrolled to its middle (every row is drawn, in view or not).
// VANTREL_BENCH_PNG=FILE writes the frame as a picture.
void BM_LevelMapDrawFrame(benchmark::State& state) {
    if (!engine::canDrawOffscreen()) {
        state.SkipWithError("this build cannot draw offscreen");
        return;
    }
    Map map;
    auto* director = engine::Director::getInstance();
    const engine::Size design = director->getVisibleSize();
    auto renderer = engine::createOffscreenRenderer(static_cast<int>(design.width),
                                                    static_cast<int>(design.height), design);
    if (!renderer) {
        state.SkipWithError("no offscreen frame");
        return;
    }
    director->setRenderer(renderer.get());
    auto* list = map.layer->getListView();
    list->setScrollOffset(list->getMaxScrollOffset() / 2);
    for (auto _ : state) director->drawScene();
    if (const char* png = std::getenv("VANTREL_BENCH_PNG")) {
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        if (renderer->readPixels(rgba, w, h)) engine::writePng(png, rgba, w, h);
    }
    director->setRenderer(nullptr);
}
BENCHMARK(BM_LevelMapDrawFrame)->Unit(benchmark::kMicrosecond);

// Entering the map: 55 rows made, the passed ones given their look.
void BM_LevelMapReload(benchmark::State& state) {
    Map map;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.layer->reloadLayerData());
        engine::Director::getInstance()->step(kStep);  // drains the rows of the last entry
    }
}
BENCHMARK(BM_LevelMapReload)->Unit(benchmark::kMicrosecond);

}  // namespace
