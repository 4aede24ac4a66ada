#include "GUISystem.h"

#include "engine/runtime/SettingsStore.h"

GUISystem* GUISystem::create() { return engine::createAndInit<GUISystem>(); }

bool GUISystem::init() {
    if (!engine::Layer::init()) return false;
    // First run: music on by default.
    auto* store = engine::SettingsStore::getInstance();
    if (store->getBoolForKey("FIRSTSETMUSIC", true)) {
        store->setBoolForKey("FIRSTSETMUSIC", false);
        store->setBoolForKey("BGMMUSICONOFF", true);
    }
    return true;
}
