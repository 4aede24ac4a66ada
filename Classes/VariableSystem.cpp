#include "VariableSystem.h"

#include <rapidjson/document.h>

#include <cstdio>

#include "DBSystem.h"
#include "GameObjData.h"
#include "LevelCheck.h"
#include "UniqueIdentifier.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/runtime/FileUtils.h"
#include "engine/runtime/JsonUtil.h"

namespace {

// Reads one layer of `height` rows of `width` identifiers of at least `fields` fields each, row after row.
// On a fault returns false with `fault` saying what is wrong.
bool readLayer(const rapidjson::Value& board, const char* name, int height, int width, size_t fields,
               std::vector<std::string>& out, std::string& fault) {
    const std::string where = std::string("\"board\".\"") + name + "\"";
    const rapidjson::Value* layer = engine::jsonMember(board, name);
    if (!layer || !layer->IsArray()) {
        fault = where + " is missing or not an array";
        return false;
    }
    if (layer->Size() != static_cast<rapidjson::SizeType>(height)) {
        fault = where + " has " + std::to_string(layer->Size()) + " rows, not " + std::to_string(height);
        return false;
    }
    out.reserve(static_cast<size_t>(height) * static_cast<size_t>(width));
    for (rapidjson::SizeType r = 0; r < layer->Size(); ++r) {
        const rapidjson::Value& row = (*layer)[r];
        const std::string rowWhere = where + "[" + std::to_string(r) + "]";
        if (!row.IsArray()) {
            fault = rowWhere + " is not an array";
            return false;
        }
        if (row.Size() != static_cast<rapidjson::SizeType>(width)) {
            fault =
                rowWhere + " has " + std::to_string(row.Size()) + " strings, not " + std::to_string(width);
            return false;
        }
        for (rapidjson::SizeType c = 0; c < row.Size(); ++c) {
            const std::string cellWhere = rowWhere + "[" + std::to_string(c) + "]";
            if (!row[c].IsString()) {
                fault = cellWhere + " is not a string";
                return false;
            }
            std::string id(row[c].GetString(), row[c].GetStringLength());
            const size_t have = UniqueIdentifier::FieldCount(id);
            if (have < fields) {
                fault = cellWhere + " \"" + id + "\" has " + std::to_string(have) + " fields, not " +
                        std::to_string(fields);
                return false;
            }
            out.push_back(std::move(id));
        }
    }
    return true;
}

}  // namespace

VariableSystem* VariableSystem::getInstance() {
    static VariableSystem* vars = new VariableSystem();  // never destroyed: safe to use during exit
    return vars;
}

void VariableSystem::InitLevelData(int level) {
    char file[32];
    std::snprintf(file, sizeof file, "Level/%d.json", level);
    auto refuse = [&](const std::string& what) { engine::log("level: %s: %s", file, what.c_str()); };

    const std::vector<unsigned char> bytes = engine::FileUtils::getInstance()->getDataFromFile(file);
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
    std::vector<LevelFault> sizeFaults;
    LevelCheck::CheckBoardSize(height, width, sizeFaults);
    if (!LevelCheck::Report(file, sizeFaults)) return;

    std::vector<std::string> pieces, tiles, overlays;
    std::string fault;
    if (!readLayer(*board, "pieces", height, width, 4, pieces, fault) ||
        !readLayer(*board, "tiles", height, width, 3, tiles, fault) ||
        !readLayer(*board, "subjoin", height, width, 3, overlays, fault))
        return refuse(fault);

    const rapidjson::Value* chances = engine::jsonMember(doc, "gemSpawnChance");
    if (!chances || !chances->IsObject()) return refuse("\"gemSpawnChance\" is missing or not an object");
    // Walking the piece table gives the keys in ascending order, whatever their order in the file.
    std::vector<SpawnChance> spawn;
    for (const auto& entry : GameObjData::getInstance()->GetObjDate()) {
        const std::string& key = entry.first;
        if (!engine::jsonMember(*chances, key.c_str())) continue;
        int chance = 0;
        if (!engine::jsonInt(*chances, key.c_str(), chance))
            return refuse("\"gemSpawnChance\".\"" + key + "\" is not an integer");
        spawn.emplace_back(key, chance);
    }

    gameObj_.swap(pieces);
    gameSub_.swap(tiles);
    gameTop_.swap(overlays);
    spawnChance_.swap(spawn);
    auto* db = DBSystem::getInstance();
    db->rows = height;
    db->cols = width;
    level_ = level;
    emptySpawnLogged_ = false;
}

std::string VariableSystem::pickSpawnKey() {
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
    const float scaled = random * static_cast<float>(count);
    // A random number of exactly 1 lands one past the end, which counts as the first key.
    const size_t index = scaled > 0 && scaled < static_cast<float>(count) ? static_cast<size_t>(scaled) : 0;
    return spawnChance_[index].key;
}

void VariableSystem::resetForTesting() {
    gameObj_.clear();
    gameSub_.clear();
    gameTop_.clear();
    spawnChance_.clear();
    level_ = 0;
    emptySpawnLogged_ = false;
}
