// A level started headless for the benchmarks, as the runner starts one with --level.
#pragma once

#include <unistd.h>

#include "BoardDump.h"
#include "DBSystem.h"
#include "GameRunner.h"
#include "VantrelApp.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"

namespace bench {

constexpr float kStep = 1.0f / 60.0f;

struct Game {
    VantrelApp app;
    explicit Game(int level, int seed = 3) {
        char dir[] = "/tmp/vantrel-bench-XXXXXX";
        Options opts;
        opts.assets = VANTREL_ASSETS;
        opts.dataDir = ::mkdtemp(dir);
        opts.seed = seed;
        engine::setLogToStderr(false);
        prepareEngine(opts, true);
        app.onLaunch();
        startLevelDirectly(level);
    }
    ~Game() {
        DBSystem::getInstance()->running = false;
        shutdownGame();
    }
    // Steps until the board has been still for a few frames.
    void settle() {
        int still = 0;
        for (int i = 0; i < 2000 && still < 3; ++i) {
            engine::Director::getInstance()->step(kStep);
            still = boardIsStill() ? still + 1 : 0;
        }
    }
};

}  // namespace bench
