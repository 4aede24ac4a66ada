#include "LevelCheck.h"

#include "engine/core/Log.h"

namespace {

void add(std::vector<LevelFault>& faults, bool unreadable, std::string what) {
    faults.push_back(LevelFault{unreadable, std::move(what)});
}

}  // namespace

void LevelCheck::CheckGoal(int levelType, int condition, int targetType, int passScore,
                           const std::map<std::string, int>& collection, std::vector<LevelFault>& faults) {
    // Any level type but 1 is played as a timed level.
    if (levelType != 1 && levelType != 2)
        add(faults, false,
            "\"Objective\".\"levelTpye\" is " + std::to_string(levelType) +
                ", not 1 (moves) or 2 (time); it is played as timed");
    if (condition < 1)
        add(faults, false,
            "\"Objective\".\"levelCondition\" is " + std::to_string(condition) +
                ", not 1 or more; the level is lost at the first check");
    // Any target type but 1 is played as a collection goal.
    if (targetType < 1 || targetType > 3)
        add(faults, false,
            "\"Objective\".\"targetType\" is " + std::to_string(targetType) +
                ", not 1, 2 or 3; it is played as a collection goal");
    if (targetType == 1 && passScore < 1)
        add(faults, false,
            "\"Objective\".\"target\" is " + std::to_string(passScore) +
                ", not a score above 0; the level is won at the first check");
    if (targetType != 1) {
        for (const auto& [name, count] : collection) {
            if (count < 0)
                add(faults, true,
                    "\"Objective\".\"target\".\"" + name + "\" is " + std::to_string(count) +
                        ", a negative count");
            else if (count == 0)
                add(faults, false, "\"Objective\".\"target\".\"" + name + "\" is 0, not 1 or more");
        }
        if (collection.empty()) add(faults, false, "\"Objective\".\"target\" names nothing to collect");
    }
}

void LevelCheck::CheckBoardSize(int height, int width, std::vector<LevelFault>& faults) {
    for (auto [name, value] : {std::make_pair("height", height), std::make_pair("width", width)}) {
        if (value < 1 || value > kMaxBoardSide)
            add(faults, true,
                std::string("\"board\".\"visibleSize\".\"") + name + "\" is " + std::to_string(value) +
                    ", not 1 to " + std::to_string(kMaxBoardSide));
    }
}

bool LevelCheck::Report(const char* file, const std::vector<LevelFault>& faults) {
    bool readable = true;
    for (const LevelFault& f : faults) {
        engine::log("level: %s: %s", file, f.what.c_str());
        readable = readable && !f.unreadable;
    }
    return readable;
}
