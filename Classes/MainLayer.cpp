#include "MainLayer.h"

#include "GameEvents.h"
#include "engine/core/Log.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"

using engine::ui::Widget;

MainLayer* MainLayer::create() {
    return engine::createAndInit<MainLayer>();
}

bool MainLayer::init() {
    if (!engine::Layer::init()) return false;
    root_ = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root_);
    // Each a direct child of the one before, as the scene file nests them.
    engine::Node* all = root_->getChildByName("Panel_all");
    engine::Node* start = all ? all->getChildByName("Panel_start") : nullptr;
    btnStart_ = start ? dynamic_cast<engine::ui::Button*>(start->getChildByName("btn_startGame")) : nullptr;
    // A file that could not be read at all has been reported by the reader, once.
    if (!btnStart_ && !root_->getChildren().empty())
        engine::log("%s: no button Panel_all/Panel_start/btn_startGame", kSceneFile);

    timeline_ = engine::ui::SceneReader::createTimeline(kSceneFile);
    root_->runAction(timeline_);
    timeline_->gotoFrameAndPlay(0, 80, true);

    if (btnStart_)
        btnStart_->addTouchEventListener(
            [this](engine::Ref* sender, Widget::TouchEventType type) { playGameCallback(sender, type); });
    setVisible(false);
    return true;
}

void MainLayer::initMainLayer() {
    setVisible(true);
}

void MainLayer::exitMainLayer() {
    setVisible(false);
}

void MainLayer::playGameCallback(engine::Ref*, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    exitMainLayer();
    GameEvents::post(GameEvents::kEnterLevels);
}
