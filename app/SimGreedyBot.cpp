#include <memory>

#include "SimBot.h"

// The greedy bot needs the move finder; until it is here, greedy games cannot be played.
std::unique_ptr<SimBot> makeGreedyBot(uint64_t, const LevelJsonData*) {
    return nullptr;
}
