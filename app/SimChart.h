#pragma once

#include <string>
#include <vector>

#include "SimReport.h"

// What the chart shows of one level: the designed curve's target band for the human stand-in, the
// bracket (the win rates of "valid" and of a "lookahead" bot, lower first) and the stand-in's win rate.
struct SimChartLevel {
    int level = 0;
    bool hasTarget = false, hasBracket = false, hasStandIn = false;
    double targetLow = 0, targetHigh = 0;
    double bracketLow = 0, bracketHigh = 0;
    double standIn = 0;
};

// The chart's levels in order, one per level the report played.
std::vector<SimChartLevel> simChartLevels(const SimReport& report);

// Draws the win rate per level into a PNG, with the engine's own offscreen renderer and bitmap fonts
// (found through the asset root): the target bands shaded, the bracket valid ... lookahead as a band, the
// stand-in as a line, and every bot's rate with its 95 % interval. False, with a message, when the build
// cannot draw offscreen or the file cannot be written.
bool drawSimChart(const SimReport& report, const std::string& path, std::string& error);
