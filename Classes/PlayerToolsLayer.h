#pragma once

#include "ComponetLayerAction.h"
#include "GameCodes.h"
#include "engine/scene/Scene.h"
#include "engine/services/NotificationCenter.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

// The bar of the three boosters during a level. Selecting a booster with a stored count of at least 1 arms
// it for the board's next touch ("USEDSKILL"); the board's "SKILLFINISHED" takes one from its count.
class PlayerToolsLayer : public engine::Layer, public ComponetLayerAction {
public:
    // The selection values of the boosters; 0 is no selection.
    enum BTN_TYPE {
        BTN_IMPACT_WAVE = kBoosterImpactWave,
        BTN_BOMB = kBoosterBomb,
        BTN_COLOR_BALL = kBoosterColourBall
    };

    // Settings keys of the stored counts (integers, missing reads as 0) and of the first-entry flag
    // (bool, missing reads as true).
    static constexpr const char* kImpactWaveKey = "SKILL_IMPACT_WAVE";
    static constexpr const char* kBombKey = "SKILL_BOMB";
    static constexpr const char* kColorBallKey = "SKILL_COLOR_BALL";
    static constexpr const char* kFirstEnterKey = "FIRSTENTERGAME";

    static PlayerToolsLayer* createLayer();
    ~PlayerToolsLayer() override;
    bool init() override;

    // Clears the selection, enables the buttons and shows the stored counts.
    void reloadLayerData();

    void impactWaveCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void bombCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
    void colorBallCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // Selects v, moves the selection to v, or deselects v when it is selected.
    void setSelectedButtonAndAction(BTN_TYPE v);
    // "SKILLFINISHED": one less of the selected booster, selection cleared.
    void skillFinished(const engine::Payload& payload);
    // "SETBTNENABLEFALSE": the three buttons take no more taps until the next reloadLayerData.
    void setSkillToolsBtnEnabled(const engine::Payload& payload);

    // The bar drops in and leaves with the level, so these do nothing.
    void showLayer() override {}
    void hideLayer() override {}
    void btnCloseCallback(engine::Ref*, engine::ui::Widget::TouchEventType) override {}
    void btnNextCallback(engine::Ref*, engine::ui::Widget::TouchEventType) override {}

    // 0 or the BTN_TYPE of the selected booster.
    int getSelected() const { return selected_; }
    // The stored count of a booster. A stored value that is not a non-negative integer reads as 0 and is
    // reported once (it is read at every level start); the value itself stays.
    int storedCount(BTN_TYPE v);

private:
    void onTap(BTN_TYPE v, engine::ui::Widget::TouchEventType type);
    engine::ui::Button* buttonOf(int v) const;
    void stopPulse(int v);

    engine::Node* root_ = nullptr;
    engine::ui::Button* buttons_[3] = {nullptr, nullptr, nullptr};  // by BTN_TYPE - 1
    engine::ui::Text* texts_[3] = {nullptr, nullptr, nullptr};
    int selected_ = kBoosterNone;
    bool reported_[3] = {false, false, false};
};
