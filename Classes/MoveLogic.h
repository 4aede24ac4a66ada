#pragma once

#include <cstdint>
#include <string>

// Decides where pieces go: straight falls, refills from above, diagonal slides and transfers. It only
// gives orders (target cell, state 6 or 7) and updates the piece grid; the movement system moves.
class MoveLogic {
public:
    static MoveLogic* getInstance();

    void CheckMove();
    void fallExisting();
    void fallExistingByCol(int col);
    bool isNullGrid(int row, int col);
    bool isCanMove(int row, int col);
    bool moveDownL(int row, int col);
    bool moveDownR(int row, int col);
    int64_t GetTransferId(int transferId);

private:
    // Slides the idle piece of the cell above-left (side -1) or above-right (+1) into the empty cell.
    bool slideFrom(int row, int col, int side);
    // A board overlay whose table "function" is the given one ("1" sending end, "2" receiving end).
    static bool isTransferEnd(int64_t e, const std::string& function);
    void orderMove(int64_t piece, int row, int col);
    bool isReceivingEnd(int row, int col);
    void refill();
    void slide();
    void transfer();
};
