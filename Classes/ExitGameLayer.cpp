#include "ExitGameLayer.h"

#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

using engine::ui::Widget;

ExitGameLayer* ExitGameLayer::createLayer() {
    return engine::createAndInit<ExitGameLayer>();
}

bool ExitGameLayer::init() {
    if (!engine::Layer::init()) return false;
    root_ = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root_);
    panel_ = dynamic_cast<engine::ui::Layout*>(root_->getChildByName("panel_all"));
    if (!panel_) engine::log("%s: no panel panel_all", kSceneFile);
    btnClose_ = engine::ui::findWidget<engine::ui::Button>(panel_, "btn_close");
    btnNext_ = engine::ui::findWidget<engine::ui::Button>(panel_, "btn_next");
    if (btnClose_)
        btnClose_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { btnCloseCallback(s, t); });
    else
        engine::log("%s: no button btn_close", kSceneFile);
    if (btnNext_)
        btnNext_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { btnNextCallback(s, t); });
    else
        engine::log("%s: no button btn_next", kSceneFile);
    setVisible(false);
    return true;
}

// The slides go to the two resting places rather than by a distance, so a second show or hide during a
// slide cannot carry the dialog off the screen.
void ExitGameLayer::showLayer() {
    const float h = engine::Director::getInstance()->getVisibleSize().height;
    setVisible(true);
    root_->stopAllActions();
    root_->runAction(
        engine::EaseBounceOut::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2(0, -h))));
}

void ExitGameLayer::hideLayer() {
    root_->stopAllActions();
    root_->runAction(engine::Sequence::create(
        engine::EaseBackIn::create(engine::MoveTo::create(kSlideSeconds, engine::Vec2(0, 0))),
        engine::CallFunc::create([this] { setVisible(false); })));
}

void ExitGameLayer::btnCloseCallback(engine::Ref*, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::ENDED) hideLayer();
}

void ExitGameLayer::btnNextCallback(engine::Ref*, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::ENDED) engine::Director::getInstance()->end();
}
