#pragma once

#include <string>

// One key from which new pieces are drawn, with the integer the level file gives it (kept, but it does not
// weigh the draw).
class SpawnChance {
public:
    SpawnChance() = default;
    SpawnChance(const std::string& k, int c);

    const std::string& getKey() const { return key; }
    int getChance() const { return chance; }

    std::string key;
    int chance = 0;
};
