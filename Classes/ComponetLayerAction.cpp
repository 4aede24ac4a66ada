#include "ComponetLayerAction.h"

#include "engine/actions/Action.h"
#include "engine/runtime/Director.h"

namespace componetlayer {

void runShow(engine::Node* root) {
    if (!root) return;
    // A show that interrupts a drop or a leave starts again from the rest above the view, so the content
    // always lands exactly on the screen.
    root->stopAllActions();
    root->setPosition(0, 0);
    const float h = engine::Director::getInstance()->getVisibleSize().height;
    root->runAction(engine::EaseBounceOut::create(engine::MoveBy::create(kShowSeconds, engine::Vec2(0, -h))));
}

void runHide(engine::Node* root, engine::Node* layer) {
    if (!root || !layer) return;
    root->stopAllActions();
    if (!layer->isVisible()) {
        // Nothing on the screen to lift; only make sure the next show starts from the rest.
        root->setPosition(0, 0);
        return;
    }
    const float h = engine::Director::getInstance()->getVisibleSize().height;
    root->runAction(engine::Sequence::create(
        engine::EaseBackIn::create(engine::MoveBy::create(kShowSeconds, engine::Vec2(0, h))),
        engine::CallFunc::create([layer] { layer->setVisible(false); })));
}

}  // namespace componetlayer
