/*
 * Fills and runs the dialog shown before a level. reloadLayerData keeps the level record and sets
 * number, best score and stars from it; the button callbacks then hide the dialog, and the play
 * button also posts that record. The two text pointers are looked up once in init and are checked
 * for null before each use.
 */
#include "StartLevelLayer.h"

#include <string>

#include "GameEvents.h"
#include "LevelDataUtils.h"
#include "engine/core/Log.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/ui/UI.h"

namespace {
constexpr const char* kSceneFile = "start_level_layer.csb";

// The stored stars of a level; a value that is not an integer from 0 to 3 shows no star and is reported.
int storedStars(int level) {
    auto* store = engine::SettingsStore::getInstance();
    const std::string key = LevelDataUtils::keyFor(LevelDataUtils::kStarNums, level);
    if (store->isWrongType(key, engine::SettingsStore::Type::Integer, "no star shown")) return 0;
    // The default 0 passes the range check below, so a level without a stored count logs nothing
    // there.
    const int stars = store->getIntegerForKey(key, 0);
    if (stars < 0 || stars > 3) {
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
    engine::Node* panel = dialog_.load(this, this, kSceneFile);
    textLevel_ = engine::ui::findWidget<engine::ui::Text>(panel, "textLevel");
    textBestScore_ = engine::ui::findWidget<engine::ui::TextBMFont>(panel, "text_best_score");
    setVisible(false);
    return true;
}

void StartLevelLayer::reloadLayerData(LevelJsonData* level) {
    // Stars are cleared and the record is replaced before the early return: a null level or an id
    // below 1 shows no stars, while both texts keep what they showed.
    dialog_.showStars(0);
    level_.reset(level);
    if (!level || level->getLevelId() <= 0) return;
    const int id = level->getLevelId();
    if (textLevel_) textLevel_->setString(std::to_string(id));
    const int best = LevelDataUtils::getInstance()->getHighScoreById(id);
    // A best score below 1, such as a negative one, reads as "0".
    if (textBestScore_) textBestScore_->setString(best < 1 ? "0" : std::to_string(best));
    dialog_.showStars(storedStars(id));
}

void StartLevelLayer::showLayer() {
    dialog_.show(this);
}

void StartLevelLayer::hideLayer() {
    dialog_.hide(this);
}

void StartLevelLayer::btnCloseCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    // A touch reports several phases; acting on the last alone gives one reaction per tap.
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    hideLayer();
}

void StartLevelLayer::btnNextCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    hideLayer();
    // Held across the post: an observer may fill this dialog again.
    engine::RefPtr<LevelJsonData> level = level_;
    GameEvents::postRecord(GameEvents::kGamePlay, level.get());
    if (dialog_.btnNext) dialog_.btnNext->setEnabled(false);
}
