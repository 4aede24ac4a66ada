#pragma once

#include <cstdint>
#include <string>

#include "SimReport.h"

// Game time after which a game that has neither been won nor lost is stopped: 20 minutes.
constexpr long kSimGuardFrames = 20L * 60 * 60;

// Plays one game of a level in this process, headless at the fixed step, through the touch path a finger
// takes: from the level's start until the win event ("enterWinLayer") or the lose event
// ("enterLoseLayer"), with no revive. The game is launched already (VantrelApp::onLaunch); the result
// depends on (level, bot, seed) alone. Bots: "random" makes any swap the touch input accepts, "greedy"
// the one that serves the goal best (goal kinds and tiles first, then specials, then score).
SimGameResult playSimGame(int level, const std::string& bot, uint64_t seed,
                          long guardFrames = kSimGuardFrames);
