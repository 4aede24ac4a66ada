#pragma once

#include <cstdint>

#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/services/NotificationCenter.h"

// Turns the finger into board actions: a touch selects an idle piece, dragging into a neighbouring cell
// swaps the two, and an armed booster acts on the touched piece.
class InputSystem : public engine::Node {
public:
    static InputSystem* create();
    bool init() override;
    ~InputSystem() override;

    void SetLayer(engine::Node* layer) { boardLayer = layer; }
    void setTouchTrue(const engine::Payload&) { touchEnabled = true; }
    void setTouchFalse(const engine::Payload&) { touchEnabled = false; }
    void usedSkill(const engine::Payload& payload);
    void swapObj();

    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);

    engine::Node* boardLayer = nullptr;
    int64_t selectedPiece = -1;
    int64_t targetPiece = -1;
    bool touchEnabled = false;
    int armedBooster = 0;

    // The combination code that a swap of a piece of special kind `a` onto one of kind `b` sets, and on
    // which of the two (true: A, the dragged piece); code 1 when the pair makes none.
    struct Combination {
        int code;
        bool onA;
    };
    static Combination combinationFor(int aSkill, int bSkill);

    // The swap's conditions on one piece: idle, of a kind that moves, and under no overlay that locks it.
    static bool isSwappable(int64_t piece);
    // Whether swapObj would carry out a swap of the two pieces.
    // Never a piece with itself: between two landings one piece can stand in two cells.
    static bool canSwap(int64_t a, int64_t b) {
        return a != -1 && b != -1 && a != b && isSwappable(a) && isSwappable(b);
    }

private:
    void applyBooster(int64_t piece);
    engine::TouchListener* listener_ = nullptr;
};
