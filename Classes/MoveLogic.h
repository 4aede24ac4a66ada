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
    // True when this pass would bring a piece into the empty, playable cell (row, col): one model of
    // "which empty cell can a piece reach", the one the pass itself follows (a fall, the refill, a slide
    // into the cell under a blocker, a transfer).
    bool canFill(int row, int col);

    // Random floats the slides have drawn so far; a pass that is skipped draws as many as it would have.
    uint64_t draws = 0;

private:
    // Slides the idle piece of the cell above-left (side -1) or above-right (+1) into the empty cell.
    bool slideFrom(int row, int col, int side);
    // A board overlay whose table "function" is the given one ("1" sending end, "2" receiving end).
    static bool isTransferEnd(int64_t e, const std::string& function);
    void orderMove(int64_t piece, int row, int col);
    // The first piece above the empty cell (r, c), itself included, with only cells a piece passes
    // through in between: the one that falls into it when idle. -1 for none.
    int64_t fallSource(int r, int c);
    // The refill drops a new piece into the empty cell: the way to the top is open and still.
    bool refillOpen(int r, int c);
    // The empty cell under the first blocker above (r, c), into which a piece can slide, or -1.
    int slideTarget(int r, int c);
    // The idle piece above-left (side -1) or above-right (+1) of the empty cell (b, c) that may slide in.
    int64_t slideSource(int b, int c, int side);
    // The idle piece at the sending end of the receiving end `receiver`, when its own cell is empty;
    // `sendingEnd` (when given) gets the sending end's entity.
    int64_t transferSource(int64_t receiver, int64_t* sendingEnd = nullptr);
    bool isReceivingEnd(int row, int col);
    // The columns (bit c; the last bit for column 63 and beyond) with a cell that is empty and not a hole.
    uint64_t emptyColumns();
    static bool hasColumn(uint64_t columns, int c);
    // The refill of the given columns.
    void refill(uint64_t columns);
    void slide();
    void transfer();
};
