// The idle hint: after five quiet seconds the greedy move's two pieces pulse, and anything that ends the
// quiet puts them back at their normal scale; the hint never shows in the game's trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "GameScene.h"
#include "IdleHint.h"
#include "e2e/BinaryRun.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Scene.h"

namespace {

constexpr int kFps = 60;

// One useful swap, (0, 2) down: A A A in row 1; ice "Q" drops in, so nothing else ever matches.
const std::vector<std::string> kBoard = {
    "B C A F B",  //
    "C A E A C",  //
    "E F B C E",  //
    "F B C E F",  //
    "B C Q F B",  //
};

std::string root() {
    return GameHarness::makeAssetRootFromText({{1, textLevel(kBoard)}});
}

IdleHint* hint() {
    for (engine::Node* child : engine::Director::getInstance()->getRunningScene()->getChildren())
        if (auto* game = dynamic_cast<GameScene*>(child)) return game->getIdleHint();
    return nullptr;
}

// Each piece's node scale over its normal one.
std::vector<float> relativeScales() {
    std::vector<float> out;
    for (const auto& [r, row] : db()->objGrid) {
        for (const auto& [c, e] : row) {
            auto* render = Board::render(e);
            if (render && render->node) out.push_back(render->node->getScale() / render->scale);
        }
    }
    return out;
}

bool allNormal() {
    const std::vector<float> s = relativeScales();
    return std::all_of(s.begin(), s.end(), [](float f) { return f == 1.0f; });
}

float scaleOf(int64_t e) {
    auto* render = Board::render(e);
    return render->node->getScale() / render->scale;
}

class IdleHintTest : public ::testing::Test {
protected:
    // The runner's switch is read when the game scene is made, so it is set before the harness.
    explicit IdleHintTest(bool allowed = true) : allowed_((IdleHint::setAllowed(allowed), allowed)) {}
    ~IdleHintTest() override { IdleHint::setAllowed(false); }
    void SetUp() override {
        h.startLevel(1);
        ASSERT_TRUE(h.runUntilStill());
        h.clearEvents();
    }
    bool allowed_;
    GameHarness h{root()};
};

TEST_F(IdleHintTest, AfterFiveQuietSecondsTheGreedyMovePulsesUntilTheNextTouch) {
    const int64_t dragged = h.piece(0, 2), onto = h.piece(1, 2);
    h.step(5 * kFps - 10);
    ASSERT_NE(hint(), nullptr);
    EXPECT_FALSE(hint()->isShowing());
    EXPECT_TRUE(allNormal());

    h.step(20);
    ASSERT_TRUE(hint()->isShowing());
    EXPECT_EQ(hint()->firstPiece(), dragged);
    EXPECT_EQ(hint()->secondPiece(), onto);
    // Over two pulses: both swell to the top and come back, together; nothing else moves.
    float low = 2, high = 0;
    for (int f = 0; f < 2 * IdleHint::kPulseSeconds * kFps; ++f) {
        h.step();
        EXPECT_FLOAT_EQ(scaleOf(dragged), scaleOf(onto));
        low = std::min(low, scaleOf(dragged)), high = std::max(high, scaleOf(dragged));
        const std::vector<float> s = relativeScales();
        EXPECT_EQ(std::count_if(s.begin(), s.end(), [](float x) { return x != 1.0f; }),
                  scaleOf(dragged) == 1.0f ? 0 : 2);
    }
    EXPECT_LT(low, 1.01f);
    EXPECT_GT(high, IdleHint::kPulseScale - 0.01f);
    EXPECT_LE(high, IdleHint::kPulseScale);
    EXPECT_TRUE(h.events().empty()) << "the hint posted " << h.events().front().name;

    // A touch that does nothing on the board still ends the hint, and the quiet starts over.
    while (scaleOf(dragged) < 1.05f) h.step();
    h.touchDown(4, 4);
    EXPECT_FALSE(hint()->isShowing());
    EXPECT_TRUE(allNormal());
    h.step();
    EXPECT_TRUE(allNormal()) << "scale restored for good";
    h.step(5 * kFps - 10);
    EXPECT_FALSE(hint()->isShowing());
    h.step(20);
    EXPECT_TRUE(hint()->isShowing());
}

TEST_F(IdleHintTest, EndsWhenTouchesGoOffOrTheBoardMovesOrGoes) {
    struct Case {
        const char* what;
        void (*end)(GameHarness&);
        bool comesBack;  // after five more quiet seconds, as things then are
    } cases[] = {
        {"touches go off", [](GameHarness&) { GameEvents::post(GameEvents::kObjTouchFalse); }, false},
        // The hinted swap played: the row of three goes, the board moves, and no useful move is left.
        {"the board moves", [](GameHarness& g) { g.swap(0, 2, 1, 2); }, false},
        {"the level is built again", [](GameHarness& g) { g.restartLevel(1); }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        h.restartLevel(1);
        ASSERT_TRUE(h.runUntilStill());
        h.step(5 * kFps + 10);
        ASSERT_TRUE(hint()->isShowing());
        k.end(h);
        h.step();
        EXPECT_FALSE(hint()->isShowing());
        EXPECT_TRUE(allNormal());
        h.runUntilStill();
        h.step(6 * kFps);
        EXPECT_EQ(hint()->isShowing(), k.comesBack);
        if (!k.comesBack) {
            EXPECT_TRUE(allNormal());
        }
    }
}

TEST_F(IdleHintTest, AFingerRestingOnTheScreenKeepsItAway) {
    auto* touch = engine::TouchDispatcher::getInstance();
    const engine::Vec2 at = db()->getPosByRowCol(4, 4);
    touch->touchBegan(at);
    h.step(7 * kFps);
    EXPECT_FALSE(hint()->isShowing());
    EXPECT_TRUE(allNormal());
    // Lifted, the quiet counts from then.
    touch->touchEnded(at);
    h.step(5 * kFps - 10);
    EXPECT_FALSE(hint()->isShowing());
    h.step(20);
    EXPECT_TRUE(hint()->isShowing());
}

// Off, and a value of another type (a hand edit such as 0 meant off too): no hint, the latter said once.
TEST_F(IdleHintTest, TheSettingTurnsItOff) {
    auto* store = engine::SettingsStore::getInstance();
    const struct {
        const char* what;
        void (*set)(engine::SettingsStore*);
        size_t lines;
    } cases[] = {
        {"false", [](engine::SettingsStore* s) { s->setBoolForKey(IdleHint::kSettingKey, false); }, 0},
        {"an integer", [](engine::SettingsStore* s) { s->setIntegerForKey(IdleHint::kSettingKey, 0); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        engine::setLogSink([&lines](const std::string& l) {
            if (l.find(IdleHint::kSettingKey) != std::string::npos) lines.push_back(l);
        });
        c.set(store);
        h.restartLevel(1);
        ASSERT_TRUE(h.runUntilStill());
        h.step(7 * kFps);
        EXPECT_FALSE(hint()->isShowing());
        EXPECT_TRUE(allNormal());
        h.restartLevel(1);
        ASSERT_TRUE(h.runUntilStill());
        h.step(7 * kFps);
        engine::setLogSink(nullptr);
        EXPECT_EQ(lines.size(), c.lines);
    }
}

class IdleHintOffTest : public IdleHintTest {
protected:
    IdleHintOffTest() : IdleHintTest(false) {}
};

TEST_F(IdleHintOffTest, NotAllowedNothingPulses) {
    h.step(7 * kFps);
    EXPECT_EQ(hint(), nullptr);
    EXPECT_TRUE(allNormal());
}

// The same scripted play, with the hint showing through long pauses and without it, leaves the same trace
// and the same board: the hint reads no random number and changes nothing the rules read.
TEST(IdleHintRunTest, TraceIsTheSameWithAndWithoutHint) {
    SKIP_WITHOUT_PROGRAMS();
    const std::string assets = VANTREL_ASSETS;
    const std::string script =
        "wait-idle\n"
        "at 400 swap 4 4 4 5\n"
        "wait-idle\n"
        "at 360 swap 6 2 7 2\n"
        "wait-idle\n"
        "at 420 swap 2 6 2 7\n"
        "wait-idle\n";
    const GameRun plain = runBinary(assets, 1, 11, script);
    const GameRun hinted = runBinary(assets, 1, 11, script, "--hint");
    ASSERT_EQ(plain.status, 0) << plain.output;
    ASSERT_EQ(hinted.status, 0) << hinted.output;
    ASSERT_EQ(std::count(plain.events.begin(), plain.events.end(), "moveObjectNotify"), 3);
    EXPECT_EQ(plain.trace, hinted.trace);
    ASSERT_TRUE(plain.dump.IsObject() && hinted.dump.IsObject());
    EXPECT_TRUE(plain.dump["cells"] == hinted.dump["cells"]);
}

}  // namespace
