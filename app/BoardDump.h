#pragma once

#include <string>

// The board as JSON: size, entity count, and per cell the piece (key, state, special kind), the tile key
// and the overlay key; then the screens and dialogs with their widgets, and the music.
std::string boardDumpJson(long frame);
// True when the board is still: no entity busy, marked, disappearing or ordered to move (states 1 to 7).
bool boardIsStill();
