// The screen-flow layer in process on the shipped screens: its children as it makes them, and the
// handlers whose effect the binary's dump does not show (deferred win dialog, lose types, an unreadable
// next level).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "AnimateSystem.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "ExitGameLayer.h"
#include "GUISystem.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "GameLayer.h"
#include "GameRunner.h"
#include "GameScene.h"
#include "GoogleWinLayer.h"
#include "HealthSystem.h"
#include "InputSystem.h"
#include "LevelJsonFileLoader.h"
#include "LevelLayer.h"
#include "LogicSystem.h"
#include "LoseLayer.h"
#include "MainLayer.h"
#include "MainMovesTopToolLayer.h"
#include "MovementSystem.h"
#include "PlayerToolsLayer.h"
#include "PuasedLayer.h"
#include "RenderSystem.h"
#include "SystemManager.h"
#include "TargetMaskLayer.h"
#include "e2e/BinaryRun.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/services/FileUtils.h"
#include "engine/ui/UI.h"

namespace {

std::string fixtureLevel(const std::string& name) {
    return std::string(VANTREL_FIXTURES) + "/levels/" + name + ".json";
}

// The asset tree is built once for the suite and shared, while each test gets its own GameHarness
// on that tree's root. A test may therefore change the screens and the running level freely, but
// must leave the asset tree as it found it.
class ScreenFlowTest : public testsupport::Test {
protected:
    static GameAssets* assets;
    static void SetUpTestSuite() {
        // Level 1 is the fixture the tests play. Level 2 is the one that fails to read, so asking
        // for the level after 1 takes the error path.
        assets = new GameAssets({{1, fixtureLevel("flow_win")}, {2, fixtureLevel("flow_broken")}});
    }
    static void TearDownTestSuite() {
        delete assets;
        assets = nullptr;
    }
    void SetUp() override { game = std::make_unique<GameHarness>(assets->root()); }
    // The game goes first, so the base class tears down with no harness still alive.
    void TearDown() override {
        game.reset();
        testsupport::Test::TearDown();
    }

    static GUISystem* gui() { return runningGUISystem(); }
    // Enters a level by posting the game-play event with the level's record, without a tap on any
    // screen. The start screen is not told to leave here; tests that need it gone call
    // exitMainLayer or go through the harness's startLevel.
    static void play(int level) {
        GameEvents::postRecord(GameEvents::kGamePlay, LevelJsonFileLoader::getInstance()->getJsonData(level));
    }

    std::unique_ptr<GameHarness> game;
};
GameAssets* ScreenFlowTest::assets = nullptr;

// Checks the state right after launch, before any step: view, search path, scene tree and system
// order. The running scene is a plain holder with GameScene as its one child, and the GUISystem
// and an InputSystem hang below that GameScene.
TEST_F(ScreenFlowTest, LaunchSetsUpTheViewAndOneGameSceneWhoseSystemsRunInFallingPriority) {
    auto* director = engine::Director::getInstance();
    ASSERT_NE(director->getView(), nullptr);
    EXPECT_EQ(director->getView()->getDesignResolutionSize(), engine::Size(720, 1280));
    EXPECT_FLOAT_EQ(director->getView()->getFrameZoomFactor(), 0.6f);
    const auto& paths = engine::FileUtils::getInstance()->getSearchPaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), "CSBFILE"), paths.end());

    engine::Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    auto* game = dynamic_cast<GameScene*>(scene->getChildren().front());
    ASSERT_NE(game, nullptr);
    // DBSystem keeps its own pointer to the game scene, which has to be the same object that is on
    // screen.
    EXPECT_EQ(DBSystem::getInstance()->gameScene, game);
    EXPECT_EQ(gui()->getParent(), game);
    const auto& kids = game->getChildren();
    EXPECT_TRUE(
        std::any_of(kids.begin(), kids.end(), [](engine::Node* n) { return dynamic_cast<InputSystem*>(n); }));

    // Added render first, run health first.
    const auto& systems = Lumo::SystemManager::getSystemManager()->getSystems();
    ASSERT_EQ(systems.size(), 5u);
    EXPECT_NE(dynamic_cast<Lumo::HealthSystem*>(systems[0]), nullptr);
    EXPECT_NE(dynamic_cast<Lumo::AnimateSystem*>(systems[1]), nullptr);
    EXPECT_NE(dynamic_cast<Lumo::LogicSystem*>(systems[2]), nullptr);
    EXPECT_NE(dynamic_cast<Lumo::MovementSystem*>(systems[3]), nullptr);
    EXPECT_NE(dynamic_cast<Lumo::RenderSystem*>(systems[4]), nullptr);
    // Priority falls by one per place: index 0 (health) has 5 and index 4 (render) has 1. A system
    // added or moved needs the numbers of the others adjusted to keep this order.
    for (size_t i = 0; i < systems.size(); ++i) EXPECT_EQ(systems[i]->priority, static_cast<int>(5 - i));
}

// The table pins what decides which screen covers which. The dialogs and the booster bar carry
// z-orders from 2988 to 3888, far above the screens at 0, and the pause dialog lies over all the
// others. The lose and win dialogs also wait one visible height up, out of view, until they are
// opened.
TEST_F(ScreenFlowTest, ChildrenShareOneZOrderSpaceAndOnlyTheStartScreenShows) {
    ASSERT_NE(gui(), nullptr);
    // Until the pool drains, a new node still carries the reference the pool is going to release,
    // and the counts checked below would come out too high.
    game->step(1);  // the autorelease pool drains
    const float top = engine::Director::getInstance()->getVisibleSize().height;
    struct Child {
        const char* name;
        const engine::Node* node;
        int z;
        bool visible;
        bool retained;  // held by the screen flow beside its parent
        float y;
    } children[] = {
        {"start screen", gui()->getMainLayer(), 0, true, false, 0},
        {"game layer", gui()->getGameLayer(), 0, false, false, 0},
        {"level map", gui()->getLevelLayer(), 0, false, false, 0},
        {"goal intro", gui()->getTargetMaskLayer(), 3008, false, false, 0},
        {"pause dialog", gui()->getPuasedLayer(), 3888, false, false, 0},
        {"booster bar", gui()->getPlayerToolsLayer(), 2988, false, true, 0},
        {"HUD", gui()->getTopToolLayer(), 0, false, false, 0},
        {"lose dialog", gui()->getLoseLayer(), 3009, false, true, top},
        {"win dialog", gui()->getWinLayer(), 3010, false, true, top},
    };
    // Position among the children of the last z-order 0 row seen. It only moves forward, so the
    // table has to list those rows in creation order; the rows with other z-orders in between are
    // skipped.
    size_t index = 0;
    for (const Child& c : children) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.node, nullptr);
        EXPECT_EQ(c.node->getParent(), gui());
        EXPECT_EQ(c.node->getLocalZOrder(), c.z);
        EXPECT_EQ(c.node->isVisible(), c.visible);
        // One reference belongs to the parent. The booster bar and the lose and win dialogs have a
        // second one, so taking them off the parent alone would not free them.
        EXPECT_EQ(c.node->getReferenceCount(), c.retained ? 2u : 1u);
        EXPECT_FLOAT_EQ(c.node->getPosition().y, c.y);
        EXPECT_FLOAT_EQ(c.node->getPosition().x, 0);
        // In the order of creation among equal z-orders: start screen, game layer, level map, HUD.
        if (c.z == 0) {
            auto& kids = gui()->getChildren();
            size_t at = std::find(kids.begin(), kids.end(), c.node) - kids.begin();
            EXPECT_GE(at, index);
            index = at;
        }
    }
}

// Posting the event must change nothing visible: dialog hidden, score text as before. The dialog
// opens and is filled in the step that follows, so code that posts kEnterWinLayer cannot rely on
// the dialog in the same call.
TEST_F(ScreenFlowTest, TheWinDialogIsFilledAtTheNextActionStepNotDuringTheEvent) {
    play(1);
    LevelJsonData* record = LevelJsonFileLoader::getInstance()->getJsonData(1);
    // The score reaches the dialog inside the posted record, so it has to be set before the event
    // goes out.
    record->setTotalScore(4321);
    auto* score = engine::ui::findWidget<engine::ui::TextBMFont>(gui()->getWinLayer(), "text_you_score");
    ASSERT_NE(score, nullptr);
    const std::string before = score->getString();
    GameEvents::postRecord(GameEvents::kEnterWinLayer, record);
    EXPECT_FALSE(gui()->getWinLayer()->isVisible());
    EXPECT_EQ(score->getString(), before);
    game->step(1);
    EXPECT_TRUE(gui()->getWinLayer()->isVisible());
    game->step(120);  // the count-up ends
    EXPECT_EQ(score->getString(), "4321");
}

// Only payload 1 selects the moves text. Every other case here, including an event without a
// payload, falls to the timed text, and exactly one of the two texts shows each time.
TEST_F(ScreenFlowTest, ALosePayloadOtherThanOneOpensTheTimedLoseDialog) {
    struct Case {
        const char* why;
        std::function<void()> post;
        bool moves;
    } cases[] = {
        {"1: a moves level", [] { GameEvents::postInteger(GameEvents::kEnterLoseLayer, 1); }, true},
        {"2: a timed level", [] { GameEvents::postInteger(GameEvents::kEnterLoseLayer, 2); }, false},
        {"an unknown type", [] { GameEvents::postInteger(GameEvents::kEnterLoseLayer, 7); }, false},
        {"no payload", [] { GameEvents::post(GameEvents::kEnterLoseLayer); }, false},
    };
    play(1);
    LoseLayer* lose = gui()->getLoseLayer();
    auto* movesText = engine::ui::findWidget<engine::ui::Text>(lose, "textMovesLose");
    auto* timesText = engine::ui::findWidget<engine::ui::Text>(lose, "textTimesLose");
    ASSERT_TRUE(movesText && timesText);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        c.post();
        EXPECT_TRUE(lose->isVisible());
        EXPECT_EQ(movesText->isVisible(), c.moves);
        EXPECT_EQ(timesText->isVisible(), !c.moves);
        // Each case has to end with the dialog hidden, or the next case's visibility check would
        // pass on the dialog left open by this one. The 60 steps give the closing time to finish.
        GameEvents::post(GameEvents::kCloseLoseLayer);
        game->step(60);
        EXPECT_FALSE(lose->isVisible());
    }
}

// The record of level 1 asks for level 2, which cannot be read. The running level must be shut
// down completely and the map shown, so the player is not left on an empty board.
TEST_F(ScreenFlowTest, ANextLevelThatCannotBeReadLeavesForTheMapInsteadOfStartingNothing) {
    std::vector<std::string> logs;
    engine::setLogSink([&](const std::string& line) { logs.push_back(line); });
    play(1);
    ASSERT_TRUE(DBSystem::getInstance()->running);
    GameEvents::postRecord(GameEvents::kLoadNextLevel, LevelJsonFileLoader::getInstance()->getJsonData(1));
    engine::setLogSink(nullptr);

    // Exactly one log line may name the file: none would hide the failure, and two would mean it
    // was read or reported twice.
    int named = 0;
    for (const auto& line : logs) named += line.find("Level/2.json") != std::string::npos;
    EXPECT_EQ(named, 1);
    EXPECT_FALSE(DBSystem::getInstance()->running);
    EXPECT_EQ(Lumo::EntityManager::getEntityManager()->getEntitySize(), 0);
    EXPECT_TRUE(gui()->getLevelLayer()->isVisible());
    EXPECT_FALSE(gui()->getTopToolLayer()->isVisible());
    // The win dialog opens a step late, so its absence is checked only after time has passed.
    game->step(60);
    EXPECT_FALSE(gui()->getWinLayer()->isVisible());
}

TEST_F(ScreenFlowTest, LeavingALevelDuringItsGoalIntroLeavesNoIntroOverTheMap) {
    play(1);
    // Ten steps in, the intro is still showing. Without the check that follows, the test could
    // pass on an intro that had already ended by itself.
    game->step(10);
    ASSERT_TRUE(gui()->getTargetMaskLayer()->isVisible());
    // No step follows this event, so the map must be shown and the intro hidden before the post
    // returns.
    GameEvents::post(GameEvents::kEndPlay);
    EXPECT_TRUE(gui()->getLevelLayer()->isVisible());
    EXPECT_FALSE(gui()->getTargetMaskLayer()->isVisible());
}

// A level started directly (the tests' and the soak's way in) leaves the start screen as a player does:
// left under the board, it took the swaps on the rows over its play button as taps, opened the map, and
// the map's rows then took the next swaps.
TEST_F(ScreenFlowTest, ALevelStartedDirectlyKeepsItsSwapsOnTheBoard) {
    game->startLevel(3);
    ASSERT_GT(game->settle(), 0);
    // Forgets the events of the start, so that the count at the end covers the swaps alone.
    game->clearEvents();
    // Three rows of eight neighbour pairs make 24 swaps, the last in each row between columns 7
    // and 8. Each has to settle before the next, so no swap is given to a board still in motion.
    for (int row : {4, 5, 6})
        for (int col = 0; col < 8; ++col) {
            game->swap(row, col, row, col + 1);
            ASSERT_GT(game->settle(), 0);
        }
    EXPECT_EQ(game->count(GameEvents::kEnterLevels), 0);
    EXPECT_FALSE(gui()->getLevelLayer()->isVisible());
    EXPECT_FALSE(gui()->getMainLayer()->isVisible());
}

TEST_F(ScreenFlowTest, LosingTheWindowFocusPausesALevelUnlessTheSettingSaysNo) {
    struct Case {
        const char* why;
        int setting;  // -1: not stored (default on); 2: stored as a number (a hand edit)
        bool inLevel;
        bool paused;
    };
    const Case cases[] = {
        {"a level, by default", -1, true, true},
        {"a level, the setting on", 1, true, true},
        {"a level, the setting off", 0, true, false},
        {"a level, the setting of another type", 2, true, true},
        {"the map: nothing to pause", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // make_unique would build the new game before the assignment destroyed the old one, so the
        // old one is released first.
        game.reset();  // one game at a time
        game = std::make_unique<GameHarness>(assets->root());
        // An integer 0 is stored here, not a boolean. It must not count as "off": the setting
        // falls back to its default and the level still pauses.
        if (c.setting == 2)
            engine::SettingsStore::getInstance()->setIntegerForKey(GUISystem::kPauseOnFocusLossKey, 0);
        else if (c.setting >= 0)
            engine::SettingsStore::getInstance()->setBoolForKey(GUISystem::kPauseOnFocusLossKey,
                                                                c.setting == 1);
        if (c.inLevel) {
            play(1);
        } else {
            gui()->getMainLayer()->exitMainLayer();
            GameEvents::post(GameEvents::kEnterLevels);
        }
        game->step(5);
        engine::Application::getInstance()->focusLost();
        game->step(5);
        EXPECT_EQ(gui()->getPuasedLayer()->isVisible(), c.paused);
        EXPECT_EQ(game->count(GameEvents::kEnterPuased), c.paused ? 1 : 0);
        // Back with the dialog open: one pause, not a second.
        engine::Application::getInstance()->focusLost();
        EXPECT_EQ(game->count(GameEvents::kEnterPuased), c.paused ? 1 : 0);
    }
}

TEST_F(ScreenFlowTest, TheWheelAndPageKeysGlideTheMapListWithinItsBounds) {
    gui()->getMainLayer()->exitMainLayer();
    GameEvents::post(GameEvents::kEnterLevels);
    engine::ui::ListView* list = gui()->getLevelLayer()->getListView();
    ASSERT_NE(list, nullptr);
    // One wheel line moves the list by one row: an item's height plus the margin between items.
    const float row = list->getItem(0)->getBoundingBox().size.height + list->getItemsMargin();
    const float page = list->getContentSize().height;
    // The list must be longer than two pages, or the one-page scroll below could be cut short by
    // the end of the list and prove nothing.
    ASSERT_GT(list->getMaxScrollOffset(), 2 * page);
    auto* app = engine::Application::getInstance();
    using Unit = engine::Application::ScrollUnit;
    // Steps the game until the glide stops and returns the resting offset. The limit of 600 steps
    // keeps a list that never comes to rest from hanging the test.
    auto settle = [this, list] {
        for (int i = 0; i < 600 && list->isScrolling(); ++i) game->step(1);
        return list->getScrollOffset();
    };
    app->scroll(Unit::Line, 2);
    EXPECT_NEAR(settle(), 2 * row, 5);
    // From about two rows down, five lines up would end at minus three rows; the offset stops at
    // 0.
    app->scroll(Unit::Line, -5);  // past the top: held there
    EXPECT_EQ(settle(), 0);
    app->scroll(Unit::Page, 1);
    EXPECT_NEAR(settle(), page, 5);
    app->scroll(Unit::Page, 100);
    EXPECT_EQ(settle(), list->getMaxScrollOffset());
    // Under a dialog the map stays put.
    app->backPressed();
    // On the map, back opens the exit dialog. The page up sent next would move the list if the
    // dialog did not block it.
    ASSERT_TRUE(gui()->getLevelLayer()->getExitGameLayer()->isVisible());
    app->scroll(Unit::Page, -1);
    EXPECT_EQ(settle(), list->getMaxScrollOffset());
}

}  // namespace
