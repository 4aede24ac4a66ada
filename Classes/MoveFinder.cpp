#include "MoveFinder.h"

#include <algorithm>
#include <string>
#include <utility>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "GameCodes.h"
#include "InputSystem.h"
#include "RemoveLogic.h"

namespace {

// Puts two pieces in each other's cell, in the grid and in their position components, and back again
// when it goes. Nothing else is touched and nothing is posted, so the match search sees the board as it
// would be once the swap has landed. Not counted as a change of the board: all is put back.
class TrialSwap {
public:
    TrialSwap(const MoveFinder::Move& m)
        : db_(DBSystem::getInstance()), m_(m), pa_(Board::position(m.first)), pb_(Board::position(m.second)) {
        exchange();
    }
    ~TrialSwap() { exchange(); }
    TrialSwap(const TrialSwap&) = delete;
    TrialSwap& operator=(const TrialSwap&) = delete;

private:
    void exchange() {
        db_->objGrid.swapUncounted(m_.row1, m_.col1, m_.row2, m_.col2);
        std::swap(pa_->row.uncounted(), pb_->row.uncounted());
        std::swap(pa_->col.uncounted(), pb_->col.uncounted());
    }
    DBSystem* db_;
    const MoveFinder::Move& m_;
    Lumo::PositionComponent* pa_;
    Lumo::PositionComponent* pb_;
};

}  // namespace

int MoveFinder::specialRank(int special) {
    switch (special) {
        case kSkillColour:
            return 4;
        case kSkillArea:
            return 3;
        case kSkillRow:
        case kSkillCol:
            return 2;
        default:
            return 0;
    }
}

int MoveFinder::Move::special() const {
    int best = kSkillNone;
    for (const Run& r : runs)
        if (specialRank(r.special) > specialRank(best)) best = r.special;
    return best;
}

MoveFinder::Move& MoveFinder::next() {
    if (count_ == moves_.size()) moves_.emplace_back();
    Move& m = moves_[count_++];
    m.runs.count_ = 0;
    return m;
}

MoveFinder::Moves MoveFinder::find(bool all) {
    count_ = 0;
    auto* db = DBSystem::getInstance();
    const int rows = db->rows, cols = db->cols;
    // Cells are kept with a border of two empty cells on every side, so that looking two cells on from
    // any cell of the board needs no bounds test.
    const size_t stride = cols > 0 ? static_cast<size_t>(cols) + 4 : 0;
    stride_ = stride;
    auto index = [this](int r, int c) { return this->index(r, c); };
    const size_t n = rows > 0 && cols > 0 ? (static_cast<size_t>(rows) + 4) * stride : 0;
    cells_.assign(n, -1);
    cellOf_.assign(Lumo::EntityManager::getEntityManager()->getEntitySize(), 0);
    swappable_.assign(n, 0);
    kinds_.assign(n, 0);
    skills_.assign(n, 0);
    kindKeys_.clear();
    // Each key as a small number from 1 up, so that neighbours compare as integers; 0 is no piece.
    auto kindOf = [this](const std::string& key) {
        for (size_t k = 0; k < kindKeys_.size(); ++k)
            if (Board::sameKey(*kindKeys_[k], key)) return static_cast<int>(k + 1);
        kindKeys_.push_back(&key);
        return static_cast<int>(kindKeys_.size());
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int64_t e = Board::standingAt(db->cell(db->objGrid, r, c), r, c);
            if (e == -1) continue;
            const size_t i = index(r, c);
            cells_[i] = e;
            cellOf_[static_cast<size_t>(e)] = i;
            kinds_[i] = kindOf(Board::keyOf(e));
            swappable_[i] = InputSystem::isSwappable(e);
            if (const auto* sk = Board::skill(e)) skills_[i] = sk->skillType;
        }
    }
    // A run needs three pieces of one key in a line: a swapped piece without two more of its key next to
    // it in a line, in its new cell (its partner counted in the cell it moves to), makes none, and the match
    // search need not be asked. Whether those pieces can really join a run is left to the search.
    auto mayRun = [this, stride](size_t p) {
        const int kind = kinds_[p];
        for (const size_t d : {size_t{1}, stride}) {
            const bool before = kinds_[p - d] == kind, after = kinds_[p + d] == kind;
            if ((before && (after || kinds_[p - 2 * d] == kind)) || (after && kinds_[p + 2 * d] == kind))
                return true;
        }
        return false;
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const size_t i = index(r, c);
            if (!swappable_[i]) continue;
            for (const auto& [dr, dc] : {std::pair<int, int>{0, 1}, {1, 0}}) {
                const int r2 = r + dr, c2 = c + dc;
                if (!db->inBoard(r2, c2)) continue;
                const size_t j = index(r2, c2);
                if (!swappable_[j] || cells_[i] == cells_[j]) continue;
                const int64_t a = cells_[i], b = cells_[j];
                // Two plain pieces, the common case, never combine.
                const int sa = skills_[i], sb = skills_[j];
                const int combination = sa && sb && (sa != kSkillNone || sb != kSkillNone)
                                            ? InputSystem::combinationFor(sa, sb).code
                                            : kComboNone;
                // Each piece is looked at in the cell it moves to, its partner in the cell it leaves.
                std::swap(kinds_[i], kinds_[j]);
                const bool runA = mayRun(j), runB = mayRun(i);
                std::swap(kinds_[i], kinds_[j]);
                if (!runA && !runB && combination == kComboNone && !all) continue;
                Move& m = next();
                m.row1 = r, m.col1 = c, m.row2 = r2, m.col2 = c2;
                m.first = a, m.second = b;
                m.combination = combination;
                if (runA || runB) evaluate(m, runA, runB);
                if (!all && combination == kComboNone && !m.matches()) --count_;
            }
        }
    }
    Moves out;
    out.data_ = moves_.data();
    out.size_ = count_;
    return out;
}

bool MoveFinder::Crossing::mayCross(const EntityList& line) const {
    if (line.size() < 2) return true;
    // Every piece of a line found on the trial board stands on it, so it has a cell in the tables.
    const std::vector<size_t>& cellOf = finder_.cellOf_;
    for (int64_t m : line)
        if (m < 0 || static_cast<size_t>(m) >= cellOf.size()) return true;
    const size_t first = cellOf[static_cast<size_t>(line[0])], second = cellOf[static_cast<size_t>(line[1])];
    // Across the line: along columns for a line in a row, along rows for a line in a column.
    const size_t across = first / finder_.stride_ == second / finder_.stride_ ? finder_.stride_ : 1;
    const std::vector<int>& kinds = finder_.kinds_;
    for (int64_t m : line) {
        const size_t i = cellOf[static_cast<size_t>(m)];
        const int kind = kinds[i];
        const bool before = kinds[i - across] == kind, after = kinds[i + across] == kind;
        if ((before && (after || kinds[i - 2 * across] == kind)) || (after && kinds[i + 2 * across] == kind))
            return true;
    }
    return false;
}

void MoveFinder::evaluate(Move& move, bool searchFirst, bool searchSecond) {
    auto* logic = RemoveLogic::getInstance();
    auto* rules = RemoveSystem::getInstance();
    TrialSwap trial(move);
    // The kinds as the trial board has them, for the crossing hint.
    const size_t i = index(move.row1, move.col1), j = index(move.row2, move.col2);
    std::swap(kinds_[i], kinds_[j]);
    std::swap(cellOf_[static_cast<size_t>(move.first)], cellOf_[static_cast<size_t>(move.second)]);
    const Crossing crossing(*this);
    const RemoveSystem::RunMemo memo;  // the runs of this trial board, each walked once
    for (int64_t p : {move.first, move.second}) {
        // The search is asked only for a piece that could head a run; for the other it would find none.
        if (!(p == move.first ? searchFirst : searchSecond)) continue;
        // A run through both swapped pieces is one match, found once.
        bool seen = false;
        for (const Run& r : move.runs)
            seen = seen || std::find(r.group.begin(), r.group.end(), p) != r.group.end();
        if (seen || !logic->findMatch(p, line_, group_, &crossing)) continue;
        const RemoveSystem::SkillPlan plan = rules->planSkill(line_, move.first, move.second, &crossing);
        Run& run = move.runs.items_[move.runs.count_++];
        run.through = p;
        // Swapped, not copied: the scratch lists take the run's old storage for the next search.
        run.line.swap(line_);
        run.group.swap(group_);
        run.place = plan.markCount ? plan.place : -1;
        run.special = plan.kind();
    }
    std::swap(kinds_[i], kinds_[j]);
    std::swap(cellOf_[static_cast<size_t>(move.first)], cellOf_[static_cast<size_t>(move.second)]);
}
