/*
 * Builds the scene once and then drives it frame by frame. init loads the audio and board data
 * before it creates the GUI layer, since the render system, the input and the hint are each handed
 * that layer. In update the systems run first, so the hint judges the board as they left it in
 * that frame.
 */
#include "GameScene.h"

#include "AnimateSystem.h"
#include "AudioSystem.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "GUISystem.h"
#include "HealthSystem.h"
#include "IdleHint.h"
#include "InputSystem.h"
#include "LogicSystem.h"
#include "MovementSystem.h"
#include "RenderSystem.h"
#include "SystemManager.h"

engine::Scene* GameScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    // A layer that fails to build leaves the caller an empty scene, not null.
    if (GameScene* layer = GameScene::create()) scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create() {
    return engine::createAndInit<GameScene>();
}

bool GameScene::init() {
    if (!engine::Layer::init()) return false;
    AudioSystem::getInstance()->InitData();
    DBSystem::getInstance()->InitData();
    DBSystem::getInstance()->gameScene = this;

    gui_ = GUISystem::create();
    addChild(gui_);

    Lumo::EntityManager::getEntityManager()->registComponents(10);

    auto* systems = Lumo::SystemManager::getSystemManager();
    systems->addSystem(new Lumo::RenderSystem(1, gui_));
    systems->addSystem(new Lumo::MovementSystem(2));
    systems->addSystem(new Lumo::LogicSystem(3));
    systems->addSystem(new Lumo::AnimateSystem(4));
    systems->addSystem(new Lumo::HealthSystem(5));

    InputSystem* input = InputSystem::create();
    input->SetLayer(gui_);
    addChild(input);

    if (IdleHint::isAllowed()) {
        // create gives null when the hint's own init fails, so hint_ can stay null even in a run
        // that allows hints.
        hint_ = IdleHint::create(input, gui_);
        if (hint_) addChild(hint_);
    }

    scheduleUpdate();
    return true;
}

void GameScene::update(float dt) {
    Lumo::SystemManager::getSystemManager()->update(dt);
    if (hint_) hint_->tick(dt);
}
