#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GUISystem.h"
#include "GameHarness.h"
#include "GameRunner.h"
#include "LevelJsonData.h"
#include "LevelJsonFileLoader.h"
#include "MainMovesTopToolLayer.h"
#include "data/DataTest.h"
#include "engine/core/Ref.h"
#include "engine/ui/UI.h"

// A fixture level running in the whole game, headless, with the HUD made and added as the screen flow
// does (visible, then reloadLayerData). Events and log lines are recorded.
class HudTest : public testsupport::Test {
protected:
    static constexpr int kFramesPerSecond = 60;

    void TearDown() override {
        game_.reset();
        testsupport::Test::TearDown();
    }

    // Starts the fixture level "levels/<name>.json" as level `number`; the HUD is loaded with its record.
    // A level started before is stopped first. Asset roots are shared by the tests that ask for the same
    // levels: one that `prepare` changes needs a level number no other test uses.
    void start(const std::string& name, int number = 1,
               const std::function<void(const std::string& root)>& prepare = {}) {
        game_.reset();
        const std::string root = GameHarness::makeAssetRoot({{number, fixture("levels", name)}});
        if (prepare) prepare(root);
        game_ = std::make_unique<GameHarness>(root);
        game_->startLevel(number);
        level_.reset(LevelJsonFileLoader::getInstance()->getJsonData(number));
        ASSERT_TRUE(level_) << name;
        // The screen flow's own HUD: a second one would answer every event too.
        hud_ = runningGUISystem()->getTopToolLayer();
        ASSERT_TRUE(hud_);
        game_->clearEvents();
        hud_->setVisible(true);
        hud_->reloadLayerData(level_.get());
    }

    void frames(int n) { game_->step(n); }
    void seconds(double s) { game_->step(static_cast<int>(std::lround(s * kFramesPerSecond))); }

    template <class T = engine::ui::Widget>
    T* widget(const std::string& name) const {
        return engine::ui::findWidget<T>(hud_, name);
    }
    std::string text(const std::string& label) const {
        auto* w = widget<engine::ui::TextBMFont>(label);
        return w ? w->getString() : "<missing " + label + ">";
    }
    bool shown(const std::string& name) const {
        auto* n = hud_->findDescendantByName(name);
        return n && n->isVisible();
    }

    // The names of the recorded events, in order, from the index on.
    std::vector<std::string> eventNames(size_t from = 0) const {
        std::vector<std::string> out;
        for (size_t i = from; i < game_->events().size(); ++i) out.push_back(game_->events()[i].name);
        return out;
    }
    // Sum of the points of every score event recorded.
    int postedPoints() const {
        int sum = 0;
        for (int points : game_->scores()) sum += points;
        return sum;
    }

    datatest::LogCapture logs_;
    std::unique_ptr<GameHarness> game_;
    engine::RefPtr<LevelJsonData> level_;
    MainMovesTopToolLayer* hud_ = nullptr;
};
