#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/services/NotificationCenter.h"
#include "engine/ui/Widget.h"

class LevelJsonData;
class NumberChangeUtils;
namespace engine {
class Sprite;
namespace ui {
class Button;
class ImageView;
class Layout;
class LoadingBar;
class Text;
class TextBMFont;
}  // namespace ui
}  // namespace engine

// The HUD above the board: moves or seconds left, level number, score, star bar and the level's goal; and
// the level end that decides win or loss from its counters, runs the end-of-level bonus and revives a lost
// level. One instance lives for the whole run; the screen flow shows it and calls reloadLayerData for
// every level start.
//
// The score and the counter are kept as integers; their labels show them (a score label may be counting
// towards the score for a few frames). Reads never go through a label's text, so two score events close
// together add up exactly.
class MainMovesTopToolLayer : public engine::Layer {
public:
    static constexpr const char* kSceneFile = "main_moves_toolBar_layer.csb";
    static constexpr float kCheckInterval = 0.2f;    // gameWinOrLose
    static constexpr float kBonusInterval = 2.8f;    // passLevelAnimationRemove
    static constexpr float kBonusClearDelay = 1.0f;  // marking a bonus piece -> clearing its line
    static constexpr float kWinDelay = 3.8f;         // last bonus step -> "enterWinLayer"
    static constexpr float kCountDuration = 0.05f;   // every counting action of the score
    static constexpr int kBonusPointsPerStep = 300;  // per move, or per three seconds
    static constexpr int kReviveMoves = 5;
    static constexpr int kReviveSeconds = 15;
    static constexpr int kGoalSlots = 4;

    static MainMovesTopToolLayer* createLayer();
    ~MainMovesTopToolLayer() override;
    bool init() override;

    // Prepares the HUD for a level start or restart; the record is held without ownership.
    void reloadLayerData(LevelJsonData* level);
    // Resets every counter, star and goal widget and stops the bonus.
    void reloadImageAndFont();

    // Event handlers.
    void addRemoveObjectScore(const engine::Payload& payload);  // integer: points
    void removeSingleObject(const engine::Payload& payload);    // text: kind key
    void moveAndMinusMovesCounts(const engine::Payload& payload);
    void reloadCurrentLevelData(const engine::Payload& payload);
    void stopAllExcuteAction(const engine::Payload& payload);
    void reviveLife(const engine::Payload& payload);

    // Scheduled call-backs: the clock of timed levels (1.0 s), the win-or-lose check (0.2 s) and the
    // bonus step (2.8 s).
    void timeMinusCounts(float dt);
    void gameWinOrLose(float dt);
    void passLevelAnimationRemove(float dt);

    void btnPuasedCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

    // State, as the labels show it.
    int getScore() const { return score_; }
    int getCounter() const { return counter_; }
    int getRemainingGoal(int slot) const;  // slot 0..3
    bool isWon() const { return won_; }
    bool isLost() const { return lost_; }
    LevelJsonData* getLevelData() const { return level_; }

private:
    void findWidgets(engine::Node* panel);
    void showCounter(int value);
    void stopCount(engine::RefPtr<NumberChangeUtils>& running);
    void countLabel(engine::ui::TextBMFont* label, engine::RefPtr<NumberChangeUtils>& running, int from,
                    int to);
    void lose();
    void takeBonusPieces(int pieces);

    LevelJsonData* level_ = nullptr;
    bool won_ = false;
    bool lost_ = false;
    int score_ = 0;
    int counter_ = 0;
    int remaining_[kGoalSlots] = {0, 0, 0, 0};
    std::vector<int32_t> bonusCandidates_;

    engine::ui::Layout* panelAll_ = nullptr;
    engine::ui::Button* btnPaused_ = nullptr;
    engine::ui::TextBMFont* fontMoves_ = nullptr;
    engine::ui::LoadingBar* starBar_ = nullptr;
    engine::ui::ImageView* stars_[3] = {nullptr, nullptr, nullptr};
    engine::ui::TextBMFont* fontLevel_ = nullptr;
    engine::ui::TextBMFont* fontScore_ = nullptr;
    engine::ui::TextBMFont* goalLabels_[kGoalSlots] = {nullptr, nullptr, nullptr, nullptr};
    engine::Sprite* goalImages_[kGoalSlots] = {nullptr, nullptr, nullptr, nullptr};
    engine::ui::TextBMFont* fontFront_ = nullptr;
    engine::ui::TextBMFont* fontChar_ = nullptr;
    engine::ui::TextBMFont* fontBehind_ = nullptr;
    engine::ui::Text* textMoves_ = nullptr;
    engine::ui::Text* textTimes_ = nullptr;
    engine::ui::Text* textGoal_ = nullptr;

    // The counting actions last started on the score labels; a new one replaces a running one.
    engine::RefPtr<NumberChangeUtils> scoreCount_;
    engine::RefPtr<NumberChangeUtils> frontCount_;
};
