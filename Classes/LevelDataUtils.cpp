#include "LevelDataUtils.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <type_traits>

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

// How `key` is stored against the type T asks for (an int or a bool); on Value, `out` holds it.
template <typename T>
Stored read(engine::SettingsStore* store, const std::string& key, T& out) {
    using Type = engine::SettingsStore::Type;
    constexpr Type want = std::is_same_v<T, bool> ? Type::Bool : Type::Integer;
    const Type type = store->typeOfKey(key);
    if (type == Type::Absent) return Stored::Absent;
    if (type != want) return Stored::WrongType;
    if constexpr (std::is_same_v<T, bool>)
        out = store->getBoolForKey(key);
    else
        out = store->getIntegerForKey(key);
    return Stored::Value;
}

void reportBad(engine::SettingsStore* store, const std::string& key, const char* fault, int readAs) {
    engine::log("progress: \"%s\" in %s %s; read as %i", key.c_str(), store->filePath().c_str(), fault,
                readAs);
}

// An integer value of a passed level's record, with the store's default for an absent key. A value of
// another type reads as the default too, and is reported once.
int readRecordInt(engine::SettingsStore* store, const std::string& key, int def) {
    int v = def;
    if (read(store, key, v) == Stored::WrongType) {
        store->isWrongType(key, engine::SettingsStore::Type::Integer,
                           ("read as " + std::to_string(def)).c_str());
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
    const std::string scoreKey = keyFor(kHighScore, level);
    const std::string starKey = keyFor(kStarNums, level);
    // A best score or star count stored as something other than an integer is the player's all the same:
    // a number of another form ("900.0", 1e300) is compared as the number it is, and anything else is never
    // written over, since a lower score could not be told from a higher one.
    double best = getHighScoreById(level);
    bool keepScore = false, keepStars = false;
    // Present, and not an integer.
    auto otherForm = [store](const std::string& key) {
        const engine::SettingsStore::Type type = store->typeOfKey(key);
        return type != engine::SettingsStore::Type::Integer && type != engine::SettingsStore::Type::Absent;
    };
    if (otherForm(scoreKey)) keepScore = !store->numberForKey(scoreKey, best);
    double storedStars = 0;
    if (otherForm(starKey)) keepStars = !store->numberForKey(starKey, storedStars);
    bool isNull = true;
    const bool passed = read(store, keyFor(kIsNullData, level), isNull) == Stored::Value && !isNull;
    // A replay that does not beat the best score changes nothing. A first pass is kept even at a score of
    // 0, which the stored default would otherwise swallow and leave the level locked.
    if (record.highScore < best || (passed && (keepScore || record.highScore == best))) return true;

    int stars = std::clamp(record.starNums, 1, 3);
    if (stars != record.starNums)
        engine::log("progress: level %i earned %i stars; saved as %i", level, record.starNums, stars);
    if (keepScore || keepStars)
        engine::log("progress: level %i's %s in %s cannot be read as a number and is kept as stored", level,
                    keepScore ? scoreKey.c_str() : starKey.c_str(), store->filePath().c_str());

    // The five keys go to disk as one file; is-null still goes last in the record.
    engine::SettingsStore::Batch batch(store);
    if (!keepScore) store->setIntegerForKey(scoreKey, record.highScore);
    store->setIntegerForKey(keyFor(kLevelId, level), level);
    store->setIntegerForKey(keyFor(kMovesOrTimes, level),
                            record.levelType == PASS_LEVEL_DATA_RECORD::kMoves ? kStoredMoves : kStoredTimed);
    if (!keepStars && !keepScore) store->setIntegerForKey(starKey, stars);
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
        const Stored s = read(store, nullKey, isNull);
        if (s == Stored::WrongType) {
            store->isWrongType(nullKey, engine::SettingsStore::Type::Bool, "the level reads as never passed");
            continue;
        }
        if (s == Stored::Absent || isNull) continue;

        PASS_LEVEL_DATA_RECORD r;
        r.isNullData = false;

        r.levelId = level;
        const std::string idKey = keyFor(kLevelId, level);
        int id = 0;
        if (read(store, idKey, id) == Stored::WrongType)
            store->isWrongType(idKey, engine::SettingsStore::Type::Integer,
                               ("read as " + std::to_string(level)).c_str());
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
        const Stored ss = read(store, starKey, stars);
        if (ss == Stored::WrongType) stars = 0;
        r.starNums = std::clamp(stars, 1, 3);
        if (ss == Stored::WrongType)
            store->isWrongType(starKey, engine::SettingsStore::Type::Integer,
                               ("read as " + std::to_string(r.starNums)).c_str());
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
