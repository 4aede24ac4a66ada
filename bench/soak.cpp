// A long soak of the game in-process: thousands of legal swaps, chosen with the move finder, on one level
// after another, with the resident memory after the first 1,000 swaps and at the end of each level.
// Usage: soak [swaps] [level...]   (default: 10000 swaps on levels 1, 27 and 55)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BoardDump.h"
#include "DBSystem.h"
#include "GameRunner.h"
#include "MoveFinder.h"
#include "Options.h"
#include "VantrelApp.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr long kAllowedGrowthKb = 2048;

long residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

bool settle() {
    int still = 0;
    for (int i = 0; i < 3000; ++i) {
        engine::Director::getInstance()->step(kStep);
        still = boardIsStill() ? still + 1 : 0;
        if (still >= 3) return true;
    }
    return false;
}

void swap(int r1, int c1, int r2, int c2) {
    auto* db = DBSystem::getInstance();
    auto* touch = engine::TouchDispatcher::getInstance();
    touch->touchBegan(db->getPosByRowCol(r1, c1));
    touch->touchMoved(db->getPosByRowCol(r2, c2));
    touch->touchEnded(db->getPosByRowCol(r2, c2));
}

// 0 when the memory stayed within bounds, 1 when it grew, 2 when the board never came to rest.
int soakLevel(int level, int swaps) {
    char dir[] = "/tmp/vantrel-soak-XXXXXX";
    if (!::mkdtemp(dir)) return 2;
    Options opts;
    opts.assets = VANTREL_ASSETS;
    opts.dataDir = dir;
    opts.seed = static_cast<uint64_t>(level);
    prepareEngine(opts, true);
    auto* app = new VantrelApp();
    app->onLaunch();
    startLevelDirectly(level);
    int result = settle() ? 0 : 2;
    MoveFinder finder;
    std::mt19937 random(static_cast<unsigned>(level));
    long at1000 = -1;
    int matched = 0, restarts = 0;
    for (int i = 1; result == 0 && i <= swaps; ++i) {
        MoveFinder::Moves moves = finder.find(false);
        matched += !moves.empty();
        if (moves.empty()) moves = finder.find(true);
        if (moves.empty()) {  // nothing can move: start the level again
            ++restarts;
            startLevelDirectly(level);
            if (!settle()) result = 2;
            continue;
        }
        const MoveFinder::Move& m = moves[random() % moves.size()];
        swap(m.row1, m.col1, m.row2, m.col2);
        if (!settle()) {
            std::printf("level %d: the board never came to rest after swap %d\n", level, i);
            result = 2;
        }
        if (i == 1000) at1000 = residentKb();
    }
    const long end = residentKb();
    if (result == 0 && at1000 >= 0 && end - at1000 > kAllowedGrowthKb) result = 1;
    const char* verdict = result == 0 ? "within 2 MB" : result == 1 ? "GREW by more than 2 MB" : "STUCK";
    if (at1000 < 0)  // a short run: nothing to compare with
        std::printf("level %d: %d swaps; resident %ld kB at the end\n", level, swaps, end);
    else
        std::printf(
            "level %d: %d swaps (%d that match or combine, %d restarts); resident %ld kB after 1000, %ld kB "
            "at the end (%+ld kB): %s\n",
            level, swaps, matched, restarts, at1000, end, end - at1000, verdict);
    DBSystem::getInstance()->running = false;
    shutdownGame();
    delete app;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    engine::setLogToStderr(false);
    const int swaps = argc > 1 ? std::atoi(argv[1]) : 10000;
    std::vector<int> levels;
    for (int i = 2; i < argc; ++i) levels.push_back(std::atoi(argv[i]));
    if (levels.empty()) levels = {1, 27, 55};
    int worst = 0;
    for (int level : levels) {
        const int r = soakLevel(level, swaps);
        if (r > worst) worst = r;
    }
    return worst;
}
