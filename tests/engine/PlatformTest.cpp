// The SDL platform on a desk, without a display: SDL's dummy video driver gives it a real window whose
// size the test can change, and SDL events are fed to its translation as a phone or a desk would send
// them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/NotingApp.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Platform.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"

#ifdef VANTREL_HAVE_SDL
#include <SDL.h>
#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SdlFiles.h"
#include "engine/runtime/SdlLog.h"
#include "engine/runtime/SdlPlatform.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"
#endif

TEST(ApplicationTest, BackRequestReachesTheGameAndPostsKeyBack) {
    NotingApp app;
    app.keepDefault = true;
    int posted = 0;
    auto* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(&posted, engine::kKeyBackNotification, [&posted](const auto&) { ++posted; });
    std::vector<engine::Application::Call> seen;
    engine::Application::setObserver([&seen](engine::Application::Call c) { seen.push_back(c); });

    app.backPressed();
    EXPECT_EQ(posted, 1);
    // A game that handles the request itself has no notification posted behind its back.
    app.keepDefault = false;
    app.backPressed();
    EXPECT_EQ(posted, 1);
    app.enterBackground();
    app.enterForeground();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"back", "back", "background", "foreground"}));
    using C = engine::Application::Call;
    EXPECT_EQ(seen, (std::vector<C>{C::Back, C::Back, C::Background, C::Foreground}));

    engine::Application::setObserver({});
    centre->removeObserver(&posted, engine::kKeyBackNotification);
}

#ifdef VANTREL_HAVE_SDL

namespace {

class WindowPlatformTest : public testsupport::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto* director = engine::Director::getInstance();
        // What the game sets up: 720 x 1280 at zoom 0.6.
        director->setView(engine::View::createWithRect("Vantrel", engine::Rect(0, 0, 720, 1280), 0.6f));
        scene_ = engine::Scene::create();
        scene_->addChild(engine::LayerColor::create(engine::Color(200, 40, 40, 255)));
        director->runWithScene(scene_.get());
        listener_ = engine::TouchListener::create();
        listener_->onTouchBegan = [this](engine::Touch* t) { return note("began", t), true; };
        listener_->onTouchMoved = [this](engine::Touch* t) { note("moved", t); };
        listener_->onTouchEnded = [this](engine::Touch* t) { note("ended", t); };
        listener_->onTouchCancelled = [this](engine::Touch*) { touches.push_back("cancelled"); };
        engine::TouchDispatcher::getInstance()->addListener(listener_, scene_.get());
        ASSERT_TRUE(platform.init());
        ASSERT_TRUE(platform.openWindow(director->getView()));
    }
    void TearDown() override {
        platform.close();
        testsupport::Test::TearDown();
    }

    void note(const char* what, engine::Touch* t) {
        touches.push_back(std::string(what) + " " + std::to_string(static_cast<int>(t->getLocation().x)) +
                          "," + std::to_string(static_cast<int>(t->getLocation().y)));
    }
    // Through the platform's own translation, as its frame loop does.
    void feed(const SDL_Event& e) {
        engine::SdlPlatform::Input in{engine::SdlPlatform::Input::Kind::Close};
        if (platform.translate(e, in)) platform.handle(in, app);
    }
    static SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x, e.motion.y = y, e.motion.which = which;
        } else {
            e.button.x = x, e.button.y = y, e.button.which = which, e.button.button = SDL_BUTTON_LEFT;
        }
        return e;
    }
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id, e.tfinger.x = x, e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(SDL_Keycode sym, int repeat = 0) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym, e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    }
    static SDL_Event plain(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    }

    engine::SdlPlatform platform;
    NotingApp app;
    std::vector<std::string> touches;

private:
    engine::RefPtr<engine::Scene> scene_;
    engine::TouchListener* listener_ = nullptr;
};

}  // namespace

TEST_F(WindowPlatformTest, OpensAtTheDesignShapeWithin85PercentOfTheUsableHeightCentred) {
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    ASSERT_EQ(usable.h, 768);  // the dummy driver's display: 85 % is 652.8, the largest 9:16 below is 640
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(platform.window(), &w, &h);
    SDL_GetWindowPosition(platform.window(), &x, &y);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 640);
    EXPECT_EQ(x, usable.x + (usable.w - 360) / 2);
    EXPECT_EQ(y, usable.y + (768 - 640) / 2);
    EXPECT_STREQ(SDL_GetWindowTitle(platform.window()), "Vantrel");
    const Uint32 flags = SDL_GetWindowFlags(platform.window());
    EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(flags & SDL_WINDOW_ALLOW_HIGHDPI);
    EXPECT_FALSE(platform.isFullscreen());
}

TEST_F(WindowPlatformTest, TheIconIsTheGamesImageAndOneThatCannotBeShownIsOneLogLine) {
    struct Case {
        const char* file;
        const char* said;  // the log line's part; "" for none
    };
    const Case cases[] = {
        {"icons/vantrel-64.png", ""},
        {"icons/none.png", "icons/none.png is missing"},
        {"CSV/GameObj.csv", "GameObj.csv cannot be decoded"},  // there, but no image
    };
    auto* files = engine::FileUtils::getInstance();
    const std::string root = files->getAssetRoot();
    files->setAssetRoot(VANTREL_ASSETS);
    engine::View* view = engine::Director::getInstance()->getView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> lines;
        engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        view->setIconFile(c.file);
        platform.close();
        ASSERT_TRUE(platform.init());
        EXPECT_TRUE(platform.openWindow(view));  // the game goes on either way
        engine::setLogSink({});
        ASSERT_EQ(lines.size(), *c.said ? 1u : 0u);
        if (*c.said) {
            EXPECT_NE(lines[0].find(c.said), std::string::npos) << lines[0];
        }
    }
    view->setIconFile("");
    files->setAssetRoot(root);
}

TEST_F(WindowPlatformTest, TouchesMapThroughTheCentredDesignAreaAndMissItsSides) {
    // Wider than the design: the 9:16 area is 225 x 400, from x = 337 to 562.
    SDL_SetWindowSize(platform.window(), 900, 400);
    int w = 0, h = 0;
    SDL_GetWindowSize(platform.window(), &w, &h);
    ASSERT_EQ(w, 900);
    ASSERT_EQ(h, 400);
    const SDL_Event events[] = {
        mouse(SDL_MOUSEBUTTONDOWN, 100, 200),  // beside the area: no touch
        mouse(SDL_MOUSEMOTION, 450, 200),      // nor a move of one
        mouse(SDL_MOUSEBUTTONUP, 100, 200),
        mouse(SDL_MOUSEBUTTONDOWN, 337 + 22, 40),  // 720 * 22 / 225, 1280 * (1 - 0.1)
        mouse(SDL_MOUSEMOTION, 800, 200),          // a held touch may leave the area
        mouse(SDL_MOUSEBUTTONUP, 562, 400),        // the bottom-right corner
        // SDL's mouse copy of a finger is the finger's touch twice: dropped.
        mouse(SDL_MOUSEBUTTONDOWN, 400, 10, SDL_TOUCH_MOUSEID),
        finger(SDL_FINGERDOWN, 7, 0.05f, 0.5f),  // beside the area
        finger(SDL_FINGERUP, 7, 0.05f, 0.5f),
        finger(SDL_FINGERDOWN, 8, 0.5f, 0.75f),
        finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f),    // a second finger holds no touch
        finger(SDL_FINGERMOTION, 9, 0.5f, 0.1f),  // nor moves it
        finger(SDL_FINGERMOTION, 8, 0.5f, 0.5f),
        finger(SDL_FINGERUP, 9, 0.5f, 0.1f),
        finger(SDL_FINGERUP, 8, 0.5f, 0.0f),
    };
    for (const SDL_Event& e : events) feed(e);
    EXPECT_EQ(touches, (std::vector<std::string>{"began 70,1152", "moved 1481,640", "ended 720,0",
                                                 "began 361,320", "moved 361,640", "ended 361,1280"}));
}

TEST_F(WindowPlatformTest, KeysAndWheelBecomeTheGamesRequests) {
    // (kind, direction) of each scroll request, and focus losses, as the game receives them.
    NotingApp game;
    auto feedTo = [this, &game](const SDL_Event& e) {
        engine::SdlPlatform::Input in{engine::SdlPlatform::Input::Kind::Close};
        if (platform.translate(e, in)) platform.handle(in, game);
    };
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;  // two notches away from the player: up the list
    feedTo(wheel);
    wheel.wheel.y = -1;
    feedTo(wheel);
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // "natural" scrolling reports the other way round
    feedTo(wheel);
    wheel.wheel.y = 0;  // sideways only
    feedTo(wheel);
    feedTo(key(SDLK_PAGEDOWN));
    feedTo(key(SDLK_PAGEDOWN, 1));  // held: it goes on paging
    feedTo(key(SDLK_PAGEUP));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    feedTo(focus);
    feedTo(plain(SDL_APP_WILLENTERBACKGROUND));
    feedTo(focus);  // away already: nothing more to pause
    feedTo(wheel);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"line -1", "line -1", "line 1", "line -1", "page 1",
                                                    "page 1", "page -1", "focus", "background"}));
}

TEST_F(WindowPlatformTest, F11AndAltEnterSwitchFullscreenAndTheSettingsKeepIt) {
    const testsupport::TempDir data("window-full");
    engine::SettingsStore::setDirectory(data.path());
    auto* store = engine::SettingsStore::getInstance();
    feed(key(SDLK_F11));
    EXPECT_TRUE(platform.isFullscreen());
    EXPECT_TRUE(store->getBoolForKey(engine::SdlPlatform::kFullscreenKey, false));
    SDL_Event altEnter = key(SDLK_RETURN);
    altEnter.key.keysym.mod = KMOD_LALT;
    feed(altEnter);
    EXPECT_FALSE(platform.isFullscreen());
    EXPECT_FALSE(store->getBoolForKey(engine::SdlPlatform::kFullscreenKey, true));
    feed(key(SDLK_RETURN));  // Enter alone is no switch
    EXPECT_FALSE(platform.isFullscreen());
    EXPECT_TRUE(app.calls.empty());

    // The next window opens as the player left the last one.
    store->setBoolForKey(engine::SdlPlatform::kFullscreenKey, true);
    platform.close();
    ASSERT_TRUE(platform.init());
    ASSERT_TRUE(platform.openWindow(engine::Director::getInstance()->getView()));
    EXPECT_TRUE(platform.isFullscreen());
    engine::SettingsStore::setDirectory(engine::SettingsStore::defaultDirectory());
}

TEST_F(WindowPlatformTest, AResizedWindowSnapsToTheDesignShapeOnlyOnceLetGo) {
    float dt = 0;
    ASSERT_TRUE(platform.beginFrame(app, dt));
    // From 360 x 640, mostly wider: the width is kept, to whole 9:16 steps.
    SDL_SetWindowSize(platform.window(), 400, 610);
    ASSERT_TRUE(platform.beginFrame(app, dt));  // the new size comes in
    EXPECT_EQ(platform.pendingSnap(), engine::Size(396, 704));
    int w = 0, h = 0;
    SDL_GetWindowSize(platform.window(), &w, &h);
    EXPECT_EQ(w, 400);  // not while the player may still be dragging
    SDL_Delay(static_cast<Uint32>(engine::SdlPlatform::kSnapQuiet * 1000) + 50);
    ASSERT_TRUE(platform.beginFrame(app, dt));
    SDL_GetWindowSize(platform.window(), &w, &h);
    EXPECT_EQ(w, 396);
    EXPECT_EQ(h, 704);
    ASSERT_TRUE(platform.beginFrame(app, dt));
    EXPECT_EQ(platform.pendingSnap(), engine::Size());
}

TEST_F(WindowPlatformTest, PhoneAndWindowLifeCycleAndBackKey) {
    feed(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    feed(plain(SDL_APP_WILLENTERBACKGROUND));  // the finger cannot stay down while away
    feed(key(SDLK_ESCAPE));                    // nothing to go back from in the background
    feed(plain(SDL_APP_DIDENTERFOREGROUND));
    feed(key(SDLK_ESCAPE));
    feed(key(SDLK_ESCAPE, 1));  // a held key repeats: one request
    feed(key(SDLK_AC_BACK));    // a phone's back key
    feed(key(SDLK_a));
    SDL_Event minimised{};
    minimised.type = SDL_WINDOWEVENT;
    minimised.window.event = SDL_WINDOWEVENT_MINIMIZED;
    feed(minimised);
    feed(minimised);
    SDL_Event restored = minimised;
    restored.window.event = SDL_WINDOWEVENT_RESTORED;
    feed(restored);
    EXPECT_EQ(touches, (std::vector<std::string>{"began 360,640", "cancelled"}));
    EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground", "back", "back", "background",
                                                   "foreground"}));
    EXPECT_FALSE(platform.isClosed());
    feed(plain(SDL_APP_TERMINATING));
    EXPECT_TRUE(platform.isClosed());
}

TEST_F(WindowPlatformTest, WithoutLiveInputOnlyClosingCounts) {
    platform.setLiveInput(false);
    feed(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    feed(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    feed(key(SDLK_ESCAPE));
    feed(plain(SDL_APP_WILLENTERBACKGROUND));
    EXPECT_TRUE(touches.empty());
    EXPECT_TRUE(app.calls.empty());
    feed(plain(SDL_QUIT));
    EXPECT_TRUE(platform.isClosed());
}

TEST_F(WindowPlatformTest, AStallIsCappedAndF12WritesAPictureBesideTheSettings) {
    const testsupport::TempDir data("window-data");
    engine::SettingsStore::setDirectory(data.path());
    std::vector<std::string> lines;
    engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
    float dt = 0;
    ASSERT_TRUE(platform.beginFrame(app, dt));
    platform.endFrame();
    SDL_Delay(200);  // a dragged window
    SDL_Event f12 = key(SDLK_F12);
    SDL_PushEvent(&f12);
    ASSERT_TRUE(platform.beginFrame(app, dt));
    EXPECT_FLOAT_EQ(dt, static_cast<float>(engine::SdlPlatform::kMaxStep));
    engine::Director::getInstance()->step(dt);  // draws into the window
    platform.endFrame();

    std::vector<std::string> shots;
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        if (entry.path().extension() == ".png") shots.push_back(entry.path().string());
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_NE(shots[0].find("screenshot-"), std::string::npos);
    engine::setLogSink({});
    // The player is told where the picture went.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(shots[0]), std::string::npos) << lines[0];
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(shots[0].c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 640);
    EXPECT_EQ(pixels[0], 200);  // the scene's red, not a cleared frame
    stbi_image_free(pixels);
    engine::SettingsStore::setDirectory(engine::SettingsStore::defaultDirectory());
}

TEST(SdlFilesTest, FileUtilsReadsThroughSdlStreams) {
    const testsupport::TempDir root("sdl-files");
    std::filesystem::create_directories(root / "CSV");
    const std::string bytes("a\0b\r\nlast", 9);  // bytes as they are, NUL and CR included
    testsupport::writeFile(root / "CSV/t.csv", bytes);
    auto* files = engine::FileUtils::getInstance();
    const std::string previous = files->getAssetRoot();
    engine::installSdlFileBackend();
    // "./" as an asset root (the phone's) is no part of a package path.
    files->setAssetRoot(".");
    const std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(root.path());
    EXPECT_EQ(files->getStringFromFile("CSV/t.csv"), bytes);
    EXPECT_TRUE(files->isFileExist("CSV/t.csv"));
    EXPECT_FALSE(files->isFileExist("CSV"));  // a folder is no file
    EXPECT_EQ(files->getStringFromFile("CSV/none.csv"), "");
    std::filesystem::current_path(here);
    files->setAssetRoot(root.path());
    EXPECT_EQ(files->getStringFromFile("CSV/t.csv"), bytes);
    engine::FileUtils::setBackend({});
    files->setAssetRoot(previous);
    EXPECT_EQ(engine::sdlStreamPath("././Audio/x.ogg"), "Audio/x.ogg");
    EXPECT_EQ(engine::sdlStreamPath("/abs/./x"), "/abs/./x");
    EXPECT_EQ(engine::sdlInternalStoragePath(), "");  // a desk has no app storage
}

namespace {
std::vector<std::string> sdlLines;
void captureSdlLog(void*, int, SDL_LogPriority, const char* message) {
    sdlLines.emplace_back(message);
}
}  // namespace

// A phone's stderr goes nowhere: its log lines go through SDL_Log (logcat there).
TEST(SdlLogTest, LogLinesGoThroughSdlLog) {
    SDL_LogOutputFunction previous = nullptr;
    void* previousData = nullptr;
    SDL_LogGetOutputFunction(&previous, &previousData);
    SDL_LogSetOutputFunction(captureSdlLog, nullptr);
    engine::sendLogToSdl();
    engine::log("level %d: %s", 7, "100% read");  // a line with a '%' is text, not a format
    engine::setLogToStderr(false);
    engine::log("muted");
    engine::setLogToStderr(true);
    engine::setLogOutput(nullptr);
    engine::log("back on stderr");
    SDL_LogSetOutputFunction(previous, previousData);
    EXPECT_EQ(sdlLines, std::vector<std::string>{"level 7: 100% read"});
}
#endif
