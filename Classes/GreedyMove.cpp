/*
 * Scores each possible swap as a single number and picks the highest. goalOf reduces the level to
 * a table of wanted kinds, value weighs a swap against that table and the removals so far, and
 * choose runs value over the usable moves. Nothing is kept between calls, so the caller must
 * supply up-to-date removal counts.
 */
#include "GreedyMove.h"

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GameCodes.h"
#include "LevelJsonData.h"

namespace {

bool isObstacle(const std::string& key) {
    return key == "T" || key == "T2" || key == "Q";
}

// A kind stops counting once its quota is met: with a goal of 10, 9 removed is still needed and 10
// is not.
bool needed(const std::string& key, const GreedyMove::Goal& goal, const GreedyMove::Removed& removed) {
    auto it = goal.find(key);
    if (it == goal.end()) return false;
    auto done = removed.find(key);
    return it->second > (done == removed.end() ? 0 : done->second);
}

}  // namespace

namespace GreedyMove {

Goal goalOf(const LevelJsonData* level) {
    if (!level || level->getTargetType() == kTargetScore) return {};
    return level->getCollectionTarget();
}

double value(const MoveFinder::Move& m, const Goal& goal, const Removed& removed) {
    auto* db = DBSystem::getInstance();
    int goalHits = 0, pieces = 0;
    for (const MoveFinder::Run& run : m.runs) {
        pieces += static_cast<int>(run.group.size());
        if (goal.empty()) continue;
        for (int64_t e : run.group) {
            goalHits += needed(Board::keyOf(e), goal, removed);
            const auto* pos = Board::position(e);
            // A piece without a position still counts itself, but not its tile or neighbours.
            if (!pos) continue;
            goalHits += needed(Board::keyOf(db->cell(db->subGrid, pos->row, pos->col)), goal, removed);
            static const int dr[] = {-1, 1, 0, 0}, dc[] = {0, 0, -1, 1};
            // An obstacle touching two pieces of the run is counted once for each. At the board's
            // edge this asks for a row or column just outside, which cell must accept.
            for (int d = 0; d < 4; ++d) {
                const std::string& key =
                    Board::keyOf(db->cell(db->objGrid, pos->row + dr[d], pos->col + dc[d]));
                goalHits += isObstacle(key) && needed(key, goal, removed);
            }
        }
    }
    const int special = m.combination != kComboNone ? 5 : MoveFinder::specialRank(m.special());
    // Two goal hits, no combination, a special rank of 0 and three pieces give 20003. The order of
    // importance holds while pieces stay below 100 and the last two terms together below 10000.
    return goalHits * 1e4 + special * 1e2 + pieces;
}

const MoveFinder::Move* choose(const MoveFinder::Moves& moves, const Goal& goal, const Removed& removed,
                               const std::function<double()>& tie) {
    const MoveFinder::Move* best = nullptr;
    double bestValue = -1;
    for (const MoveFinder::Move& m : moves) {
        if (!m.matches() && m.combination == kComboNone) continue;
        // The values are whole numbers, so a tie from 0 up to but not including 1 separates equal
        // moves without reordering others.
        const double v = value(m, goal, removed) + (tie ? tie() : 0.0);
        if (v > bestValue) bestValue = v, best = &m;
    }
    return best;
}

}  // namespace GreedyMove
