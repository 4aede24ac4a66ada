#pragma once

#include <string>
#include <vector>

#include "SpawnChance.h"

// The board of the level being built: its three layers of kind identifiers (row after row) and the keys from
// which new pieces are drawn.
class VariableSystem {
public:
    static VariableSystem* getInstance();

    // Reads the board of "Level/<level>.json" and sets the board size in the board grid. A file that is
    // missing, no JSON, or incomplete (a member missing or mistyped, a layer not rows x columns, a cell with
    // too few fields) is logged and changes nothing.
    void InitLevelData(int level);

    std::vector<std::string>& GetGameObj() { return gameObj_; }
    std::vector<std::string>& GetGameSub() { return gameSub_; }
    std::vector<std::string>& GetGameTop() { return gameTop_; }
    std::vector<SpawnChance>& GetSpawnChance() { return spawnChance_; }

    // A spawn key drawn at random, each equally likely; "" when there is none (logged once per level).
    std::string pickSpawnKey();
    // The same with the random number in [0, 1] given.
    std::string pickSpawnKey(float random);

    // Forgets the board read last (tests).
    void resetForTesting();

private:
    std::vector<std::string> gameObj_;
    std::vector<std::string> gameSub_;
    std::vector<std::string> gameTop_;
    std::vector<SpawnChance> spawnChance_;

    int level_ = 0;  // the level read last, for the log
    bool emptySpawnLogged_ = false;
};
