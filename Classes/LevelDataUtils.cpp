#include "LevelDataUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>

#include "GameCodes.h"
#include "LevelJsonData.h"
#include "engine/core/Log.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/scene/Texture.h"

namespace {

// Level file values of "levelTpye", as the store keeps them.
constexpr int kStoredMoves = kLevelMoves;
constexpr int kStoredTimed = kLevelTimed;

enum class Stored { Absent, Value, WrongType };

// The store answers a typed read with the default both for an absent key and for one of another type;
// asking with two different defaults tells a real value from a substituted one without changing the store.
Stored readInt(engine::SettingsStore* store, const std::string& key, int& out) {
    const int low = store->getIntegerForKey(key, INT_MIN);
    if (low != INT_MIN) {
        out = low;
        return Stored::Value;
    }
    if (store->getIntegerForKey(key, INT_MAX) == INT_MIN) {
        out = INT_MIN;
        return Stored::Value;
    }
    return store->hasKey(key) ? Stored::WrongType : Stored::Absent;
}

Stored readBool(engine::SettingsStore* store, const std::string& key, bool& out) {
    const bool a = store->getBoolForKey(key, false);
    if (a == store->getBoolForKey(key, true)) {
        out = a;
        return Stored::Value;
    }
    return store->hasKey(key) ? Stored::WrongType : Stored::Absent;
}

void reportBad(engine::SettingsStore* store, const std::string& key, const char* fault, int readAs) {
    engine::log("progress: %s in %s %s; read as %i", key.c_str(), store->filePath().c_str(), fault, readAs);
}

// An integer value of a passed level's record, with the store's default for an absent key. A value of
// another type reads as the default too, and is reported.
int readRecordInt(engine::SettingsStore* store, const std::string& key, int def) {
    int v = def;
    if (readInt(store, key, v) == Stored::WrongType) {
        reportBad(store, key, "is not an integer", def);
        return def;
    }
    return v;
}

struct GoalPicture {
    const char* name;
    int sheet;  // index into the sheet list of its goal kind
    engine::Rect rect;
};

const char* const kCollectionSheets[] = {"OBJ/basic/basic.png", "OBJ/obstacle/obstacle.png"};
const GoalPicture kCollectionPictures[] = {
    {"A", 0, {82, 2, 78, 78}},  {"B", 0, {162, 2, 78, 78}},  {"C", 0, {242, 2, 78, 78}},
    {"D", 0, {322, 2, 78, 78}}, {"E", 0, {402, 2, 78, 78}},  {"F", 0, {2, 162, 78, 78}},
    {"T", 1, {242, 2, 78, 78}}, {"T2", 1, {322, 2, 78, 78}}, {"Q", 1, {2, 2, 78, 78}},
};
const char* const kTileSheets[] = {"SUB/board/board.png"};
const GoalPicture kTilePictures[] = {
    {"D", 0, {2, 2, 78, 78}},
    {"D2", 0, {82, 2, 78, 78}},
};

template <size_t NS, size_t NP>
void appendPictures(const char* const (&sheets)[NS], const GoalPicture (&pictures)[NP],
                    const std::map<std::string, int>& target, std::vector<COLLECTION_GOODS>& out) {
    engine::Texture* textures[NS];
    for (size_t i = 0; i < NS; ++i) textures[i] = engine::TextureCache::getInstance()->addImage(sheets[i]);
    for (const auto& [name, count] : target) {
        for (const GoalPicture& p : pictures) {
            if (name != p.name) continue;
            COLLECTION_GOODS goods;
            // A missing sheet (already reported by the cache) still gives the entry: the goal counts on.
            goods.sprite = engine::Sprite::createWithTexture(textures[p.sheet], p.rect);
            goods.count = count;
            goods.rect = p.rect;
            goods.name = name;
            out.push_back(std::move(goods));
            break;
        }
    }
}

}  // namespace

LevelDataUtils* LevelDataUtils::getInstance() {
    static LevelDataUtils* instance = new LevelDataUtils();
    return instance;
}

std::string LevelDataUtils::keyFor(const char* word, int level) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%i", word, level);
    return buf;
}

int LevelDataUtils::getHighScoreById(int level) {
    auto* store = engine::SettingsStore::getInstance();
    const std::string key = keyFor(kHighScore, level);
    int best = readRecordInt(store, key, 0);
    if (best < 0) {
        reportBad(store, key, "is negative", 0);
        best = 0;
    }
    return best;
}

bool LevelDataUtils::savePassLevelData(const PASS_LEVEL_DATA_RECORD& record) {
    const int level = record.levelId;
    if (record.isNullData) {
        engine::log("progress: a record of level %i flagged as never passed is not saved", level);
        return false;
    }
    if (level < kFirstLevel || level > kLastLevel) {
        engine::log("progress: a record of level %i is not saved: levels are %i to %i", level, kFirstLevel,
                    kLastLevel);
        return false;
    }
    auto* store = engine::SettingsStore::getInstance();
    const int best = getHighScoreById(level);
    bool isNull = true;
    const bool passed = readBool(store, keyFor(kIsNullData, level), isNull) == Stored::Value && !isNull;
    // A replay that does not beat the best score changes nothing. A first pass is kept even at a score of
    // 0, which the stored default would otherwise swallow and leave the level locked.
    if (record.highScore < best || (passed && record.highScore == best)) return true;

    int stars = std::clamp(record.starNums, 1, 3);
    if (stars != record.starNums)
        engine::log("progress: level %i earned %i stars; saved as %i", level, record.starNums, stars);

    // The five keys go to disk as one file; is-null still goes last in the record.
    engine::SettingsStore::Batch batch(store);
    store->setIntegerForKey(keyFor(kHighScore, level), record.highScore);
    store->setIntegerForKey(keyFor(kLevelId, level), level);
    store->setIntegerForKey(keyFor(kMovesOrTimes, level),
                            record.levelType == PASS_LEVEL_DATA_RECORD::kMoves ? kStoredMoves : kStoredTimed);
    store->setIntegerForKey(keyFor(kStarNums, level), stars);
    store->setBoolForKey(keyFor(kIsNullData, level), false);
    return true;
}

// A passed level whose values are damaged is still listed, so that the map never loses it:
// - the level id is the level of the key; a stored "LEVEL_ID" that differs is reported and ignored, so the
//   map never gets a record that names no row;
// - a best score of another type reads as 0, a negative one as 0;
// - stars of another type read as the default 0; every star count is then clamped to 1..3 (a passed level
//   has at least one star), out-of-range stored values reported;
// - a limit kind other than 1 or 2 reads as the default 0, which is a timed level as in the stored default.
// An "IS_NULL_DATA" of another type reads as its default: the level is not listed.
// Reading never writes: the player's values stay as they are stored.
std::vector<PASS_LEVEL_DATA_RECORD> LevelDataUtils::getPassLevelRecordVector() {
    records_.clear();
    auto* store = engine::SettingsStore::getInstance();
    for (int level = kFirstLevel; level <= kLastLevel; ++level) {
        const std::string nullKey = keyFor(kIsNullData, level);
        bool isNull = true;
        const Stored s = readBool(store, nullKey, isNull);
        if (s == Stored::WrongType) {
            engine::log("progress: %s in %s is not a bool; read as true", nullKey.c_str(),
                        store->filePath().c_str());
            continue;
        }
        if (s == Stored::Absent || isNull) continue;

        PASS_LEVEL_DATA_RECORD r;
        r.isNullData = false;

        r.levelId = level;
        const std::string idKey = keyFor(kLevelId, level);
        int id = 0;
        if (readInt(store, idKey, id) == Stored::WrongType)
            reportBad(store, idKey, "is not an integer", level);
        else if (store->hasKey(idKey) && id != level)
            reportBad(store, idKey, "names another level", level);

        r.highScore = getHighScoreById(level);

        const std::string typeKey = keyFor(kMovesOrTimes, level);
        int type = readRecordInt(store, typeKey, 0);
        if (type != 0 && type != kStoredMoves && type != kStoredTimed) {
            reportBad(store, typeKey, "is no limit kind", 0);
            type = 0;
        }
        r.levelType = type == kStoredMoves ? PASS_LEVEL_DATA_RECORD::kMoves : PASS_LEVEL_DATA_RECORD::kTimed;

        const std::string starKey = keyFor(kStarNums, level);
        int stars = 0;
        const Stored ss = readInt(store, starKey, stars);
        if (ss == Stored::WrongType) stars = 0;
        r.starNums = std::clamp(stars, 1, 3);
        if (ss == Stored::WrongType)
            reportBad(store, starKey, "is not an integer", r.starNums);
        else if (ss == Stored::Value && stars != r.starNums)
            reportBad(store, starKey, "is outside 1 to 3", r.starNums);

        records_.push_back(r);
    }
    return records_;
}

std::vector<COLLECTION_GOODS> LevelDataUtils::getSpriteVector(LevelJsonData* levelData) {
    goods_.clear();
    if (!levelData) return goods_;
    const int type = levelData->getTargetType();
    if (type == kTargetCollection) {
        appendPictures(kCollectionSheets, kCollectionPictures, levelData->getCollectionTarget(), goods_);
    } else if (type == kTargetTile) {
        appendPictures(kTileSheets, kTilePictures, levelData->getCollectionTarget(), goods_);
    }
    return goods_;
}
