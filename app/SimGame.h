#pragma once

#include <cstdint>
#include <string>

#include "SimReport.h"

// Game time after which a game that has neither been won nor lost is stopped: 20 minutes.
constexpr long kSimGuardFrames = 20L * 60 * 60;

// Plays one game of a level in this process, headless at the fixed step, through the touch path a finger
// takes: from the level's start until the win event ("enterWinLayer") or the lose event
// ("enterLoseLayer"), with no revive. The game is launched already (VantrelApp::onLaunch); the result
// depends on (level, bot, think, seed) alone. The bot is one parseSimBot takes (SimBot.h); it swaps once
// the board has been still for `think` seconds of game time (at least the few frames that tell a still
// board).
SimGameResult playSimGame(int level, const std::string& bot, uint64_t seed, double think,
                          long guardFrames = kSimGuardFrames);
