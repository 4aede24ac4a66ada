#pragma once

#include <functional>
#include <map>
#include <string>

#include "MoveFinder.h"

class LevelJsonData;

// The swap that best serves the level's goal, for the simulator's greedy bot and the idle hint alike: on a
// collection or tile goal the pieces, tiles under them and obstacles beside them that the goal still
// needs; then the special it earns (a combination of two specials above all); then the number of pieces,
// which is what a score goal wants.
namespace GreedyMove {

// Per kind key, how many the goal asks for in all; empty on a score goal.
using Goal = std::map<std::string, int>;
// Per kind key, how many have been removed so far ("removeSingleObject").
using Removed = std::map<std::string, int>;

Goal goalOf(const LevelJsonData* level);

// The worth of one swap on the board as it stands: goal hits first, then the special, then the pieces.
double value(const MoveFinder::Move& move, const Goal& goal, const Removed& removed);

// The best of the moves that match or fire a combination; null when none does. `tie`, when given, is
// added to each such move's value in the order of the moves (once per move), so that a caller can break
// ties at random; without it the first of equal moves wins.
const MoveFinder::Move* choose(const MoveFinder::Moves& moves, const Goal& goal, const Removed& removed,
                               const std::function<double()>& tie = nullptr);

}  // namespace GreedyMove
