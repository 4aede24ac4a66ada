#pragma once

#include <string>
#include <vector>

#include "GameCodes.h"
#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/scene/Sprite.h"

class LevelJsonData;

// The record of one passed level, as the level map and the win dialog use it.
struct PASS_LEVEL_DATA_RECORD {
    // Limit kinds of the record: the reverse of the level file's "levelTpye" (1 moves, 2 timed), which is
    // also what the settings store holds.
    static constexpr int kMoves = 2;
    static constexpr int kTimed = 1;

    bool isNullData = true;  // true: no record, the level has never been passed
    int levelId = 0;
    int highScore = 0;
    int starNums = 0;   // 1 to 3 in every record the store reads back
    int levelType = 0;  // kMoves or kTimed
};

// One entry of a collection or tile goal as the HUD and the goal intro show it.
struct COLLECTION_GOODS {
    engine::RefPtr<engine::Sprite> sprite;  // made from the kind's picture sheet; users take its texture
    int count = 0;                          // the number to collect
    engine::Rect rect;                      // where the kind sits on the sheet, in texture pixels
    std::string name;                       // the goal's member name: "A", "T2", "D" ...
};

// Keeps the player's progress in the settings store, one key per value and level, and turns a level's
// goal into pictures. Created on first use and never destroyed.
class LevelDataUtils {
public:
    // Settings key words; each is followed by the level number in decimal ("%s%i").
    static constexpr const char* kIsNullData = "IS_NULL_DATA";                 // bool, default true
    static constexpr const char* kLevelId = "LEVEL_ID";                        // integer, default 0
    static constexpr const char* kHighScore = "LEVEL_HIGH_SCORE";              // integer, default 0
    static constexpr const char* kStarNums = "LEVEL_STAR_NUMS";                // integer 1..3, default 0
    static constexpr const char* kMovesOrTimes = "LEVEL_TYPE_MOVES_OR_TIMES";  // 1 moves, 2 timed; default 0
    static constexpr int kFirstLevel = 1;
    static constexpr int kLastLevel = kLevelCount;

    static LevelDataUtils* getInstance();
    // The settings key of a key word for a level: keyFor("LEVEL_HIGH_SCORE", 12) is "LEVEL_HIGH_SCORE12".
    static std::string keyFor(const char* word, int level);

    // Keeps the record unless the level's stored best score is at least as high. Returns false only for a
    // record that cannot be stored (flagged as null, or a level outside 1 to 55); nothing is written then.
    bool savePassLevelData(const PASS_LEVEL_DATA_RECORD& record);
    // The records of all passed levels, in ascending level order.
    std::vector<PASS_LEVEL_DATA_RECORD> getPassLevelRecordVector();
    // The stored best score of a level; 0 when there is none.
    int getHighScoreById(int level);
    // The pictures and counts of a collection goal (target type 2) or a tile goal (target type 3); empty for
    // a score goal or no record.
    std::vector<COLLECTION_GOODS> getSpriteVector(LevelJsonData* levelData);
    // Forgets the lists handed out last (tests).
    void resetForTesting() {
        records_.clear();
        goods_.clear();
    }

private:
    LevelDataUtils() = default;

    std::vector<PASS_LEVEL_DATA_RECORD> records_;
    std::vector<COLLECTION_GOODS> goods_;
};
