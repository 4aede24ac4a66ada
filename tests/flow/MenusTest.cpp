// The start screen, the level map with its rows, and the pause and exit dialogs, on the shipped scene
// files, driven by real taps through the touch dispatch while the director steps.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AudioSystem.h"
#include "ExitGameLayer.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "LayerTestSupport.h"
#include "LevelDataUtils.h"
#include "LevelLayer.h"
#include "LevelsDataRecord.h"
#include "MainLayer.h"
#include "PuasedLayer.h"
#include "RecordingRenderer.h"
#include "StartLevelLayer.h"
#include "data/DataTest.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Platform.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"

namespace fs = std::filesystem;
using engine::ui::ImageView;
using engine::ui::ListView;

namespace {

const std::string kImg = "levels_interface_images/";

// Builds a record of a cleared level. Clearing isNullData marks it as holding data; fields not set
// here keep the struct's defaults.
PASS_LEVEL_DATA_RECORD passed(int level, int score, int stars, int kind) {
    PASS_LEVEL_DATA_RECORD r;
    r.isNullData = false;
    r.levelId = level;
    r.highScore = score;
    r.starNums = stars;
    r.levelType = kind;
    return r;
}

// What a row shows, in one line: background, limit icon, caption, score (or "-" for the placeholder),
// stars.
std::string look(const LevelsDataRecord* row) {
    // The placeholder decides which texts are possible: without one the label must be a direct
    // child of the row, or the result reads "<detached>"; with one, a label that has any parent
    // gives "<both>". "-" therefore means placeholder shown and no score label attached.
    std::string score = "-";
    if (!row->getScorePlaceholder()) {
        score = row->getScoreLabel()->getParent() == row ? row->getScoreLabel()->getString() : "<detached>";
    } else if (row->getScoreLabel()->getParent()) {
        score = "<both>";
    }
    // Keeps what follows the last slash. For a name without a slash, rfind gives npos, and npos +
    // 1 wraps to 0, so the whole name comes back.
    auto file = [](const std::string& f) { return f.substr(f.rfind('/') + 1); };
    // Level 1 passed with score 5200 and two stars reads "level_huang.png level_m1.png
    // level_high1.png 5200 level_star_3.png #1", so one string comparison checks the whole row.
    return file(row->getBackGroundImageFile()) + " " + file(row->getLimitIcon()->getImageFile()) + " " +
           file(row->getScoreCaption()->getImageFile()) + " " + score + " " +
           file(row->getStarsImage()->getImageFile()) + " #" + row->getNumberLabel()->getString();
}

}  // namespace

// Fixture for the menu screens. The map is made on the first enterMap(), and row(), tapRow() and
// the start dialog helpers dereference it, so a test has to call enterMap() before any of them.
class MenusTest : public LayerTest {
protected:
    // The base set-up runs first. The last-frame flag is static, so a value left by an earlier
    // pause test would otherwise carry over into this one.
    void SetUp() override {
        LayerTest::SetUp();
        engine::AudioPlayer::getInstance()->setBackend(nullptr);
        PuasedLayer::setIsLastFrame(false);
    }
    // Reduces the recorded events to their names, in posting order, so that a test can compare the
    // whole sequence at once.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : posted_) out.push_back(p.name);
        return out;
    }
    // The level map as the screen flow shows it: rows reloaded, then made visible.
    LevelLayer* enterMap() {
        // Later calls reuse the same layer, so entering twice exercises a reload of existing rows
        // and not a second map.
        if (!map_) {
            map_ = LevelLayer::createLayer();
            scene_->addChild(map_);
        }
        map_->reloadLayerData();
        map_->setVisible(true);
        return map_;
    }
    LevelsDataRecord* row(int level) const {
        // Levels count from 1 and list items from 0, so level 1 is item 0. The cast gives null if
        // the item is not a LevelsDataRecord.
        return dynamic_cast<LevelsDataRecord*>(map_->getListView()->getItem(static_cast<size_t>(level - 1)));
    }
    // Taps a row as a finger would, after scrolling it into view.
    void tapRow(int level) {
        // Scrolling comes first because it moves the rows: a centre read before it would send the
        // tap to the row's old place.
        map_->getListView()->scrollToItem(static_cast<size_t>(level - 1));
        tap(row(level)->getWorldCenter());
    }
    bool startDialogShown() const { return map_->getStartLevelLayer()->isVisible(); }
    void closeStartDialog() {
        // The 40 frames after hideLayer() give the dialog time to go away, so that a following
        // startDialogShown() speaks of the next tap and not of this dialog.
        map_->getStartLevelLayer()->hideLayer();
        frames(40);
    }

    // Null until enterMap() has run; the layer is then a child of scene_.
    LevelLayer* map_ = nullptr;
};

// ---- start screen

TEST_F(MenusTest, StartButtonLeavesOnlyOnACompletedTap) {
    auto* main = MainLayer::create();
    ASSERT_NE(main, nullptr);
    scene_->addChild(main);
    // A new start screen is hidden; the checks after initMainLayer() expect it visible with its
    // timeline looping over frames 0 to 80.
    EXPECT_FALSE(main->isVisible());
    main->initMainLayer();
    ASSERT_NE(main->getStartButton(), nullptr);
    auto* timeline = main->getTimeLine();
    EXPECT_EQ(timeline->getStartFrame(), 0);
    EXPECT_EQ(timeline->getEndFrame(), 80);
    EXPECT_TRUE(timeline->isLooping());
    frames(100);  // past the end of the range: it starts over
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_LT(timeline->getCurrentFrame(), 80);

    // Read once and used for both touches, so the dragged touch and the real tap begin at the same
    // point.
    const engine::Vec2 on = main->getStartButton()->getWorldCenter();
    touchPath({on, {on.x, on.y + 400}});  // begins on the button, ends off it
    EXPECT_TRUE(main->isVisible());
    // Checked before the real tap, so the single event expected below can have come from that tap
    // alone.
    EXPECT_TRUE(posted_.empty());

    tap(on);
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(names(), std::vector<std::string>{"enterLevels"});
}

// ---- level map

TEST_F(MenusTest, FreshMapShowsFiftyFiveLockedRowsAndOpensOnlyLevelOne) {
    enterMap();
    ASSERT_NE(map_->getListView(), nullptr);
    ASSERT_EQ(map_->getListView()->getItemCount(), static_cast<size_t>(kLevelCount));
    EXPECT_TRUE(map_->getRecords().empty());
    // The loop runs over level numbers, not item indexes, because row() subtracts the one itself.
    for (int n = 1; n <= kLevelCount; ++n) {
        EXPECT_EQ(look(row(n)),
                  "level_hei.png level_suo.png level_high3.png - level_star_1.png #" + std::to_string(n));
        // Locked rows take touches too, so the refusal of level 2 below comes from how the tap is
        // handled and not from a disabled widget.
        EXPECT_TRUE(row(n)->isTouchEnabled());
    }
    EXPECT_FALSE(map_->getStartLevelLayer()->isVisible());
    EXPECT_FALSE(map_->getExitGameLayer()->isVisible());
    // Hidden dialogs are parked one visible height up, with their origin at the top edge of the
    // screen, from where they can slide down.
    EXPECT_EQ(map_->getStartLevelLayer()->getPosition().y, visibleHeight());
    EXPECT_EQ(map_->getExitGameLayer()->getPosition().y, visibleHeight());
    EXPECT_EQ(map_->getExitGameLayer()->getLocalZOrder(), 2901);

    // The refused row is tapped first: once a dialog is open, startDialogShown() stays true and
    // would hide a wrong answer for level 2.
    tapRow(2);
    EXPECT_FALSE(startDialogShown());
    tapRow(1);
    EXPECT_TRUE(startDialogShown());
    // An ASSERT and not an EXPECT, since the next line dereferences the pointer.
    ASSERT_NE(map_->getStartLevelLayer()->getLevelData(), nullptr);
    EXPECT_EQ(map_->getStartLevelLayer()->getLevelData()->getLevelId(), 1);
}

TEST_F(MenusTest, PassedLevelsShowTheirScoresAndOpenTheNextLevelOnly) {
    auto* utils = LevelDataUtils::getInstance();
    // The records are stored before enterMap(), because the rows take their state from the store
    // when they are reloaded.
    utils->savePassLevelData(passed(1, 5200, 2, PASS_LEVEL_DATA_RECORD::kMoves));
    utils->savePassLevelData(passed(2, 8100, 3, PASS_LEVEL_DATA_RECORD::kTimed));
    // Entered twice: the rows are rebuilt, never added to.
    enterMap();
    // The returned 2 matches the two passed levels stored above. Had the second reload appended
    // its rows, the item count checked next would be twice kLevelCount.
    EXPECT_EQ(map_->reloadLayerData(), 2);
    ASSERT_EQ(map_->getListView()->getItemCount(), static_cast<size_t>(kLevelCount));

    // Two stars show level_star_3 and three show level_star_4: the picture number is one above the
    // star count, and level_star_1 is left for rows without a stored result.
    EXPECT_EQ(look(row(1)), "level_huang.png level_m1.png level_high1.png 5200 level_star_3.png #1");
    EXPECT_EQ(look(row(2)), "level_lan.png level_t2.png level_high1.png 8100 level_star_4.png #2");
    EXPECT_EQ(look(row(3)), "level_hei.png level_suo.png level_high3.png - level_star_1.png #3");

    // Rows after the one past the passed levels stay shut; that one opens.
    tapRow(4);
    EXPECT_FALSE(startDialogShown());
    tapRow(3);
    ASSERT_TRUE(startDialogShown());
    EXPECT_EQ(map_->getStartLevelLayer()->getLevelData()->getLevelId(), 3);
    // Closed before the next row is tapped, or the dialog still open for level 3 would satisfy the
    // following check.
    closeStartDialog();
    tapRow(2);
    ASSERT_TRUE(startDialogShown());
    // A level already passed can be opened again, and the dialog must now hold level 2's data
    // instead of the level 3 data it showed before.
    EXPECT_EQ(map_->getStartLevelLayer()->getLevelData()->getLevelId(), 2);
}

TEST_F(MenusTest, AStoreWithGapsStillOpensEveryLevelItShowsAsPassed) {
    // Only an edited settings file has gaps: levels 1 and 9 passed.
    auto* utils = LevelDataUtils::getInstance();
    // Two records are stored, so the one extra level that opens is 2 + 1 = 3, although level 2
    // itself has no record.
    utils->savePassLevelData(passed(1, 300, 1, PASS_LEVEL_DATA_RECORD::kMoves));
    utils->savePassLevelData(passed(9, 900, 2, PASS_LEVEL_DATA_RECORD::kMoves));
    enterMap();
    struct Case {
        int level;
        bool opens;
    };
    // Level 9 opens because it has a record of its own; 10 stays shut although 9 is passed, since
    // the extra level follows the number of records and not the highest one. The levels that must
    // stay shut come first.
    for (const Case& c : {Case{8, false}, Case{10, false}, Case{4, false}, Case{3, true}, Case{9, true}}) {
        tapRow(c.level);
        EXPECT_EQ(startDialogShown(), c.opens) << "level " << c.level;
        if (startDialogShown()) closeStartDialog();
    }
}

// Works on rows alone, without a map. Odd levels take level_huang and an icon ending in 1, even
// ones level_lan and an icon ending in 2; the letter before that digit is m for moves and t
// otherwise.
TEST_F(MenusTest, PassedRowPicturesFollowParityLimitAndStars) {
    struct Case {
        PASS_LEVEL_DATA_RECORD record;
        const char* look;
    };
    // The third case has a score of 0, which must appear as "0" and not as the placeholder:
    // whether a score is shown depends on the record being there, not on its value.
    const Case cases[] = {
        {passed(7, 990, 3, PASS_LEVEL_DATA_RECORD::kTimed),
         "level_huang.png level_t1.png level_high1.png 990 level_star_4.png #7"},
        {passed(8, 12, 1, PASS_LEVEL_DATA_RECORD::kMoves),
         "level_lan.png level_m2.png level_high1.png 12 level_star_2.png #8"},
        {passed(9, 0, 2, PASS_LEVEL_DATA_RECORD::kMoves),
         "level_huang.png level_m1.png level_high1.png 0 level_star_3.png #9"},
        // a limit kind that is not "moves" shows the clock; a star count never stored keeps its picture
        {passed(10, 7, 5, 0), "level_lan.png level_t2.png level_high1.png 7 level_star_1.png #10"},
    };
    for (const Case& c : cases) {
        PASS_LEVEL_DATA_RECORD locked;
        // Only the level number is set, so the row starts out as a locked one and setLevelData()
        // has to turn it into a passed one.
        locked.levelId = c.record.levelId;
        auto* r = LevelsDataRecord::createLayout(locked);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getContentSize().width, 650);
        EXPECT_EQ(r->getContentSize().height, 115);
        r->setLevelData(c.record);
        r->setLevelData(c.record);  // again: still one score label, no placeholder
        EXPECT_EQ(look(r), c.look);
        // The position is checked after two calls, so setting the data again must not shift the
        // label.
        EXPECT_EQ(r->getScoreLabel()->getPosition(), engine::Vec2(300, 40));
        EXPECT_EQ(r->getScoreLabel()->getFntFile(), "fonts/score_and_element.fnt");
        EXPECT_EQ(r->getNumberLabel()->getFntFile(), "fonts/levels_num_font.fnt");
    }
}

TEST_F(MenusTest, ARowWhoseLevelFileCannotBeReadOpensNoDialog) {
    // The shipped assets with level 2's file broken.
    testsupport::TempDir tmp("menus-assets");
    const std::string& root = tmp.path();
    // Links stand in for copies of the assets. Level is left out here because it has to be a real
    // directory, in which one entry can be replaced.
    for (const auto& entry : fs::directory_iterator(VANTREL_ASSETS))
        if (entry.path().filename() != "Level")
            fs::create_directory_symlink(entry.path(), root + "/" + entry.path().filename().string());
    fs::create_directory(root + "/Level");
    for (const auto& entry : fs::directory_iterator(std::string(VANTREL_ASSETS) + "/Level"))
        fs::create_symlink(entry.path(), root + "/Level/" + entry.path().filename().string());
    // Removes the link and not its target. Without this step the write below would follow the link
    // and overwrite the shipped level file.
    fs::remove(root + "/Level/2.json");
    // The array and the object are never closed, so the file exists and can be read but does not
    // parse.
    testsupport::writeFile(root + "/Level/2.json", "{\"Objective\": [");
    engine::FileUtils::getInstance()->setAssetRoot(root);

    // With level 1 passed, level 2 is unlocked, so a dialog that does not open can be put down to
    // the broken file and not to the lock.
    LevelDataUtils::getInstance()->savePassLevelData(passed(1, 100, 1, PASS_LEVEL_DATA_RECORD::kMoves));
    enterMap();
    // Drops what loading the map may have logged, so the count of one below covers the tap on
    // level 2 alone.
    logLines_.clear();
    tapRow(2);
    EXPECT_FALSE(startDialogShown());
    EXPECT_EQ(map_->getLevelData(), nullptr);
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("Level/2.json"), std::string::npos) << logLines_[0];
    tapRow(1);  // the map goes on
    EXPECT_TRUE(startDialogShown());

    // FileUtils is a shared instance, so the root is put back before the temporary directory goes
    // out of scope.
    engine::FileUtils::getInstance()->setAssetRoot(VANTREL_ASSETS);
}

// ---- scene files

// A file the reader cannot parse is reported by the reader alone; one that parses but lacks the screen's
// widgets gets one line of the screen's own.
TEST_F(MenusTest, ABrokenOrIncompleteSceneFileIsReportedInOneLine) {
    // The factories return different layer types; std::function converts each result to a Node
    // pointer, so one loop can run them all.
    const struct {
        const char* file;
        std::function<engine::Node*()> make;
    } screens[] = {
        {"start_interface_layer.csb", [] { return MainLayer::create(); }},
        {"levels_layer.csb", [] { return LevelLayer::createLayer(); }},
        {"exit_game_layer.csb", [] { return ExitGameLayer::createLayer(); }},
        {"puased_layer.csb", [] { return PuasedLayer::createLayer(); }},
    };
    // The two texts fail at different stages: the first is cut off and does not parse, the second
    // parses into a tree whose only child has a name no screen looks for.
    const struct {
        const char* why;
        std::string text;
    } contents[] = {
        {"not JSON", "{\"root\": "},
        {"none of its widgets",
         R"({"size": [720, 1280], "root": {"type": "Node", "name": "root",
             "children": [{"type": "Node", "name": "something_else"}]}})"},
    };
    for (const auto& screen : screens)
        for (const auto& content : contents) {
            SCOPED_TRACE(std::string(screen.file) + ", " + content.why);
            const std::string file = screen.file;
            // True for a path that ends in the screen's file name. The length is tested first
            // because the sizes are unsigned: for a path shorter than the name, the subtraction
            // would wrap to a huge offset.
            auto ours = [&file](const std::string& path) {
                return path.size() >= file.size() &&
                       path.compare(path.size() - file.size(), file.size(), file) == 0;
            };
            // Only the screen's own file is replaced; other reads still go to the disk, so
            // anything else the layer loads is intact and a logged line can be tied to this file.
            engine::FileUtils::setBackend({[](const std::string& path) { return fs::is_regular_file(path); },
                                           [&](const std::string& path, std::string& out) {
                                               out = ours(path) ? content.text : testsupport::readFile(path);
                                               return true;
                                           }});
            // The reader keeps parsed files. Without the purge a scene cached by an earlier pass
            // or test would be used, and the replaced text would never be read.
            engine::ui::SceneReader::purgeCache();
            logLines_.clear();
            // The reference keeps the layer alive through the checks, as it has no parent to hold
            // it.
            engine::RefPtr<engine::Node> layer(screen.make());
            // Reset straight after the layer is made, since the lambdas refer to locals of this
            // loop pass.
            engine::FileUtils::setBackend({});
            ASSERT_TRUE(layer);
            // Counts just the lines that name the file. Zero would mean a silent failure, two that
            // both the reader and the screen reported it.
            EXPECT_EQ(std::count_if(logLines_.begin(), logLines_.end(),
                                    [&](const std::string& l) { return l.find(file) != l.npos; }),
                      1)
                << (logLines_.empty() ? "" : logLines_.front());
        }
    // Throws out what was parsed from the replaced text, so that later tests read the shipped
    // scenes.
    engine::ui::SceneReader::purgeCache();
}

// ---- exit dialog

TEST_F(MenusTest, BackButtonOpensTheExitDialogWhichStaysOrQuits) {
    enterMap();
    engine::Node* bar = widget(map_, "Panel_top");
    ASSERT_NE(bar, nullptr);
    // The bar's origin lies 150 below the top of the visible area, so it is placed by the actual
    // visible height and not by a fixed position.
    EXPECT_EQ(bar->convertToWorldSpace({0, 0}), engine::Vec2(0, visibleHeight() - 150));
    auto* exitDialog = map_->getExitGameLayer();
    tapWidget(map_, "btn_back");
    EXPECT_TRUE(exitDialog->isVisible());
    frames(40);  // the slide has landed
    // Once landed, the dialog's root is back at the bottom of the screen, a full visible height
    // below where the hidden dialog was parked.
    EXPECT_FLOAT_EQ(exitDialog->getRoot()->convertToWorldSpace({0, 0}).y, 0);

    // A touch on "stay" released off it does nothing.
    auto* stay = widget(exitDialog, "btn_close");
    // Taken after the slide has ended; during the slide the button is still moving and the point
    // would be out of date.
    const engine::Vec2 c = stay->getWorldCenter();
    touchPath({c, {c.x, c.y - 300}});
    frames(40);
    EXPECT_TRUE(exitDialog->isVisible());

    tap(c);
    EXPECT_TRUE(exitDialog->isVisible());  // until the slide up has ended
    frames(40);
    EXPECT_FALSE(exitDialog->isVisible());
    // Staying must only close the dialog. The director is checked here because the quit button
    // below ends it.
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());

    // The dialog is opened a second time, which also shows that closing it left the back button
    // working.
    tapWidget(map_, "btn_back");
    frames(40);
    tapWidget(exitDialog, "btn_next");
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

TEST_F(MenusTest, RowsScrolledOutOfTheListDrawNothingOutsideIt) {
    if (!engine::canDrawOffscreen()) GTEST_SKIP() << "this build cannot draw offscreen";
    enterMap();
    const engine::Size design = engine::Director::getInstance()->getVisibleSize();
    const int w = static_cast<int>(design.width), h = static_cast<int>(design.height);
    auto renderer = engine::createOffscreenRenderer(w, h, design);
    ASSERT_TRUE(renderer);
    // Draws one frame and returns its pixels. The director holds the renderer just for the draw,
    // so it is not left with a pointer to an object that dies with this test.
    auto frame = [&] {
        auto* director = engine::Director::getInstance();
        director->setRenderer(renderer.get());
        director->drawScene();
        director->setRenderer(nullptr);
        std::vector<uint8_t> px;
        int fw = 0, fh = 0;
        EXPECT_TRUE(renderer->readPixels(px, fw, fh));
        return px;
    };
    ListView* list = map_->getListView();
    list->setScrollOffset(list->getMaxScrollOffset() / 2);  // rows above and below the list's box
    const std::vector<uint8_t> scrolled = frame();
    // The second frame is the reference: same scene, same offset, no list. A pixel that differs
    // between the two was therefore touched by the list or its rows.
    list->setVisible(false);
    const std::vector<uint8_t> without = frame();
    ASSERT_EQ(scrolled.size(), without.size());
    // Four bytes per pixel, which the index in the loop below relies on.
    ASSERT_EQ(scrolled.size(), static_cast<size_t>(w) * h * 4);
    // Outside the list's box (the top bar with the back button, the margins) the frame is the same as
    // with no list at all.
    const engine::Rect box = list->getBoundingBox();
    int differ = 0, inside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The buffer's first row is the top of the picture while scene coordinates grow
            // upwards, so y is flipped. The half takes the pixel's centre: for y = 0 the point
            // lies at h - 0.5.
            const engine::Vec2 p(x + 0.5f, h - y - 0.5f);
            // With a width of 720, for example, the pixel at x = 5, y = 2 starts at byte (2 * 720
            // + 5) * 4 = 5780.
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            const bool same = std::equal(&scrolled[i], &scrolled[i] + 4, &without[i]);
            if (box.containsPoint(p))
                inside += !same;
            else
                differ += !same;
        }
    EXPECT_EQ(differ, 0) << "pixels outside the list changed by its rows";
    // Guards the check above against passing for nothing: a list that drew no pixel at all would
    // also leave the outside unchanged.
    EXPECT_GT(inside, 0) << "the rows are drawn inside it";
}

// ---- pause dialog

class PauseTest : public MenusTest {
protected:
    // Makes the dialog, and plays the screen flow's part of showing and hiding it.
    PuasedLayer* makePause() {
        // Each call makes a new dialog and lets pause_ point to it. Observers are added again too,
        // so a test that calls this in a loop removes them by hand between passes.
        pause_ = PuasedLayer::createLayer();
        scene_->addChild(pause_, 3888);
        auto* nc = engine::NotificationCenter::getInstance();
        // Both observers are registered under this fixture as target, which lets
        // removeAllObservers(this) drop them together. They reach the dialog through pause_, so
        // they act on the latest one.
        nc->addObserver(this, GameEvents::kEnterPuased, [this](const engine::Payload&) {
            pause_->setVisible(true);
            pause_->getTimeLine()->gotoFrameAndPlay(10, 61, false);
            // The flag tells the two ranges apart when the timeline stops: false for the show
            // range, which rests visible, and true for the hide range, after which the dialog
            // hides.
            PuasedLayer::setIsLastFrame(false);
        });
        nc->addObserver(this, GameEvents::kExitPuased, [this](const engine::Payload&) {
            pause_->getTimeLine()->gotoFrameAndPlay(70, 115, false);
            PuasedLayer::setIsLastFrame(true);
        });
        return pause_;
    }
    engine::ui::CheckBox* musicBox() const { return widget<engine::ui::CheckBox>(pause_, "box_music"); }

    // Replaced by each makePause(); the scene holds the dialog as a child.
    PuasedLayer* pause_ = nullptr;
};

TEST_F(PauseTest, ShowRangeRestsVisibleAndHideRangeHides) {
    makePause();
    EXPECT_FALSE(pause_->isVisible());
    EXPECT_EQ(pause_->getColor(), engine::Color(11, 22, 55, 88));
    frames(90);  // the set-up's show range ends while hidden: it stays hidden
    EXPECT_FALSE(pause_->isVisible());

    GameEvents::post(GameEvents::kEnterPuased);
    // The show range is 61 - 10 = 51 frames long, so 90 are enough to reach its end, where a range
    // that does not loop stays on its last frame.
    frames(90);
    EXPECT_TRUE(pause_->isVisible());
    EXPECT_EQ(pause_->getTimeLine()->getCurrentFrame(), 61);

    // At rest: the tint is see-through, the dialog over it is not.
    RecordingRenderer rec;
    pause_->visit(&rec, engine::Affine::identity(), 1.0f);
    ASSERT_EQ(rec.fills.size(), 1u);
    // The tint's alpha of 88 out of 255 gives an opacity of about 0.345. It must apply to the fill
    // alone and not pass down to the dialog's pictures, which are checked next.
    EXPECT_NEAR(rec.fills[0].opacity, 88.0f / 255.0f, 1e-4);
    ASSERT_FALSE(rec.quads.empty());
    for (const auto& q : rec.quads) EXPECT_FLOAT_EQ(q.opacity, 1.0f);

    GameEvents::post(GameEvents::kExitPuased);
    // The hide range is 115 - 70 = 45 frames long: after 30 it is still running and the dialog
    // shows, after 60 it has ended and the dialog is hidden.
    frames(30);
    EXPECT_TRUE(pause_->isVisible());
    frames(30);
    EXPECT_FALSE(pause_->isVisible());
    EXPECT_EQ(pause_->getTimeLine()->getCurrentFrame(), 115);
}

TEST_F(PauseTest, ResumeDuringTheShowRangeStillHidesAtTheEndOfTheHideRange) {
    makePause();
    GameEvents::post(GameEvents::kEnterPuased);
    frames(20);  // mid-show
    ASSERT_LT(pause_->getTimeLine()->getCurrentFrame(), 61);
    // The fixture records the enterPuased posted above as well, so it is cleared to leave just
    // what the tap posts.
    posted_.clear();
    tapWidget(pause_, "btn_resume");
    EXPECT_EQ(names(), (std::vector<std::string>{"exitPuased", "objTouchTrue"}));
    // The tap replaces the running show range with the hide range at once, without waiting for
    // frame 61.
    EXPECT_EQ(pause_->getTimeLine()->getStartFrame(), 70);
    frames(60);
    EXPECT_FALSE(pause_->isVisible());
}

TEST_F(PauseTest, ButtonsPostTheirEventsInOrderOnACompletedTapOnly) {
    makePause();
    GameEvents::post(GameEvents::kEnterPuased);
    frames(60);
    // The order inside each list matters, as names() is compared as a whole.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"btn_resume", {"exitPuased", "objTouchTrue"}},
        {"btn_retart", {"stopAllExcuteAction", "reloadCurrentLevel"}},
        {"btn_menu", {"stopAllExcuteAction", "end_play"}},
    };
    for (const auto& [button, events] : cases) {
        // The resume case starts the hide range through the fixture's observer, so the dialog is
        // made visible again for each button.
        pause_->setVisible(true);
        auto* b = widget(pause_, button);
        ASSERT_NE(b, nullptr) << button;
        posted_.clear();
        const engine::Vec2 c = b->getWorldCenter();
        // Pressed on the button and let go 500 to the side, which must post nothing.
        touchPath({c, {c.x + 500, c.y}});
        EXPECT_TRUE(posted_.empty()) << button;
        tap(c);
        EXPECT_EQ(names(), events) << button;
    }
}

// The game has music and no sound effects: the dialog still finds its sound box (without a word about a
// missing widget), but the player sees only the music switch.
TEST_F(PauseTest, OnlyTheMusicSwitchShows) {
    // Created before the dialog, so that a message logged while its widgets are looked up is
    // captured too.
    datatest::LogCapture log;
    makePause();
    GameEvents::post(GameEvents::kEnterPuased);
    frames(60);
    EXPECT_NE(widget<engine::ui::CheckBox>(pause_, "box_sound"), nullptr);
    EXPECT_EQ(shown(pause_, {"box_sound", "Text_sound", "box_music", "Text_music"}),
              (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(log.lines, std::vector<std::string>{});
}

TEST_F(PauseTest, MusicBoxStartsFromTheStoredSettingOnlyWhenMade) {
    struct Case {
        int stored;  // -1 absent, 0 false, 1 true
        bool selected;
    };
    // The box means "music off": a stored true leaves it cleared, a stored false selects it, and a
    // missing key acts like false.
    for (const Case& c : {Case{-1, true}, Case{0, true}, Case{1, false}}) {
        // Emptying the directory and setting it again gives each pass a store without the previous
        // pass's key, which the absent case needs.
        fs::remove_all(dataDir_);
        engine::SettingsStore::setDirectory(dataDir_);
        if (c.stored >= 0) store()->setBoolForKey("BGMMUSICONOFF", c.stored == 1);
        makePause();
        EXPECT_EQ(musicBox()->isSelected(), c.selected) << c.stored;
        // Writes the opposite of what the box was made from: true for absent or false, false for
        // true. A box that followed the store would flip here.
        store()->setBoolForKey("BGMMUSICONOFF", c.stored != 1);  // a later change elsewhere
        EXPECT_EQ(musicBox()->isSelected(), c.selected) << c.stored;
        // The next makePause() registers the same two events again; without this, one post would
        // run the handlers once per pass.
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
    }
}

// Music state before the tap, the tap's new box state, and the state after it with the stored key.
TEST_F(PauseTest, MusicBoxSwitchesTheTrackAndStoresTheSetting) {
    auto* player = engine::AudioPlayer::getInstance();
    enum Music { Stopped, Playing, Paused };
    struct Case {
        Music before;
        bool storedOn;  // before the tap; the box starts selected when off
        Music after;
        std::vector<std::string> changes;  // what the player reports
    };
    const Case cases[] = {
        {Playing, true, Paused, {"pause"}},    // box selected: off, paused
        {Stopped, true, Stopped, {}},          // nothing to pause
        {Stopped, false, Playing, {"play"}},   // box cleared: on, the track starts
        {Paused, false, Playing, {"resume"}},  // resumes where it was, not from the start
        {Playing, false, Playing, {}},         // already playing: only the key changes
    };
    for (const Case& c : cases) {
        // Stored before makePause(), because the box reads the setting only while the dialog is
        // being made.
        store()->setBoolForKey("BGMMUSICONOFF", c.storedOn);
        player->stopBackgroundMusic();
        // Paused cases start the track as well, since a pause needs something playing; the stop
        // above gives every case the same beginning.
        if (c.before != Stopped) player->playBackgroundMusic(AudioSystem::kBgmMusic, true);
        if (c.before == Paused) player->pauseBackgroundMusic();
        makePause();
        GameEvents::post(GameEvents::kEnterPuased);
        frames(60);
        std::vector<std::string> changes;
        // Installed after the preparation, so the play and pause calls that set up the case are
        // not counted among the tap's changes.
        engine::AudioPlayer::setObserver(
            [&changes](const char* what, const std::string&) { changes.push_back(what); });
        tapWidget(pause_, "box_music");
        // Removed before the pass ends, because the observer refers to the local list of changes.
        engine::AudioPlayer::setObserver(nullptr);
        const std::string where = std::to_string(static_cast<int>(c.before)) + (c.storedOn ? " on" : " off");
        // The box starts as the opposite of the stored setting and the tap flips it, so afterwards
        // it equals the old setting: stored on means cleared before and selected after.
        EXPECT_EQ(musicBox()->isSelected(), c.storedOn) << where;
        EXPECT_EQ(store()->getBoolForKey("BGMMUSICONOFF", !c.storedOn), !c.storedOn) << where;
        EXPECT_EQ(player->isBackgroundMusicPlaying(), c.after == Playing) << where;
        // Checked apart from playing, since a stopped track is neither playing nor paused.
        EXPECT_EQ(player->isBackgroundMusicPaused(), c.after == Paused) << where;
        EXPECT_EQ(changes, c.changes) << where;
        // A paused track is still the current one, which is what lets it resume; after a stop the
        // name is empty.
        EXPECT_EQ(player->currentTrack(), c.after == Stopped ? "" : "Audio/bgmMusic.wma") << where;
        pause_->removeFromParent();
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
    }
}
