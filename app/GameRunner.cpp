#include "GameRunner.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "BoardDump.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "GUISystem.h"
#include "GameEvents.h"
#include "GameLayer.h"
#include "GameScene.h"
#include "IdleHint.h"
#include "LevelJsonFileLoader.h"
#include "MainLayer.h"
#include "SceneShow.h"
#include "ScratchDir.h"
#include "Script.h"
#include "SystemManager.h"
#include "Trace.h"
#include "VantrelApp.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/InputRecord.h"
#include "engine/runtime/Platform.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"

namespace {

// SIGTERM or SIGINT to a headless run: the frame loop sees it at the next frame and ends the run as
// usual (recording closed, settings flushed), with status 128 + the signal.
volatile std::sig_atomic_t stopSignal = 0;

void noteStopSignal(int sig) {
    stopSignal = sig;
}

// The handlers for one headless run; a second signal finds the default again and ends the process. A
// signal the run was started ignoring (nohup, a script's background job) stays ignored.
class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction action = {};
        action.sa_handler = noteStopSignal;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (auto [sig, old] : {std::pair{SIGTERM, &oldTerm_}, std::pair{SIGINT, &oldInt_}}) {
            sigaction(sig, &action, old);
            if (old->sa_handler == SIG_IGN) sigaction(sig, old, nullptr);
        }
    }
    ~StopSignals() {
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGINT, &oldInt_, nullptr);
    }

private:
    struct sigaction oldTerm_ = {};
    struct sigaction oldInt_ = {};
};

// --screenshot FILE [--at FRAME]: one frame drawn offscreen, frame --at or else the last of the run.
// Nothing is drawn on the other frames.
class ScreenshotTaker {
public:
    explicit ScreenshotTaker(const Options& opts) : path_(opts.screenshot), at_(opts.screenshotAt) {}
    ~ScreenshotTaker() { detach(); }

    bool wanted() const { return !path_.empty(); }
    // The run goes on at least until the asked frame.
    bool waitsFor(long frame) const { return wanted() && !taken_ && frame < at_; }

    // After the launch, once the view is known. False, with a message, when nothing can be drawn.
    bool start() {
        if (!wanted()) return true;
        auto* director = engine::Director::getInstance();
        engine::Size design = director->getVisibleSize();
        renderer_ = engine::createOffscreenRenderer(static_cast<int>(design.width + 0.5f),
                                                    static_cast<int>(design.height + 0.5f), design);
        if (!renderer_) return false;
        director->setRenderer(renderer_.get());
        director->setDrawEachStep(false);
        return true;
    }

    // `frame` steps have run.
    void atFrame(long frame) {
        if (wanted() && !taken_ && frame == at_) take(frame);
    }

    // False when the picture could not be written.
    bool finish(long lastFrame) {
        if (!wanted()) return true;
        if (!taken_) {
            if (at_ >= 0)
                engine::log(
                    "screenshot: the run ended at frame %ld, before --at %ld: the last frame is drawn",
                    lastFrame, at_);
            take(lastFrame);
        }
        detach();
        return ok_;
    }

private:
    void take(long frame) {
        taken_ = true;
        auto* director = engine::Director::getInstance();
        director->drawScene();
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        ok_ = director->getRenderer() && director->getRenderer()->readPixels(rgba, w, h) &&
              engine::writePng(path_, rgba, w, h);
        if (!ok_)
            std::fprintf(stderr, "vantrel: cannot write the screenshot %s (frame %ld)\n", path_.c_str(),
                         frame);
    }

    void detach() {
        if (!renderer_) return;
        auto* director = engine::Director::getInstance();
        if (director->getRenderer() == renderer_.get()) director->setRenderer(nullptr);
        director->setDrawEachStep(true);
        renderer_.reset();
    }

    std::string path_;
    long at_;
    bool taken_ = false, ok_ = true;
    std::unique_ptr<engine::Renderer> renderer_;
};

}  // namespace

void prepareEngine(const Options& opts, bool virtualTime) {
    // Absolute, so that a path found under the root and resolved again (a font's page beside its file)
    // stays the same file. "." stays as it is: its paths ("./x") resolve to themselves again, and on a
    // phone it is the top of the app package, which no absolute path reaches.
    const std::string root = opts.assets.empty() ? defaultAssetDir() : opts.assets;
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(root, ec);
    engine::FileUtils::getInstance()->setAssetRoot(ec || root == "." ? root
                                                                     : absolute.lexically_normal().string());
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

GUISystem* runningGUISystem() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* game = dynamic_cast<GameScene*>(child)) return game->getGUISystem();
    return nullptr;
}

void startLevelDirectly(int level) {
    GUISystem* gui = runningGUISystem();
    if (!gui || !gui->getGameLayer()) return;
    // The start screen leaves, as it does for a player: left under the board, it took the swaps' touches
    // as taps on its play button and then on the level map.
    if (MainLayer* start = gui->getMainLayer()) start->exitMainLayer();
    gui->getGameLayer()->initGameLayer(level);
    DBSystem::getInstance()->running = true;
    // What the level's HUD does when it loads the level: board touches act from now on.
    GameEvents::post(GameEvents::kObjTouchTrue);
}

bool startLevelThroughFlow(int level) {
    GUISystem* gui = runningGUISystem();
    if (!gui) return false;
    // The loader names the file and its fault in the log.
    LevelJsonData* record = LevelJsonFileLoader::getInstance()->getJsonData(level);
    if (!record) return false;
    // As a player would arrive there: the start screen left, the level chosen on the map.
    if (MainLayer* start = gui->getMainLayer()) start->exitMainLayer();
    GameEvents::postRecord(GameEvents::kGamePlay, record);
    return true;
}

namespace {

std::function<bool(long)> frameHook;

// One writer per data folder, taken before anything of the run starts. Returns 0 once it holds the
// folder, else the exit status. A window also says it in a box: a player who started the game from a menu
// sees no terminal.
int claimDataFolder(bool window) {
    auto* store = engine::SettingsStore::getInstance();
    std::string why;
    const engine::SettingsStore::Lock lock = store->lockDirectory(why);
    if (lock == engine::SettingsStore::Lock::Held) return 0;
    const std::string line = lock == engine::SettingsStore::Lock::Busy
                                 ? "the game is already running with the data folder " + store->directory()
                                 : "the data folder " + store->directory() + " cannot be used: " + why;
    std::fprintf(stderr, "vantrel: %s\n", line.c_str());
    if (window) engine::showErrorBox(line);
    // A second window is an ordinary refusal (1); a busy folder for a scripted run, or a folder that is
    // none, is a usage error (2).
    return lock == engine::SettingsStore::Lock::Busy && window ? 1 : 2;
}

// One run of the game on a platform: launch, the frame loop with the script, the trace, the
// screenshot and the dump, then the orderly shutdown.
int run(const Options& opts, engine::Platform& platform) {
    // --seconds in a window is measured time; elsewhere it is frames of 1/60 s.
    const bool measured = platform.measuresSteps();
    long limit = opts.frames;
    if (limit < 0 && opts.seconds >= 0 && !measured) limit = static_cast<long>(opts.seconds * 60.0 + 0.5);
    if (limit >= 0 && opts.screenshotAt > limit) {
        std::fprintf(stderr, "vantrel: --at %ld is after the last frame of the run (%ld)\n",
                     opts.screenshotAt, limit);
        return 2;
    }
    const bool untilClosed = platform.runsUntilClosed();
    prepareEngine(opts, !platform.usesWallClock());
    // Without its tables there is no game to run: one line, not one per missing file.
    if (!engine::FileUtils::getInstance()->isFileExist("CSV/GameObj.csv")) {
        std::fprintf(stderr,
                     "vantrel: no game data in %s (no CSV/GameObj.csv); give --assets DIR or set "
                     "VANTREL_ASSETS\n",
                     engine::FileUtils::getInstance()->getAssetRoot().c_str());
        return 1;
    }
    if (const int refused = claimDataFolder(untilClosed)) return refused;
    Trace trace;
    if (!trace.open(opts.trace)) {
        std::fprintf(stderr, "vantrel: cannot write the trace %s\n", opts.trace.c_str());
        return 1;
    }
    ScriptRunner script;
    std::string error;
    if (!opts.script.empty() && !script.load(opts.script, error)) {
        std::fprintf(stderr, "vantrel: %s\n", error.c_str());
        trace.close();
        return 1;
    }
    if (!platform.init()) {
        trace.close();
        return 1;
    }
    // The hint is for a player at a window; a headless run shows it only when asked.
    IdleHint::setAllowed(untilClosed || opts.hint);
    std::unique_ptr<engine::Application> game;
    if (opts.scene.empty()) {
        game = std::make_unique<VantrelApp>();
    } else {
        game = std::make_unique<SceneShow>(opts.scene);
    }
    engine::Application& app = *game;
    if (!app.onLaunch()) {
        engine::log("vantrel: the game could not start");
        platform.close();
        trace.close();
        return 1;
    }
    if (opts.level > 0) startLevelThroughFlow(opts.level);
    auto* director = engine::Director::getInstance();
    ScreenshotTaker screenshot(opts);
    if (!platform.openWindow(director->getView()) || !screenshot.start()) {
        shutdownGame();
        platform.close();
        trace.close();
        return 1;
    }

    int code = 0;
    long frame = 0;
    double elapsed = 0;
    ScriptRunner::Status status = ScriptRunner::Status::Done;
    for (;; ++frame) {
        if (stopSignal) {
            engine::log("vantrel: stopped by %s at frame %ld", stopSignal == SIGINT ? "SIGINT" : "SIGTERM",
                        frame);
            code = 128 + stopSignal;
            break;
        }
        trace.setFrame(frame);
        screenshot.atFrame(frame);
        status = script.tick(frame, trace);
        if (status == ScriptRunner::Status::Failed) {
            std::fprintf(stderr, "vantrel: %s\n", script.error().c_str());
            code = 1;
            break;
        }
        // Without --frames a window stays until it is closed, a headless run until its script ends.
        const bool over = limit >= 0 ? frame >= limit : status == ScriptRunner::Status::Done && !untilClosed;
        if (over && !screenshot.waitsFor(frame)) break;
        if (measured && opts.seconds >= 0 && elapsed >= opts.seconds) break;
        if (director->isEnded()) break;
        float dt = 0;
        if (!platform.beginFrame(app, dt)) break;
        director->step(dt);
        elapsed += dt;
        platform.endFrame();
        if (frameHook && !frameHook(frame)) break;
    }
    // An application that ended itself (the exit dialog's quit) leaves the rest of the script unrun.
    if (code == 0 && status == ScriptRunner::Status::Running && !untilClosed && !director->isEnded()) {
        std::fprintf(stderr, "vantrel: the script had not run to its end after %ld frames\n", frame);
        code = 1;
    }
    if (!opts.dump.empty()) {
        FILE* f = std::fopen(opts.dump.c_str(), "w");
        if (f) {
            std::fputs(boardDumpJson(frame).c_str(), f);
            std::fclose(f);
        } else {
            std::fprintf(stderr, "vantrel: cannot write the dump %s\n", opts.dump.c_str());
            code = 1;
        }
    }
    if (!screenshot.finish(frame)) code = 1;
    shutdownGame();
    // The store said what failed, once: the run must not end as if the progress were kept.
    if (code == 0 && engine::SettingsStore::getInstance()->saveFailed()) code = 1;
    platform.close();
    // The recording has logged why it is incomplete.
    if (code == 0 && platform.lostOutput()) code = 1;
    trace.close();
    return code;
}

// --record and --replay wrap the platform; a replay brings the recorded run's seed and level.
int runRecorded(const Options& opts, std::unique_ptr<engine::Platform> platform) {
    Options o = opts;
    engine::RecordHeader header{opts.seed, opts.level};
    std::string error;
    platform = engine::wrapForRecording(std::move(platform), opts.record, opts.replay, header, error);
    if (!platform) return std::fprintf(stderr, "vantrel: %s\n", error.c_str()), 1;
    o.seed = header.seed, o.level = header.level;
    return run(o, *platform);
}

}  // namespace

void setFrameHook(std::function<bool(long frame)> hook) {
    frameHook = std::move(hook);
}

int runHeadless(const Options& opts) {
    if (!opts.screenshot.empty() && !engine::canDrawOffscreen()) {
        std::fprintf(stderr, "vantrel: --screenshot needs a build with SDL2, and this one has none\n");
        return 2;
    }
    const StopSignals signals;
    if (!opts.dataDir.empty()) return runRecorded(opts, engine::createHeadlessPlatform());
    // A test or a demo never writes the player's saved game.
    const ScratchDir scratch("data");
    if (scratch.path().empty()) {
        std::fprintf(stderr, "vantrel: cannot make a temporary data folder; give one with --data-dir\n");
        return 1;
    }
    std::fprintf(stderr,
                 "vantrel: no --data-dir: the settings live in the temporary folder %s, removed at exit\n",
                 scratch.path().c_str());
    Options o = opts;
    o.dataDir = scratch.path();
    return runRecorded(o, engine::createHeadlessPlatform());
}

int runWindow(const Options& opts) {
    auto platform = engine::createWindowPlatform();
    if (!platform) {
        std::fprintf(stderr, "vantrel: this build has no window support; use --headless\n");
        return 2;
    }
    return runRecorded(opts, std::move(platform));
}
