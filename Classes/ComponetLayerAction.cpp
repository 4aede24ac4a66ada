/*
 * Moves dialog content between its rest above the view and the screen, and builds the shared star
 * dialog on top of that. The root node carries the movement while the layer carries the
 * visibility, so a layer stays visible until its content has left. Stopping the root's actions
 * before each move also drops a pending hide, so a show that interrupts a leave is not hidden
 * afterwards.
 */
#include "ComponetLayerAction.h"

#include "engine/actions/Action.h"
#include "engine/runtime/Director.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/UI.h"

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

// The lift is relative to where the root stands. With a height of 960, a hide that interrupts the
// drop at y = -400 ends at 560 instead of 0; the next show resets the position.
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

// The listeners keep the plain dialog pointer, so the dialog must live as long as its buttons can
// be touched.
engine::Node* StarDialog::load(engine::Node* layer, ComponetLayerAction* dialog, const char* sceneFile) {
    static constexpr const char* kYellowStars[3] = {"image_star_yellow_left", "image_star_yellow_middle",
                                                    "image_star_yellow_right"};
    root = engine::ui::SceneReader::createNode(sceneFile);
    layer->addChild(root);
    engine::Node* panel = root->getChildByName("panel_all");
    using namespace engine::ui;
    for (int i = 0; i < 3; ++i) yellowStars[i] = findWidget<ImageView>(panel, kYellowStars[i]);
    btnClose = findWidget<Button>(panel, "btn_close");
    btnNext = findWidget<Button>(panel, "btn_next");
    if (btnClose)
        btnClose->addTouchEventListener(
            [dialog](engine::Ref* s, Widget::TouchEventType t) { dialog->btnCloseCallback(s, t); });
    if (btnNext)
        btnNext->addTouchEventListener(
            [dialog](engine::Ref* s, Widget::TouchEventType t) { dialog->btnNextCallback(s, t); });
    return panel;
}

// A count of 2 shows the left and middle stars; 0 hides all three.
void StarDialog::showStars(int count) {
    for (int i = 0; i < 3; ++i)
        if (yellowStars[i]) yellowStars[i]->setVisible(i < count);
}

void StarDialog::show(engine::Node* layer) {
    if (btnNext) btnNext->setEnabled(true);
    if (btnClose) btnClose->setEnabled(true);
    layer->setVisible(true);
    runShow(root);
}

void StarDialog::hide(engine::Node* layer) {
    if (btnNext) btnNext->setEnabled(false);
    if (btnClose) btnClose->setEnabled(false);
    runHide(root, layer);
}

}  // namespace componetlayer
