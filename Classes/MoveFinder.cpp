#include "MoveFinder.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "GameCodes.h"
#include "GameObjData.h"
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
    return search(all, false);
}

MoveFinder::Moves MoveFinder::findByRules(bool all) {
    return search(all, true);
}

MoveFinder::Moves MoveFinder::search(bool all, bool byRules) {
    count_ = 0;
    auto* db = DBSystem::getInstance();
    auto* objects = GameObjData::getInstance();
    const int rows = db->rows, cols = db->cols;
    // Cells are kept with a border of two empty cells on every side, so that looking two cells on from
    // any cell of the board needs no bounds test, and a walk ends at the border by itself.
    const size_t stride = cols > 0 ? static_cast<size_t>(cols) + 4 : 0;
    stride_ = stride;
    auto index = [this](int r, int c) { return this->index(r, c); };
    const size_t n = rows > 0 && cols > 0 ? (static_cast<size_t>(rows) + 4) * stride : 0;
    cells_.assign(n, -1);
    cellOf_.assign(Lumo::EntityManager::getEntityManager()->getEntitySize(), 0);
    swappable_.assign(n, 0);
    kinds_.assign(n, 0);
    skills_.assign(n, 0);
    idle_.assign(n, 0);
    calm_.assign(n, 0);
    kindKeys_.clear();
    kindRemovable_.clear();
    // Each key as a small number from 1 up, so that neighbours compare as integers; 0 is no piece. A key
    // of one letter (every colour) is found by its letter.
    std::array<int, 256> byLetter{};
    auto kindOf = [&](const std::string& key) {
        int& letter = byLetter[key.size() == 1 ? static_cast<unsigned char>(key[0]) : 0];
        if (key.size() == 1 && letter) return letter;
        for (size_t k = 0; k < kindKeys_.size(); ++k)
            if (Board::sameKey(*kindKeys_[k], key)) return static_cast<int>(k + 1);
        kindKeys_.push_back(&key);
        kindRemovable_.push_back(objects->objFlags(key).remove);
        const int kind = static_cast<int>(kindKeys_.size());
        if (key.size() == 1) letter = kind;
        return kind;
    };
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const int64_t e = Board::standingAt(db->cell(db->objGrid, r, c), r, c);
            if (e == -1) continue;
            const size_t i = index(r, c);
            cells_[i] = e;
            cellOf_[static_cast<size_t>(e)] = i;
            const Lumo::StateComponent* st = Board::state(e);
            if (!st) {
                kinds_[i] = kindOf(Board::keyOf(e));
                continue;
            }
            const int kind = kindOf(st->key.get());
            kinds_[i] = kind;
            idle_[i] = st->state == kStateIdle;
            const int64_t o = db->cell(db->topGrid, r, c);
            calm_[i] = o == -1 || Board::stateOf(o) == kStateIdle;
            // Only an idle piece can be swapped.
            swappable_[i] = idle_[i] && InputSystem::isSwappable(e);
            if (const auto* sk = Board::skill(e)) skills_[i] = sk->skillType;
        }
    }
    // A run needs three pieces of one key in a line: a swapped piece without two more of its key next to
    // it in a line, in its new cell (its partner counted in the cell it moves to), makes none, and the match
    // need not be looked for. Whether those pieces can really join a run is left to the walk.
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
                if (r2 >= rows || c2 >= cols) continue;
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
                const bool runA = byRules || mayRun(j), runB = byRules || mayRun(i);
                std::swap(kinds_[i], kinds_[j]);
                if (!runA && !runB && combination == kComboNone && !all) continue;
                Move& m = next();
                m.row1 = r, m.col1 = c, m.row2 = r2, m.col2 = c2;
                m.first = a, m.second = b;
                m.combination = combination;
                if (byRules)
                    evaluateByRules(m);
                else if (runA || runB)
                    evaluate(m, i, j, runA, runB);
                if (!all && combination == kComboNone && !m.matches()) --count_;
            }
        }
    }
    Moves out;
    out.data_ = moves_.data();
    out.size_ = count_;
    return out;
}

void MoveFinder::exchange(size_t i, size_t j) {
    std::swap(cellOf_[static_cast<size_t>(cells_[i])], cellOf_[static_cast<size_t>(cells_[j])]);
    std::swap(cells_[i], cells_[j]);
    std::swap(kinds_[i], kinds_[j]);
    std::swap(idle_[i], idle_[j]);
}

// RemoveSystem::walkRun: a piece that cannot be in a run stands alone; else the pieces before it nearest
// first, itself, the pieces after it nearest first, for as long as each stands in its cell, is idle, has
// its key and is under no overlay still reacting. The border's empty cells end every walk.
void MoveFinder::walk(size_t x, size_t step, EntityList& out) const {
    const int64_t p = cells_[x];
    // An idle cell holds a piece, so its kind is a number from 1.
    if (!idle_[x] || !kindRemovable_[static_cast<size_t>(kinds_[x] - 1)] || !calm_[x]) {
        out.push_back(p);
        return;
    }
    const int kind = kinds_[x];
    auto joins = [&](size_t y) {
        return cells_[y] != -1 && cells_[y] != p && idle_[y] && kinds_[y] == kind && calm_[y];
    };
    for (size_t y = x - step; joins(y); y -= step) out.push_back(cells_[y]);
    out.push_back(p);
    for (size_t y = x + step; joins(y); y += step) out.push_back(cells_[y]);
}

bool MoveFinder::crossed(const EntityList& line) const {
    const size_t first = cellOf_[static_cast<size_t>(line[0])],
                 second = cellOf_[static_cast<size_t>(line[1])];
    // Across the line: along columns for a line in a row, along rows for a line in a column.
    const size_t across = first / stride_ == second / stride_ ? stride_ : 1;
    for (int64_t m : line) {
        const size_t x = cellOf_[static_cast<size_t>(m)];
        const int kind = kinds_[x];
        auto joins = [&](size_t y) { return kinds_[y] == kind && idle_[y] && calm_[y] && cells_[y] != -1; };
        const bool before = joins(x - across), after = joins(x + across);
        if ((before && (after || joins(x - 2 * across))) || (after && joins(x + 2 * across))) return true;
    }
    return false;
}

bool MoveFinder::findLine(size_t x, EntityList& line) {
    h_.clear(), v_.clear();
    walk(x, 1, h_);
    walk(x, stride_, v_);
    line.swap(v_.size() < h_.size() ? h_ : v_);
    return line.size() >= 3;
}

// RemoveSystem::getColAndRowChain: the piece's run along its column, or else along its row, of three or
// more, grown by the first run of three across it; without one, the last such run; else nothing.
void MoveFinder::shapeThrough(int64_t m, EntityList& shape, int64_t& cross) {
    shape.clear();
    const size_t x = cellOf_[static_cast<size_t>(m)];
    for (const size_t along : {stride_, size_t{1}}) {
        run_.clear();
        walk(x, along, run_);
        if (run_.size() < 3) continue;
        shape.clear();
        if (grow(run_, along == 1 ? stride_ : 1, shape, cross)) return;
    }
}

// Appends the run, and right after its first piece with a run of three across it, that run without the
// piece again; true when there is one, its piece written to `cross`.
bool MoveFinder::grow(const EntityList& run, size_t across, EntityList& shape, int64_t& cross) {
    size_t k = 0;
    for (; k < run.size(); ++k) {
        other_.clear();
        walk(cellOf_[static_cast<size_t>(run[k])], across, other_);
        if (other_.size() >= 3) break;
    }
    if (k == run.size()) {
        shape.insert(shape.end(), run.begin(), run.end());
        return false;
    }
    const auto after = run.begin() + static_cast<std::ptrdiff_t>(k + 1);
    shape.insert(shape.end(), run.begin(), after);
    for (int64_t y : other_)
        if (y != run[k]) shape.push_back(y);
    shape.insert(shape.end(), after, run.end());
    cross = run[k];
    return true;
}

// RemoveLogic::findMatch's shape: the largest through a piece of the line, the first of equal ones, and
// the line itself unless one is larger.
void MoveFinder::largestShape(const EntityList& line, EntityList& group) {
    group = line;
    for (int64_t m : line) {
        int64_t cross = -1;
        shapeThrough(m, shape_, cross);
        if (shape_.size() > group.size()) group = shape_;
    }
}

std::pair<int64_t, int> MoveFinder::planSkill(const EntityList& line, int64_t first, int64_t second,
                                              bool mayCross) {
    // A crossing shape earns the special at its crossing: a colour clearer where one of its runs is five.
    int64_t cross = -1;
    size_t best = line.size();
    rh_.clear(), rv_.clear();
    for (int64_t m : line) {
        if (cross != -1 || !mayCross) break;
        shapeThrough(m, shape_, cross);
        if (shape_.size() > best) {
            rh_.clear(), rv_.clear();
            if (cross != -1) {
                walk(cellOf_[static_cast<size_t>(cross)], 1, rh_);
                walk(cellOf_[static_cast<size_t>(cross)], stride_, rv_);
            }
            best = shape_.size();
        }
    }
    if (cross != -1) return {cross, rv_.size() >= 5 || rh_.size() >= 5 ? kSkillColour : kSkillArea};
    if (line.size() < 4) return {-1, kSkillNone};
    // A line of four or five: the swapped piece in it earns it (the last of the two there, unless
    // flagged), else its first piece.
    int64_t place = -1;
    for (int64_t m : line) {
        const auto* st = (m == first || m == second) ? Board::state(m) : nullptr;
        if (st && !st->flag) place = m;
    }
    if (place == -1) place = line.front();
    rh_.clear(), rv_.clear();
    const size_t x = cellOf_[static_cast<size_t>(place)];
    walk(x, 1, rh_);
    walk(x, stride_, rv_);
    int kind = kSkillNone;
    if (rh_.size() >= 4) kind = rh_.size() == 4 ? kSkillCol : kSkillColour;
    if (rv_.size() >= 4) kind = rv_.size() == 4 ? kSkillRow : kSkillColour;
    return {kind == kSkillNone ? -1 : place, kind};
}

void MoveFinder::evaluate(Move& move, size_t i, size_t j, bool searchFirst, bool searchSecond) {
    exchange(i, j);  // the trial board
    for (int64_t p : {move.first, move.second}) {
        // Looked for only through a piece that could head a run; through the other none would be found.
        if (!(p == move.first ? searchFirst : searchSecond)) continue;
        if (inRuns(move, p) || !findLine(cellOf_[static_cast<size_t>(p)], line_)) continue;
        // Where no run crosses the line, every shape through it is the line itself.
        const bool mayCross = crossed(line_);
        if (mayCross)
            largestShape(line_, group_);
        else
            group_.assign(line_.begin(), line_.end());
        const auto [place, special] = planSkill(line_, move.first, move.second, mayCross);
        Run& run = move.runs.items_[move.runs.count_++];
        run.through = p;
        // Swapped, not copied: the scratch lists take the run's old storage for the next search.
        run.line.swap(line_);
        run.group.swap(group_);
        run.place = place;
        run.special = special;
    }
    exchange(i, j);
}

bool MoveFinder::inRuns(const Move& move, int64_t p) {
    for (const Run& r : move.runs)
        if (std::find(r.group.begin(), r.group.end(), p) != r.group.end()) return true;
    return false;
}

void MoveFinder::evaluateByRules(Move& move) {
    auto* logic = RemoveLogic::getInstance();
    auto* rules = RemoveSystem::getInstance();
    TrialSwap trial(move);
    for (int64_t p : {move.first, move.second}) {
        // A run through both swapped pieces is one match, found once.
        if (inRuns(move, p) || !logic->findMatch(p, line_, group_)) continue;
        const RemoveSystem::SkillPlan plan = rules->planSkill(line_, move.first, move.second);
        Run& run = move.runs.items_[move.runs.count_++];
        run.through = p;
        run.line = line_;
        run.group = group_;
        run.place = plan.markCount ? plan.place : -1;
        run.special = plan.kind();
    }
}
