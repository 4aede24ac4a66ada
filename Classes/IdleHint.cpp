#include "IdleHint.h"

#include <cmath>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "GUISystem.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GreedyMove.h"
#include "InputSystem.h"
#include "engine/core/Maths.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/services/NotificationCenter.h"

namespace {

bool allowed = false;

// The piece's render component, when the entity still exists (a level taken down empties the store).
Lumo::RenderComponent* renderOf(int64_t e) {
    if (e < 0 || e >= Lumo::EntityManager::getEntityManager()->getEntitySize()) return nullptr;
    return Board::render(e);
}

bool standsAt(int64_t e, int row, int col) {
    if (!renderOf(e)) return false;
    const auto* pos = Board::position(e);
    return pos && pos->row == row && pos->col == col;
}

}  // namespace

void IdleHint::setAllowed(bool on) {
    allowed = on;
}

bool IdleHint::isAllowed() {
    return allowed;
}

IdleHint* IdleHint::create(InputSystem* input, GUISystem* gui) {
    auto* hint = new IdleHint();
    hint->input_ = input;
    hint->gui_ = gui;
    if (!hint->init()) {
        delete hint;
        return nullptr;
    }
    hint->autorelease();
    return hint;
}

bool IdleHint::init() {
    if (!engine::Node::init() || !input_) return false;
    // Watches touches without claiming them, so every other listener gets them as before.
    listener_ = engine::TouchListener::create();
    listener_->retain();
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](engine::Touch*) {
        stop();
        idle_ = 0;
        searched_ = false;
        return false;
    };
    engine::TouchDispatcher::getInstance()->addListener(listener_, this);
    auto* nc = engine::NotificationCenter::getInstance();
    nc->addObserver(this, GameEvents::kRemoveSingleObject, [this](const engine::Payload& p) {
        if (const char* key = p.asText()) ++removed_[key];
    });
    // Touches coming on (a level prepared, a dialog closed) start the quiet afresh, on what may be a
    // new board that never moved.
    nc->addObserver(this, GameEvents::kObjTouchTrue, [this](const engine::Payload&) {
        stop();
        idle_ = 0;
        searched_ = false;
    });
    // A level begins afresh: its goal counts from nothing.
    for (const char* name : {GameEvents::kGamePlay, GameEvents::kRetartGame, GameEvents::kLoadNextLevel,
                             GameEvents::kReloadCurrentLevel})
        nc->addObserver(this, name, [this](const engine::Payload&) { removed_.clear(); });
    return true;
}

IdleHint::~IdleHint() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (listener_) {
        engine::TouchDispatcher::getInstance()->removeListener(listener_);
        listener_->release();
    }
}

bool IdleHint::quiet() const {
    return input_->touchEnabled && DBSystem::getInstance()->running &&
           !engine::TouchDispatcher::getInstance()->isTouching() && Board::isStill();
}

void IdleHint::tick(float dt) {
    if (!quiet()) {
        stop();
        idle_ = 0;
        searched_ = false;
        return;
    }
    if (isShowing()) {
        // The hinted pair must still stand where it was found, or the hint would point at nothing.
        if (!standsAt(first_, row1_, col1_) || !standsAt(second_, row2_, col2_)) {
            stop();
            return;
        }
        phase_ = std::fmod(phase_ + dt, kPulseSeconds);
        const float swell = 0.5f * (1.0f - engine::maths::cos(6.2831853f * phase_ / kPulseSeconds));
        scalePieces(1.0f + (kPulseScale - 1.0f) * swell);
        return;
    }
    idle_ += dt;
    if (idle_ >= kIdleSeconds && !searched_) show();
}

void IdleHint::show() {
    searched_ = true;
    auto* store = engine::SettingsStore::getInstance();
    // A hand-edited value of another type ("0", null) most likely meant off, as the music reads it.
    if (store->isWrongType(kSettingKey, engine::SettingsStore::Type::Bool, "the idle hint is off")) return;
    if (!store->getBoolForKey(kSettingKey, true)) return;
    const MoveFinder::Moves moves = finder_.find(false);
    const MoveFinder::Move* best =
        GreedyMove::choose(moves, GreedyMove::goalOf(gui_ ? gui_->getCurrentLevel() : nullptr), removed_);
    if (!best) return;
    first_ = best->first, second_ = best->second;
    row1_ = best->row1, col1_ = best->col1, row2_ = best->row2, col2_ = best->col2;
    phase_ = 0;
}

void IdleHint::stop() {
    if (!isShowing()) return;
    scalePieces(1.0f);
    first_ = second_ = -1;
}

void IdleHint::scalePieces(float factor) {
    for (int64_t e : {first_, second_}) {
        auto* render = renderOf(e);
        if (render && render->node) render->node->setScale(render->scale * factor);
    }
}
