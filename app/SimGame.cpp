/*
 * Plays one level with a bot, one fixed step at a time, and turns what happened into a
 * SimGameResult. A monitor on the notification centre hands events to noteSimEvent, which tallies
 * them in a SimWatch that the loop, the bot and touchSwap all read. After each step SimTurns
 * decides whether the board has rested long enough for a swap. The random stream and the virtual
 * clock are set before the level is loaded, so that a seed replays its game.
 */
#include "SimGame.h"

#include <algorithm>
#include <cmath>

#include "BoardDump.h"
#include "DBSystem.h"
#include "GUISystem.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GameRunner.h"
#include "LevelJsonData.h"
#include "LevelJsonFileLoader.h"
#include "MainMovesTopToolLayer.h"
#include "SimBot.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/services/NotificationCenter.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
// No swap taken (touches off, a dialog over the board, nothing to swap): try again this much later.
constexpr int kRetryFrames = 30;

// The HUD's own counter, not its label's text (a scene file may lack the label); -1 without a HUD.
int hudCounter() {
    GUISystem* gui = runningGUISystem();
    const MainMovesTopToolLayer* hud = gui ? gui->getTopToolLayer() : nullptr;
    return hud ? hud->getCounter() : -1;
}

}  // namespace

void noteSimEvent(SimWatch& watch, const std::string& name, const engine::Payload& p) {
    if (name == GameEvents::kMoveObjectNotify) {
        ++watch.moves;
    } else if (name == GameEvents::kRemoveObjectAddScore) {
        watch.score += p.asInteger();
    } else if (name == GameEvents::kRemoveSingleObject) {
        if (p.kind() == engine::Payload::Kind::Text && p.asText()) ++watch.removed[p.asText()];
    } else if (name == GameEvents::kObjTouchFalse) {
        watch.counterAtStop = hudCounter();
    } else if (name == GameEvents::kEnterWinLayer) {
        watch.won = true;
        if (auto* record = dynamic_cast<LevelJsonData*>(p.asObject()))
            watch.winScore = record->getTotalScore();
    } else if (name == GameEvents::kEnterLoseLayer) {
        watch.lost = true;
    }
}

// The bot moves once the board has been still this long: at once (the few frames that tell a still
// board) for a machine, or after it has thought, as a person would, while a timed level's clock runs.
SimTurns::SimTurns(double think) : wait_(std::max(kStillFrames, static_cast<int>(std::lround(think * 60)))) {}

// With a think of 0.5 s the bot waits for max(kStillFrames, 30) still frames in a row; one moving
// frame starts the count again. A refused swap at frame 100 bars the next try until frame 130.
void SimTurns::afterStep(long frame, SimBot& bot, const SimWatch& watch) {
    still_ = boardIsStill() ? still_ + 1 : 0;
    if (still_ < wait_ || frame < nextTry_ || !DBSystem::getInstance()->running) return;
    if (!bot.play(watch)) nextTry_ = frame + kRetryFrames;
    still_ = 0;
}

// The watch changes during the touch calls, when the monitor counts a move event, so the answer
// holds only while a monitor feeds this same watch.
bool touchSwap(const SimWatch& watch, int row1, int col1, int row2, int col2) {
    auto* db = DBSystem::getInstance();
    auto* touch = engine::TouchDispatcher::getInstance();
    const engine::Vec2 from = db->getPosByRowCol(row1, col1), to = db->getPosByRowCol(row2, col2);
    const int before = watch.moves;
    touch->touchBegan(from);
    touch->touchMoved(to);
    touch->touchEnded(to);
    return watch.moves != before;
}

SimGameResult playSimGame(int level, const std::string& botKind, uint64_t seed, double think,
                          long guardFrames) {
    engine::seedRandom(seed);
    engine::Clock::useVirtualTime(static_cast<int64_t>(seed));

    SimWatch watch;
    auto* centre = engine::NotificationCenter::getInstance();
    centre->setMonitor(
        [&watch](const std::string& name, const engine::Payload& p) { noteSimEvent(watch, name, p); });

    LevelJsonData* record = LevelJsonFileLoader::getInstance()->getJsonData(level);
    // Held until the end: the bot was given the pointer, and the result reads the record after the
    // loop.
    if (record) record->retain();
    std::unique_ptr<SimBot> bot = makeSimBot(botKind, seed, record, think);
    // A level that does not start leaves no bot, so the loop is skipped and the outcome is Failed.
    if (!startLevelThroughFlow(level)) bot.reset();

    auto* director = engine::Director::getInstance();
    long frame = 0;
    SimTurns turns(think);
    while (bot && !watch.won && !watch.lost && frame < guardFrames) {
        director->step(kStep);
        turns.afterStep(++frame, *bot, watch);
    }
    // The monitor refers to the local watch, so it must be gone before this function returns.
    centre->setMonitor(nullptr);

    SimGameResult result;
    result.frames = frame;
    result.untouched = watch.moves == 0;
    if (!bot) {
        result.outcome = SimGameResult::Failed;
    } else if (watch.won) {
        result.outcome = SimGameResult::Won;
        result.score = watch.winScore >= 0 ? watch.winScore : static_cast<int>(watch.score);
        if (watch.counterAtStop >= 0) {
            result.left = watch.counterAtStop;
        } else if (record) {
            // Without a HUD reading the rest is worked out: a 60 s level won at frame 1859 has 60
            // - 30 = 30 left, a 20-move level won in 14 moves has 6.
            result.left = record->getLevelType() == kLevelTimed
                              ? record->getLevelCondition() - static_cast<int>(frame / 60)
                              : record->getLevelCondition() - watch.moves;
        }
    } else {
        result.outcome = watch.lost ? SimGameResult::Lost : SimGameResult::Stopped;
        result.score = static_cast<int>(watch.score);
    }
    if (record) record->release();
    return result;
}
