/*
 * Runs the booster bar on counts kept in the settings store, with one selection value that is
 * either none or a booster. A tap that ends on a stocked booster toggles the selection and posts
 * it. The count goes down only when the skill-finished event arrives, so changing one's mind costs
 * nothing. After that, reloadLayerData brings buttons and texts back in line with the store.
 */
#include "PlayerToolsLayer.h"

#include <cstdio>

#include "GameEvents.h"
#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/UI.h"

namespace {

constexpr const char* kSceneFile = "single_tools_layer.csb";
// Keys, button names and text names share one order, that of BTN_TYPE, so index v - 1 reaches the
// same booster in each table and in the member arrays.
constexpr const char* kKeys[3] = {PlayerToolsLayer::kImpactWaveKey, PlayerToolsLayer::kBombKey,
                                  PlayerToolsLayer::kColorBallKey};
constexpr const char* kButtons[3] = {"btn_impact_wave", "btn_bomb", "btn_color_ball"};
constexpr const char* kTexts[3] = {"textImpactWave", "textBomb", "textColorBall"};

void report(int index, const char* fault) {
    engine::log("%s: \"%s\" %s; the booster reads as 0",
                engine::SettingsStore::getInstance()->filePath().c_str(), kKeys[index], fault);
}

// A plain range test, which holds only while the three booster values are consecutive; callers use
// it before indexing with v - 1.
bool valid(int v) {
    return v >= PlayerToolsLayer::BTN_IMPACT_WAVE && v <= PlayerToolsLayer::BTN_COLOR_BALL;
}

}  // namespace

PlayerToolsLayer* PlayerToolsLayer::createLayer() {
    return engine::createAndInit<PlayerToolsLayer>();
}

PlayerToolsLayer::~PlayerToolsLayer() {
    // The observers registered in init capture this, so they must go before the object does.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

int PlayerToolsLayer::storedCount(BTN_TYPE v) {
    if (!valid(v)) return 0;
    const int index = v - 1;
    auto* store = engine::SettingsStore::getInstance();
    if (store->isWrongType(kKeys[index], engine::SettingsStore::Type::Integer, "the booster reads as 0"))
        return 0;
    const int count = store->getIntegerForKey(kKeys[index], 0);
    if (count >= 0) return count;
    // The flag is per booster and per layer object, so a stored -2 gives one log line here
    // although reloadLayerData and onTap read it again and again.
    if (!reported_[index]) {
        reported_[index] = true;
        char fault[48];
        std::snprintf(fault, sizeof fault, "holds %i, below 0", count);
        report(index, fault);
    }
    return 0;
}

bool PlayerToolsLayer::init() {
    if (!engine::Layer::init()) return false;
    auto* store = engine::SettingsStore::getInstance();
    // The one grant of a fresh installation. A flag of the wrong type is not taken for a first start: that
    // would overwrite the player's counts.
    if (!store->isWrongType(kFirstEnterKey, engine::SettingsStore::Type::Bool, "no first-start grant") &&
        store->getBoolForKey(kFirstEnterKey, true)) {
        // One file: a crash cannot leave the flag cleared without the grant.
        engine::SettingsStore::Batch batch(store);
        // The flag reads as true while missing; storing false here makes later starts skip the
        // grant, even once the counts are used up.
        store->setBoolForKey(kFirstEnterKey, false);
        for (const char* key : kKeys) store->setIntegerForKey(key, 1);
    }

    root_ = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root_);
    auto* panel = root_->getChildByName("panel_all");
    for (int i = 0; i < 3; ++i) {
        // A widget that is not found leaves a null entry, which is why later uses of both arrays
        // test the pointer first.
        buttons_[i] = engine::ui::findWidget<engine::ui::Button>(panel, kButtons[i]);
        texts_[i] = engine::ui::findWidget<engine::ui::Text>(panel, kTexts[i]);
    }
    if (buttons_[0])
        buttons_[0]->addTouchEventListener(
            [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { impactWaveCallback(s, t); });
    if (buttons_[1])
        buttons_[1]->addTouchEventListener(
            [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { bombCallback(s, t); });
    if (buttons_[2])
        buttons_[2]->addTouchEventListener(
            [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { colorBallCallback(s, t); });

    setVisible(false);
    selected_ = kBoosterNone;
    auto* nc = engine::NotificationCenter::getInstance();
    nc->addObserver(this, GameEvents::kSkillFinished, [this](const engine::Payload& p) { skillFinished(p); });
    nc->addObserver(this, GameEvents::kSetBtnEnableFalse,
                    [this](const engine::Payload& p) { setSkillToolsBtnEnabled(p); });
    return true;
}

engine::ui::Button* PlayerToolsLayer::buttonOf(int v) const {
    return valid(v) ? buttons_[v - 1] : nullptr;
}

void PlayerToolsLayer::stopPulse(int v) {
    if (auto* b = buttonOf(v)) {
        b->stopAllActions();
        b->setScale(1.0f);
    }
}

void PlayerToolsLayer::reloadLayerData() {
    // The pulse has to stop while selected_ still names its button; otherwise the button would
    // keep pulsing with nothing selected.
    if (selected_ != kBoosterNone) stopPulse(selected_);
    for (auto* b : buttons_)
        if (b) b->setEnabled(true);
    selected_ = kBoosterNone;
    for (int i = 0; i < 3; ++i)
        if (texts_[i]) {
            char text[16];
            std::snprintf(text, sizeof text, "%i", storedCount(static_cast<BTN_TYPE>(i + 1)));
            texts_[i]->setString(text);
        }
}

void PlayerToolsLayer::onTap(BTN_TYPE v, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    // An empty booster is turned away before the selection changes, so the tap neither selects it
    // nor drops another booster's selection.
    if (storedCount(v) < 1) return;
    setSelectedButtonAndAction(v);
    // Posts the selection as it stands after the toggle: tapping the selected booster again sends
    // kBoosterNone, not the booster just tapped.
    GameEvents::postInteger(GameEvents::kUsedSkill, selected_);
}

void PlayerToolsLayer::impactWaveCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    onTap(BTN_IMPACT_WAVE, type);
}

void PlayerToolsLayer::bombCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    onTap(BTN_BOMB, type);
}

void PlayerToolsLayer::colorBallCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    onTap(BTN_COLOR_BALL, type);
}

void PlayerToolsLayer::setSelectedButtonAndAction(BTN_TYPE v) {
    if (!valid(v)) return;
    if (selected_ == v) {
        stopPulse(v);
        selected_ = kBoosterNone;
        return;
    }
    if (selected_ != kBoosterNone) stopPulse(selected_);
    selected_ = v;
    if (auto* b = buttonOf(v)) {
        using namespace engine;
        // Repeats until stopPulse ends it: up to 1.35 in 0.25 seconds and back to 1 in 0.1. A stop
        // can fall anywhere in that cycle, hence the scale reset in stopPulse.
        b->runAction(RepeatForever::create(Sequence::create(EaseIn::create(ScaleTo::create(0.25f, 1.35f), 1),
                                                            EaseIn::create(ScaleTo::create(0.1f, 1.0f), 1))));
    }
}

void PlayerToolsLayer::skillFinished(const engine::Payload&) {
    if (selected_ == kBoosterNone) return;
    // Kept in a local because the selection is cleared before the pulse is stopped and the count
    // written. With a stored count of 3, the store then holds 2 and the reload shows 2.
    const int used = selected_;
    selected_ = kBoosterNone;
    stopPulse(used);
    const int count = storedCount(static_cast<BTN_TYPE>(used));
    // Never below 0, even if the store was changed behind the bar's back since the selection.
    engine::SettingsStore::getInstance()->setIntegerForKey(kKeys[used - 1], count > 0 ? count - 1 : 0);
    reloadLayerData();
}

// Leaves the selection alone, so skillFinished still knows which booster to charge while the
// buttons are disabled.
void PlayerToolsLayer::setSkillToolsBtnEnabled(const engine::Payload&) {
    for (auto* b : buttons_)
        if (b) b->setEnabled(false);
}
