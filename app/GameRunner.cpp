#include "GameRunner.h"

#include <cstdio>
#include <memory>

#include "EntityManager.h"
#include "SystemManager.h"
#include "VantrelApp.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/SettingsStore.h"

namespace {
constexpr float kStep = 1.0f / 60.0f;
}

void prepareEngine(const Options& opts, bool virtualTime) {
    engine::FileUtils::getInstance()->setAssetRoot(opts.assets.empty() ? defaultAssetDir() : opts.assets);
    engine::SettingsStore::setDirectory(opts.dataDir.empty() ? engine::SettingsStore::defaultDirectory()
                                                             : opts.dataDir);
    engine::seedRandom(opts.seed);
    if (virtualTime) {
        engine::Clock::useVirtualTime(static_cast<int64_t>(opts.seed));
    } else {
        engine::Clock::useWallTime();
    }
}

void shutdownGame() {
    Lumo::SystemManager::getSystemManager()->_destroy();
    Lumo::EntityManager::getEntityManager()->_destroy();
    engine::Director::getInstance()->reset();
    engine::SettingsStore::getInstance()->flush();
}

int runHeadless(const Options& opts) {
    prepareEngine(opts, true);
    VantrelApp app;
    if (!app.onLaunch()) {
        engine::log("vantrel: the game could not start");
        return 1;
    }
    auto* director = engine::Director::getInstance();
    long frames = opts.frames;
    if (frames < 0 && opts.seconds >= 0) frames = static_cast<long>(opts.seconds * 60.0 + 0.5);
    if (frames < 0) frames = 0;
    for (long f = 0; f < frames && !director->isEnded(); ++f) director->step(kStep);
    shutdownGame();
    return 0;
}

int runWindow(const Options& opts) {
    std::fprintf(stderr, "vantrel: this build has no window support; use --headless\n");
    (void)opts;
    return 2;
}
