/*
 * Loads the exit dialog from its scene file, keeps it hidden until showLayer and wires its two
 * buttons: one hides the dialog, the other ends the application. Widgets are looked up by name and
 * may be missing, so each button pointer is tested before use. Showing enables the buttons and
 * hiding disables them, in both cases before the animation is started.
 */
#include "ExitGameLayer.h"

#include <string>
#include <utility>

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
    // The cast gives null for a child of another type, which then counts as missing.
    panel_ = dynamic_cast<engine::ui::Layout*>(root_->getChildByName("panel_all"));
    btnClose_ = engine::ui::findWidget<engine::ui::Button>(panel_, "btn_close");
    btnNext_ = engine::ui::findWidget<engine::ui::Button>(panel_, "btn_next");
    if (btnClose_)
        btnClose_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { btnCloseCallback(s, t); });
    if (btnNext_)
        btnNext_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { btnNextCallback(s, t); });
    // One line for the file; one that could not be read at all has been reported by the reader.
    std::string missing;
    for (const auto& [found, name] : {std::pair<bool, const char*>{panel_ != nullptr, "panel panel_all"},
                                      {btnClose_ != nullptr, "button btn_close"},
                                      {btnNext_ != nullptr, "button btn_next"}})
        if (!found) missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (!missing.empty() && !root_->getChildren().empty())
        engine::log("%s: no %s", kSceneFile, missing.c_str());
    setVisible(false);
    return true;
}

void ExitGameLayer::showLayer() {
    // Undoes the disabling in hideLayer; without it a dialog shown again would not respond.
    if (btnClose_) btnClose_->setEnabled(true);
    if (btnNext_) btnNext_->setEnabled(true);
    setVisible(true);
    componetlayer::runShow(root_);
}

void ExitGameLayer::hideLayer() {
    // No button acts while the dialog leaves.
    if (btnClose_) btnClose_->setEnabled(false);
    if (btnNext_) btnNext_->setEnabled(false);
    componetlayer::runHide(root_, this);
}

void ExitGameLayer::btnCloseCallback(engine::Ref*, Widget::TouchEventType type) {
    // Acts only when the touch ends, so pressing down alone does not close the dialog.
    if (type == Widget::TouchEventType::ENDED) hideLayer();
}

void ExitGameLayer::btnNextCallback(engine::Ref*, Widget::TouchEventType type) {
    if (type == Widget::TouchEventType::ENDED) engine::Director::getInstance()->end();
}
