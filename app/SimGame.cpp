#include "SimGame.h"

#include <random>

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

// Any swap the touch input accepts, each as likely as the others: random neighbour pairs are offered
// until one is taken, so the bot needs no model of which swaps the rules allow.
class RandomBot : public SimBot {
public:
    explicit RandomBot(uint64_t seed) : rng_(seed ^ 0x7a4d0b07ULL) {}

    bool play(const SimWatch& watch) override {
        auto* db = DBSystem::getInstance();
        const int pairs = db->rows * db->cols * 2;
        if (pairs <= 0) return false;
        std::uniform_int_distribution<int> any(0, pairs - 1);
        // Enough tries to find one of very few accepted swaps; then the board is taken as closed.
        for (int tries = 0; tries < pairs * 4; ++tries) {
            const int k = any(rng_);
            const int row = k / 2 / db->cols, col = k / 2 % db->cols;
            const bool right = k % 2 == 0;
            const int row2 = right ? row : row + 1, col2 = right ? col + 1 : col;
            if (!db->inBoard(row2, col2)) continue;
            if (touchSwap(watch, row, col, row2, col2)) return true;
        }
        return false;
    }

private:
    std::mt19937_64 rng_;
};

}  // namespace

std::unique_ptr<SimBot> makeGreedyBot(uint64_t seed, const LevelJsonData* level);

std::unique_ptr<SimBot> makeSimBot(const std::string& kind, uint64_t seed, const LevelJsonData* level) {
    if (kind == "random") return std::make_unique<RandomBot>(seed);
    if (kind == "greedy") return makeGreedyBot(seed, level);
    return nullptr;
}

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

SimGameResult playSimGame(int level, const std::string& botKind, uint64_t seed, long guardFrames) {
    engine::seedRandom(seed);
    engine::Clock::useVirtualTime(static_cast<int64_t>(seed));

    SimWatch watch;
    auto* centre = engine::NotificationCenter::getInstance();
    centre->setMonitor([&watch](const std::string& name, const engine::Payload& p) {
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
    });

    LevelJsonData* record = LevelJsonFileLoader::getInstance()->getJsonData(level);
    if (record) record->retain();
    std::unique_ptr<SimBot> bot = makeSimBot(botKind, seed, record);
    if (!startLevelThroughFlow(level)) bot.reset();

    auto* director = engine::Director::getInstance();
    long frame = 0, nextTry = 0;
    int still = 0;
    while (bot && !watch.won && !watch.lost && frame < guardFrames) {
        director->step(kStep);
        ++frame;
        still = boardIsStill() ? still + 1 : 0;
        if (still < kStillFrames || frame < nextTry || !DBSystem::getInstance()->running) continue;
        if (!bot->play(watch)) nextTry = frame + kRetryFrames;
        still = 0;
    }
    centre->setMonitor(nullptr);

    SimGameResult result;
    result.frames = frame;
    if (!bot) {
        result.outcome = SimGameResult::Failed;
    } else if (watch.won) {
        result.outcome = SimGameResult::Won;
        result.score = watch.winScore >= 0 ? watch.winScore : static_cast<int>(watch.score);
        if (watch.counterAtStop >= 0) {
            result.left = watch.counterAtStop;
        } else if (record) {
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
