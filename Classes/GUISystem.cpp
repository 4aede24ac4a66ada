#include "GUISystem.h"

#include "AudioSystem.h"
#include "DBSystem.h"
#include "ExitGameLayer.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GameLayer.h"
#include "GameObjData.h"
#include "GoogleWinLayer.h"
#include "LevelJsonFileLoader.h"
#include "LevelLayer.h"
#include "LoseLayer.h"
#include "MainLayer.h"
#include "MainMovesTopToolLayer.h"
#include "PlayerToolsLayer.h"
#include "PuasedLayer.h"
#include "StartLevelLayer.h"
#include "TargetMaskLayer.h"
#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/ui/UI.h"

namespace {

// Adds a child the screen flow made, named by its class for the runner's dump. A child whose set-up
// failed (its scene file missing or wrong, which its reader has logged) is left out; the game goes on
// without it.
template <class T>
T* adopt(GUISystem* parent, T* child, const char* className, int z) {
    if (!child) {
        engine::log("screens: %s could not be set up and is left out", className);
        return nullptr;
    }
    child->setName(className);
    parent->addChild(child, z);
    return child;
}

}  // namespace

GUISystem* GUISystem::create() {
    return engine::createAndInit<GUISystem>();
}

GUISystem::~GUISystem() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (playerToolsLayer_) playerToolsLayer_->release();
    if (loseLayer_) loseLayer_->release();
    if (winLayer_) winLayer_->release();
}

bool GUISystem::init() {
    if (!engine::Layer::init()) return false;
    GameObjData::getInstance();
    GameObjData::getInstance()->InitObjData();
    GameObjData::getInstance()->InitSubData();
    GameObjData::getInstance()->InitTopData();

    // First run: music on, once; later runs keep what the player chose in the pause dialog.
    AudioSystem::getInstance()->settleFirstRunMusic();

    const float visibleHeight = engine::Director::getInstance()->getVisibleSize().height;
    mainLayer_ = adopt(this, MainLayer::create(), "MainLayer", kScreenZ);
    gameLayer_ = adopt(this, GameLayer::create(), "GameLayer", kScreenZ);
    levelLayer_ = adopt(this, LevelLayer::createLayer(), "LevelLayer", kScreenZ);
    if (levelLayer_) {
        // The map's own dialogs are named too, so they are found on their own.
        if (engine::Node* start = levelLayer_->getStartLevelLayer()) start->setName("StartLevelLayer");
        if (engine::Node* exit = levelLayer_->getExitGameLayer()) exit->setName("ExitGameLayer");
    }
    targetMaskLayer_ = adopt(this, TargetMaskLayer::createLayer(), "TargetMaskLayer", kTargetMaskZ);
    if (targetMaskLayer_) targetMaskLayer_->setVisible(false);
    puasedLayer_ = adopt(this, PuasedLayer::createLayer(), "PuasedLayer", kPuasedZ);
    playerToolsLayer_ = adopt(this, PlayerToolsLayer::createLayer(), "PlayerToolsLayer", kPlayerToolsZ);
    if (playerToolsLayer_) playerToolsLayer_->retain();
    topToolLayer_ = adopt(this, MainMovesTopToolLayer::createLayer(), "MainMovesTopToolLayer", kScreenZ);
    // The two dialogs wait just above the screen; their show animation drops them onto it.
    loseLayer_ = adopt(this, LoseLayer::createLaer(LoseLayer::MOVES_LOSE), "LoseLayer", kLoseZ);
    if (loseLayer_) {
        loseLayer_->retain();
        loseLayer_->setPosition(engine::Vec2(0, visibleHeight));
    }
    winLayer_ = adopt(this, GoogleWinLayer::createLayer(), "GoogleWinLayer", kWinZ);
    if (winLayer_) {
        winLayer_->retain();
        winLayer_->setPosition(engine::Vec2(0, visibleHeight));
    }

    auto* nc = engine::NotificationCenter::getInstance();
    auto observe = [&](const char* name, void (GUISystem::*handler)(const engine::Payload&)) {
        nc->addObserver(this, name, [this, handler](const engine::Payload& p) { (this->*handler)(p); });
    };
    observe(GameEvents::kGamePlay, &GUISystem::PlayGameMsg);
    observe(GameEvents::kEndPlay, &GUISystem::EndGameMsg);
    observe(GameEvents::kEnterLevels, &GUISystem::enterLevels);
    observe(GameEvents::kEnterPuased, &GUISystem::enterPuased);
    observe(GameEvents::kExitPuased, &GUISystem::exitPuased);
    observe(GameEvents::kRetartGame, &GUISystem::retartGame);
    observe(GameEvents::kEnterLoseLayer, &GUISystem::enterLoseLayer);
    observe(GameEvents::kExitLoseLayer, &GUISystem::exitLoseLayer);
    observe(GameEvents::kEnterWinLayer, &GUISystem::enterWinLayer);
    observe(GameEvents::kLoadNextLevel, &GUISystem::loadNextLevel);
    observe(GameEvents::kCloseLoseLayer, &GUISystem::closeLoseLayer);
    // The device's back key (Escape on a desk) and a desk's window focus and scrolling, which the
    // application reports.
    observe(engine::kKeyBackNotification, &GUISystem::backPressed);
    observe(engine::kFocusLostNotification, &GUISystem::focusLost);
    observe(engine::kScrollLinesNotification, &GUISystem::scrollLines);
    observe(engine::kScrollPagesNotification, &GUISystem::scrollPages);

    if (mainLayer_) mainLayer_->initMainLayer();
    return true;
}

namespace {

bool shown(const engine::Node* n) {
    return n && n->isVisibleInTree();
}

// The layer's button of that name, when a finger could press it now.
engine::ui::Button* pressable(engine::Node* layer, const char* name) {
    auto* button = layer ? engine::ui::findWidget<engine::ui::Button>(layer, name) : nullptr;
    return button && button->isVisibleInTree() && button->isEnabled() ? button : nullptr;
}

}  // namespace

void GUISystem::backPressed(const engine::Payload&) {
    using engine::ui::Widget;
    if (closeTopDialog()) return;
    if (DBSystem::getInstance()->running && shown(topToolLayer_)) {
        pauseIfPlaying();
        return;
    }
    // On the level map it is the map's back button, which asks whether to leave the game.
    if (mapInFront()) levelLayer_->exitGame(nullptr, Widget::TouchEventType::ENDED);
}

bool GUISystem::closeTopDialog() {
    using engine::ui::Widget;
    constexpr auto kEnded = Widget::TouchEventType::ENDED;
    // From the top of the z-order down; the map's two dialogs never share the screen with a level's.
    if (shown(puasedLayer_)) {
        if (auto* b = pressable(puasedLayer_, "btn_resume")) puasedLayer_->btnResumeCallback(b, kEnded);
        return true;
    }
    if (shown(winLayer_)) {
        if (auto* b = pressable(winLayer_, "btn_close")) winLayer_->btnCloseCallback(b, kEnded);
        return true;
    }
    if (shown(loseLayer_)) {
        if (auto* b = pressable(loseLayer_, "btn_close")) loseLayer_->btnCloseCallback(b, kEnded);
        return true;
    }
    if (!shown(levelLayer_)) return false;
    if (StartLevelLayer* start = levelLayer_->getStartLevelLayer(); shown(start)) {
        if (auto* b = pressable(start, "btn_close")) start->btnCloseCallback(b, kEnded);
        return true;
    }
    if (ExitGameLayer* exit = levelLayer_->getExitGameLayer(); shown(exit)) {
        if (auto* b = pressable(exit, "btn_close")) exit->btnCloseCallback(b, kEnded);
        return true;
    }
    return false;
}

void GUISystem::pauseIfPlaying() {
    // While no dialog is open and the button may be pressed (the bonus disables it).
    if (!DBSystem::getInstance()->running || !shown(topToolLayer_)) return;
    if (shown(puasedLayer_) || shown(loseLayer_) || shown(winLayer_)) return;
    if (pressable(topToolLayer_, "btn_paused"))
        topToolLayer_->btnPuasedCallback(nullptr, engine::ui::Widget::TouchEventType::ENDED);
}

void GUISystem::focusLost(const engine::Payload&) {
    auto* store = engine::SettingsStore::getInstance();
    // A value of another type keeps the default: a paused level loses nothing.
    if (store->isWrongType(kPauseOnFocusLossKey, engine::SettingsStore::Type::Bool, "a level pauses") ||
        store->getBoolForKey(kPauseOnFocusLossKey, true))
        pauseIfPlaying();
}

bool GUISystem::mapInFront() const {
    return shown(levelLayer_) && !shown(levelLayer_->getStartLevelLayer()) &&
           !shown(levelLayer_->getExitGameLayer());
}

void GUISystem::scrollLines(const engine::Payload& payload) {
    if (mapInFront()) levelLayer_->scrollRows(static_cast<int>(payload.asInteger()));
}

void GUISystem::scrollPages(const engine::Payload& payload) {
    if (mapInFront()) levelLayer_->scrollPages(static_cast<int>(payload.asInteger()));
}

LevelJsonData* GUISystem::recordOf(const engine::Payload& payload) {
    return dynamic_cast<LevelJsonData*>(payload.asObject());
}

void GUISystem::setRunning(bool running) {
    DBSystem::getInstance()->running = running;
}

void GUISystem::takeBoardDown() {
    setRunning(false);
    if (gameLayer_) gameLayer_->exitGameLayer();
}

void GUISystem::buildBoard(LevelJsonData* record) {
    if (gameLayer_) gameLayer_->initGameLayer(record->getLevelId());
    setRunning(true);
}

void GUISystem::addTopToolLayer(LevelJsonData* record) {
    if (!record) return;
    if (topToolLayer_) {
        topToolLayer_->setVisible(true);
        topToolLayer_->reloadLayerData(record);
    }
    if (targetMaskLayer_) {
        targetMaskLayer_->reloadLayer(record);
        targetMaskLayer_->setVisible(true);
        if (auto* timeline = targetMaskLayer_->getTimeLine()) timeline->play("show", false);
    }
    if (playerToolsLayer_) playerToolsLayer_->reloadLayerData();
}

void GUISystem::PlayGameMsg(const engine::Payload& payload) {
    LevelJsonData* record = recordOf(payload);
    // "game_play" always carries a record; without one there is no level to start.
    if (!record) return;
    currentLevel_.reset(record);
    addTopToolLayer(record);
    buildBoard(record);
    if (levelLayer_) levelLayer_->setVisible(false);
    if (playerToolsLayer_) {
        playerToolsLayer_->reloadLayerData();
        playerToolsLayer_->setVisible(true);
    }
    AudioSystem::getInstance()->playMusicIfOn();
}

void GUISystem::EndGameMsg(const engine::Payload& payload) {
    setRunning(false);
    if (puasedLayer_) puasedLayer_->setVisible(false);
    if (gameLayer_) gameLayer_->exitGameLayer();
    if (topToolLayer_) topToolLayer_->setVisible(false);
    // Left during its show (pause, then menu), the goal intro would stay over the map until it ends.
    if (targetMaskLayer_) targetMaskLayer_->setVisible(false);
    enterLevels(payload);
    if (playerToolsLayer_) playerToolsLayer_->setVisible(false);
    AudioSystem::getInstance()->stopMusic();
}

void GUISystem::enterLevels(const engine::Payload&) {
    if (!levelLayer_) return;
    levelLayer_->reloadLayerData();
    levelLayer_->setVisible(true);
}

void GUISystem::enterPuased(const engine::Payload&) {
    if (!puasedLayer_) return;
    puasedLayer_->setVisible(true);
    if (auto* timeline = puasedLayer_->getTimeLine())
        timeline->gotoFrameAndPlay(PuasedLayer::kShowStart, PuasedLayer::kShowEnd, false);
    puasedLayer_->setIsLastFrame(false);
}

void GUISystem::exitPuased(const engine::Payload&) {
    if (!puasedLayer_) return;
    // The dialog hides itself when this range ends.
    if (auto* timeline = puasedLayer_->getTimeLine())
        timeline->gotoFrameAndPlay(PuasedLayer::kHideStart, PuasedLayer::kHideEnd, false);
    puasedLayer_->setIsLastFrame(true);
}

void GUISystem::retartGame(const engine::Payload& payload) {
    LevelJsonData* record = recordOf(payload);
    // Without a record there is no level to rebuild; the running one is kept.
    if (!record) return;
    GameEvents::post(GameEvents::kExitPuased);
    takeBoardDown();
    currentLevel_.reset(record);
    addTopToolLayer(record);
    buildBoard(record);
}

void GUISystem::enterWinLayer(const engine::Payload& payload) {
    // Kept until the call-back runs: the poster's record may go before the next action step.
    engine::RefPtr<LevelJsonData> record(recordOf(payload));
    GoogleWinLayer* win = winLayer_;
    if (!win || !record) return;
    runAction(engine::CallFunc::create([win, record]() {
        win->reloadLayerData(record.get());
        win->showLayer();
    }));
}

void GUISystem::loadNextLevel(const engine::Payload& payload) {
    LevelJsonData* won = recordOf(payload);
    takeBoardDown();
    const int next = nextLevelId(won ? won->getLevelId() : 0);
    LevelJsonData* record = LevelJsonFileLoader::getInstance()->getJsonData(next);
    if (!record) {
        // The loader has named the file and its fault; with no level to start, the map is where the
        // player can go on.
        if (winLayer_) winLayer_->hideLayer();
        EndGameMsg(engine::Payload());
        return;
    }
    currentLevel_.reset(record);
    engine::log("---------------------The next level is :%i", record->getLevelId());
    addTopToolLayer(record);
    buildBoard(record);
    if (levelLayer_) levelLayer_->setVisible(false);
    if (winLayer_) winLayer_->hideLayer();
}

void GUISystem::enterLoseLayer(const engine::Payload& payload) {
    if (!loseLayer_) return;
    loseLayer_->reloadLayerData(payload.asInteger() == kLevelMoves ? LoseLayer::MOVES_LOSE
                                                                   : LoseLayer::TIMES_LOSE);
    loseLayer_->showLayer();
}

void GUISystem::exitLoseLayer(const engine::Payload& payload) {
    EndGameMsg(payload);
}

void GUISystem::closeLoseLayer(const engine::Payload&) {
    if (loseLayer_) loseLayer_->hideLayer();
}
