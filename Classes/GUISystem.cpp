#include "GUISystem.h"

#include "GameLayer.h"
#include "GameObjData.h"
#include "engine/runtime/SettingsStore.h"

GUISystem* GUISystem::create() {
    return engine::createAndInit<GUISystem>();
}

bool GUISystem::init() {
    if (!engine::Layer::init()) return false;
    GameObjData::getInstance();
    GameObjData::getInstance()->InitObjData();
    GameObjData::getInstance()->InitSubData();
    GameObjData::getInstance()->InitTopData();
    // First run: music on by default.
    auto* store = engine::SettingsStore::getInstance();
    if (store->getBoolForKey("FIRSTSETMUSIC", true)) {
        store->setBoolForKey("FIRSTSETMUSIC", false);
        store->setBoolForKey("BGMMUSICONOFF", true);
    }
    gameLayer_ = GameLayer::create();
    addChild(gameLayer_, 0);
    return true;
}
