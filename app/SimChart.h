#pragma once

#include <string>

#include "SimReport.h"

// Draws the win rate per level with its 95 % interval, one colour per bot, into a PNG, with the engine's
// own offscreen renderer and bitmap fonts (found through the asset root). False, with a message, when the
// build cannot draw offscreen or the file cannot be written.
bool drawSimChart(const SimReport& report, const std::string& path, std::string& error);
