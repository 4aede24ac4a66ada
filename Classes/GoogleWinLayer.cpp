/*
 * Turns a finished level into what the player sees and what the progress store keeps.
 * reloadLayerData does the work in one pass: it resets the dialog, counts the stars, starts the
 * score animations and saves the record. The level stays in level_ so that the next button can
 * post it later. Showing and hiding are left to the shared dialog helper.
 */
#include "GoogleWinLayer.h"

#include <string>

#include "GameCodes.h"
#include "GameEvents.h"
#include "LevelDataUtils.h"
#include "NumberChangeUtils.h"
#include "engine/ui/UI.h"

namespace {
constexpr const char* kSceneFile = "winLayer.csb";
}  // namespace

GoogleWinLayer* GoogleWinLayer::createLayer() {
    return engine::createAndInit<GoogleWinLayer>();
}

GoogleWinLayer::~GoogleWinLayer() = default;

bool GoogleWinLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::Node* panel = dialog_.load(this, this, kSceneFile);
    // Either text may be missing from the layout, so both are tested for null before each use.
    textBestScore_ = engine::ui::findWidget<engine::ui::TextBMFont>(panel, "text_best_score");
    textYouScore_ = engine::ui::findWidget<engine::ui::TextBMFont>(panel, "text_you_score");
    // Filling the dialog does not make it visible; that takes a separate call of showLayer.
    setVisible(false);
    return true;
}

void GoogleWinLayer::reloadLayerData(LevelJsonData* level) {
    // The reset comes before the null test, so a null level leaves no stars and two zeros instead
    // of the previous result.
    dialog_.showStars(0);
    level_.reset(level);
    starCount_ = 0;
    if (textBestScore_) {
        // A count still running from the last fill would go on overwriting the text set here.
        textBestScore_->stopAllActions();
        textBestScore_->setString("0");
    }
    if (textYouScore_) {
        textYouScore_->stopAllActions();
        textYouScore_->setString("0");
    }
    if (!level) return;

    const int total = level->getTotalScore();
    // The comparison is strict: with thresholds 1000, 2000 and 3000, a total of 2000 passes only
    // the first and earns one star. A total of 900 passes none and is raised to one below.
    for (int threshold : level->getStarNums())
        if (total > threshold) ++starCount_;
    // A won level earns at least one star, and there are three to show.
    if (starCount_ < 1) starCount_ = 1;
    if (starCount_ > 3) starCount_ = 3;

    if (textYouScore_) textYouScore_->runAction(NumberChangeUtils::createUtils(kCountSeconds, 0, total));
    auto* progress = LevelDataUtils::getInstance();
    // Read before the record is saved at the end, so this is the best from earlier wins and not
    // the score just made.
    const int best = progress->getHighScoreById(level->getLevelId());
    if (textBestScore_) {
        // A best below 1 means no earlier score. With a best of 4000 a total of 5000 counts up in
        // both texts; with a best of 7000 that figure is shown at once, without counting.
        if (best < 1 || total >= best)
            textBestScore_->runAction(NumberChangeUtils::createUtils(kCountSeconds, 0, total));
        else
            textBestScore_->setString(std::to_string(best));
    }
    dialog_.showStars(starCount_);

    PASS_LEVEL_DATA_RECORD record;
    record.isNullData = false;
    record.levelId = level->getLevelId();
    record.highScore = total;
    record.starNums = starCount_;
    // Every type other than kLevelMoves is stored as timed.
    record.levelType = level->getLevelType() == kLevelMoves ? PASS_LEVEL_DATA_RECORD::kMoves
                                                            : PASS_LEVEL_DATA_RECORD::kTimed;
    progress->savePassLevelData(record);
}

void GoogleWinLayer::showLayer() {
    dialog_.show(this);
}

// Both buttons stop acting as the dialog leaves: a second "end_play" or "loadNextLevel" would run the
// level change twice.
void GoogleWinLayer::hideLayer() {
    dialog_.hide(this);
}

void GoogleWinLayer::btnCloseCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    hideLayer();
    GameEvents::post(GameEvents::kEndPlay);
}

void GoogleWinLayer::btnNextCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    // Held across the post: an observer may fill the dialog again during it.
    engine::RefPtr<LevelJsonData> level = level_;
    // The record is null when the dialog holds no level, and the event is posted all the same.
    GameEvents::postRecord(GameEvents::kLoadNextLevel, level.get());
    if (dialog_.btnNext) dialog_.btnNext->setEnabled(false);
}
