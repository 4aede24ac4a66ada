#include <memory>
#include <random>

#include "GreedyMove.h"
#include "LevelJsonData.h"
#include "MoveFinder.h"
#include "SimBot.h"

namespace {

// The greedy chooser's swap each turn, with ties broken by a seeded coin so that greedy games differ from
// seed to seed.
class GreedyChooser : public SimChooser {
public:
    GreedyChooser(uint64_t seed, const LevelJsonData* level)
        : rng_(seed ^ 0x96eedbULL), goal_(GreedyMove::goalOf(level)) {}

    const MoveFinder::Move& choose(const MoveFinder::Moves& moves, const SimWatch& watch) override {
        std::uniform_real_distribution<double> coin(0, 0.5);
        const MoveFinder::Move* best =
            GreedyMove::choose(moves, goal_, watch.removed, [&] { return coin(rng_); });
        // Nothing matches: any accepted swap, which spends the move as a player would have to.
        return best ? *best : moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng_)];
    }

private:
    std::mt19937_64 rng_;
    GreedyMove::Goal goal_;
};

}  // namespace

std::unique_ptr<SimChooser> makeGreedyChooser(uint64_t seed, const LevelJsonData* level) {
    return std::make_unique<GreedyChooser>(seed, level);
}
