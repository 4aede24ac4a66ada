#include <memory>
#include <random>

#include "GreedyMove.h"
#include "LevelJsonData.h"
#include "MoveFinder.h"
#include "SimBot.h"

namespace {

// The greedy chooser's swap each turn, with ties broken by a seeded coin so that greedy games differ from
// seed to seed.
class GreedyBot : public SimBot {
public:
    GreedyBot(uint64_t seed, const LevelJsonData* level)
        : rng_(seed ^ 0x96eedbULL), goal_(GreedyMove::goalOf(level)) {}

    bool play(const SimWatch& watch) override {
        MoveFinder::Moves moves = finder_.find(true);
        if (moves.empty()) return false;
        std::uniform_real_distribution<double> coin(0, 0.5);
        const MoveFinder::Move* best =
            GreedyMove::choose(moves, goal_, watch.removed, [&] { return coin(rng_); });
        // Nothing matches: any accepted swap, which spends the move as a player would have to.
        if (!best) best = &moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng_)];
        return touchSwap(watch, best->row1, best->col1, best->row2, best->col2);
    }

private:
    std::mt19937_64 rng_;
    GreedyMove::Goal goal_;
    MoveFinder finder_;
};

}  // namespace

std::unique_ptr<SimBot> makeGreedyBot(uint64_t seed, const LevelJsonData* level) {
    return std::make_unique<GreedyBot>(seed, level);
}
