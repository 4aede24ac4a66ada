#pragma once

#include <string>

#include "LevelJsonData.h"
#include "engine/core/Ref.h"

// Reads the goal, limit and star thresholds of a level file.
class LevelJsonFileLoader {
public:
    static LevelJsonFileLoader* getInstance();

    // The record of the level (autoreleased), or nullptr when the file is missing, no JSON, or lacks a member
    // the goal needs; that is logged with the file and the member.
    LevelJsonData* getJsonData(int level);
    // Forgets the file read last (tests).
    void resetForTesting() { last_.reset(nullptr); }

    // The collection names a goal may list, in the order they are read.
    static const char* const kTargetNames[10];

private:
    engine::RefPtr<LevelJsonData> last_;
};
