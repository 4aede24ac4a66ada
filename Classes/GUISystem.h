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
    // The back key (Escape on a desk): the topmost open dialog's close button (the pause dialog's resume
    // button), when it may be pressed; with no dialog open, the pause button during a level and the
    // map's back button on the level map; elsewhere nothing.
    void backPressed(const engine::Payload& payload);
    // The window lost the focus: during a level the pause button, as a phone's background would pause
    // the game, unless the setting kPauseOnFocusLossKey is off.
    void focusLost(const engine::Payload& payload);
    // A scroll request (the wheel, Page Up / Page Down; payload: 1 down, -1 up) moves the level map's
    // list while the map is shown with no dialog over it.
    void scrollLines(const engine::Payload& payload);
    void scrollPages(const engine::Payload& payload);

    // Stored bool (default true): losing the window's focus pauses a level.
    static constexpr const char* kPauseOnFocusLossKey = "PAUSEONFOCUSLOSS";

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
    // The pause button, during a level with no dialog open and while it may be pressed.
    void pauseIfPlaying();
    // Presses the close (or resume) button of the topmost open dialog; true when a dialog is open, even
    // one whose button may not be pressed now (it is leaving).
    bool closeTopDialog();
    // The level map, shown with no dialog over it.
    bool mapInFront() const;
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
