#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/services/NotificationCenter.h"
#include "engine/ui/UI.h"
#include "ui/UiTestSupport.h"

// Screens and dialogs on the shipped scene files in a running scene, the settings store in a fresh data
// directory, and every game event posted meanwhile.
class LayerTest : public UiTest {
protected:
    struct Posted {
        std::string name;
        engine::Payload payload;
    };

    void SetUp() override {
        UiTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        files->setAssetRoot(VANTREL_ASSETS);
        files->addSearchPath(VANTREL_ASSETS "/CSBFILE");
        engine::ui::SceneReader::purgeCache();
        engine::Label::setDefaultFontFile(defaultFont_);
        dataTemp_.emplace("layers");
        dataDir_ = dataTemp_->path();
        engine::SettingsStore::setDirectory(dataDir_);
        engine::NotificationCenter::getInstance()->setMonitor(
            [this](const std::string& name, const engine::Payload& p) {
                posted_.push_back({name, p});
            });
    }

    engine::SettingsStore* store() const { return engine::SettingsStore::getInstance(); }
    static float visibleHeight() { return engine::Director::getInstance()->getVisibleSize().height; }

    // Taps the centre of the first widget of the name below `layer`, through the touch dispatch.
    static void tapWidget(const engine::Node* layer, const std::string& name) {
        auto* w = engine::ui::findWidget<engine::ui::Widget>(layer, name);
        ASSERT_NE(w, nullptr) << name;
        tap(w->getWorldCenter());
    }
    template <class T = engine::ui::Widget>
    static T* widget(const engine::Node* layer, const std::string& name) {
        return engine::ui::findWidget<T>(layer, name);
    }
    // Whether each named widget is visible with its ancestors.
    static std::vector<bool> shown(const engine::Node* layer, const std::vector<std::string>& names) {
        std::vector<bool> out;
        for (const auto& n : names) {
            auto* w = widget(layer, n);
            out.push_back(w && w->isVisibleInTree());
        }
        return out;
    }

    std::vector<Posted> postsOf(const std::string& name) const {
        std::vector<Posted> out;
        for (const auto& p : posted_)
            if (p.name == name) out.push_back(p);
        return out;
    }
    std::vector<intptr_t> integersOf(const std::string& name) const {
        std::vector<intptr_t> out;
        for (const auto& p : postsOf(name)) out.push_back(p.payload.asInteger());
        return out;
    }

    std::vector<Posted> posted_;
    std::optional<testsupport::TempDir> dataTemp_;
    std::string dataDir_;
};
