// The booster bar: the first-start grant, selecting with real taps, the board's report of a used booster,
// the bonus switching the buttons off, and stored counts that cannot be used.
#include <string>
#include <vector>

#include "GameCodes.h"
#include "GameEvents.h"
#include "LayerTestSupport.h"
#include "PlayerToolsLayer.h"

using engine::ui::Button;
using engine::ui::Text;

namespace {
// The order (wave, bomb, ball) matches the one in texts(), so a failing index means the same
// booster in both.
const char* const kButtonNames[3] = {"btn_impact_wave", "btn_bomb", "btn_color_ball"};
}

// Tests act on the bar in three ways: taps on named buttons, events posted through GameEvents, and
// values written to the settings store. They read the outcome from the three count texts, the
// running pulse, the posted "USEDSKILL" events and the log lines.
class BoosterBarTest : public LayerTest {
protected:
    // The bar as a level start leaves it: created, filled and shown.
    PlayerToolsLayer* openBar() {
        // Each call adds one more bar to the scene. Tests that open a bar per case remove it at
        // the end of the case, so the next taps and events are meant for a single bar.
        auto* bar = PlayerToolsLayer::createLayer();
        scene_->addChild(bar, 2988);
        bar->reloadLayerData();
        bar->setVisible(true);
        return bar;
    }
    void setCounts(int wave, int bomb, int ball) {
        // With the flag already false, opening the bar skips the grant, which would otherwise
        // replace these counts with 1, 1, 1.
        store()->setBoolForKey("FIRSTENTERGAME", false);
        store()->setIntegerForKey("SKILL_IMPACT_WAVE", wave);
        store()->setIntegerForKey("SKILL_BOMB", bomb);
        store()->setIntegerForKey("SKILL_COLOR_BALL", ball);
    }
    static std::vector<std::string> texts(const engine::Node* bar) {
        std::vector<std::string> out;
        for (const char* n : {"textImpactWave", "textBomb", "textColorBall"}) {
            auto* t = widget<Text>(bar, n);
            // A widget that is not found becomes a readable entry, so the comparison fails with a
            // message instead of dereferencing null.
            out.push_back(t ? t->getString() : "<missing>");
        }
        return out;
    }
    static bool pulsing(const engine::Node* bar, const char* name) {
        // The pulse is an action running on the button itself, so a count above 0 means selected.
        // The name must belong to an existing button, because the lookup result is used directly.
        return widget<Button>(bar, name)->getNumberOfRunningActions() > 0;
    }
    static float scaleOf(const engine::Node* bar, const char* name) {
        return widget<Button>(bar, name)->getScale();
    }
};

TEST_F(BoosterBarTest, TheFirstStartGrantsOneOfEachOnlyOnce) {
    auto* bar = openBar();
    EXPECT_TRUE(store()->hasKey("FIRSTENTERGAME"));
    EXPECT_FALSE(store()->getBoolForKey("FIRSTENTERGAME", true));
    EXPECT_EQ(texts(bar), (std::vector<std::string>{"1", "1", "1"}));
    // On disk, as after a restart.
    engine::SettingsStore::setDirectory(dataDir_);
    // The test calls no flush() before the store is set up again, so the grant must reach the file
    // without the caller's help.
    EXPECT_FALSE(store()->getBoolForKey("FIRSTENTERGAME", true));
    EXPECT_EQ(store()->getIntegerForKey("SKILL_COLOR_BALL"), 1);

    // A later start keeps what the player has.
    store()->setIntegerForKey("SKILL_BOMB", 4);
    // Zero is the telling value: a later start must go by the flag and not refill a booster that
    // has run out. Wave still has the 1 from the grant, which gives 1, 4, 0.
    store()->setIntegerForKey("SKILL_COLOR_BALL", 0);
    auto* again = openBar();
    EXPECT_EQ(texts(again), (std::vector<std::string>{"1", "4", "0"}));
}

TEST_F(BoosterBarTest, SelectingMovingAndDeselectingPostTheSelection) {
    setCounts(2, 2, 2);
    auto* bar = openBar();
    tapWidget(bar, "btn_impact_wave");
    EXPECT_EQ(bar->getSelected(), PlayerToolsLayer::BTN_IMPACT_WAVE);
    frames(10);
    EXPECT_GT(scaleOf(bar, "btn_impact_wave"), 1.05f) << "the selected button pulses";

    tapWidget(bar, "btn_bomb");
    // Moving the selection must both stop the old pulse and reset the scale, or the button would
    // stay at whatever size the pulse had reached.
    EXPECT_FALSE(pulsing(bar, "btn_impact_wave"));
    EXPECT_FLOAT_EQ(scaleOf(bar, "btn_impact_wave"), 1.0f);
    EXPECT_TRUE(pulsing(bar, "btn_bomb"));

    tapWidget(bar, "btn_bomb");
    EXPECT_FALSE(pulsing(bar, "btn_bomb"));
    EXPECT_FLOAT_EQ(scaleOf(bar, "btn_bomb"), 1.0f);
    EXPECT_EQ(bar->getSelected(), 0);

    tapWidget(bar, "btn_color_ball");
    // A few frames let the pulse change the scale, so the check for exactly 1 after the second tap
    // tests a real reset.
    frames(5);
    tapWidget(bar, "btn_color_ball");
    EXPECT_FLOAT_EQ(scaleOf(bar, "btn_color_ball"), 1.0f);
    // Five taps give five posts. Moving from wave to bomb posts only the bomb, with no "none" in
    // between; a second tap on the selected button posts "none".
    EXPECT_EQ(integersOf("USEDSKILL"), (std::vector<intptr_t>{kBoosterImpactWave, kBoosterBomb, kBoosterNone,
                                                              kBoosterColourBall, kBoosterNone}));
    EXPECT_EQ(texts(bar), (std::vector<std::string>{"2", "2", "2"})) << "selecting uses nothing";
}

TEST_F(BoosterBarTest, AUsedBoosterCountsDownAndClearsTheSelection) {
    setCounts(1, 2, 1);
    auto* bar = openBar();
    GameEvents::post(GameEvents::kSkillFinished);  // nothing selected: nothing used
    EXPECT_EQ(texts(bar), (std::vector<std::string>{"1", "2", "1"}));

    tapWidget(bar, "btn_bomb");
    // The event is posted without naming a booster, so the bar lowers the count of the one it has
    // selected: bomb goes from 2 to 1.
    GameEvents::post(GameEvents::kSkillFinished);
    EXPECT_EQ(store()->getIntegerForKey("SKILL_BOMB"), 1);
    EXPECT_EQ(texts(bar), (std::vector<std::string>{"1", "1", "1"}));
    EXPECT_EQ(bar->getSelected(), 0);
    EXPECT_FALSE(pulsing(bar, "btn_bomb"));
    EXPECT_FLOAT_EQ(scaleOf(bar, "btn_bomb"), 1.0f);

    // The last one goes; then the button does nothing.
    tapWidget(bar, "btn_bomb");
    GameEvents::post(GameEvents::kSkillFinished);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store()->getIntegerForKey("SKILL_BOMB", -1), 0);
    posted_.clear();
    tapWidget(bar, "btn_bomb");
    EXPECT_EQ(bar->getSelected(), 0);
    EXPECT_FALSE(pulsing(bar, "btn_bomb"));
    EXPECT_TRUE(postsOf("USEDSKILL").empty());
}

TEST_F(BoosterBarTest, TheBonusSwitchesTheButtonsOffUntilTheNextLevel) {
    setCounts(3, 3, 3);
    auto* bar = openBar();
    tapWidget(bar, "btn_color_ball");
    GameEvents::post(GameEvents::kSetBtnEnableFalse);
    for (const char* name : kButtonNames) EXPECT_FALSE(widget<Button>(bar, name)->isEnabled()) << name;
    EXPECT_EQ(bar->getSelected(), PlayerToolsLayer::BTN_COLOR_BALL) << "the selection stays";
    EXPECT_TRUE(pulsing(bar, "btn_color_ball"));
    posted_.clear();
    tapWidget(bar, "btn_bomb");
    EXPECT_TRUE(postsOf("USEDSKILL").empty());

    // The next level start clears the selection and enables them again.
    bar->reloadLayerData();
    for (const char* name : kButtonNames) EXPECT_TRUE(widget<Button>(bar, name)->isEnabled()) << name;
    EXPECT_EQ(bar->getSelected(), 0);
    EXPECT_FLOAT_EQ(scaleOf(bar, "btn_color_ball"), 1.0f);
    tapWidget(bar, "btn_bomb");
    // The list was cleared while the buttons were off, so a single entry also shows that the
    // reload posted no selection of its own.
    EXPECT_EQ(integersOf("USEDSKILL"), (std::vector<intptr_t>{kBoosterBomb}));
}

TEST_F(BoosterBarTest, BadStoredCountsReadAsNoneWithOneLineAndStayStored) {
    struct Case {
        const char* why;
        void (*set)(engine::SettingsStore*);
    };
    const Case cases[] = {
        {"below 0", [](engine::SettingsStore* s) { s->setIntegerForKey("SKILL_BOMB", -3); }},
        {"a text", [](engine::SettingsStore* s) { s->setStringForKey("SKILL_BOMB", "two"); }},
        {"a number with a fraction", [](engine::SettingsStore* s) { s->setFloatForKey("SKILL_BOMB", 2.5f); }},
    };
    for (const auto& c : cases) {
        // Valid counts come first and the case then overwrites only the bomb, so the two 1s show
        // that one bad value does not affect its neighbours.
        setCounts(1, 0, 1);
        c.set(store());
        store()->flush();
        const std::string before = testsupport::readFile(store()->filePath());
        logLines_.clear();
        posted_.clear();
        auto* bar = openBar();
        bar->reloadLayerData();  // every level start reads the counts again
        EXPECT_EQ(texts(bar), (std::vector<std::string>{"1", "0", "1"})) << c.why;
        tapWidget(bar, "btn_bomb");
        EXPECT_TRUE(postsOf("USEDSKILL").empty()) << c.why;
        // The tap selected nothing, so this report must not lower the bad value: -3 has to stay -3
        // in the file.
        GameEvents::post(GameEvents::kSkillFinished);
        store()->flush();
        EXPECT_EQ(testsupport::readFile(store()->filePath()), before) << c.why << ": nothing rewritten";
        // The counts were read at least twice, by openBar() and by the extra reload, yet the bad
        // value may be logged only once.
        ASSERT_EQ(logLines_.size(), 1u) << c.why;
        EXPECT_NE(logLines_[0].find("SKILL_BOMB"), std::string::npos) << logLines_[0];
        scene_->removeChild(bar);
    }
}

// The flag as a player's file may hold it: null and arrays were dropped at load, so the flag read as
// absent and the grant overwrote the counts.
TEST_F(BoosterBarTest, AFirstStartFlagOfTheWrongTypeGrantsNothing) {
    for (const char* flag : {"\"yes\"", "null", "[false]"}) {
        SCOPED_TRACE(flag);
        // The file is written as raw JSON to put null and an array under the flag, and the store
        // is then pointed at the directory again to load it.
        testsupport::writeFile(dataDir_ + "/settings.json",
                               std::string("{\"FIRSTENTERGAME\": ") + flag + ", \"SKILL_IMPACT_WAVE\": 7}");
        engine::SettingsStore::setDirectory(dataDir_);
        logLines_.clear();
        auto* bar = openBar();
        // The stored 7 is kept and the two absent counts read as 0; a grant would have shown 1 for
        // them.
        EXPECT_EQ(texts(bar), (std::vector<std::string>{"7", "0", "0"}));
        EXPECT_EQ(testsupport::readFile(dataDir_ + "/settings.json"),
                  std::string("{\"FIRSTENTERGAME\": ") + flag + ", \"SKILL_IMPACT_WAVE\": 7}")
            << "nothing written";
        ASSERT_EQ(logLines_.size(), 1u);
        EXPECT_NE(logLines_[0].find("FIRSTENTERGAME"), std::string::npos) << logLines_[0];
        scene_->removeChild(bar);
    }
}
