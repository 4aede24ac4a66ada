// The level HUD: what it shows for a level, how it counts moves, seconds, score, stars and goals, and the
// counting action that animates its numbers.
#include <algorithm>
#include <vector>

#include "GameCodes.h"
#include "GameEvents.h"
#include "HudSupport.h"
#include "LevelDataUtils.h"
#include "NumberChangeUtils.h"
#include "TestSupport.h"
#include "engine/scene/Sprite.h"
#include "engine/services/FileUtils.h"

using engine::ui::LoadingBar;

namespace {

void score(int points) {
    GameEvents::postInteger(GameEvents::kRemoveObjectAddScore, points);
}
void removed(const char* key) {
    GameEvents::postText(GameEvents::kRemoveSingleObject, key);
}
void move() {
    GameEvents::post(GameEvents::kMoveObjectNotify);
}

}  // namespace

TEST_F(HudTest, AScoreLevelShowsItsGoalAndCountsItsMoves) {
    start("hud_score");
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"USEDSKILL", "objTouchTrue"}));
    EXPECT_EQ(game_->events()[0].payload, "");
    EXPECT_EQ(text("fontLabel_moves"), "4");
    EXPECT_EQ(text("fontLabel_level"), "1");
    EXPECT_EQ(text("fontLabel_score"), "0");
    EXPECT_EQ(text("fontLabel_front"), "0");
    EXPECT_EQ(text("fontLabel_behind"), "1000");
    for (const char* name :
         {"textGoal", "fontLabel_front", "fontLabel_char", "fontLabel_behind", "textMoves"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"textTimes", "imageOne", "fontLabel_one", "Image_star_left"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_EQ(widget<LoadingBar>("loadingBar_star")->getPercent(), 0);
    EXPECT_EQ(widget("fontLabel_moves")->getLocalZOrder(), 12);
    EXPECT_EQ(widget("Image_star_right")->getLocalZOrder(), 125);

    move();
    move();
    EXPECT_EQ(text("fontLabel_moves"), "2");
    seconds(2.5);  // no clock on a moves level
    EXPECT_EQ(text("fontLabel_moves"), "2");
}

TEST_F(HudTest, ATimedLevelCountsSecondsAndIgnoresMoves) {
    start("hud_timed");
    EXPECT_TRUE(shown("textTimes"));
    EXPECT_FALSE(shown("textMoves"));
    EXPECT_EQ(text("fontLabel_moves"), "7");
    seconds(1.05);
    EXPECT_EQ(text("fontLabel_moves"), "6");
    move();
    EXPECT_EQ(text("fontLabel_moves"), "6");
    seconds(3);
    EXPECT_EQ(text("fontLabel_moves"), "3");
}

TEST_F(HudTest, ScoreEventsCloseTogetherAddUpExactly) {
    start("hud_score");
    score(100);
    frames(1);  // the first count is part-way when the second starts
    EXPECT_NE(text("fontLabel_score"), "100");
    score(50);
    score(7);  // and one in the same frame
    EXPECT_EQ(hud_->getScore(), 157);
    frames(6);
    EXPECT_EQ(text("fontLabel_score"), "157");
    EXPECT_EQ(text("fontLabel_front"), "157");
}

TEST_F(HudTest, ALevelStartedWhileAScoreIsCountingShowsZero) {
    start("hud_score");
    score(500);
    frames(1);
    hud_->reloadLayerData(level_.get());
    frames(6);  // longer than a count
    EXPECT_EQ(text("fontLabel_score"), "0");
    EXPECT_EQ(text("fontLabel_front"), "0");
}

TEST_F(HudTest, TheStarBarFillsByTheThirdThresholdAndLightsStarsOnTheNextEvent) {
    start("hud_score");  // third threshold 7000: d = 100
    auto* bar = widget<LoadingBar>("loadingBar_star");
    struct Row {
        int points;
        float fill;  // after the event
        int stars;   // lit after the event
    };
    // The stars look at the fill before each event's own increase.
    const Row rows[] = {
        {3000, 30, 0},     // reaches 30, no star yet
        {1, 30.01f, 1},    // the event after: left star
        {1999, 50.0f, 1},  // reaches 50
        {0, 50.0f, 2},     // mid star
        {2000, 70.0f, 2},  // reaches 70
        {0, 70.0f, 3},     // right star
        {9000, 100, 3},    // the bar stops at 100
    };
    for (const Row& r : rows) {
        score(r.points);
        EXPECT_NEAR(bar->getPercent(), r.fill, 0.001) << r.points;
        const int lit = shown("Image_star_left") + shown("Image_star_mid") + shown("Image_star_right");
        EXPECT_EQ(lit, r.stars) << r.points;
    }
}

TEST_F(HudTest, TheStarDivisorComesFromTheThirdThreshold) {
    start("hud_score");
    struct Row {
        std::vector<int> thresholds;
        float fillFor100;
    };
    const Row rows[] = {
        {{1, 2, 7000}, 1.0f},  // d = 100
        {{1, 2, 7069}, 1.0f},  // rounded down: still 100
        {{1, 2, 140}, 50.0f},  // d = 2
        {{1, 2, 70}, 100.0f},  // d = 1
        {{1, 2, 69}, 2.0f},    // d would be 0: 50
        {{}, 2.0f},            // no thresholds at all: 50
    };
    for (const Row& r : rows) {
        engine::RefPtr<LevelJsonData> level(LevelJsonData::createData());
        level->setTargetType(kTargetScore);
        level->setLevelType(kLevelMoves);
        level->setLevelCondition(5);
        level->setStarNums(r.thresholds);
        hud_->reloadLayerData(level.get());
        score(100);
        EXPECT_FLOAT_EQ(widget<LoadingBar>("loadingBar_star")->getPercent(), r.fillFor100)
            << (r.thresholds.empty() ? 0 : r.thresholds.back());
    }
}

TEST_F(HudTest, GoalSlotsShowTheLevelsGoalPicturesAndCounts) {
    struct Row {
        const char* level;
        int slots;
    };
    const Row rows[] = {{"hud_collect2", 2}, {"hud_collect4", 4}, {"hud_tiles1", 1}, {"hud_collect5", 0}};
    const char* const images[] = {"imageOne", "imageTwo", "imageThree", "imageFour"};
    const char* const labels[] = {"fontLabel_one", "fontLabel_two", "fontLabel_three", "fontLabel_four"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        start(r.level);
        auto goods = LevelDataUtils::getInstance()->getSpriteVector(level_.get());
        auto* suger = hud_->findDescendantByName("Panel_suger");
        ASSERT_TRUE(suger);
        for (int i = 0; i < 4; ++i) {
            // A filled slot's sprite is named with its kind key.
            auto* label = engine::ui::findWidget<engine::ui::TextBMFont>(suger, labels[i]);
            ASSERT_TRUE(label);
            const bool filled = i < r.slots;
            EXPECT_EQ(label->isVisible(), filled) << i;
            EXPECT_EQ(hud_->getRemainingGoal(i), filled ? goods[i].count : 0) << i;
            EXPECT_EQ(label->getString(), filled ? std::to_string(goods[i].count) : "0") << i;
            if (!filled) {
                auto* image = suger->findDescendantByName(images[i]);
                ASSERT_TRUE(image) << i;
                EXPECT_FALSE(image->isVisible()) << i;
                continue;
            }
            auto* image = dynamic_cast<engine::Sprite*>(suger->findDescendantByName(goods[i].name));
            ASSERT_TRUE(image) << goods[i].name;
            EXPECT_TRUE(image->isVisible());
            EXPECT_EQ(image->getTexture(), goods[i].sprite->getTexture());
            EXPECT_EQ(image->getTextureRect().origin.x, goods[i].rect.origin.x);
            EXPECT_EQ(image->getTextureRect().size.width, goods[i].rect.size.width);
        }
        EXPECT_FALSE(shown("textGoal"));
        EXPECT_FALSE(shown("fontLabel_front"));
    }
}

TEST_F(HudTest, GoalCountersFallWithTheirKeyOnlyAndStopAtZero) {
    start("hud_collect2");  // A: 3, T: 2
    auto goods = LevelDataUtils::getInstance()->getSpriteVector(level_.get());
    ASSERT_EQ(goods.size(), 2u);
    ASSERT_EQ(goods[0].name, "A");
    ASSERT_EQ(goods[1].name, "T");
    removed("A");
    removed("a");  // keys compare exactly
    removed("B");  // not a goal
    EXPECT_EQ(text("fontLabel_one"), "2");
    EXPECT_EQ(text("fontLabel_two"), "2");
    for (int i = 0; i < 5; ++i) removed("A");
    EXPECT_EQ(text("fontLabel_one"), "0");
    EXPECT_EQ(hud_->getRemainingGoal(0), 0);
    removed("T");
    EXPECT_EQ(text("fontLabel_two"), "1");
    EXPECT_EQ(hud_->getRemainingGoal(1), 1);

    // A new level start resets every slot first.
    hud_->reloadLayerData(level_.get());
    EXPECT_EQ(text("fontLabel_one"), "3");
    EXPECT_EQ(hud_->getRemainingGoal(1), 2);
}

TEST_F(HudTest, ThePauseButtonOpensThePauseDialogAndTheRelaysPassOn) {
    start("hud_score");
    hud_->btnPuasedCallback(nullptr, engine::ui::Widget::TouchEventType::BEGAN);
    EXPECT_TRUE(eventNames(2).empty());
    hud_->btnPuasedCallback(nullptr, engine::ui::Widget::TouchEventType::ENDED);
    EXPECT_EQ(eventNames(2), (std::vector<std::string>{"enterPuased", "objTouchFalse"}));

    game_->clearEvents();
    GameEvents::post(GameEvents::kReloadCurrentLevel);
    // What the screen flow then does with "retartGame" is its own.
    const std::vector<std::string> names = eventNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 2),
              (std::vector<std::string>{"reloadCurrentLevel", "retartGame"}));

    GameEvents::post(GameEvents::kStopAllExcuteAction);
    move();
    move();
    move();
    move();
    seconds(1);  // the check no longer runs: no loss
    EXPECT_EQ(game_->count("enterLoseLayer"), 0);
}

TEST_F(HudTest, LoadingALevelAgainObservesEachEventOnce) {
    start("hud_score");
    hud_->reloadLayerData(level_.get());
    score(10);
    EXPECT_EQ(hud_->getScore(), 10);
    move();
    EXPECT_EQ(text("fontLabel_moves"), "3");
}

// The counting action, on its own.
TEST(NumberChangeUtils, CountsALabelFromStartToEnd) {
    struct Row {
        int from, to;
        float t;
        const char* shown;
    };
    const Row rows[] = {
        {120, 170, 0.0f, "120"}, {120, 170, 0.5f, "145"},
        {120, 170, 1.0f, "170"}, {170, 120, 0.5f, "145"},  // counts down too
        {0, -3, 0.5f, "-1"},                               // truncated toward zero
        {0, 7, 0.99f, "6"},                                // never rounded up before the end
        {5, 5, 0.5f, "5"},
    };
    for (const Row& r : rows) {
        engine::RefPtr<engine::ui::TextBMFont> label(engine::ui::TextBMFont::create("x"));
        engine::RefPtr<NumberChangeUtils> count(NumberChangeUtils::createUtils(0.05f, r.from, r.to));
        ASSERT_TRUE(count);
        count->startWithTarget(label.get());
        EXPECT_EQ(label->getString(), std::to_string(r.from));
        count->update(r.t);
        EXPECT_EQ(label->getString(), r.shown) << r.from << " to " << r.to << " at " << r.t;
    }
}

TEST(NumberChangeUtils, LeavesOtherKindsAlone) {
    engine::RefPtr<engine::ui::Text> text(engine::ui::Text::create());
    text->setString("keep");
    engine::RefPtr<NumberChangeUtils> count(NumberChangeUtils::createUtils(0.05f, 1, 9));
    count->startWithTarget(text.get());
    count->update(0.5f);
    count->update(1.0f);
    EXPECT_EQ(text->getString(), "keep");
}

TEST_F(HudTest, ABrokenSceneFileIsReportedAndTheLevelStillEnds) {
    // Search paths live as long as the process: one that another test added ahead of the root's own
    // "CSBFILE" would find the shipped scene first (ctest runs each test on its own).
    for (const std::string& dir : engine::FileUtils::getInstance()->getSearchPaths()) {
        if (dir == "CSBFILE") break;
        GTEST_SKIP() << "search path " << dir << " comes before the asset root's CSBFILE";
    }
    start("hud_score", 41, [](const std::string& root) {
        // The shipped scene files, with the HUD's cut short.
        const std::string dir = root + "/CSBFILE";
        const std::string shipped = std::filesystem::read_symlink(dir);
        std::filesystem::remove(dir);
        std::filesystem::copy(shipped, dir);
        testsupport::writeFile(dir + "/main_moves_toolBar_layer.csb", "{\"size\": [720, 1280], \"root\": ");
    });
    // One line, naming the file.
    EXPECT_EQ(
        std::count_if(logs_.lines.begin(), logs_.lines.end(),
                      [](const std::string& l) { return l.find("main_moves_toolBar_layer.csb") != l.npos; }),
        1);
    score(400);
    score(600);
    removed("A");
    move();
    seconds(10);
    EXPECT_EQ(game_->count("enterWinLayer"), 1);
    EXPECT_EQ(level_->getTotalScore(), hud_->getScore());
    EXPECT_EQ(hud_->getCounter(), 0);
}
