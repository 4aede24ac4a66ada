#include "LogicSystem.h"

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
    if (cellOf_.size() != size) {
        cellOf_.resize(size, {-1, -1});
        searchedAt_.resize(size, 0);
    }
    em->sweepChanges(changes_, [this](int64_t e) {
        if (static_cast<size_t>(e) >= cellOf_.size()) return;
        std::pair<int, int>& was = cellOf_[static_cast<size_t>(e)];
        BoardChanges::touch(was.first, was.second);
        auto* pos = Board::position(e);
        was = pos ? std::make_pair(pos->row.get(), pos->col.get()) : std::make_pair(-1, -1);
        BoardChanges::touch(was.first, was.second);
        searchedAt_[static_cast<size_t>(e)] = 0;  // the entity itself changed: search it again
    });
}

bool LogicSystem::searchCannotFind(int64_t p) const {
    const size_t i = static_cast<size_t>(p);
    if (i >= searchedAt_.size() || searchedAt_[i] == 0) return false;
    auto* pos = Board::position(p);
    if (!pos) return false;
    const int r = pos->row, c = pos->col;
    constexpr int kLines = BoardChanges::kLines;
    if (static_cast<unsigned>(r) >= kLines || static_cast<unsigned>(c) >= kLines) return false;
    return BoardChanges::rowTouched[r] <= searchedAt_[i] && BoardChanges::colTouched[c] <= searchedAt_[i];
}

void LogicSystem::enter() {
    auto* db = DBSystem::getInstance();
    SetRange(db->pathRangeCols, db->pathRangeRows);
    quiet_ = false;
    searchedAt_.assign(searchedAt_.size(), 0);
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
        searchedAt_.assign(searchedAt_.size(), 0);
    }
    MoveLogic::getInstance()->CheckMove();

    auto* em = EntityManager::getEntityManager();
    // A board entity has a state: both walks read it straight from the list.
    static_assert((kMaskBoard & kState) == kState, "a board entity has a state");
    const std::vector<MyComponent*>& states = em->getComponentList(kState);
    auto stateAt = [&states](int64_t e) {
        return static_cast<StateComponent*>(states[static_cast<size_t>(e)]);
    };
    int64_t size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if ((em->getEntityFlag(e) & kMaskBoard) != kMaskBoard) continue;
        const int s = stateAt(e)->state;
        if (s == kStateOrderedToMove || s == kStateOrderedToTransfer)
            return;  // a move was ordered and has not started yet
    }
    auto* logic = RemoveLogic::getInstance();
    size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if ((em->getEntityFlag(e) & kMaskBoard) != kMaskBoard) continue;
        auto* st = stateAt(e);
        if (st->state == kStateParked) continue;
        if (st->layer == kLayerPiece) {
            logic->CheckEntity(e);
            learnChanges();
            if (searchCannotFind(e)) {
                ++skippable;
                if (!checkSkips) continue;
                if (logic->UpEntity(e)) ++skipFaults;
                continue;
            }
            const bool found = logic->UpEntity(e);
            learnChanges();
            if (!found && static_cast<size_t>(e) < searchedAt_.size())
                searchedAt_[static_cast<size_t>(e)] = BoardChanges::touches;
        } else if (st->layer == kLayerTile) {
            logic->CheckSubEntity(e);
        }
    }
}

}  // namespace Lumo
