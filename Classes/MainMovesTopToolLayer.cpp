/*
 * Keeps the numbers of a running level (score, counter of moves or seconds, remaining goals) and
 * ends the level from them. init builds the widgets once, and reloadLayerData must run before each
 * level to reset state, schedule the checks and take the record. Game events then change the
 * numbers, while gameWinOrLose polls them and either calls lose, which pauses the layer, or starts
 * the bonus steps. Those steps spend the counter down to 0 and then post the win. The flags won_
 * and lost_ gate the handlers, so their order of change matters.
 */
#include "MainMovesTopToolLayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "BoardAccess.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "LevelDataUtils.h"
#include "LevelJsonData.h"
#include "NumberChangeUtils.h"
#include "RemoveSystem.h"
#include "engine/actions/Action.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/UI.h"

namespace {

// Scheduler keys.
constexpr const char* kCheckKey = "gameWinOrLose";
constexpr const char* kClockKey = "timeMinusCounts";
constexpr const char* kBonusKey = "passLevelAnimationRemove";

constexpr int kBonusSkill = kSkillRow;  // what a bonus piece turns into

// Child by child from `from`; null as soon as one name is missing.
engine::Node* path(engine::Node* from, std::initializer_list<const char*> names) {
    // The null test comes before each step, so a null start or a missing middle name ends the walk
    // without a dereference. An empty list returns the start node itself.
    for (const char* name : names) {
        if (!from) return nullptr;
        from = from->getChildByName(name);
    }
    return from;
}

template <class T>
T* at(engine::Node* from, std::initializer_list<const char*> names) {
    // A node of another type gives null just like a missing one, so users of these widgets have to
    // test for null.
    return dynamic_cast<T*>(path(from, names));
}

std::string decimal(int v) {
    // The longest int, -2147483648, takes 11 characters and the terminator, so 16 bytes hold every
    // value.
    char text[16];
    std::snprintf(text, sizeof text, "%i", v);
    return text;
}

void setText(engine::ui::TextBMFont* label, int v) {
    if (label) label->setString(decimal(v));
}

// The score stays an int: a sum past its range stops at the edge.
int sum(int score, int points) {
    // The addition is done in 64 bits because an int overflow would be undefined before the clamp
    // could act. For example, 2147483000 + 1000 ends at 2147483647.
    const int64_t total = static_cast<int64_t>(score) + points;
    return static_cast<int>(std::clamp<int64_t>(total, INT_MIN, INT_MAX));
}

void setShown(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}

}  // namespace

MainMovesTopToolLayer* MainMovesTopToolLayer::createLayer() {
    return engine::createAndInit<MainMovesTopToolLayer>();
}

MainMovesTopToolLayer::~MainMovesTopToolLayer() {
    // The observers registered by this layer capture this, so they must be gone before the object
    // is.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

bool MainMovesTopToolLayer::init() {
    if (!engine::Layer::init()) return false;

    engine::Node* root = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root);
    panelAll_ = dynamic_cast<engine::ui::Layout*>(root->getChildByName("Panel_all"));
    // A file that is missing or does not parse has been reported by the reader, and gave an empty tree.
    if (!panelAll_ && root->getChildrenCount() > 0)
        engine::log("hud: %s has no layout \"Panel_all\"; the HUD shows nothing", kSceneFile);
    // A null panel is allowed: the lookups then give null widgets, and the layer keeps counting
    // without showing anything.
    findWidgets(panelAll_);

    if (fontMoves_) fontMoves_->setLocalZOrder(12);
    for (int i = 0; i < 3; ++i)
        if (stars_[i]) stars_[i]->setLocalZOrder(123 + i);
    if (starBar_) starBar_->setPercent(0);
    setShown(textMoves_, false);
    setShown(textTimes_, false);
    setShown(textGoal_, false);

    if (btnPaused_)
        btnPaused_->addTouchEventListener(
            [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
                btnPuasedCallback(sender, type);
            });

    setVisible(false);
    won_ = lost_ = false;

    auto* nc = engine::NotificationCenter::getInstance();
    // These three observers are needed outside a running level too, so they are set up once here;
    // the score, goal and move observers are added at level start.
    nc->addObserver(this, GameEvents::kReloadCurrentLevel,
                    [this](const engine::Payload& p) { reloadCurrentLevelData(p); });
    nc->addObserver(this, GameEvents::kStopAllExcuteAction,
                    [this](const engine::Payload& p) { stopAllExcuteAction(p); });
    nc->addObserver(this, GameEvents::kReviveLife, [this](const engine::Payload& p) { reviveLife(p); });
    return true;
}

void MainMovesTopToolLayer::findWidgets(engine::Node* panel) {
    using namespace engine::ui;
    btnPaused_ = at<Button>(panel, {"Panel_top_bar", "btn_paused"});
    engine::Node* barStar = path(panel, {"Panel_top_bar", "Panel_bar_star"});
    fontMoves_ = at<TextBMFont>(barStar, {"fontLabel_moves"});
    stars_[0] = at<ImageView>(barStar, {"Image_star_left"});
    stars_[1] = at<ImageView>(barStar, {"Image_star_mid"});
    stars_[2] = at<ImageView>(barStar, {"Image_star_right"});
    starBar_ = findWidget<LoadingBar>(panel, "loadingBar_star");

    engine::Node* levelScore = path(panel, {"Panel_top_bar", "Panel_level_score_suger", "Panel_level_score"});
    fontLevel_ = at<TextBMFont>(levelScore, {"fontLabel_level"});
    fontScore_ = at<TextBMFont>(levelScore, {"fontLabel_score"});

    engine::Node* suger = path(panel, {"Panel_top_bar", "Panel_level_score_suger", "Panel_suger"});
    static const char* const kLabels[kGoalSlots] = {"fontLabel_one", "fontLabel_two", "fontLabel_three",
                                                    "fontLabel_four"};
    static const char* const kImages[kGoalSlots] = {"imageOne", "imageTwo", "imageThree", "imageFour"};
    for (int i = 0; i < kGoalSlots; ++i) {
        goalLabels_[i] = at<TextBMFont>(suger, {kLabels[i]});
        goalImages_[i] = at<engine::Sprite>(suger, {kImages[i]});
    }
    fontFront_ = at<TextBMFont>(suger, {"fontLabel_front"});
    fontChar_ = at<TextBMFont>(suger, {"fontLabel_char"});
    fontBehind_ = at<TextBMFont>(suger, {"fontLabel_behind"});

    textMoves_ = findWidget<Text>(panel, "textMoves");
    textTimes_ = findWidget<Text>(panel, "textTimes");
    textGoal_ = findWidget<Text>(panel, "textGoal");
}

int MainMovesTopToolLayer::getRemainingGoal(int slot) const {
    return slot >= 0 && slot < kGoalSlots ? remaining_[slot] : 0;
}

void MainMovesTopToolLayer::showCounter(int value) {
    // This is the one place that assigns counter_, which keeps number and label in step. The label
    // may be missing; the number is still kept.
    counter_ = value;
    setText(fontMoves_, value);
}

void MainMovesTopToolLayer::reloadLayerData(LevelJsonData* level) {
    // Clears the check, clock and bonus timers of the previous level before new ones are scheduled
    // below, so an old bonus step cannot spend the new counter.
    unscheduleAllCallbacks();
    // Delayed line clears and the win call-back of an earlier level must not reach this one.
    stopAllActions();
    GameEvents::post(GameEvents::kUsedSkill);
    if (btnPaused_) btnPaused_->setEnabled(true);
    reloadImageAndFont();
    lost_ = won_ = false;

    // A loss paused the layer; a new level runs again.
    resume();
    schedule([this](float dt) { gameWinOrLose(dt); }, kCheckInterval, kCheckKey);
    GameEvents::post(GameEvents::kObjTouchTrue);

    auto* nc = engine::NotificationCenter::getInstance();
    nc->addObserver(this, GameEvents::kRemoveObjectAddScore,
                    [this](const engine::Payload& p) { addRemoveObjectScore(p); });
    nc->addObserver(this, GameEvents::kRemoveSingleObject,
                    [this](const engine::Payload& p) { removeSingleObject(p); });
    nc->addObserver(this, GameEvents::kMoveObjectNotify,
                    [this](const engine::Payload& p) { moveAndMinusMovesCounts(p); });

    level_ = level;
    // Without a record the timers may still fire, but the check and the event handlers test level_
    // first, so no win or loss is decided.
    if (!level_) {
        engine::log("hud: a level started without its record");
        return;
    }

    if (level_->getTargetType() > kTargetScore) {
        for (auto* label : goalLabels_) setText(label, 0);
        std::vector<COLLECTION_GOODS> goods = LevelDataUtils::getInstance()->getSpriteVector(level_);
        if (!goods.empty() && goods.size() <= static_cast<size_t>(kGoalSlots)) {
            for (size_t i = 0; i < goods.size(); ++i) {
                const COLLECTION_GOODS& g = goods[i];
                setText(goalLabels_[i], g.count);
                if (engine::Sprite* image = goalImages_[i]) {
                    image->setTexture(g.sprite ? g.sprite->getTexture() : nullptr);
                    image->setTextureRect(g.rect);
                    // The sprite's name doubles as the goal's key: removeSingleObject compares it
                    // with the kind sent in the event, so renaming the node breaks the counting.
                    image->setName(g.name);
                }
                setShown(goalImages_[i], true);
                setShown(goalLabels_[i], true);
                remaining_[i] = g.count;
            }
        }
    }
    if (level_->getTargetType() == kTargetScore) {
        setShown(textGoal_, true);
        setText(fontFront_, 0);
        setShown(fontFront_, true);
        setShown(fontChar_, true);
        setText(fontBehind_, level_->getPassScore());
        setShown(fontBehind_, true);
    }

    // A count still running from the level before would write its old score over the "0".
    stopCount(scoreCount_);
    stopCount(frontCount_);
    score_ = 0;
    setText(fontScore_, 0);
    // The counter starts at the level's condition, which is read as seconds for a timed level and
    // as moves otherwise.
    showCounter(level_->getLevelCondition());
    setText(fontLevel_, level_->getLevelId());

    if (level_->getLevelType() == kLevelTimed) {
        schedule([this](float dt) { timeMinusCounts(dt); }, 1.0f, kClockKey);
        setShown(textMoves_, false);
        setShown(textTimes_, true);
    } else {
        setShown(textMoves_, true);
        setShown(textTimes_, false);
    }
}

void MainMovesTopToolLayer::reloadImageAndFont() {
    unschedule(kBonusKey);
    bonusCandidates_.clear();
    for (int i = 0; i < kGoalSlots; ++i) {
        setShown(goalImages_[i], false);
        setShown(goalLabels_[i], false);
        setText(goalLabels_[i], 0);
        // Slots the next level does not use stay at 0, which the win check counts as fulfilled.
        remaining_[i] = 0;
    }
    for (auto* star : stars_) setShown(star, false);
    showCounter(0);
    if (starBar_) starBar_->setPercent(0);
    setShown(textGoal_, false);
    setShown(fontFront_, false);
    setShown(fontChar_, false);
    setShown(fontBehind_, false);
    won_ = false;
}

void MainMovesTopToolLayer::stopCount(engine::RefPtr<NumberChangeUtils>& running) {
    // A finished action may no longer be attached to its label, so only a running one is stopped.
    // The reference is dropped in both cases.
    if (running && !running->isDone())
        if (engine::Node* label = running->getTarget()) label->stopAction(running.get());
    running.reset(nullptr);
}

void MainMovesTopToolLayer::countLabel(engine::ui::TextBMFont* label,
                                       engine::RefPtr<NumberChangeUtils>& running, int from, int to) {
    if (!label) return;
    // A count still running would write its own, older end value over this one.
    if (running && running->getTarget() == label && !running->isDone()) label->stopAction(running.get());
    // The held reference keeps the action alive after the label has finished with it, so a later
    // isDone call does not touch freed memory.
    running.reset(NumberChangeUtils::createUtils(kCountDuration, from, to));
    if (running) label->runAction(running.get());
}

void MainMovesTopToolLayer::addRemoveObjectScore(const engine::Payload& payload) {
    const int points = static_cast<int>(payload.asInteger());
    // The count starts from the stored score, not from the label, which may still be halfway
    // through an earlier count. Two events of 100 from 0 thus count 0 to 100 and then 100 to 200.
    const int from = score_;
    score_ = sum(score_, points);
    countLabel(fontScore_, scoreCount_, from, score_);
    if (level_ && level_->getTargetType() == kTargetScore) countLabel(fontFront_, frontCount_, from, score_);

    if (!starBar_) return;
    // The fill is read before this event's points are added, so a star lights at the first score
    // event that finds the bar already at its mark. A bar going from 28 to 33 lights the first
    // star at the next event.
    const float fill = starBar_->getPercent();
    static constexpr float kStarFill[3] = {30, 50, 70};
    for (int i = 0; i < 3; ++i)
        if (fill >= kStarFill[i]) setShown(stars_[i], true);

    const std::vector<int> thresholds = level_ ? level_->getStarNums() : std::vector<int>();
    // One percent of the bar is worth d points, chosen so that the third threshold lies at the
    // third star's mark of 70. With a threshold of 7000, d is 100 and 500 points add 5 percent.
    // Without three thresholds, or with a third one below 70, d would be 0 or less and 50 is used,
    // which also avoids a division by zero.
    int d = thresholds.size() > 2 ? thresholds[2] / 70 : 0;
    if (d < 1) d = 50;
    starBar_->setPercent(fill + static_cast<float>(points) / static_cast<float>(d));
}

void MainMovesTopToolLayer::removeSingleObject(const engine::Payload& payload) {
    if (won_ || !level_ || level_->getTargetType() <= kTargetScore) return;
    const char* key = payload.asText();
    if (!key) return;
    for (int i = 0; i < kGoalSlots; ++i) {
        // Slots already at 0 are passed over, so a remaining count never goes negative. The loop
        // does not stop at a match: two slots with the same key both count down.
        if (remaining_[i] <= 0 || !goalImages_[i] || goalImages_[i]->getName() != key) continue;
        // The remaining count is the number of record; the label shows it.
        --remaining_[i];
        setText(goalLabels_[i], remaining_[i]);
    }
}

void MainMovesTopToolLayer::moveAndMinusMovesCounts(const engine::Payload&) {
    if (won_ || lost_ || !level_ || level_->getLevelType() != kLevelMoves) return;
    // The move that takes the counter from 1 to 0 does not lose the level here; the periodic check
    // does, unless another move event arrives first and reaches lose below.
    if (counter_ > 0) {
        showCounter(counter_ - 1);
        return;
    }
    lose();
}

void MainMovesTopToolLayer::timeMinusCounts(float) {
    // The won flag freezes the clock, so during the bonus the seconds are spent by the bonus steps
    // alone. The clock stops at 0 and leaves the loss to the periodic check.
    if (!won_ && counter_ > 0) showCounter(counter_ - 1);
}

void MainMovesTopToolLayer::btnPuasedCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    GameEvents::post(GameEvents::kEnterPuased);
    GameEvents::post(GameEvents::kObjTouchFalse);
}

void MainMovesTopToolLayer::reloadCurrentLevelData(const engine::Payload&) {
    GameEvents::postRecord(GameEvents::kRetartGame, level_);
}

void MainMovesTopToolLayer::stopAllExcuteAction(const engine::Payload&) {
    // After this the check, the clock and the bonus are all gone; only reloadLayerData schedules
    // the check and the clock again.
    unscheduleAllCallbacks();
    stopAllActions();
}

void MainMovesTopToolLayer::lose() {
    // Pausing holds the layer's timers without removing them, so the check cannot report the same
    // loss every 0.2 seconds, and reviveLife can continue with them by resuming.
    pause();
    lost_ = true;
    GameEvents::post(GameEvents::kObjTouchFalse);
    GameEvents::postInteger(GameEvents::kEnterLoseLayer, level_ ? level_->getLevelType() : kLevelMoves);
}

void MainMovesTopToolLayer::gameWinOrLose(float) {
    if (!level_) return;
    // A level already lost can no longer count as won, whatever the score or goals say.
    bool met = !lost_;
    if (level_->getTargetType() == kTargetScore) {
        met = met && score_ >= level_->getPassScore();
    } else {
        for (int r : remaining_) met = met && r == 0;
    }
    // A goal met with the counter at 0 still sets the won flag, and the level is lost all the same.
    if (met) won_ = true;
    if (met && counter_ > 0) {
        GameEvents::post(GameEvents::kObjTouchFalse);
        // The check must stop here, because the bonus brings the counter to 0 and the check would
        // take that for a loss. The first bonus step follows one interval later.
        unschedule(kCheckKey);
        schedule([this](float dt) { passLevelAnimationRemove(dt); }, kBonusInterval, kBonusKey);
        return;
    }
    if (counter_ <= 0) lose();
}

void MainMovesTopToolLayer::passLevelAnimationRemove(float) {
    if (btnPaused_) btnPaused_->setEnabled(false);
    GameEvents::post(GameEvents::kSetBtnEnableFalse);
    // Seeds the generator that lrand48 draws from in takeBonusPieces, so the chosen pieces differ
    // between runs.
    srand48(static_cast<long>(engine::Clock::time()));
    won_ = true;
    bonusCandidates_.clear();

    const int m = counter_;
    int points = 0, left = 0, pieces = 0;
    // A counter no level file reaches; keeps 300 x m inside an int.
    constexpr int kMaxBonusUnits = INT_MAX / kBonusPointsPerStep;
    // Points are computed from the whole counter at each step, while at most three moves are
    // spent. With 5 moves, the first step gives 1500 points, takes three pieces and leaves 2; the
    // second gives 600, takes two and leaves 0.
    if (level_ && level_->getLevelType() == kLevelMoves) {
        points = kBonusPointsPerStep * std::min(m, kMaxBonusUnits);
        if (m > 2) {
            left = m - 3;
            pieces = 3;
        } else if (m > 0) {
            pieces = m;
        }
    } else {
        // Three seconds make one unit. With 20 seconds, the first step gives 6 x 300 = 1800
        // points, takes three pieces and leaves 11; the next gives 900 and leaves 2. Those last 2
        // seconds give no points and no piece, and left keeps its initial 0, so the bonus ends.
        points = std::min(m / 3, kMaxBonusUnits) * kBonusPointsPerStep;
        if (m > 8) {
            left = m - 9;
            pieces = 3;
        } else if (m >= 6) {
            left = m - 6;
            pieces = 2;
        } else if (m >= 3) {
            left = m - 3;
            pieces = 1;
        }
    }
    const int from = score_;
    score_ = sum(score_, points);
    countLabel(fontScore_, scoreCount_, from, score_);
    showCounter(left);
    if (pieces > 0) takeBonusPieces(pieces);

    // With anything left on the counter the timer stays scheduled and the next step goes on from
    // there.
    if (counter_ != 0) return;
    unschedule(kBonusKey);
    // The delay outlasts the one-second wait of the last line clears, and the score is read when
    // the call runs, so points that arrive meanwhile are included in the total. The action belongs
    // to this layer, so stopAllActions at a new level cancels the win.
    runAction(engine::Sequence::create(engine::DelayTime::create(kWinDelay), engine::CallFunc::create([this] {
                                           if (!level_) return;
                                           level_->setTotalScore(score_);
                                           engine::log("totalScore:%i", score_);
                                           GameEvents::postRecord(GameEvents::kEnterWinLayer, level_);
                                       })));
}

void MainMovesTopToolLayer::takeBonusPieces(int pieces) {
    auto* store = Lumo::EntityManager::getEntityManager();
    const int64_t size = store->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        const Lumo::StateComponent* s = Board::state(e);
        // The list is only appended to; the caller empties it before each step, so it holds just
        // the pieces that qualify now.
        if (s && s->state == 0 && s->layer == 0) bonusCandidates_.push_back(static_cast<int32_t>(e));
    }
    if (bonusCandidates_.empty()) return;
    auto* rules = RemoveSystem::getInstance();
    for (int i = 0; i < pieces; ++i) {
        // The empty list was ruled out above, so the modulo is valid. Draws are independent and
        // may hit the same piece twice.
        const int64_t piece = bonusCandidates_[static_cast<size_t>(lrand48()) % bonusCandidates_.size()];
        if (!Board::position(piece)) continue;
        rules->CheckObj(piece, kBonusSkill);
        // The piece is captured by its id and its position is looked up when the delay ends,
        // because it may have moved by then; the line cleared is the one it stands in at that
        // time.
        runAction(engine::Sequence::create(
            engine::DelayTime::create(kBonusClearDelay), engine::CallFunc::create([piece] {
                // The board may have been taken down since.
                if (piece >= static_cast<int64_t>(Lumo::EntityManager::getEntityManager()->getEntitySize()))
                    return;
                if (const Lumo::PositionComponent* p = Board::position(piece))
                    RemoveSystem::getInstance()->ExplodeObjV(p->row, p->col);
            })));
    }
}

void MainMovesTopToolLayer::reviveLife(const engine::Payload&) {
    // Only a lost level is revived; a stray revive in play or in the bonus would undo the level end.
    if (!lost_) return;
    resume();
    GameEvents::post(GameEvents::kCloseLoseLayer);
    GameEvents::post(GameEvents::kObjTouchTrue);
    // The counter must be above 0 again before the resumed check next runs, or the level would be
    // lost at once.
    showCounter(level_ && level_->getLevelType() == kLevelTimed ? kReviveSeconds : kReviveMoves);
    won_ = lost_ = false;
}
