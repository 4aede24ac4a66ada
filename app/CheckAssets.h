#pragma once

#include <iosfwd>
#include <string>

// `vantrel check-assets [DIR]`: validates the four CSV tables and the level files 1 to 55 under the asset
// root DIR (and, when those pass, that the game's movement rules refill every cell of every level), then
// the skeletons, scene files, fonts and images. Prints one line "<file>: <what is wrong>" per fault;
// returns 0 when all is well, 1 otherwise.
int runCheckAssets(const std::string& dir);
int runCheckAssets(const std::string& dir, std::ostream& out);
