/*
 * Hands touch input on to the rest of the game as orders written into the pieces' data and as
 * calls to RemoveSystem. A touch that begins looks up the piece under it and spends an armed
 * booster on it; later moves look for the neighbouring cell under the finger and pass the pair to
 * swapObj. swapObj sets targets, states and combination codes, then posts kMoveObjectNotify, and
 * writes no grid cell itself. selectedPiece and targetPiece carry the pair between these steps,
 * with -1 for none, while notifications switch touches on and off and arm boosters.
 */
#include "InputSystem.h"

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GameObjData.h"
#include "RemoveSystem.h"

InputSystem* InputSystem::create() {
    return engine::createAndInit<InputSystem>();
}

InputSystem::~InputSystem() {
    if (listener_) listener_->release();
}

bool InputSystem::init() {
    touchEnabled = false;
    listener_ = engine::TouchListener::create();
    // This reference is the one the destructor releases; it keeps listener_ valid for as long as
    // this object lives.
    listener_->retain();
    listener_->setSwallowTouches(false);
    listener_->onTouchBegan = [this](engine::Touch* t) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](engine::Touch* t) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](engine::Touch* t) { onTouchEnded(t); };
    engine::TouchDispatcher::getInstance()->addListener(listener_, this);
    auto* nc = engine::NotificationCenter::getInstance();
    nc->addObserver(this, GameEvents::kObjTouchTrue, [this](const engine::Payload& p) { setTouchTrue(p); });
    nc->addObserver(this, GameEvents::kObjTouchFalse, [this](const engine::Payload& p) { setTouchFalse(p); });
    nc->addObserver(this, GameEvents::kUsedSkill, [this](const engine::Payload& p) { usedSkill(p); });
    armedBooster = kBoosterNone;
    return true;
}

void InputSystem::usedSkill(const engine::Payload& payload) {
    const intptr_t v = payload.asInteger();
    // A code outside the range leaves the armed booster as it was, while kBoosterNone lies inside
    // the range and so disarms.
    if (v >= kBoosterNone && v <= kBoosterColourBall) armedBooster = static_cast<int>(v);
}

bool InputSystem::onTouchBegan(engine::Touch* touch) {
    selectedPiece = -1;
    selectedPiece = DBSystem::getInstance()->ObjOfPoint(touch->getLocation());
    // The lookup comes before this check, so even a refused touch has replaced selectedPiece by
    // now.
    if (!touchEnabled || selectedPiece == -1) return false;
    applyBooster(selectedPiece);
    return true;
}

void InputSystem::applyBooster(int64_t piece) {
    const std::string& key = cellOf(GameObjData::getInstance()->GetObjDateByKey(Board::keyOf(piece)), "key");
    if (key.empty() || key[0] < 'A' || key[0] > 'F') return;  // obstacles and "G": the booster stays armed
    auto* pos = Board::position(piece);
    auto* rs = RemoveSystem::getInstance();
    switch (armedBooster) {
        case kBoosterImpactWave:
            rs->ExplodeObjV(pos->row, pos->col);
            rs->ExplodeObjH(pos->row, pos->col);
            break;
        case kBoosterBomb:
            rs->ExplodeObjO(pos->row, pos->col, 2);
            break;
        case kBoosterColourBall:
            rs->CheckObj(piece, kSkillColour);
            break;
        // With no booster armed, nothing is spent and kSkillFinished is not posted.
        default:
            return;
    }
    armedBooster = kBoosterNone;
    GameEvents::post(GameEvents::kSkillFinished);
}

void InputSystem::onTouchMoved(engine::Touch* touch) {
    if (selectedPiece == -1) return;
    targetPiece = -1;
    auto* pos = Board::position(selectedPiece);
    if (!pos) return;
    auto* db = DBSystem::getInstance();
    // The position is the middle of the piece, y grows upwards and row 0 is the top row. For a
    // piece 80 by 80 at (100, 100) the box above covers x 60 to 140 and y 140 to 220, and the one
    // to the left covers x -20 to 60 and y 60 to 140.
    const float hw = pos->width / 2, hh = pos->height / 2;
    const engine::Vec2 p = touch->getLocation();
    struct Box {
        float x, y;
        int row, col;
        bool taken;
    };
    const Box boxes[4] = {
        {pos->x - hw, pos->y + hh, pos->row - 1, pos->col, pos->row - 1 >= 0},
        {pos->x - hw, pos->y - 3 * hh, pos->row + 1, pos->col, pos->row + 1 < db->rows},
        {pos->x - 3 * hw, pos->y - hh, pos->row, pos->col - 1, pos->col - 1 >= 0},
        {pos->x + hw, pos->y - hh, pos->row, pos->col + 1, pos->col + 1 < db->cols},
    };
    for (const Box& b : boxes) {
        // A point over the piece itself, on a diagonal or further than one cell away lies in no
        // box; nothing happens then and the next move is tried afresh.
        if (!engine::Rect(b.x, b.y, pos->width, pos->height).containsPoint(p)) continue;
        // A stale entry in the cell is no piece to swap with: it may be the selected piece itself.
        if (b.taken) targetPiece = Board::standingAt(db->cell(db->objGrid, b.row, b.col), b.row, b.col);
        // For a box off the board targetPiece is still -1, which makes swapObj return at once.
        swapObj();
        return;
    }
}

void InputSystem::onTouchEnded(engine::Touch*) {}

// A colour piece carries the code whichever way the drag goes: plain onto colour gives
// {kComboColourPiece, false}, colour onto plain gives the same code with true. For two colour
// pieces it is the target, and in pairs without a colour piece it is the dragged one.
InputSystem::Combination InputSystem::combinationFor(int a, int b) {
    switch (b) {
        case kSkillNone:
            if (a == kSkillColour) return {kComboColourPiece, true};
            break;
        case kSkillRow:
            if (a == kSkillRow || a == kSkillCol) return {kComboLineLine, true};
            if (a == kSkillColour) return {kComboColourRow, true};
            if (a == kSkillArea) return {kComboAreaRow, true};
            break;
        case kSkillCol:
            if (a == kSkillRow || a == kSkillCol) return {kComboLineLine, true};
            if (a == kSkillColour) return {kComboColourCol, true};
            if (a == kSkillArea) return {kComboAreaCol, true};
            break;
        case kSkillColour:
            if (a == kSkillNone) return {kComboColourPiece, false};
            if (a == kSkillRow) return {kComboColourRow, false};
            if (a == kSkillCol) return {kComboColourCol, false};
            if (a == kSkillColour) return {kComboColourColour, false};
            if (a == kSkillArea) return {kComboColourArea, false};
            break;
        case kSkillArea:
            if (a == kSkillRow) return {kComboAreaRow, true};
            if (a == kSkillCol) return {kComboAreaCol, true};
            if (a == kSkillColour) return {kComboColourArea, true};
            if (a == kSkillArea) return {kComboAreaArea, true};
            break;
        default:
            break;
    }
    return {kComboNone, true};
}

bool InputSystem::isSwappable(int64_t piece) {
    auto* st = Board::state(piece);
    auto* pos = Board::position(piece);
    if (!st || !pos || st->state != kStateIdle) return false;
    auto* objects = GameObjData::getInstance();
    if (!objects->objFlags(st->key).move) return false;
    auto* db = DBSystem::getInstance();
    // An overlay on the cell locks the piece unless its key is empty or its table entry has
    // "downmove" set.
    const int64_t overlay = db->cell(db->topGrid, pos->row, pos->col);
    if (overlay == -1) return true;
    const std::string& key = Board::keyOf(overlay);
    return key.empty() || flagOf(objects->GetTopDateByKey(key), "downmove");  // otherwise locked
}

void InputSystem::swapObj() {
    if (targetPiece == -1) return;
    const int64_t a = selectedPiece, b = targetPiece;
    if (!canSwap(a, b)) return;
    auto* sa = Board::state(a);
    auto* sb = Board::state(b);
    auto* db = DBSystem::getInstance();
    auto* pa = Board::position(a);
    auto* pb = Board::position(b);
    auto* va = Board::velocity(a);
    auto* vb = Board::velocity(b);
    // Each piece gets the other's cell as its target; row and col themselves stay unchanged here.
    va->targetRow = pb->row, va->targetCol = pb->col;
    vb->targetRow = pa->row, vb->targetCol = pa->col;
    // Leaving the idle state also stops the same drag from ordering the swap again, since canSwap
    // wants both pieces idle.
    sa->state = kStateOrderedToMove;
    sb->state = kStateOrderedToMove;
    db->firstSwapped = a;
    db->secondSwapped = b;

    auto* ka = Board::skill(a);
    auto* kb = Board::skill(b);
    const Combination combo = combinationFor(ka->skillType, kb->skillType);
    if (combo.code != kComboNone) (combo.onA ? ka : kb)->swapSkill = combo.code;
    auto* rs = RemoveSystem::getInstance();
    if (ka->swapSkill != kComboNone) {
        // The piece with the code remembers its partner's key, and RemoveSkill is then called for
        // both pieces, whichever of them carries the code.
        ka->swapKey = sb->key;
        rs->RemoveSkill(a);
        rs->RemoveSkill(b);
    }
    if (kb->swapSkill != kComboNone) {
        kb->swapKey = sa->key;
        rs->RemoveSkill(a);
        rs->RemoveSkill(b);
    }
    // Posted last, so that its observers find the targets, states, swapped pair and combination
    // already set.
    GameEvents::post(GameEvents::kMoveObjectNotify);
}
