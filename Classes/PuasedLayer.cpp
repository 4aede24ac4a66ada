/*
 * Builds the pause dialog from its scene file, starts it hidden, and turns button taps into game
 * events. The music box is the exception: it switches the audio system directly. Showing and
 * hiding are timeline ranges; when a range ends, a static flag decides whether the dialog
 * disappears, so code that plays a range must set that flag before the range ends.
 */
#include "PuasedLayer.h"

#include <string>

#include "AudioSystem.h"
#include "GameEvents.h"
#include "engine/core/Log.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"

using engine::ui::CheckBox;
using engine::ui::Widget;

// Shared by all instances, and neither init nor actionFrameEnded resets it: the value set for one
// range stays in force for the next.
bool PuasedLayer::isLastFrame = false;

PuasedLayer* PuasedLayer::createLayer() {
    return engine::createAndInit<PuasedLayer>();
}

bool PuasedLayer::init() {
    if (!engine::LayerColor::init()) return false;
    // The alpha is the fill's alone: the layer's own opacity would fade the whole dialog with it.
    setColor(engine::Color(11, 22, 55, 88));
    setOpacity(255);

    root_ = engine::ui::SceneReader::createNode(kSceneFile);
    addChild(root_);
    panel_ = dynamic_cast<engine::ui::Layout*>(root_->getChildByName("Panel_all"));
    // What the file lacks, reported in one line at the end of the set-up.
    std::string missing;
    // Joins the names with commas, so a missing panel and resume button read "panel Panel_all,
    // button btn_resume".
    auto lacks = [&missing](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
    if (!panel_) lacks("panel Panel_all");

    timeline_ = engine::ui::SceneReader::createTimeline(kSceneFile);
    root_->runAction(timeline_);
    timeline_->gotoFrameAndPlay(kShowStart, kShowEnd, false);

    // Finds a button and wires it to a member function; a missing one is noted and returned as
    // null, and set-up goes on. The listener captures only this and the handler, since lacks
    // refers to a local of init that is gone by the time of a tap.
    auto button = [this, &lacks](const char* name,
                                 void (PuasedLayer::*handler)(engine::Ref*, Widget::TouchEventType)) {
        auto* b = engine::ui::findWidget<engine::ui::Button>(panel_, name);
        if (b)
            b->addTouchEventListener(
                [this, handler](engine::Ref* s, Widget::TouchEventType t) { (this->*handler)(s, t); });
        else
            lacks(std::string("button ") + name);
        return b;
    };
    btnResume_ = button("btn_resume", &PuasedLayer::btnResumeCallback);
    btnRetart_ = button("btn_retart", &PuasedLayer::btnRetartCallback);
    btnMenu_ = button("btn_menu", &PuasedLayer::btnMenuCallback);

    // The same for check boxes, whose listener receives a selection change instead of a touch
    // phase.
    auto box = [this, &lacks](const char* name,
                              void (PuasedLayer::*handler)(engine::Ref*, CheckBox::EventType)) {
        auto* c = engine::ui::findWidget<CheckBox>(panel_, name);
        if (c)
            c->addEventListener(
                [this, handler](engine::Ref* s, CheckBox::EventType t) { (this->*handler)(s, t); });
        else
            lacks(std::string("check box ") + name);
        return c;
    };
    boxSound_ = box("box_sound", &PuasedLayer::cbkSoundCallback);
    boxMusic_ = box("box_music", &PuasedLayer::cbkMusicCallback);
    // The box is a "music off" switch: selected while the stored setting says the music is off.
    if (boxMusic_) boxMusic_->setSelected(!AudioSystem::getInstance()->isMusicOn());

    // A file that could not be read at all has been reported by the reader, once.
    if (!missing.empty() && !root_->getChildren().empty())
        engine::log("%s: no %s", kSceneFile, missing.c_str());

    setVisible(false);
    timeline_->setAnimationEndCallFunc([this] { actionFrameEnded(); });
    return true;
}

void PuasedLayer::btnResumeCallback(engine::Ref*, Widget::TouchEventType type) {
    // Only a completed tap counts; the other touch phases also reach this handler and would post
    // the events more than once per tap.
    if (type != Widget::TouchEventType::ENDED) return;
    GameEvents::post(GameEvents::kExitPuased);
    GameEvents::post(GameEvents::kObjTouchTrue);
}

void PuasedLayer::btnRetartCallback(engine::Ref*, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    // Stopping comes first, so the request to end running actions goes out before the reload and
    // cannot hit what the reload starts.
    GameEvents::post(GameEvents::kStopAllExcuteAction);
    GameEvents::post(GameEvents::kReloadCurrentLevel);
}

void PuasedLayer::btnMenuCallback(engine::Ref*, Widget::TouchEventType type) {
    if (type != Widget::TouchEventType::ENDED) return;
    GameEvents::post(GameEvents::kStopAllExcuteAction);
    GameEvents::post(GameEvents::kEndPlay);
}

void PuasedLayer::cbkSoundCallback(engine::Ref*, CheckBox::EventType) {}

void PuasedLayer::cbkMusicCallback(engine::Ref*, CheckBox::EventType type) {
    // The sense is inverted, matching the initial state set in init: a selected box means the
    // music is off.
    if (type == CheckBox::EventType::SELECTED)
        AudioSystem::getInstance()->setMusicOn(false);
    else
        AudioSystem::getInstance()->setMusicOn(true);
}

void PuasedLayer::draw(engine::Renderer* renderer, const engine::Affine& world, float opacity) {
    // Scales the fill by the colour's alpha: 88 / 255 is about 0.35, so at full opacity the board
    // still shows through.
    engine::LayerColor::draw(renderer, world, opacity * static_cast<float>(getColor().a) / 255.0f);
}

void PuasedLayer::actionFrameEnded() {
    // At the end of the show range the flag must be false, or the dialog would vanish as soon as
    // it had appeared.
    if (isLastFrame) setVisible(false);
}
