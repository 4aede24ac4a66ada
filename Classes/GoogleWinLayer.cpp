#include "GoogleWinLayer.h"

#include <string>

#include "GameEvents.h"
#include "LevelDataUtils.h"
#include "NumberChangeUtils.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/UI.h"

namespace {
constexpr const char* kSceneFile = "winLayer.csb";
constexpr const char* kYellowStars[3] = {"image_star_yellow_left", "image_star_yellow_middle",
                                         "image_star_yellow_right"};
}  // namespace

GoogleWinLayer* GoogleWinLayer::createLayer() {
    return engine::createAndInit<GoogleWinLayer>();
}

GoogleWinLayer::~GoogleWinLayer() = default;

bool GoogleWinLayer::init() {
    if (!engine::Layer::init()) return false;
    root_ = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root_);
    auto* panel = root_->getChildByName("panel_all");
    using namespace engine::ui;
    textBestScore_ = findWidget<TextBMFont>(panel, "text_best_score");
    textYouScore_ = findWidget<TextBMFont>(panel, "text_you_score");
    for (int i = 0; i < 3; ++i) yellowStars_[i] = findWidget<ImageView>(panel, kYellowStars[i]);
    btnClose_ = findWidget<Button>(panel, "btn_close");
    btnNext_ = findWidget<Button>(panel, "btn_next");
    if (btnClose_)
        btnClose_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { btnCloseCallback(s, t); });
    if (btnNext_)
        btnNext_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { btnNextCallback(s, t); });
    setVisible(false);
    return true;
}

void GoogleWinLayer::reloadLayerData(LevelJsonData* level) {
    for (auto* star : yellowStars_)
        if (star) star->setVisible(false);
    level_.reset(level);
    starCount_ = 0;
    if (textBestScore_) {
        textBestScore_->stopAllActions();
        textBestScore_->setString("0");
    }
    if (textYouScore_) {
        textYouScore_->stopAllActions();
        textYouScore_->setString("0");
    }
    if (!level) return;

    const int total = level->getTotalScore();
    for (int threshold : level->getStarNums())
        if (total > threshold) ++starCount_;
    // A won level earns at least one star, and there are three to show.
    if (starCount_ < 1) starCount_ = 1;
    if (starCount_ > 3) starCount_ = 3;

    if (textYouScore_) textYouScore_->runAction(NumberChangeUtils::createUtils(kCountSeconds, 0, total));
    auto* progress = LevelDataUtils::getInstance();
    const int best = progress->getHighScoreById(level->getLevelId());
    if (textBestScore_) {
        if (best < 1 || total >= best)
            textBestScore_->runAction(NumberChangeUtils::createUtils(kCountSeconds, 0, total));
        else
            textBestScore_->setString(std::to_string(best));
    }
    for (int i = 0; i < 3; ++i)
        if (yellowStars_[i]) yellowStars_[i]->setVisible(i < starCount_);

    PASS_LEVEL_DATA_RECORD record;
    record.isNullData = false;
    record.levelId = level->getLevelId();
    record.highScore = total;
    record.starNums = starCount_;
    record.levelType =
        level->getLevelType() == 1 ? PASS_LEVEL_DATA_RECORD::kMoves : PASS_LEVEL_DATA_RECORD::kTimed;
    progress->savePassLevelData(record);
}

void GoogleWinLayer::showLayer() {
    if (btnNext_) btnNext_->setEnabled(true);
    if (btnClose_) btnClose_->setEnabled(true);
    setVisible(true);
    componetlayer::runShow(root_);
}

void GoogleWinLayer::hideLayer() {
    // No button acts while the dialog leaves: a second "end_play" or "loadNextLevel" would run the level
    // change twice.
    if (btnNext_) btnNext_->setEnabled(false);
    if (btnClose_) btnClose_->setEnabled(false);
    componetlayer::runHide(root_, this);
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
    GameEvents::postRecord(GameEvents::kLoadNextLevel, level.get());
    if (btnNext_) btnNext_->setEnabled(false);
}
