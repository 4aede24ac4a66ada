#pragma once

#include "GameCodes.h"
#include "LevelJsonData.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/services/NotificationCenter.h"

class GameLayer;
class GoogleWinLayer;
class LevelLayer;
class LoseLayer;
class MainLayer;
class MainMovesTopToolLayer;
class PlayerToolsLayer;
class PuasedLayer;
class TargetMaskLayer;

// The layer that holds every screen and dialog, and to which the board's entity nodes are added, so the
// board, the HUD and the dialogs share one z-order space. It moves the player between the start screen,
// the level map and a running level in answer to the screen events.
class GUISystem : public engine::Layer {
public:
    // Z-orders of the children in this layer; board entities come between them (tiles 1000, pieces 2000,
    // overlays 3000).
    static constexpr int kScreenZ = 0;
    static constexpr int kPlayerToolsZ = 2988;
    static constexpr int kTargetMaskZ = 3008;
    static constexpr int kLoseZ = 3009;
    static constexpr int kWinZ = 3010;
    static constexpr int kPuasedZ = 3888;

    static GUISystem* create();
    ~GUISystem() override;
    bool init() override;

    // Handlers of the screen events, each taking the event's payload.
    void PlayGameMsg(const engine::Payload& payload);
    void EndGameMsg(const engine::Payload& payload);
    void enterLevels(const engine::Payload& payload);
    void enterPuased(const engine::Payload& payload);
    void exitPuased(const engine::Payload& payload);
    void retartGame(const engine::Payload& payload);
    void enterWinLayer(const engine::Payload& payload);
    void loadNextLevel(const engine::Payload& payload);
    void enterLoseLayer(const engine::Payload& payload);
    void exitLoseLayer(const engine::Payload& payload);
    void closeLoseLayer(const engine::Payload& payload);
    // The back key: the pause button during a level, the map's back button on the level map; elsewhere,
    // or while a dialog is open, nothing.
    void backPressed(const engine::Payload& payload);

    // Prepares the HUD, the goal intro and the booster bar for a level.
    void addTopToolLayer(LevelJsonData* record);

    // The level after `levelId`: the levels form a cycle of 55.
    static int nextLevelId(int levelId) { return levelId < kLevelCount ? levelId + 1 : 1; }

    LevelJsonData* getCurrentLevel() const { return currentLevel_.get(); }
    MainLayer* getMainLayer() const { return mainLayer_; }
    GameLayer* getGameLayer() const { return gameLayer_; }
    LevelLayer* getLevelLayer() const { return levelLayer_; }
    TargetMaskLayer* getTargetMaskLayer() const { return targetMaskLayer_; }
    PuasedLayer* getPuasedLayer() const { return puasedLayer_; }
    PlayerToolsLayer* getPlayerToolsLayer() const { return playerToolsLayer_; }
    MainMovesTopToolLayer* getTopToolLayer() const { return topToolLayer_; }
    LoseLayer* getLoseLayer() const { return loseLayer_; }
    GoogleWinLayer* getWinLayer() const { return winLayer_; }

private:
    // A payload that is not a level record reads as none.
    static LevelJsonData* recordOf(const engine::Payload& payload);
    void setRunning(bool running);
    // Leaves the level's board for good: running flag off, entities gone.
    void takeBoardDown();
    // Builds `record`'s board and sets the running flag.
    void buildBoard(LevelJsonData* record);

    // The level being played. Held here, because the HUD keeps the record without a reference.
    engine::RefPtr<LevelJsonData> currentLevel_;
    MainLayer* mainLayer_ = nullptr;
    GameLayer* gameLayer_ = nullptr;
    LevelLayer* levelLayer_ = nullptr;
    TargetMaskLayer* targetMaskLayer_ = nullptr;
    PuasedLayer* puasedLayer_ = nullptr;
    PlayerToolsLayer* playerToolsLayer_ = nullptr;  // retained
    MainMovesTopToolLayer* topToolLayer_ = nullptr;
    LoseLayer* loseLayer_ = nullptr;      // retained
    GoogleWinLayer* winLayer_ = nullptr;  // retained
};
