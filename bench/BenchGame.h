// A level started headless for the benchmarks, as the runner starts one with --level.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "BoardDump.h"
#include "DBSystem.h"
#include "GameRunner.h"
#include "VantrelApp.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/services/NotificationCenter.h"

namespace bench {

constexpr float kStep = 1.0f / 60.0f;

// A random swap of two neighbouring pieces (it may or may not match), through the touch dispatch.
inline void randomSwap() {
    auto* db = DBSystem::getInstance();
    int r = static_cast<int>(engine::randomFloat01() * (db->rows - 1));
    int c = static_cast<int>(engine::randomFloat01() * (db->cols - 1));
    bool down = engine::randomFloat01() < 0.5f;
    auto* t = engine::TouchDispatcher::getInstance();
    t->touchBegan(db->getPosByRowCol(r, c));
    t->touchMoved(db->getPosByRowCol(down ? r + 1 : r, down ? c : c + 1));
    t->touchEnded(db->getPosByRowCol(down ? r + 1 : r, down ? c : c + 1));
}

struct Game {
    VantrelApp app;
    std::string dataDir;
    bool over = false;  // the level was won or lost
    int level;
    explicit Game(int level, int seed = 3) : level(level) {
        char dir[] = "/tmp/vantrel-bench-XXXXXX";
        dataDir = ::mkdtemp(dir) ? dir : "/tmp";
        Options opts;
        opts.assets = VANTREL_ASSETS;
        opts.dataDir = dataDir;
        opts.seed = seed;
        engine::setLogToStderr(false);
        prepareEngine(opts, true);
        app.onLaunch();
        // As the runner's --level: the start screen leaves, so that no tap on the board reaches its buttons.
        startLevelThroughFlow(level);
        // Once the level is won or lost, a swap would be a tap on the end screen's buttons instead.
        auto* centre = engine::NotificationCenter::getInstance();
        for (const char* end : {"enterWinLayer", "enterLoseLayer"})
            centre->addObserver(this, end, [this](const engine::Payload&) { over = true; });
    }
    ~Game() {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        DBSystem::getInstance()->running = false;
        shutdownGame();
        if (dataDir != "/tmp") std::filesystem::remove_all(dataDir);
    }
    // Steps until the board has been still for a few frames.
    void settle() {
        int still = 0;
        for (int i = 0; i < 2000 && still < 3; ++i) {
            engine::Director::getInstance()->step(kStep);
            still = boardIsStill() ? still + 1 : 0;
        }
    }
    // Once the level is over, back to the map and into the level again, as a player would go on
    // playing: frames of a game that went on would otherwise be of the end screen standing still.
    // Its start (the goal shown and gone) is stepped here.
    void playAgain() {
        engine::NotificationCenter::getInstance()->postNotification("end_play");
        startLevelThroughFlow(level);
        over = false;
        for (int i = 0; i < 240; ++i) engine::Director::getInstance()->step(kStep);
    }
    // Whether the board takes a swap now: still, and the level not yet over.
    bool readyForSwap() const { return !over && boardIsStill(); }
    // A random swap of two neighbouring pieces (it may or may not match).
    void randomSwap() { bench::randomSwap(); }
};

}  // namespace bench
