#include <map>
#include <memory>
#include <random>
#include <string>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GameCodes.h"
#include "LevelJsonData.h"
#include "MoveFinder.h"
#include "SimBot.h"

namespace {

bool isObstacle(const std::string& key) {
    return key == "T" || key == "T2" || key == "Q";
}

int specialRank(int special) {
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

// The swap that best serves the level's goal: on a collection or tile goal the pieces, tiles under them
// and obstacles beside them that the goal still needs; then the special it earns (a combination of two
// specials above all); then the number of pieces, which is what a score goal wants.
class GreedyBot : public SimBot {
public:
    GreedyBot(uint64_t seed, const LevelJsonData* level) : rng_(seed ^ 0x96eedbULL) {
        if (level && level->getTargetType() != 1) goal_ = level->getCollectionTarget();
    }

    bool play(const SimWatch& watch) override {
        MoveFinder::Moves moves = finder_.find(true);
        if (moves.empty()) return false;
        const MoveFinder::Move* best = nullptr;
        double bestValue = -1;
        std::uniform_real_distribution<double> coin(0, 0.5);
        for (const MoveFinder::Move& m : moves) {
            if (!m.matches() && m.combination == kComboNone) continue;
            // Ties go to a seeded coin, so that greedy games differ from seed to seed.
            const double v = value(m, watch) + coin(rng_);
            if (v > bestValue) bestValue = v, best = &m;
        }
        // Nothing matches: any accepted swap, which spends the move as a player would have to.
        if (!best) best = &moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng_)];
        return touchSwap(watch, best->row1, best->col1, best->row2, best->col2);
    }

private:
    bool needed(const std::string& key, const SimWatch& watch) const {
        auto it = goal_.find(key);
        if (it == goal_.end()) return false;
        auto done = watch.removed.find(key);
        return it->second > (done == watch.removed.end() ? 0 : done->second);
    }

    double value(const MoveFinder::Move& m, const SimWatch& watch) const {
        auto* db = DBSystem::getInstance();
        int goalHits = 0, pieces = 0;
        for (const MoveFinder::Run& run : m.runs) {
            pieces += static_cast<int>(run.group.size());
            if (goal_.empty()) continue;
            for (int64_t e : run.group) {
                goalHits += needed(Board::keyOf(e), watch);
                const auto* pos = Board::position(e);
                if (!pos) continue;
                goalHits += needed(Board::keyOf(db->cell(db->subGrid, pos->row, pos->col)), watch);
                static const int dr[] = {-1, 1, 0, 0}, dc[] = {0, 0, -1, 1};
                for (int d = 0; d < 4; ++d) {
                    const std::string& key =
                        Board::keyOf(db->cell(db->objGrid, pos->row + dr[d], pos->col + dc[d]));
                    goalHits += isObstacle(key) && needed(key, watch);
                }
            }
        }
        const int special = m.combination != kComboNone ? 5 : specialRank(m.special());
        return goalHits * 1e4 + special * 1e2 + pieces;
    }

    std::mt19937_64 rng_;
    std::map<std::string, int> goal_;
    MoveFinder finder_;
};

}  // namespace

std::unique_ptr<SimBot> makeGreedyBot(uint64_t seed, const LevelJsonData* level) {
    return std::make_unique<GreedyBot>(seed, level);
}
