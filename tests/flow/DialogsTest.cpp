// The start, win and lose dialogs, driven through their buttons with real taps while the director steps.
#include <algorithm>
#include <string>
#include <vector>

#include "GameCodes.h"
#include "GameEvents.h"
#include "GoogleWinLayer.h"
#include "LayerTestSupport.h"
#include "LevelDataUtils.h"
#include "LevelJsonData.h"
#include "LoseLayer.h"
#include "NumberChangeUtils.h"
#include "StartLevelLayer.h"

using engine::ui::ImageView;
using engine::ui::TextBMFont;

namespace {

// Listed from left to right, so the flags from shown() can be compared with a star count: two
// stars are true, true, false.
const std::vector<std::string> kYellow = {"image_star_yellow_left", "image_star_yellow_middle",
                                          "image_star_yellow_right"};

// Builds a record without a level file. With the default thresholds a total of 2500 is worth two
// stars. The record is not owned by the test, so after some frames it is alive only if a dialog
// holds it.
LevelJsonData* level(int id, int levelType, int total, std::vector<int> stars = {1000, 2000, 3000}) {
    auto* l = LevelJsonData::createData();
    l->setLevelId(id);
    l->setLevelType(levelType);
    l->setLevelCondition(levelType == kLevelMoves ? 20 : 60);
    l->setTargetType(kTargetScore);
    l->setStarNums(stars);
    l->setTotalScore(total);
    return l;
}

// Some labels are bitmap-font texts and others plain ones, so both types are tried. An unknown
// name gives "<missing>", which fails a comparison visibly.
std::string text(const engine::Node* layer, const std::string& name) {
    auto* t = engine::ui::findWidget<TextBMFont>(layer, name);
    if (t) return t->getString();
    auto* plain = engine::ui::findWidget<engine::ui::Text>(layer, name);
    return plain ? plain->getString() : "<missing>";
}

}  // namespace

// A dialog is a layer whose first child carries the content. The layer stays where place() puts
// it, while showLayer() and hideLayer() move the content inside it. Tests fill a dialog with
// reloadLayerData(), show it, step frames until it rests, and then tap its buttons.
class DialogTest : public LayerTest {
protected:
    // As the owners place them: one screen above the view until shown.
    template <class T>
    T* place(T* dialog, int z = 0) {
        scene_->addChild(dialog, z);
        // With the layer one screen up, content at y = 0 is out of view and content at y =
        // -visibleHeight() fills the screen.
        dialog->setPosition(0, visibleHeight());
        return dialog;
    }
    // A shown dialog at rest on the screen.
    template <class T>
    void showAndSettle(T* dialog) {
        dialog->showLayer();
        // Forty frames outlast the drop, which the bounce test finds finished after 24. Taps sent
        // earlier would aim at a moving button.
        frames(40);
    }
    engine::Node* root(engine::Node* dialog) { return dialog->getChildren().front(); }
};

TEST_F(DialogTest, WinStarsFollowTheThresholdsWithAtLeastOne) {
    struct Case {
        int total;
        std::vector<int> thresholds;
        int stars;
        const char* why;
    };
    // A star counts only when the total is greater than its threshold, and the result is kept
    // between 1 and 3. So 2000 passes only the first threshold and earns one star, 2001 earns two,
    // and 9000 against five low thresholds still earns three.
    const Case cases[] = {
        {0, {1000, 2000, 3000}, 1, "a won level earns one star"},
        {999, {1000, 2000, 3000}, 1, "below the first threshold"},
        {1000, {1000, 2000, 3000}, 1, "equal is not greater"},
        {2000, {1000, 2000, 3000}, 1, "equal to the second"},
        {2001, {1000, 2000, 3000}, 2, "past the second"},
        {3001, {1000, 2000, 3000}, 3, "past all three"},
        {9000, {1, 2, 3, 4, 5}, 3, "more thresholds than stars to show"},
        {500, {}, 1, "a level without thresholds"},
    };
    auto* win = place(GoogleWinLayer::createLayer(), 3010);
    win->setVisible(true);
    for (const auto& c : cases) {
        win->reloadLayerData(level(4, kLevelMoves, c.total, c.thresholds));
        EXPECT_EQ(win->getStarCount(), c.stars) << c.why;
        std::vector<bool> expected;
        // Stars light from the left: for two stars the loop gives true, true, false.
        for (int i = 0; i < 3; ++i) expected.push_back(i < c.stars);
        EXPECT_EQ(shown(win, kYellow), expected) << c.why;
    }
}

TEST_F(DialogTest, WinStoresTheFiveKeysAndALowerReplayChangesNone) {
    auto* win = place(GoogleWinLayer::createLayer(), 3010);
    // Filling the dialog is what stores the result; it is never shown in this test.
    win->reloadLayerData(level(3, kLevelMoves, 2500));
    EXPECT_EQ(store()->getIntegerForKey("LEVEL_HIGH_SCORE3"), 2500);
    EXPECT_EQ(store()->getIntegerForKey("LEVEL_ID3"), 3);
    EXPECT_EQ(store()->getIntegerForKey("LEVEL_TYPE_MOVES_OR_TIMES3"), 1);
    // 2500 is above 1000 and 2000 but not above 3000, hence two stars.
    EXPECT_EQ(store()->getIntegerForKey("LEVEL_STAR_NUMS3"), 2);
    EXPECT_TRUE(store()->hasKey("IS_NULL_DATA3"));
    // The default is true, so a missing key could not pass as the stored false.
    EXPECT_FALSE(store()->getBoolForKey("IS_NULL_DATA3", true));

    store()->flush();
    const std::string before = testsupport::readFile(store()->filePath());
    // Fewer points but more stars, by lower thresholds: still no key changes.
    win->reloadLayerData(level(3, kLevelMoves, 2400, {10, 20, 30}));
    store()->flush();
    // Comparing the whole file catches a change to any key. The replay would earn three stars, but
    // its 2400 points are below the stored 2500, and the score alone decides.
    EXPECT_EQ(testsupport::readFile(store()->filePath()), before);
    EXPECT_EQ(text(win, "text_best_score"), "2500") << "the stored best shows at once";

    // A timed level is stored with the level file's timed value.
    win->reloadLayerData(level(8, kLevelTimed, 1200));
    EXPECT_EQ(store()->getIntegerForKey("LEVEL_TYPE_MOVES_OR_TIMES8"), 2);
}

TEST_F(DialogTest, WinCountsTheScoresUpFromZero) {
    auto* win = place(GoogleWinLayer::createLayer(), 3010);
    win->reloadLayerData(level(5, kLevelMoves, 4000));
    win->showLayer();
    frames(1);
    // One frame is about a sixtieth of the counting, so roughly 67 of 4000 should show; the bound
    // leaves room for rounding.
    EXPECT_LT(std::stoi(text(win, "text_you_score")), 200);
    frames(29);  // half of the counting
    const int half = std::stoi(text(win, "text_you_score"));
    EXPECT_GT(half, 1500);
    EXPECT_LT(half, 2500);
    EXPECT_EQ(text(win, "text_best_score"), text(win, "text_you_score")) << "no best yet: both count";
    // This makes 65 frames in total, a little more than the counting needs, so the labels must
    // hold the exact end value.
    frames(35);
    EXPECT_EQ(text(win, "text_you_score"), "4000");
    EXPECT_EQ(text(win, "text_best_score"), "4000");

    // A better stored best shows at once and stays stored, while this play's score counts.
    PASS_LEVEL_DATA_RECORD best;
    best.isNullData = false;
    best.levelId = 6;
    best.highScore = 5000;
    best.starNums = 3;
    best.levelType = PASS_LEVEL_DATA_RECORD::kMoves;
    // The record must be stored before level 6 is filled in below, because filling compares the
    // new score with the stored best.
    LevelDataUtils::getInstance()->savePassLevelData(best);
    // Filled again while counting (a better play of level 5): the counts of the first filling stop.
    win->reloadLayerData(level(5, kLevelMoves, 4500));
    frames(30);
    // The counts for level 5 are halfway here. If they kept running, they would go on writing into
    // the same two labels and overwrite the 5000.
    win->reloadLayerData(level(6, kLevelMoves, 4000));
    frames(1);
    EXPECT_EQ(text(win, "text_best_score"), "5000");
    EXPECT_NE(text(win, "text_you_score"), "4000");
    frames(65);
    EXPECT_EQ(text(win, "text_you_score"), "4000");
    EXPECT_EQ(text(win, "text_best_score"), "5000");
    // The weaker play of 4000 must not replace the better stored score.
    EXPECT_EQ(store()->getIntegerForKey("LEVEL_HIGH_SCORE6"), 5000);
}

TEST_F(DialogTest, WinNextPostsTheRecordOnceAndClosePostsEndPlay) {
    auto* win = place(GoogleWinLayer::createLayer(), 3010);
    LevelJsonData* won = level(9, kLevelMoves, 3500);
    win->reloadLayerData(won);
    showAndSettle(win);
    tapWidget(win, "btn_next");
    // The second tap checks that one win can ask for the next level only once.
    tapWidget(win, "btn_next");
    auto next = postsOf("loadNextLevel");
    ASSERT_EQ(next.size(), 1u);
    // The payload is the very record the dialog was filled with, not a copy.
    EXPECT_EQ(next[0].payload.asObject(), won);
    // The dialog keeps the record alive: the frames since the filling have drained the autorelease pool.
    EXPECT_EQ(won->getLevelId(), 9);

    // Next has not switched the close button off, so the dialog can still be closed afterwards.
    tapWidget(win, "btn_close");
    EXPECT_EQ(postsOf("end_play").size(), 1u);
    tapWidget(win, "btn_close");
    EXPECT_EQ(postsOf("end_play").size(), 1u) << "the close button is off while the dialog leaves";
    frames(40);
    EXPECT_FALSE(win->isVisible());

    // Shown again for the next win, both buttons act again.
    win->reloadLayerData(level(10, kLevelMoves, 100));
    showAndSettle(win);
    tapWidget(win, "btn_next");
    // The count covers the whole test: one post from the first win and one from this one.
    EXPECT_EQ(postsOf("loadNextLevel").size(), 2u);
}

TEST_F(DialogTest, LoseShowsTheTextsOfItsType) {
    const std::vector<std::string> names = {"textMovesLose", "textMoves", "textTimesLose", "textTimes",
                                            "textTimeCounts"};
    // The type passed at creation picks the texts on its own, since this dialog is never filled.
    auto* timed = place(LoseLayer::createLaer(LoseLayer::TIMES_LOSE), 3009);
    timed->setVisible(true);
    EXPECT_EQ(shown(timed, {"textMovesLose", "textTimesLose"}), (std::vector<bool>{false, true}));

    auto* lose = place(LoseLayer::createLaer(LoseLayer::MOVES_LOSE), 3009);
    EXPECT_FALSE(lose->isVisible());
    lose->setVisible(true);
    // The dialog was created for moves, so this checks that the type given on filling wins.
    // Switching back afterwards checks that both groups of texts are updated, not just the one
    // being shown.
    lose->reloadLayerData(LoseLayer::TIMES_LOSE);
    EXPECT_EQ(shown(lose, names), (std::vector<bool>{false, false, true, true, true}));
    lose->reloadLayerData(LoseLayer::MOVES_LOSE);
    EXPECT_EQ(shown(lose, names), (std::vector<bool>{true, true, false, false, false}));
}

TEST_F(DialogTest, LoseReviveAndClose) {
    auto* lose = place(LoseLayer::createLaer(LoseLayer::MOVES_LOSE), 3009);
    lose->reloadLayerData(LoseLayer::MOVES_LOSE);
    showAndSettle(lose);
    tapWidget(lose, "btn_next");
    // Revive only posts its request. The dialog stays up until hideLayer() is called from outside,
    // unlike close, which also makes it leave.
    EXPECT_EQ(postsOf("REVIVELIFE").size(), 1u);
    EXPECT_TRUE(postsOf("exitLoseLayer").empty());

    // The HUD's "CLOSELOSELAYER" makes the screen flow hide it: a second tap during the leave is no
    // second revive.
    lose->hideLayer();
    tapWidget(lose, "btn_next");
    EXPECT_EQ(postsOf("REVIVELIFE").size(), 1u);
    frames(40);
    EXPECT_FALSE(lose->isVisible());

    // Shown again without a new filling, so showing alone must make the buttons act again after
    // the leave switched them off.
    showAndSettle(lose);
    tapWidget(lose, "btn_close");
    EXPECT_EQ(postsOf("exitLoseLayer").size(), 1u);
    EXPECT_EQ(postsOf("REVIVELIFE").size(), 1u);
    frames(40);
    EXPECT_FALSE(lose->isVisible());
}

TEST_F(DialogTest, StartShowsTheLevelWithItsStoredBestAndStars) {
    PASS_LEVEL_DATA_RECORD passed;
    passed.isNullData = false;
    passed.levelId = 7;
    passed.highScore = 3200;
    passed.starNums = 2;
    passed.levelType = PASS_LEVEL_DATA_RECORD::kMoves;
    LevelDataUtils::getInstance()->savePassLevelData(passed);

    auto* start = place(StartLevelLayer::createLayer());
    start->setVisible(true);
    // The record's own total is 0, so the 3200 and the two stars can only come from the stored
    // result for level 7.
    start->reloadLayerData(level(7, kLevelMoves, 0));
    EXPECT_EQ(text(start, "textLevel"), "7");
    EXPECT_EQ(text(start, "text_best_score"), "3200");
    EXPECT_EQ(shown(start, kYellow), (std::vector<bool>{true, true, false}));

    // Level 8 has no stored result. The best score and the stars must be reset, or those of level
    // 7 would remain.
    start->reloadLayerData(level(8, kLevelMoves, 0));
    EXPECT_EQ(text(start, "textLevel"), "8");
    EXPECT_EQ(text(start, "text_best_score"), "0");
    EXPECT_EQ(shown(start, kYellow), (std::vector<bool>{false, false, false}));

    // Level 0 or below leaves the texts as they were.
    start->reloadLayerData(level(0, kLevelMoves, 0));
    // The 8 from the previous filling is still there.
    EXPECT_EQ(text(start, "textLevel"), "8");
}

TEST_F(DialogTest, StartWithABadStoredStarCountShowsNoStarAndSaysSo) {
    struct Case {
        const char* why;
        void (*set)(engine::SettingsStore*);
    };
    // Each value breaks the rule in its own way: 9 is more than the three stars there are, -1 is
    // negative, and "two" is not a number.
    const Case cases[] = {
        {"out of range", [](engine::SettingsStore* s) { s->setIntegerForKey("LEVEL_STAR_NUMS12", 9); }},
        {"below 0", [](engine::SettingsStore* s) { s->setIntegerForKey("LEVEL_STAR_NUMS12", -1); }},
        {"not an integer", [](engine::SettingsStore* s) { s->setStringForKey("LEVEL_STAR_NUMS12", "two"); }},
    };
    auto* start = place(StartLevelLayer::createLayer());
    start->setVisible(true);
    for (const auto& c : cases) {
        c.set(store());
        logLines_.clear();
        start->reloadLayerData(level(12, kLevelMoves, 0));
        EXPECT_EQ(shown(start, kYellow), (std::vector<bool>{false, false, false})) << c.why;
        // Each case writes a new bad value under the same key, and each must be reported again
        // with exactly one line.
        ASSERT_EQ(logLines_.size(), 1u) << c.why;
        EXPECT_NE(logLines_[0].find("LEVEL_STAR_NUMS12"), std::string::npos) << logLines_[0];
        EXPECT_TRUE(store()->hasKey("LEVEL_STAR_NUMS12")) << "the stored value stays";
    }
}

TEST_F(DialogTest, StartPlayPostsTheRecordOnce) {
    auto* start = place(StartLevelLayer::createLayer());
    LevelJsonData* chosen = level(2, kLevelMoves, 0);
    start->reloadLayerData(chosen);
    showAndSettle(start);
    tapWidget(start, "btn_next");
    // The first tap already makes the dialog leave, so this tap falls into the leave and must not
    // start the level twice.
    tapWidget(start, "btn_next");
    auto play = postsOf("game_play");
    ASSERT_EQ(play.size(), 1u);
    EXPECT_EQ(play[0].payload.asObject(), chosen);
    EXPECT_EQ(chosen->getLevelId(), 2) << "kept alive by the dialog";
    frames(40);
    EXPECT_FALSE(start->isVisible());

    // Close only hides.
    showAndSettle(start);
    tapWidget(start, "btn_close");
    frames(40);
    EXPECT_FALSE(start->isVisible());
    // The single post is the one from before; closing adds none.
    EXPECT_EQ(postsOf("game_play").size(), 1u);
}

TEST_F(DialogTest, DialogsDropInWithABounceAndLiftOut) {
    auto* win = place(GoogleWinLayer::createLayer(), 3010);
    auto* content = root(win);
    const float h = visibleHeight();
    win->reloadLayerData(level(1, kLevelMoves, 100));
    win->showLayer();
    EXPECT_TRUE(win->isVisible());
    // The drop nearly reaches the screen early, springs back up and lands again: the share of the drop
    // made rises past 0.95, falls below 0.85 and ends at 1.
    std::vector<float> made;
    for (int i = 0; i < 24; ++i) {
        frames(1);
        // The share of the drop made so far: 0 while the content is still above the view, 1 when
        // it has landed at -h.
        made.push_back(-content->getPositionY() / h);
    }
    // Finds the first frame with at least 95 percent of the drop made; if there is none, the index
    // ends up equal to the size.
    size_t firstLanding = 0;
    while (firstLanding < made.size() && made[firstLanding] < 0.95f) ++firstLanding;
    // Must stop the test here: without a landing, the range given to min_element below would be
    // empty and its result could not be dereferenced. Half of 24 samples also demands a landing
    // within the first 12 frames.
    ASSERT_LT(firstLanding, made.size() / 2) << "no early landing";
    EXPECT_LT(*std::min_element(made.begin() + firstLanding, made.end()), 0.85f) << "no bounce";
    EXPECT_FLOAT_EQ(made.back(), 1.0f);
    // The layer stands at +h and the content at -h, so the two cancel out.
    EXPECT_FLOAT_EQ(win->getPositionY() + content->getPositionY(), 0) << "the content rests on the screen";

    // The leave first dips (back-in), then lifts the content a screen up and hides the layer.
    win->hideLayer();
    frames(3);
    // Below -h means the content has first moved a little further down, the opposite way to its
    // exit.
    EXPECT_LT(content->getPositionY(), -h);
    EXPECT_TRUE(win->isVisible());
    frames(30);
    // Back at 0, the content is where the next drop starts from.
    EXPECT_FLOAT_EQ(content->getPositionY(), 0);
    EXPECT_FALSE(win->isVisible());

    // A show that interrupts the leave still lands exactly on the screen.
    win->showLayer();
    frames(40);
    win->hideLayer();
    frames(10);
    // Ten frames into the leave the content is somewhere between its two resting places. The new
    // drop must still end at exactly -h, so it cannot simply move a full screen down from wherever
    // it was interrupted.
    win->showLayer();
    frames(40);
    EXPECT_FLOAT_EQ(content->getPositionY(), -h);
    EXPECT_TRUE(win->isVisible());
}

TEST_F(DialogTest, CountingActionShowsItsStartItsMiddleAndExactlyItsEnd) {
    struct Case {
        int from, to;
        const char *atStart, *atHalf, *atEnd;
        const char* why;
    };
    // 16777217 is 2^24 + 1, the first whole number a float cannot represent; computed in floats,
    // the end would show 16777216. Its half, 8388608.5, is cut to 8388608.
    const Case cases[] = {
        {120, 170, "120", "145", "170", "up"},
        {50, 0, "50", "25", "0", "down"},
        {0, 16777217, "0", "8388608", "16777217", "an end a float cannot hold"},
    };
    for (const auto& c : cases) {
        auto* label = TextBMFont::create("x", "fonts/score_and_element.fnt");
        scene_->addChild(label);
        label->runAction(NumberChangeUtils::createUtils(1.0f, c.from, c.to));
        // No frame has passed yet, so the start value must be written as soon as the action
        // starts; the label was created with "x".
        frames(0);
        EXPECT_EQ(label->getString(), c.atStart) << c.why;
        // One frame of half a second is exactly half of the action's one second, so 120 to 170
        // shows 145.
        frames(1, 0.5f);
        EXPECT_EQ(label->getString(), c.atHalf) << c.why;
        frames(1, 0.5f);
        EXPECT_EQ(label->getString(), c.atEnd) << c.why;
    }
    // Any other target is left alone.
    auto* plain = engine::ui::Text::create("7");
    scene_->addChild(plain);
    plain->runAction(NumberChangeUtils::createUtils(0.1f, 0, 100));
    frames(10);
    // A plain Text is not a TextBMFont, so the action runs on it without touching its string.
    EXPECT_EQ(plain->getString(), "7");
}

TEST_F(DialogTest, AShownDialogKeepsTapsFromTheScreenBelow) {
    auto* below = engine::ui::Button::create();
    int taps = 0;
    below->addTouchEventListener([&taps](engine::Ref*, engine::ui::Widget::TouchEventType t) {
        // Only ENDED is counted, so a complete tap adds one however many touch events it brings.
        if (t == engine::ui::Widget::TouchEventType::ENDED) ++taps;
    });
    // The button is created without an image, so it is given a size to have an area that can be
    // hit.
    below->setContentSize(engine::Size(200, 200));
    below->setPosition(100, 100);
    scene_->addChild(below);
    const engine::Vec2 point = below->getWorldCenter();

    auto* start = place(StartLevelLayer::createLayer());
    start->reloadLayerData(level(1, kLevelMoves, 0));
    showAndSettle(start);
    // The tap goes to a fixed point, not to a widget, so whatever lies in front there gets it
    // first. The dialog has the same z order as the button but was added later, which puts it in
    // front.
    tap(point);
    EXPECT_EQ(taps, 0);
    start->hideLayer();
    frames(40);
    tap(point);
    // Exactly one tap: the button works again once the dialog has left, and the tap it kept back
    // is not delivered late.
    EXPECT_EQ(taps, 1);
}
