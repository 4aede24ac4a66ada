/*
 * Turns the JSON file of one level into a checked record of its goal, limit and star scores. A
 * load reads the text, parses it, pulls the members into locals, passes them through LevelCheck
 * and only then fills the record. A stage that fails ends the load with nullptr. The one shared
 * loader also holds the record of the latest call until the next call replaces it.
 */
#include "LevelJsonFileLoader.h"

#include <cstdio>

#include "GameCodes.h"
#include "LevelCheck.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JsonUtil.h"

const char* const LevelJsonFileLoader::kTargetNames[10] = {"A", "B",  "C", "D",  "E",
                                                           "F", "D2", "T", "T2", "Q"};

LevelJsonFileLoader* LevelJsonFileLoader::getInstance() {
    static LevelJsonFileLoader* loader =
        new LevelJsonFileLoader();  // never destroyed: safe to use during exit
    return loader;
}

LevelJsonData* LevelJsonFileLoader::getJsonData(int level) {
    LevelJsonData* data = LevelJsonData::createData();
    // Replaced before the file is read, so after a refused file the loader holds an empty record,
    // not the previous level's.
    last_.reset(data);

    char file[32];
    std::snprintf(file, sizeof file, "Level/%i.json", level);
    std::string refused;
    const std::string text =
        engine::FileUtils::getInstance()->getStringFromFile(file, engine::FileKind::Level, &refused);
    // Returns a typed nullptr so that each check below can log its reason and leave in one
    // statement.
    auto refuse = [&](const std::string& what) -> LevelJsonData* {
        engine::log("level: %s: %s", file, what.c_str());
        return nullptr;
    };
    // Tested before the empty text, so that a reason given by the file reader is logged instead of
    // the general message.
    if (!refused.empty()) return refuse(refused);
    if (text.empty()) return refuse("the file is missing or empty");
    // A fresh document per read: a reused one keeps every earlier parse in its memory pool.
    rapidjson::Document doc;
    std::string error;
    if (!engine::parseJson(text, doc, &error)) return refuse("not valid JSON (" + error + ")");
    if (!doc.IsObject()) return refuse("the root is not a JSON object");

    const rapidjson::Value* objective = engine::jsonMember(doc, "Objective");
    if (!objective || !objective->IsObject()) return refuse("\"Objective\" is missing or not an object");
    int levelType = 0, condition = 0, targetType = 0;
    // The key is spelled "levelTpye" in the level files; correcting it here alone would refuse
    // every one of them.
    if (!engine::jsonInt(*objective, "levelTpye", levelType))
        return refuse("\"Objective\".\"levelTpye\" is missing or not an integer");
    if (!engine::jsonInt(*objective, "levelCondition", condition))
        return refuse("\"Objective\".\"levelCondition\" is missing or not an integer");
    if (!engine::jsonInt(*objective, "targetType", targetType))
        return refuse("\"Objective\".\"targetType\" is missing or not an integer");

    int passScore = 0;
    std::map<std::string, int> collection;
    // Only a score goal has a plain number as "target"; every other type, even an unknown one,
    // must have an object there.
    if (targetType == kTargetScore) {
        if (!engine::jsonInt(*objective, "target", passScore))
            return refuse("\"Objective\".\"target\" is missing or not an integer (a score goal)");
    } else {
        const rapidjson::Value* target = engine::jsonMember(*objective, "target");
        if (!target || !target->IsObject())
            return refuse("\"Objective\".\"target\" is missing or not an object (a collection goal)");
        // Absent names are skipped and names outside the table are ignored: {"A": 10, "X": 3}
        // gives only A = 10.
        for (const char* name : kTargetNames) {
            if (!engine::jsonMember(*target, name)) continue;
            int count = 0;
            if (!engine::jsonInt(*target, name, count))
                return refuse(std::string("\"Objective\".\"target\".\"") + name + "\" is not an integer");
            collection[name] = count;
        }
    }

    std::vector<int> stars;
    for (const char* name : {"levelMasteryScore1", "levelMasteryScore2", "levelMasteryScore3"}) {
        int score = 0;
        if (!engine::jsonInt(doc, name, score))
            return refuse(std::string("\"") + name + "\" is missing or not an integer");
        stars.push_back(score);
    }

    std::vector<LevelFault> faults;
    LevelCheck::CheckGoal(levelType, condition, targetType, passScore, collection, faults);
    LevelCheck::CheckStars(stars, faults);
    if (!LevelCheck::Report(file, faults)) return nullptr;

    // No setter runs before all checks have passed, so a returned record is never half filled.
    data->setLevelId(level);
    data->setLevelType(levelType);
    data->setLevelCondition(condition);
    data->setTargetType(targetType);
    if (targetType == kTargetScore)
        data->setPassScore(passScore);
    else
        data->setCollectionTarget(collection);
    data->setStarNums(stars);
    return data;
}
