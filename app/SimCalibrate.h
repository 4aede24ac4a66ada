#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Options.h"

// One swap a player made on a still board, as calibration reads it from a recording.
struct SimChoice {
    double think = 0;            // seconds of game time the board had been still before the swap
    std::vector<double> levels;  // softmaxLevels of the swaps that matched or combined there
    int chosen = -1;             // the swap made, in `levels`; -1 for one that matched nothing
};

// The temperatures a fit can give: a likelihood that peaks beyond them gives the bound.
constexpr double kMinFitTemperature = 0.05;
constexpr double kMaxFitTemperature = 100;

struct SimFit {
    double temperature = 0;
    double low = 0, high = 0;  // its 95 % interval, from the likelihood's curvature
    double think = 0;          // the median of the choices' thinking times
    size_t choices = 0;        // swaps on a board where one matched: the ones the fit weighs
    size_t offModel = 0;       // of those, swaps that matched nothing (the softmax bot never makes one)
};

// The softmax temperature of greatest likelihood for the choices, with the median thinking time. Only
// choices among two or more levels tell anything; the rest count in `choices` alone.
SimFit fitSoftmax(const std::vector<SimChoice>& choices);

// Replays a recording headless as `vantrel --headless --replay` does, in a child process, and gives each
// swap made on a still board. False, with the reason, for a file that is no recording, one that was cut
// short (no "end"), or a replay that failed.
bool readChoices(const std::string& path, const std::string& assets, std::vector<SimChoice>& out,
                 std::string& error);

// Plays one game of a level with a bot and records it as `vantrel --headless --level N --record` records a
// player: recordings of known play, for checking the fit. False, with the reason, when it could not.
bool recordBotGame(const std::string& path, int level, const std::string& bot, double think, uint64_t seed,
                   const std::string& assets, std::string& error);

// vantrel sim calibrate REC... [--out fit.json]: the exit code.
int runSimCalibrate(const Options& opts);
