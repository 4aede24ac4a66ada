#include "GameScene.h"

#include "AudioSystem.h"
#include "EntityManager.h"
#include "GUISystem.h"
#include "SystemManager.h"

engine::Scene* GameScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (GameScene* layer = GameScene::create()) scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create() { return engine::createAndInit<GameScene>(); }

bool GameScene::init() {
    if (!engine::Layer::init()) return false;
    AudioSystem::getInstance()->InitData();

    gui_ = GUISystem::create();
    addChild(gui_);

    Lumo::EntityManager::getEntityManager()->registComponents(10);

    scheduleUpdate();
    return true;
}

void GameScene::update(float dt) { Lumo::SystemManager::getSystemManager()->update(dt); }
