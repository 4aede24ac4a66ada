/*
 * Loads the board of a level from its JSON file and draws the kinds of new pieces. InitLevelData
 * reads into local lists, passes them through LevelCheck and swaps them into the members at the
 * end, together with the board size in DBSystem. pickSpawnKey then draws from the keys found under
 * "gemSpawnChance". All of it lives in one shared instance, so a level has to be loaded before a
 * key can be drawn.
 */
#include "VariableSystem.h"

#include <rapidjson/document.h>

#include <cstdio>

#include "DBSystem.h"
#include "GameObjData.h"
#include "LevelCheck.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JsonUtil.h"

VariableSystem* VariableSystem::getInstance() {
    static VariableSystem* vars = new VariableSystem();  // never destroyed: safe to use during exit
    return vars;
}

void VariableSystem::InitLevelData(int level) {
    char file[32];
    std::snprintf(file, sizeof file, "Level/%d.json", level);
    auto refuse = [&](const std::string& what) { engine::log("level: %s: %s", file, what.c_str()); };

    std::string refused;
    const std::vector<unsigned char> bytes =
        engine::FileUtils::getInstance()->getDataFromFile(file, engine::FileKind::Level, &refused);
    if (!refused.empty()) return refuse(refused);
    if (bytes.empty()) return refuse("the file is missing or empty");
    const std::string text(bytes.begin(), bytes.end());
    rapidjson::Document doc;
    std::string error;
    if (!engine::parseJson(text, doc, &error)) return refuse("not valid JSON (" + error + ")");
    if (!doc.IsObject()) return refuse("the root is not a JSON object");

    // Everything is read and checked before anything is replaced, so a refused file leaves the level
    // read before in place.
    const rapidjson::Value* board = engine::jsonMember(doc, "board");
    if (!board || !board->IsObject()) return refuse("\"board\" is missing or not an object");
    const rapidjson::Value* size = engine::jsonMember(*board, "visibleSize");
    if (!size || !size->IsObject()) return refuse("\"board\".\"visibleSize\" is missing or not an object");
    int height = 0, width = 0;
    if (!engine::jsonInt(*size, "height", height))
        return refuse("\"board\".\"visibleSize\".\"height\" is missing or not an integer");
    if (!engine::jsonInt(*size, "width", width))
        return refuse("\"board\".\"visibleSize\".\"width\" is missing or not an integer");
    std::vector<LevelFault> faults;
    LevelCheck::CheckBoardSize(height, width, faults);
    if (!LevelCheck::Report(file, faults)) return;

    // An unknown key plays as an empty row of its table, so keys are left to check-assets.
    LevelLayers layers;
    // The list served the size check too; whatever that check left in it would otherwise be
    // reported again with the layers.
    faults.clear();
    LevelCheck::CheckLayers(*board, height, width, nullptr, layers, faults);
    if (!LevelCheck::Report(file, faults)) return;

    const rapidjson::Value* chances = engine::jsonMember(doc, "gemSpawnChance");
    if (!chances || !chances->IsObject()) return refuse("\"gemSpawnChance\" is missing or not an object");
    // Walking the piece table gives the keys in ascending order, whatever their order in the file.
    std::vector<SpawnChance> spawn;
    for (const auto& entry : GameObjData::getInstance()->GetObjDate()) {
        const std::string& key = entry.first;
        // Being listed is what counts: pickSpawnKey treats the stored keys as equally likely and
        // does not read the number.
        if (!engine::jsonMember(*chances, key.c_str())) continue;
        int chance = 0;
        if (!engine::jsonInt(*chances, key.c_str(), chance))
            return refuse("\"gemSpawnChance\".\"" + key + "\" is not an integer");
        spawn.emplace_back(key, chance);
    }

    // Nothing below can refuse the file any more. The old lists go away with the locals, and rows
    // and columns change in the same step so that they match the new layers.
    gameObj_.swap(layers.pieces);
    gameSub_.swap(layers.tiles);
    gameTop_.swap(layers.overlays);
    spawnChance_.swap(spawn);
    auto* db = DBSystem::getInstance();
    db->rows = height;
    db->cols = width;
    level_ = level;
    emptySpawnLogged_ = false;
}

std::string VariableSystem::pickSpawnKey() {
    // Without keys no random number is used up; the other overload logs the case and returns "".
    return spawnChance_.empty() ? pickSpawnKey(0.0f) : pickSpawnKey(engine::randomFloat01());
}

std::string VariableSystem::pickSpawnKey(float random) {
    if (spawnChance_.empty()) {
        if (!emptySpawnLogged_) {
            emptySpawnLogged_ = true;
            engine::log(
                "level: Level/%d.json: no key of \"gemSpawnChance\" is a piece; no new piece can be drawn",
                level_);
        }
        return "";
    }
    const size_t count = spawnChance_.size();
    // With five keys, 0.5 scales to 2.5 and picks index 2, and 0.99 scales to 4.95 and picks index
    // 4. A negative number fails the test below and picks index 0.
    const float scaled = random * static_cast<float>(count);
    // A random number of exactly 1 lands one past the end, which counts as the first key.
    const size_t index = scaled > 0 && scaled < static_cast<float>(count) ? static_cast<size_t>(scaled) : 0;
    return spawnChance_[index].key;
}

// The rows and columns in DBSystem keep their values.
void VariableSystem::resetForTesting() {
    gameObj_.clear();
    gameSub_.clear();
    gameTop_.clear();
    spawnChance_.clear();
    level_ = 0;
    emptySpawnLogged_ = false;
}
