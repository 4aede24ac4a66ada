/*
 * Builds the lost-level dialog from its scene file and turns completed taps on its two buttons
 * into game events. The dialog is created hidden; reloadLayerData picks the texts for moves or
 * time, then showLayer enables the buttons and plays the entrance. Closing hides the dialog and
 * posts its event, while reviving only posts, so whoever handles that event has to hide the
 * dialog. Widgets missing from the scene file stay null and are skipped.
 */
#include "LoseLayer.h"

#include "GameEvents.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/UI.h"

namespace {
constexpr const char* kSceneFile = "fail_layer.csb";

void setShown(engine::Node* node, bool shown) {
    if (node) node->setVisible(shown);
}
}  // namespace

LoseLayer* LoseLayer::createLaer(LoseType type) {
    // The new layer starts with one reference held here: a failed init gives it back at once, a
    // successful one hands it to the autorelease pool, so a caller that wants to keep the layer
    // must retain it or add it to a parent.
    auto* layer = new LoseLayer();
    if (!layer->initWithLoseType(type)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LoseLayer::~LoseLayer() = default;

bool LoseLayer::initWithLoseType(LoseType type) {
    if (!engine::Layer::init()) return false;
    root_ = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root_);
    auto* panel = root_->getChildByName("panel_all");
    using namespace engine::ui;
    btnClose_ = findWidget<Button>(panel, "btn_close");
    btnNext_ = findWidget<Button>(panel, "btn_next");
    textMovesLose_ = findWidget<Text>(panel, "textMovesLose");
    textMoves_ = findWidget<Text>(panel, "textMoves");
    textTimesLose_ = findWidget<Text>(panel, "textTimesLose");
    textTimes_ = findWidget<Text>(panel, "textTimes");
    textTimeCounts_ = findWidget<Text>(panel, "textTimeCounts");
    // Only the two headline texts are set here; the value texts keep the scene file's visibility
    // until reloadLayerData runs.
    setShown(textTimesLose_, type == TIMES_LOSE);
    setShown(textMovesLose_, type != TIMES_LOSE);
    if (btnClose_)
        btnClose_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { btnCloseCallback(s, t); });
    if (btnNext_)
        btnNext_->addTouchEventListener(
            [this](engine::Ref* s, Widget::TouchEventType t) { btnRetryCallback(s, t); });
    setVisible(false);
    return true;
}

void LoseLayer::showTexts(bool moves) {
    setShown(textMovesLose_, moves);
    setShown(textMoves_, moves);
    setShown(textTimesLose_, !moves);
    setShown(textTimes_, !moves);
    setShown(textTimeCounts_, !moves);
}

void LoseLayer::reloadLayerData(LoseType type) {
    // Only 2 is a timed level; whatever else arrives is treated as moves.
    showTexts(type != TIMES_LOSE);
}

void LoseLayer::showLayer() {
    // hideLayer leaves both buttons disabled, so without this a dialog shown a second time would
    // ignore taps.
    if (btnNext_) btnNext_->setEnabled(true);
    if (btnClose_) btnClose_->setEnabled(true);
    setVisible(true);
    componetlayer::runShow(root_);
}

void LoseLayer::hideLayer() {
    // No button acts while the dialog leaves: a second revive would hand out more moves or seconds.
    if (btnNext_) btnNext_->setEnabled(false);
    if (btnClose_) btnClose_->setEnabled(false);
    componetlayer::runHide(root_, this);
}

void LoseLayer::btnCloseCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    hideLayer();
    GameEvents::post(GameEvents::kExitLoseLayer);
}

void LoseLayer::btnNextCallback(engine::Ref*, engine::ui::Widget::TouchEventType) {}

void LoseLayer::btnRetryCallback(engine::Ref*, engine::ui::Widget::TouchEventType type) {
    // Touch listeners also receive the began, moved and cancelled phases; reacting to ENDED alone
    // gives one revive per tap.
    if (type != engine::ui::Widget::TouchEventType::ENDED) return;
    GameEvents::post(GameEvents::kReviveLife);
}
