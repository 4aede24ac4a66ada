/*
 * Copies the key and its integer as given, checking no range.
 */
#include "SpawnChance.h"

SpawnChance::SpawnChance(const std::string& k, int c) : key(k), chance(c) {}
