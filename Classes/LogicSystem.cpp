#include "LogicSystem.h"

#include <algorithm>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "MoveLogic.h"
#include "RemoveLogic.h"
#include "engine/core/Random.h"

namespace Lumo {

LogicSystem::LogicSystem(int priority)
    : System(priority), changes_(EntityManager::getEntityManager()->registChangeList()) {}

LogicSystem::~LogicSystem() {
    EntityManager::getEntityManager()->releaseChangeList(changes_);
}

void LogicSystem::learnPending() {
    auto* em = EntityManager::getEntityManager();
    const size_t size = em->getEntitySize();
    const bool resized = cellOf_.size() != size;
    if (resized) {
        cellOf_.resize(size, {-1, -1});
        searchedAt_.resize(size);
        ordered_.resize(size, 0);
    }
    em->sweepChanges(changes_, [this](int64_t e) {
        if (static_cast<size_t>(e) >= cellOf_.size()) return;
        const uint8_t ordered = orderedNotStarted(e);
        uint8_t& wasOrdered = ordered_[static_cast<size_t>(e)];
        orderedCount_ += ordered - wasOrdered;
        wasOrdered = ordered;
        std::pair<int, int>& was = cellOf_[static_cast<size_t>(e)];
        BoardChanges::touch(was.first, was.second);
        auto* pos = Board::position(e);
        was = pos ? std::make_pair(pos->row.get(), pos->col.get()) : std::make_pair(-1, -1);
        BoardChanges::touch(was.first, was.second);
        searchedAt_[static_cast<size_t>(e)].at = 0;  // the entity itself changed: search it again
    });
    // Ids above an erased entity name other entities now: count again.
    if (resized) {
        orderedCount_ = 0;
        for (size_t e = 0; e < size; ++e)
            orderedCount_ += ordered_[e] = orderedNotStarted(static_cast<int64_t>(e));
    }
}

bool LogicSystem::orderedNotStarted(int64_t e) {
    auto* em = EntityManager::getEntityManager();
    if ((em->getEntityFlag(e) & kMaskBoard) != kMaskBoard) return false;
    const int s = Board::stateOf(e);
    return s == kStateOrderedToMove || s == kStateOrderedToTransfer;
}

bool LogicSystem::searchCannotFind(int64_t p) const {
    const size_t i = static_cast<size_t>(p);
    if (i >= searchedAt_.size() || searchedAt_[i].at == 0) return false;
    // The piece has not changed since (it would have been forgotten): it stands where it was searched.
    const Miss& miss = searchedAt_[i];
    const uint64_t* row = BoardChanges::cellTouched[miss.row];
    for (int c = miss.firstCol; c <= miss.lastCol; ++c)
        if (row[c] > miss.at) return false;
    for (int r = miss.firstRow; r <= miss.lastRow; ++r)
        if (BoardChanges::cellTouched[r][miss.col] > miss.at) return false;
    return true;
}

void LogicSystem::keepMiss(int64_t p, int row, int col) {
    const size_t i = static_cast<size_t>(p);
    if (i >= searchedAt_.size()) return;
    auto* rs = RemoveSystem::getInstance();
    const RemoveSystem::Reach& along = rs->lastReach(true);
    const RemoveSystem::Reach& down = rs->lastReach(false);
    const int firstCol = col - along.before, lastCol = col + std::max(along.after, 0);
    const int firstRow = row - down.before, lastRow = row + std::max(down.after, 0);
    constexpr int kLines = BoardChanges::kLines;
    // The piece's own cell is in both spans, and both are within the lines the board stamps.
    if (firstCol < 0 || firstCol > col || lastCol >= kLines || firstRow < 0 || firstRow > row ||
        lastRow >= kLines) {
        searchedAt_[i].at = 0;
        return;
    }
    auto cell = [](int v) { return static_cast<uint8_t>(v); };
    searchedAt_[i] = {BoardChanges::touches, cell(row),      cell(col),    cell(firstCol),
                      cell(lastCol),         cell(firstRow), cell(lastRow)};
}

void LogicSystem::enter() {
    auto* db = DBSystem::getInstance();
    SetRange(db->pathRangeCols, db->pathRangeRows);
    quiet_ = false;
    searchedAt_.assign(searchedAt_.size(), Miss{});
}

void LogicSystem::excute(float) {
    if (!DBSystem::getInstance()->running) return;
    if (skipFrame) {
        skipFrame = false;
        return;
    }
    skipFrame = true;
    auto* moves = MoveLogic::getInstance();
    const bool unchanged = quiet_ && quietAt_ == BoardChanges::count;
    if (unchanged) {
        ++skippable;
        if (!checkSkips) {
            for (uint64_t i = 0; i < quietDraws_; ++i) engine::randomFloat01();
            return;
        }
    }
    const uint64_t before = BoardChanges::count, drawsBefore = moves->draws;
    pass();
    const uint64_t draws = moves->draws - drawsBefore;
    if (unchanged && (BoardChanges::count != before || draws != quietDraws_)) ++skipFaults;
    quiet_ = BoardChanges::count == before;
    quietAt_ = BoardChanges::count;
    quietDraws_ = draws;
}

void LogicSystem::pass() {
    // Another board size is another walk for every piece.
    auto* db = DBSystem::getInstance();
    if (db->rows != rows_ || db->cols != cols_) {
        rows_ = db->rows, cols_ = db->cols;
        searchedAt_.assign(searchedAt_.size(), Miss{});
    }
    MoveLogic::getInstance()->CheckMove();

    auto* em = EntityManager::getEntityManager();
    // A board entity has a state: both walks read it straight from the list.
    static_assert((kMaskBoard & kState) == kState, "a board entity has a state");
    const std::vector<MyComponent*>& states = em->getComponentList(kState);
    auto stateAt = [&states](int64_t e) {
        return static_cast<StateComponent*>(states[static_cast<size_t>(e)]);
    };
    // A move was ordered and has not started yet: the entities' states as learnt tell at once.
    learnChanges();
    int64_t size = em->getEntitySize();
    if (checkSkips) {
        bool ordered = false;
        for (int64_t e = 0; e < size && !ordered; ++e) ordered = orderedNotStarted(e);
        if (ordered != (orderedCount_ > 0)) ++skipFaults;
    }
    if (orderedCount_ > 0) return;
    auto* logic = RemoveLogic::getInstance();
    auto* rs = RemoveSystem::getInstance();
    size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if ((em->getEntityFlag(e) & kMaskBoard) != kMaskBoard) continue;
        auto* st = stateAt(e);
        if (st->state == kStateParked) continue;
        // Only a marked piece or tile has a removal to start: the others are not looked up again.
        // Changes are learnt after each step that may make one, before the next search.
        if (st->layer == kLayerPiece) {
            if (st->state == kStateMarked) {
                logic->CheckEntity(e);
                learnChanges();
            }
            if (searchCannotFind(e)) {
                ++skippable;
                if (!checkSkips) continue;
                if (logic->UpEntity(e)) ++skipFaults;
                learnChanges();
                continue;
            }
            // A piece that is not idle cannot start a run: its search would find nothing at once.
            bool found = false;
            if (st->state == kStateIdle) {
                found = logic->UpEntity(e);
                learnChanges();
            } else {
                rs->reachOwnCellOnly();
            }
            if (auto* pos = found ? nullptr : Board::position(e)) keepMiss(e, pos->row, pos->col);
        } else if (st->layer == kLayerTile && st->state == kStateMarked) {
            logic->CheckSubEntity(e);
            learnChanges();
        }
    }
}

}  // namespace Lumo
