/*
 * Runs one pass of piece movement over the board: pieces fall down their columns, new ones enter
 * from the top, pieces slide in diagonally under a blocked cell, and linked overlays hand a piece
 * across. Each order writes the piece grid at once and takes the piece out of the idle state, so
 * later steps of the pass see its new cell and leave the piece alone. The position component is
 * only read here; the target goes to the velocity component. The small query methods decide what
 * may move and change nothing, which lets canFill ask the same questions as the pass itself.
 */
#include "MoveLogic.h"

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityCreator.h"
#include "GameObjData.h"
#include "engine/core/Random.h"

namespace {
const std::string kReceivingEnd = "2";
const std::string kSendingEnd = "1";
}  // namespace

MoveLogic* MoveLogic::getInstance() {
    static MoveLogic* instance = new MoveLogic();
    return instance;
}

void MoveLogic::CheckMove() {
    fallExisting();
}

// A cell without a tile is not a hole, so it can count as empty in the sweeps; nothing falls or
// slides into it, because isCanMove refuses it.
bool MoveLogic::isNullGrid(int row, int col) {
    auto* db = DBSystem::getInstance();
    const int64_t tile = db->cell(db->subGrid, row, col);
    if (tile == -1) return false;
    return GameObjData::getInstance()->subFlags(Board::keyOf(tile)).isnull;
}

// True for an empty cell too when its tile lets pieces through, so the upward walks can pass over
// gaps. A piece that cannot move down blocks its cell like a closed tile.
bool MoveLogic::isCanMove(int row, int col) {
    auto* db = DBSystem::getInstance();
    const int64_t tile = db->cell(db->subGrid, row, col);
    if (tile == -1) return false;
    auto* objects = GameObjData::getInstance();
    if (!objects->subFlags(Board::keyOf(tile)).ismovedown) return false;
    const int64_t piece = db->cell(db->objGrid, row, col);
    return piece == -1 || objects->objFlags(Board::keyOf(piece)).iscanmovedown;
}

bool MoveLogic::isReceivingEnd(int row, int col) {
    auto* db = DBSystem::getInstance();
    const int64_t overlay = db->cell(db->topGrid, row, col);
    return overlay != -1 && cellOf(GameObjData::getInstance()->GetTopDateByKey(Board::keyOf(overlay)),
                                   "function") == kReceivingEnd;
}

// The old cell is found from the position component, so the piece must still hold that cell in the
// grid; both callers here pass only idle pieces.
void MoveLogic::orderMove(int64_t piece, int row, int col) {
    auto* db = DBSystem::getInstance();
    auto* st = Board::state(piece);
    auto* vel = Board::velocity(piece);
    auto* pos = Board::position(piece);
    st->state = kStateOrderedToMove;
    vel->targetRow = row;
    vel->targetCol = col;
    // Cleared before the new cell is written, so an order to the piece's own cell would still
    // leave it in the grid. A piece positioned off the board has no cell to clear.
    if (db->inBoard(pos->row, pos->col)) db->objGrid.set(pos->row, pos->col, -1);
    db->objGrid.set(row, col, piece);
}

void MoveLogic::fallExisting() {
    // Falls, the refill and slides each start from an empty cell that is not a hole: on a board without
    // one (most passes) they would order nothing and draw no float. A fall or a refill changes only its
    // own column, so columns without one are not swept for them; a slide can empty a cell of the next
    // column, so slides sweep every column.
    const uint64_t columns = emptyColumns();
    // Transfers still run: emptyColumns leaves holes out, but transferSource does not ask whether
    // the receiving cell is one.
    if (columns == 0) {
        transfer();
        return;
    }
    auto* db = DBSystem::getInstance();
    for (int c = 0; c < db->cols; ++c)
        if (hasColumn(columns, c)) fallExistingByCol(c);
    // Must follow the falls: refillOpen accepts idle pieces above the empty cell, so an earlier
    // refill would send new pieces past those that should have fallen.
    refill(columns);
    slide();
    transfer();
}

uint64_t MoveLogic::emptyColumns() {
    auto* db = DBSystem::getInstance();
    uint64_t columns = 0;
    for (int c = 0; c < db->cols; ++c) {
        for (int r = 0; r < db->rows; ++r) {
            if (db->cell(db->objGrid, r, c) != -1 || isNullGrid(r, c)) continue;
            // Columns from 63 on share the top bit: gaps in columns 2 and 70 set bits 2 and 63,
            // and hasColumn then also says yes for column 65. That costs only a needless sweep, as
            // the sweeps test each cell again.
            columns |= c < 64 ? uint64_t{1} << c : ~uint64_t{0} << 63;
            break;
        }
    }
    return columns;
}

bool MoveLogic::hasColumn(uint64_t columns, int c) {
    return (columns >> (c < 64 ? c : 63)) & 1;
}

// Walks up from the cell itself to the nearest piece, stopping with -1 at a cell that cannot move.
// The piece may be busy, so callers test its state; a busy one holds back idle pieces above it.
int64_t MoveLogic::fallSource(int r, int c) {
    auto* db = DBSystem::getInstance();
    int64_t found = -1;
    for (int rr = r; rr >= 0 && isCanMove(rr, c); --rr) {
        found = db->cell(db->objGrid, rr, c);
        if (found != -1) break;
    }
    return found;
}

// The whole way from the cell up to row 0 must be free of blocked cells, receiving ends and busy
// pieces.
bool MoveLogic::refillOpen(int r, int c) {
    auto* db = DBSystem::getInstance();
    bool open = true;
    for (int rr = r; rr >= 0 && open; --rr) {
        const int64_t piece = db->cell(db->objGrid, rr, c);
        open = isCanMove(rr, c) && !isReceivingEnd(rr, c) &&
               (piece == -1 || Board::stateOf(piece) == kStateIdle);
    }
    return open;
}

// Finds the empty cell right under whatever blocks the column above r. With a blocker in row 2 and
// r = 5, the walk passes 5, 4 and 3, stops at 2 and gives row 3. A column open to the top gives
// -1, as refill serves it.
int MoveLogic::slideTarget(int r, int c) {
    auto* db = DBSystem::getInstance();
    int rr = r;
    while (rr >= 0 && isCanMove(rr, c)) --rr;
    if (rr < 0 || isReceivingEnd(rr, c)) return -1;
    const int b = rr + 1;
    if (b >= db->rows || db->cell(db->objGrid, b, c) != -1 || !isCanMove(b, c)) return -1;
    return b;
}

int64_t MoveLogic::transferSource(int64_t receiver, int64_t* sendingEnd) {
    auto* db = DBSystem::getInstance();
    auto* pos = Board::position(receiver);
    if (db->cell(db->topGrid, pos->row, pos->col) == -1 || db->cell(db->objGrid, pos->row, pos->col) != -1)
        return -1;
    const int64_t sender = GetTransferId(Board::state(receiver)->transferId);
    if (sender == -1) return -1;
    // Set even when the sender's cell turns out to have no idle piece, so the return value alone
    // tells whether a transfer is possible.
    if (sendingEnd) *sendingEnd = sender;
    auto* spos = Board::position(sender);
    const int64_t p = db->cell(db->objGrid, spos->row, spos->col);
    return p != -1 && Board::stateOf(p) == kStateIdle ? p : -1;
}

bool MoveLogic::canFill(int r, int c) {
    auto* db = DBSystem::getInstance();
    if (!db->inBoard(r, c) || db->cell(db->objGrid, r, c) != -1 || isNullGrid(r, c) || !isCanMove(r, c))
        return false;
    const int64_t falling = fallSource(r, c);
    if (falling != -1 && Board::stateOf(falling) == kStateIdle) return true;
    if (refillOpen(r, c)) return true;
    // Only the cell right under the blocker takes a slide directly; lower cells get the piece by a
    // later fall.
    if (slideTarget(r, c) == r && (slideSource(r, c, -1) != -1 || slideSource(r, c, +1) != -1)) return true;
    const int64_t top = db->cell(db->topGrid, r, c);
    return top != -1 && isTransferEnd(top, kReceivingEnd) && transferSource(top) != -1;
}

void MoveLogic::fallExistingByCol(int c) {
    auto* db = DBSystem::getInstance();
    // Bottom up, so each cell emptied by a fall is filled in the same sweep. With movable idle
    // pieces in rows 0, 1 and 3 of five, 3 goes to 4, 1 to 3 and 0 to 2, leaving rows 0 and 1 for
    // the refill.
    for (int r = db->rows - 1; r >= 0; --r) {
        if (db->cell(db->objGrid, r, c) != -1 || isNullGrid(r, c)) continue;
        const int64_t found = fallSource(r, c);
        if (found != -1 && Board::stateOf(found) == kStateIdle) orderMove(found, r, c);
    }
}

void MoveLogic::refill(uint64_t columns) {
    auto* db = DBSystem::getInstance();
    for (int c = 0; c < db->cols; ++c) {
        if (!hasColumn(columns, c)) continue;
        int n = 0;
        for (int r = db->rows - 1; r >= 0; --r) {
            if (db->cell(db->objGrid, r, c) != -1 || isNullGrid(r, c)) continue;
            // The count restarts per column and grows upward: gaps in rows 2, 1 and 0 get 1, 2 and
            // 3.
            if (refillOpen(r, c)) EntityCreator::createAndDropObjByPoint(++n, r, c);
        }
    }
}

void MoveLogic::slide() {
    auto* db = DBSystem::getInstance();
    for (int c = 0; c < db->cols; ++c) {
        for (int r = db->rows - 1; r >= 0; --r) {
            if (db->cell(db->objGrid, r, c) != -1 || isNullGrid(r, c)) continue;
            const int b = slideTarget(r, c);
            if (b == -1) continue;
            // Drawn before either side is checked, so a float is used even if no piece can slide.
            // Below 0.5 the left side is tried first, otherwise the right.
            const int k = static_cast<int>(engine::randomFloat01() * 1000);
            ++draws;
            if (k < 500) {
                if (!moveDownL(b, c)) moveDownR(b, c);
            } else {
                if (!moveDownR(b, c)) moveDownL(b, c);
            }
        }
    }
}

bool MoveLogic::moveDownL(int b, int c) {
    return slideFrom(b, c, -1);
}

bool MoveLogic::moveDownR(int b, int c) {
    return slideFrom(b, c, +1);
}

// Looks one row up and one column to the side. Row b must be at least 1, which slideTarget ensures
// by giving -1 when its walk passes row 0.
int64_t MoveLogic::slideSource(int b, int c, int side) {
    auto* db = DBSystem::getInstance();
    const int from = c + side;
    if (db->cell(db->objGrid, b, c) != -1 || from < 0 || from >= db->cols || !isCanMove(b - 1, from))
        return -1;
    const int64_t piece = db->cell(db->objGrid, b - 1, from);
    return piece != -1 && Board::stateOf(piece) == kStateIdle ? piece : -1;
}

bool MoveLogic::slideFrom(int b, int c, int side) {
    const int64_t piece = slideSource(b, c, side);
    if (piece == -1) return false;
    orderMove(piece, b, c);
    return true;
}

bool MoveLogic::isTransferEnd(int64_t e, const std::string& function) {
    auto* em = Lumo::EntityManager::getEntityManager();
    if ((em->getEntityFlag(e) & Lumo::kMaskBoard) != Lumo::kMaskBoard) return false;
    auto* st = Board::state(e);
    return st->layer == kLayerOverlay &&
           cellOf(GameObjData::getInstance()->GetTopDateByKey(st->key), "function") == function;
}

void MoveLogic::transfer() {
    auto* db = DBSystem::getInstance();
    // A receiving end moves a piece only onto its overlay's cell: with no overlay on the board there is
    // nothing to look for, and most boards have none.
    if (db->topGrid.occupied() == 0) return;
    auto* em = Lumo::EntityManager::getEntityManager();
    const int64_t size = em->getEntitySize();
    // Every pass walks every entity here, and most boards have no overlay at all: the layer is read
    // straight from the state list first (the transfers below make or drop no entity).
    static_assert((Lumo::kMaskBoard & Lumo::kState) == Lumo::kState, "a board entity has a state");
    const std::vector<Lumo::MyComponent*>& states = em->getComponentList(Lumo::kState);
    for (int64_t j = 0; j < size; ++j) {
        if ((em->getEntityFlag(j) & Lumo::kMaskBoard) != Lumo::kMaskBoard ||
            static_cast<const Lumo::StateComponent*>(states[static_cast<size_t>(j)])->layer !=
                kLayerOverlay ||
            !isTransferEnd(j, kReceivingEnd))
            continue;
        int64_t sender = -1;
        const int64_t p = transferSource(j, &sender);
        if (p == -1) continue;
        auto* pos = Board::position(j);
        auto* spos = Board::position(sender);
        // With the sender's cell emptied at once, a second receiver with the same transferId finds
        // nothing there in this pass.
        db->objGrid.set(spos->row, spos->col, -1);
        db->objGrid.set(pos->row, pos->col, p);
        auto* vel = Board::velocity(p);
        vel->targetRow = pos->row;
        vel->targetCol = pos->col;
        Board::state(p)->state = kStateOrderedToTransfer;
    }
}

// Returns the sending overlay's entity, not an id: the lowest-numbered match wins, and -1 means
// none.
int64_t MoveLogic::GetTransferId(int transferId) {
    auto* db = DBSystem::getInstance();
    const int64_t size = Lumo::EntityManager::getEntityManager()->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if (!isTransferEnd(e, kSendingEnd)) continue;
        auto* st = Board::state(e);
        auto* pos = Board::position(e);
        if (db->cell(db->topGrid, pos->row, pos->col) == -1) continue;
        if (st->transferId == transferId) return e;
    }
    return -1;
}
