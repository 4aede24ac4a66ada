// The level end: the win-or-lose check, the end-of-level bonus with its timing and points, the win event
// with the total score, and the revive of a lost level.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "BoardAccess.h"
#include "EntityManager.h"
#include "GameEvents.h"
#include "HudSupport.h"
#include "LoseLayer.h"
#include "engine/runtime/TouchDispatcher.h"

namespace {

void score(int points) {
    GameEvents::postInteger(GameEvents::kRemoveObjectAddScore, points);
}
void move() {
    GameEvents::post(GameEvents::kMoveObjectNotify);
}
void revive() {
    GameEvents::post(GameEvents::kReviveLife);
}

// The pieces that are row clearers now.
std::set<int64_t> rowClearers() {
    auto* store = Lumo::EntityManager::getEntityManager();
    std::set<int64_t> out;
    for (int64_t e = 0; e < static_cast<int64_t>(store->getEntitySize()); ++e) {
        auto* s = Board::state(e);
        auto* k = Board::skill(e);
        if (s && k && s->layer == 0 && k->skillType == kSkillRow) out.insert(e);
    }
    return out;
}

// How many pieces became row clearers since `before`.
int newClearers(const std::set<int64_t>& before) {
    int n = 0;
    for (int64_t e : rowClearers()) n += before.count(e) == 0;
    return n;
}

}  // namespace

class LevelEnd : public HudTest {
protected:
    // Steps frame by frame until the event is recorded; the frames it took, or -1 after maxFrames.
    int framesUntil(const std::string& event, int maxFrames = 20 * kFramesPerSecond) {
        const int before = game_->count(event);
        for (int i = 1; i <= maxFrames; ++i) {
            frames(1);
            if (game_->count(event) > before) return i;
        }
        return -1;
    }
    std::vector<std::string> lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : logs_.lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// One frame either way: scheduled intervals meet frame boundaries.
#define EXPECT_ABOUT_FRAMES(actual, seconds) EXPECT_NEAR((actual), (seconds)*kFramesPerSecond, 1.5)

TEST_F(LevelEnd, AScoreLevelReachedWithMovesLeftRunsTheBonusThenPostsTheWin) {
    start("hud_score");  // 4 moves, pass score 1000
    score(1000);
    EXPECT_ABOUT_FRAMES(framesUntil("objTouchFalse"), 0.2);
    EXPECT_TRUE(hud_->isWon());

    struct Step {
        int points;
        const char* counter;
        int pieces;
    };
    // 4 moves left: 1200 points and 3 pieces, then 300 and the last piece.
    const Step steps[] = {{1200, "1", 3}, {300, "0", 1}};
    int bonus = 0;
    for (const Step& s : steps) {
        const std::set<int64_t> clearers = rowClearers();
        EXPECT_ABOUT_FRAMES(framesUntil("SETBTNENABLEFALSE"), 2.8);
        bonus += s.points;
        // Every point the board posted, and the bonus: exact, whatever the board did meanwhile.
        EXPECT_EQ(hud_->getScore(), postedPoints() + bonus);
        EXPECT_EQ(text("fontLabel_moves"), s.counter);
        EXPECT_FALSE(widget("btn_paused")->isEnabled());
        // The same piece may be picked twice.
        EXPECT_GE(newClearers(clearers), 1);
        EXPECT_LE(newClearers(clearers), s.pieces);
    }
    // The marked pieces have cleared their lines, scoring as usual.
    EXPECT_GT(game_->count("removeSingleObject"), 0);
    EXPECT_GT(postedPoints(), 1000);
    EXPECT_ABOUT_FRAMES(framesUntil("enterWinLayer"), 3.8);
    EXPECT_EQ(game_->count("SETBTNENABLEFALSE"), 2);

    const int total = postedPoints() + 1200 + 300;
    EXPECT_EQ(level_->getTotalScore(), total);
    EXPECT_EQ(lines("totalScore:"), std::vector<std::string>{"totalScore:" + std::to_string(total)});
    EXPECT_EQ(text("fontLabel_score"), std::to_string(total));
}

TEST_F(LevelEnd, ATimedLevelTurnsSecondsIntoPointsThreeAtATime) {
    start("hud_timed");  // 7 seconds
    score(1000);
    ASSERT_GT(framesUntil("objTouchFalse"), 0);
    // 7 seconds: 600 points, shows 1, two pieces; then 0 points, shows 0, no piece.
    std::set<int64_t> clearers = rowClearers();
    ASSERT_GT(framesUntil("SETBTNENABLEFALSE"), 0);
    EXPECT_EQ(hud_->getScore(), postedPoints() + 600);
    EXPECT_EQ(text("fontLabel_moves"), "1");
    EXPECT_GE(newClearers(clearers), 1);
    EXPECT_LE(newClearers(clearers), 2);
    seconds(1.2);
    clearers = rowClearers();
    ASSERT_GT(framesUntil("SETBTNENABLEFALSE"), 0);
    EXPECT_EQ(hud_->getScore(), postedPoints() + 600);
    EXPECT_EQ(text("fontLabel_moves"), "0");
    EXPECT_EQ(newClearers(clearers), 0);
    EXPECT_ABOUT_FRAMES(framesUntil("enterWinLayer"), 3.8);
    EXPECT_EQ(level_->getTotalScore(), postedPoints() + 600);
}

TEST_F(LevelEnd, ATimedBonusStepAtEachBandsLowerEdgeTakesThatWholeBand) {
    struct Edge {
        int seconds;  // left at the win
        int points;
        int pieces;
    };
    // Each edge empties the counter in one step; one second less would fall into the band below.
    for (const Edge& e : {Edge{9, 900, 3}, Edge{6, 600, 2}, Edge{3, 300, 1}}) {
        SCOPED_TRACE(e.seconds);
        // A level number of its own per edge: the prepared roots must not be shared.
        start("hud_timed", 40 + e.seconds, [&](const std::string& root) {
            const std::string file = root + "/Level/" + std::to_string(40 + e.seconds) + ".json";
            std::string json = testsupport::readFile(file);
            const std::string from = "\"levelCondition\": 7";
            ASSERT_NE(json.find(from), std::string::npos);
            json.replace(json.find(from), from.size(), "\"levelCondition\": " + std::to_string(e.seconds));
            testsupport::writeFile(file, json);
        });
        ASSERT_EQ(text("fontLabel_moves"), std::to_string(e.seconds));
        score(1000);
        ASSERT_GT(framesUntil("objTouchFalse"), 0);
        const std::set<int64_t> clearers = rowClearers();
        ASSERT_GT(framesUntil("SETBTNENABLEFALSE"), 0);
        EXPECT_EQ(hud_->getScore(), postedPoints() + e.points);
        EXPECT_EQ(text("fontLabel_moves"), "0");
        // The same piece may be picked twice.
        EXPECT_GE(newClearers(clearers), 1);
        EXPECT_LE(newClearers(clearers), e.pieces);
        EXPECT_ABOUT_FRAMES(framesUntil("enterWinLayer"), 3.8);
        EXPECT_EQ(game_->count("SETBTNENABLEFALSE"), 1);
    }
}

TEST_F(LevelEnd, ALevelIsLostWhenItsCounterReachesZeroAndARevivePlaysOn) {
    struct Row {
        const char* level;
        const char* type;     // payload of the lose event
        const char* revived;  // the counter after the revive
    };
    for (const Row& r : {Row{"hud_score", "1", "5"}, Row{"hud_timed", "2", "15"}}) {
        SCOPED_TRACE(r.level);
        start(r.level);
        if (std::string(r.type) == "1")
            for (int i = 0; i < 4; ++i) move();
        ASSERT_GT(framesUntil("enterLoseLayer"), 0);
        EXPECT_EQ(text("fontLabel_moves"), "0");
        EXPECT_EQ(game_->count("enterLoseLayer", r.type), 1);
        EXPECT_EQ(eventNames(game_->events().size() - 2),
                  (std::vector<std::string>{"objTouchFalse", "enterLoseLayer"}));
        EXPECT_TRUE(hud_->isLost());

        // While lost, reaching the score does not win, and the paused check does not lose again.
        score(5000);
        seconds(1);
        EXPECT_FALSE(hud_->isWon());
        EXPECT_EQ(game_->count("enterLoseLayer"), 1);

        game_->clearEvents();
        revive();
        EXPECT_EQ(eventNames(), (std::vector<std::string>{"REVIVELIFE", "CLOSELOSELAYER", "objTouchTrue"}));
        EXPECT_EQ(text("fontLabel_moves"), r.revived);
        EXPECT_FALSE(hud_->isLost());
        // The goal was met meanwhile: the next check starts the bonus.
        EXPECT_ABOUT_FRAMES(framesUntil("objTouchFalse"), 0.2);
        EXPECT_TRUE(hud_->isWon());
    }
}

TEST_F(LevelEnd, ASecondLossAfterAReviveIsRevivedAgainFromTheReshownDialog) {
    start("hud_score");  // 4 moves; a revive gives 5
    LoseLayer* lose = runningGUISystem()->getLoseLayer();
    ASSERT_NE(lose, nullptr);
    for (int loss = 1; loss <= 2; ++loss) {
        SCOPED_TRACE(loss);
        for (int i = 0; i < (loss == 1 ? 4 : 5); ++i) move();
        ASSERT_GT(framesUntil("enterLoseLayer"), 0);
        seconds(1);  // the dialog drops in and rests
        ASSERT_TRUE(lose->isVisible());
        // A finger on the dialog's revive button, through the touch dispatch.
        auto* revive = engine::ui::findWidget<engine::ui::Widget>(lose, "btn_next");
        ASSERT_NE(revive, nullptr);
        auto* touch = engine::TouchDispatcher::getInstance();
        touch->touchBegan(revive->getWorldCenter());
        touch->touchEnded(revive->getWorldCenter());
        EXPECT_EQ(game_->count("REVIVELIFE"), loss);
        EXPECT_EQ(game_->count("CLOSELOSELAYER"), loss);
        EXPECT_EQ(text("fontLabel_moves"), "5");
        EXPECT_FALSE(hud_->isLost());
        seconds(1);
        EXPECT_FALSE(lose->isVisible());
    }
}

TEST_F(LevelEnd, AReviveTurnsTheBoardsTouchesBackOnAndTheClockCountsAgain) {
    start("hud_timed");
    ASSERT_GT(framesUntil("enterLoseLayer"), 0);
    ASSERT_TRUE(game_->runUntilStill());
    game_->swap(0, 0, 0, 1);
    EXPECT_EQ(game_->count("moveObjectNotify"), 0);  // touches are off while lost

    revive();
    ASSERT_TRUE(game_->runUntilStill());
    game_->swap(0, 0, 0, 1);
    EXPECT_EQ(game_->count("moveObjectNotify"), 1);
    EXPECT_EQ(text("fontLabel_moves"), "15");
    seconds(1.05);
    EXPECT_EQ(text("fontLabel_moves"), "14");
}

TEST_F(LevelEnd, AMoveWithTheCounterAtZeroLosesAtOnce) {
    start("hud_collect2");  // 10 moves, A: 3, T: 2
    // Keep the check from finding the counter at 0 first.
    GameEvents::post(GameEvents::kStopAllExcuteAction);
    for (int i = 0; i < 10; ++i) move();
    EXPECT_EQ(game_->count("enterLoseLayer"), 0);
    const size_t mark = game_->events().size();
    move();
    EXPECT_EQ(eventNames(mark),
              (std::vector<std::string>{"moveObjectNotify", "objTouchFalse", "enterLoseLayer"}));
    EXPECT_EQ(game_->count("enterLoseLayer", "1"), 1);
    move();  // already lost
    EXPECT_EQ(game_->count("enterLoseLayer"), 1);
}

TEST_F(LevelEnd, ACollectionGoalMetAtZeroMovesIsLostUntilRevived) {
    start("hud_collect2");
    for (int i = 0; i < 10; ++i) move();
    for (const char* key : {"A", "A", "A", "T", "T"})
        GameEvents::postText(GameEvents::kRemoveSingleObject, key);
    ASSERT_GT(framesUntil("enterLoseLayer"), 0);
    // The check sets the won flag for the met goal before it finds the counter at 0.
    EXPECT_TRUE(hud_->isWon());
    EXPECT_TRUE(hud_->isLost());
    revive();
    EXPECT_FALSE(hud_->isWon());
    EXPECT_EQ(text("fontLabel_moves"), "5");
    EXPECT_ABOUT_FRAMES(framesUntil("objTouchFalse"), 0.2);
    EXPECT_TRUE(hud_->isWon());
    EXPECT_ABOUT_FRAMES(framesUntil("SETBTNENABLEFALSE"), 2.8);
    EXPECT_EQ(text("fontLabel_moves"), "2");
}

TEST_F(LevelEnd, AReviveOutsideALossChangesNothing) {
    start("hud_score");
    move();
    revive();
    EXPECT_EQ(text("fontLabel_moves"), "3");
    EXPECT_EQ(game_->count("CLOSELOSELAYER"), 0);

    score(1000);
    ASSERT_GT(framesUntil("objTouchFalse"), 0);
    revive();  // during the bonus
    EXPECT_TRUE(hud_->isWon());
    EXPECT_EQ(game_->count("objTouchTrue"), 1);  // the level start's only
    EXPECT_EQ(text("fontLabel_moves"), "3");
}

TEST_F(LevelEnd, ARestartDropsTheBonusOfTheLevelBefore) {
    start("hud_score");
    score(1000);
    ASSERT_GT(framesUntil("SETBTNENABLEFALSE"), 0);  // pieces marked, their line clears pending
    hud_->reloadLayerData(level_.get());
    EXPECT_TRUE(widget("btn_paused")->isEnabled());
    game_->clearEvents();
    seconds(12);
    EXPECT_EQ(game_->count("enterWinLayer"), 0);
    EXPECT_EQ(game_->count("SETBTNENABLEFALSE"), 0);
    EXPECT_EQ(text("fontLabel_moves"), "4");
}
