#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Texture.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/services/FileUtils.h"

// A running scene for widgets to live in, the fixture scenes as the asset root, and the log captured.
class UiTest : public testsupport::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setAssetRoot(VANTREL_FIXTURES "/scenes");
        engine::ui::SceneReader::purgeCache();
        engine::TextureCache::getInstance()->removeAll();
        engine::setLogToStderr(false);
        defaultFont_ = engine::Label::getDefaultFontFile();
        engine::Label::setDefaultFontFile("fonts/mini.fnt");
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override {
        engine::Label::setDefaultFontFile(defaultFont_);
        testsupport::Test::TearDown();
    }

    // A touch that begins at the first point, moves through the others, and ends at the last.
    static void touchPath(const std::vector<engine::Vec2>& path) {
        auto* d = engine::TouchDispatcher::getInstance();
        d->touchBegan(path.front());
        for (size_t i = 1; i < path.size(); ++i) d->touchMoved(path[i]);
        d->touchEnded(path.back());
    }
    static void tap(const engine::Vec2& p) { touchPath({p}); }
    static void frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) engine::Director::getInstance()->step(dt);
    }

    engine::Scene* scene_ = nullptr;
    std::vector<std::string> logLines_;
    std::string defaultFont_;
};
