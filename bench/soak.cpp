// A long soak of the game in-process: thousands of legal swaps, chosen with the move finder, on one level
// after another, with the resident memory once warm (after 1,000 swaps, or a quarter of a shorter run) and
// at the end of each level. Memory that grows by more than the allowance within a level, or from the first
// level's warm figure to the end of the last, fails the run.
// Usage: soak [--allow KB] [swaps] [level...]   (default: 2048 kB, 10000 swaps on levels 1, 27 and 55)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
long allowedGrowthKb = 2048;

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

// 0 when the memory stayed within bounds, 1 when it grew, 2 when the board never came to rest. `warmKb`
// is the resident memory once warm (or -1 for a run too short to have a warm figure).
int soakLevel(int level, int swaps, long& warmKb) {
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
    // The first swaps fill caches (textures, fonts, skeletons): growth is counted from after them.
    const int warmUp = std::min(1000, swaps / 4);
    long warm = -1;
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
        if (i == warmUp) warm = residentKb();
    }
    const long end = residentKb();
    if (result == 0 && warm >= 0 && end - warm > allowedGrowthKb) result = 1;
    const char* verdict = result == 0 ? "within bounds" : result == 1 ? "GREW beyond the allowance" : "STUCK";
    if (warm < 0)  // a short run: nothing to compare with
        std::printf("level %d: %d swaps; resident %ld kB at the end\n", level, swaps, end);
    else
        std::printf(
            "level %d: %d swaps (%d that match or combine, %d restarts); resident %ld kB after %d, %ld kB "
            "at the end (%+ld kB, %ld kB allowed): %s\n",
            level, swaps, matched, restarts, warm, warmUp, end, end - warm, allowedGrowthKb, verdict);
    DBSystem::getInstance()->running = false;
    shutdownGame();
    delete app;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    warmKb = warm;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    engine::setLogToStderr(false);
    int arg = 1;
    if (arg + 1 < argc && std::strcmp(argv[arg], "--allow") == 0) {
        allowedGrowthKb = std::atol(argv[arg + 1]);
        arg += 2;
    }
    const int swaps = arg < argc ? std::atoi(argv[arg++]) : 10000;
    std::vector<int> levels;
    for (; arg < argc; ++arg) levels.push_back(std::atoi(argv[arg]));
    if (levels.empty()) levels = {1, 27, 55};
    if (swaps <= 0 || allowedGrowthKb <= 0) {
        std::fprintf(stderr, "usage: soak [--allow KB] [swaps] [level...]\n");
        return 2;
    }
    int worst = 0;
    long firstWarm = -1;
    for (int level : levels) {
        long warm = -1;
        const int r = soakLevel(level, swaps, warm);
        if (firstWarm < 0) firstWarm = warm;
        if (r > worst) worst = r;
    }
    // What one level leaves behind is carried into the next: the whole run is held to the same allowance.
    const long end = residentKb();
    if (levels.size() > 1 && firstWarm >= 0) {
        const bool grew = end - firstWarm > allowedGrowthKb;
        std::printf("all levels: resident %ld kB once warm on the first, %ld kB at the end (%+ld kB): %s\n",
                    firstWarm, end, end - firstWarm, grew ? "GREW beyond the allowance" : "within bounds");
        if (grew && worst == 0) worst = 1;
    }
    return worst;
}
