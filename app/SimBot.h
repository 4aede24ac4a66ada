#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class LevelJsonData;

// What a game has told so far through its events.
struct SimWatch {
    bool won = false, lost = false;
    int moves = 0;   // accepted swaps ("moveObjectNotify")
    long score = 0;  // the points of every match, as the HUD adds them
    int winScore = -1;
    int counterAtStop = -1;              // the HUD's counter when board input was last switched off
    std::map<std::string, int> removed;  // "removeSingleObject" per key
};

// A player: makes swaps through the touch path, seeded, so that a game replays from its seed.
class SimBot {
public:
    virtual ~SimBot() = default;
    // Makes one swap on the still board, as a finger would. False when the touch input took none.
    virtual bool play(const SimWatch& watch) = 0;
};

// "random" or "greedy"; null for any other name.
std::unique_ptr<SimBot> makeSimBot(const std::string& kind, uint64_t seed, const LevelJsonData* level);

// The swap a finger makes: down on the centre of one cell, over to its neighbour's, up. True when the
// touch input took it (it posted "moveObjectNotify").
bool touchSwap(const SimWatch& watch, int row1, int col1, int row2, int col2);
