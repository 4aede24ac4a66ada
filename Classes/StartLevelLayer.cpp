#include "StartLevelLayer.h"

#include <climits>
#include <string>

#include "GameEvents.h"
#include "LevelDataUtils.h"
#include "engine/core/Log.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/UI.h"

namespace {
constexpr const char* kSceneFile = "start_level_layer.csb";
constexpr const char* kYellowStars[3] = {"image_star_yellow_left", "image_star_yellow_middle",
                                         "image_star_yellow_right"};

// The stored stars of a level; a value that is not an integer from 0 to 3 shows no star and is reported.
int storedStars(int level) {
    auto* store = engine::SettingsStore::getInstance();
    const std::string key = LevelDataUtils::keyFor(LevelDataUtils::kStarNums, level);
    if (!store->hasKey(key)) return 0;
    const int stars = store->getIntegerForKey(key, INT_MIN);
    if (stars != store->getIntegerForKey(key, 0) || stars < 0 || stars > 3) {
        engine::log("%s: \"%s\" is not a star count from 0 to 3; no star shown", store->filePath().c_str(),
                    key.c_str());
        return 0;
    }
    return stars;
}
}  // namespace

StartLevelLayer* StartLevelLayer::createLayer() {
    return engine::createAndInit<StartLevelLayer>();
}

StartLevelLayer::~StartLevelLayer() = default;

bool StartLevelLayer::init() {
    if (!engine::Layer::init()) return false;
    root_ = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root_);
    auto* panel = root_->getChildByName("panel_all");
    using namespace engine::ui;
    textLevel_ = findWidget<Text>(panel, "textLevel");
    textBestScore_ = findWidget<TextBMFont>(panel, "text_best_score");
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

void StartLevelLayer::reloadLayerData(LevelJsonData* level) {
    for (auto* star : yellowStars_)
        if (star) star->setVisible(false);
    level_.reset(level);
    if (!level || level->getLevelId() <= 0) return;
    const int id = level->getLevelId();
    if (textLevel_) textLevel_->setString(std::to_string(id));
    const int best = LevelDataUtils::getInstance()->getHighScoreById(id);
    if (textBestScore_) textBestScore_->setString(best < 1 ? "0" : std::to_string(best));
    const int stars = storedStars(id);
    for (int i = 0; i < 3; ++i)
        if (yellowStars_[i]) yellowStars_[i]->setVisible(i < stars);
}

void StartLevelLayer::showLayer() {
    if (btnNext_) btnNext_->setEnabled(true);
    if (btnClose_) btnClose_->setEnabled(true);
    setVisible(true);
    componetlayer::runShow(root_);
}

void StartLevelLayer::hideLayer() {
    // No button acts while the dialog leaves.
    if (btnNext_) btnNext_->setEnabled(false);
    if (btnClose_) btnClose_->setEnabled(false);
    componetlayer::runHide(root_, this);
}

void StartLevelLayer::btnCloseCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    hideLayer();
}

void StartLevelLayer::btnNextCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    hideLayer();
    // Held across the post: an observer may fill this dialog again.
    engine::RefPtr<LevelJsonData> level = level_;
    GameEvents::postRecord(GameEvents::kGamePlay, level.get());
    if (btnNext_) btnNext_->setEnabled(false);
}
