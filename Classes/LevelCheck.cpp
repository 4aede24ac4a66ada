/*
 * Checks the parts of a level file and collects what is wrong as a list of faults, each either a
 * warning or a reason to refuse the level. The checks append to the caller's list and keep going
 * after a fault, so one pass can gather several. CheckBoardSize has to come before CheckLayers,
 * which relies on a height and width in range. CheckLayers first reads the shape of each layer and
 * then looks at the fields and keys of its cells. Report comes last: it logs the list and turns it
 * into a yes or no.
 */
#include "LevelCheck.h"

#include "GameCodes.h"
#include "UniqueIdentifier.h"
#include "engine/core/Log.h"
#include "engine/services/JsonUtil.h"

namespace {

// The flag decides the outcome: true refuses the level, false only leaves a line in the log.
void add(std::vector<LevelFault>& faults, bool unreadable, std::string what) {
    faults.push_back(LevelFault{unreadable, std::move(what)});
}

}  // namespace

// The checks are independent, so one goal can give several faults. Only a negative collection
// count refuses the level; the others are warnings.
void LevelCheck::CheckGoal(int levelType, int condition, int targetType, int passScore,
                           const std::map<std::string, int>& collection, std::vector<LevelFault>& faults) {
    // Any level type but 1 is played as a timed level.
    if (levelType != kLevelMoves && levelType != kLevelTimed)
        add(faults, false,
            "\"Objective\".\"levelTpye\" is " + std::to_string(levelType) +
                ", not 1 (moves) or 2 (time); it is played as timed");
    if (condition < 1)
        add(faults, false,
            "\"Objective\".\"levelCondition\" is " + std::to_string(condition) +
                ", not 1 or more; the level is lost at the first check");
    // Any target type but 1 is played as a collection goal.
    if (targetType < kTargetScore || targetType > kTargetTile)
        add(faults, false,
            "\"Objective\".\"targetType\" is " + std::to_string(targetType) +
                ", not 1, 2 or 3; it is played as a collection goal");
    if (targetType == kTargetScore && passScore < 1)
        add(faults, false,
            "\"Objective\".\"target\" is " + std::to_string(passScore) +
                ", not a score above 0; the level is won at the first check");
    // An unknown target type comes through here too, as it is played as a collection: type 5 with
    // an empty collection gives two warnings, one for the type and one for the missing names.
    if (targetType != kTargetScore) {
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

// Both sides are checked even if the first fails, so a board of 0 by 10 gives two faults. Passing
// values are 1 to kMaxBoardSide, both ends included.
void LevelCheck::CheckBoardSize(int height, int width, std::vector<LevelFault>& faults) {
    for (auto [name, value] : {std::make_pair("height", height), std::make_pair("width", width)}) {
        if (value < 1 || value > kMaxBoardSide)
            add(faults, true,
                std::string("\"board\".\"visibleSize\".\"") + name + "\" is " + std::to_string(value) +
                    ", not 1 to " + std::to_string(kMaxBoardSide));
    }
}

void LevelCheck::CheckStars(const std::vector<int>& stars, std::vector<LevelFault>& faults) {
    bool rising = true;
    // The rise must be strict: 100, 200, 300 passes, while 100, 100, 300 is reported. A list of no
    // or one score has no pair to compare and passes.
    for (size_t i = 1; i < stars.size(); ++i) rising = rising && stars[i - 1] < stars[i];
    if (rising) return;
    std::string list;
    for (size_t i = 0; i < stars.size(); ++i) list += (i ? ", " : "") + std::to_string(stars[i]);
    add(faults, false, "the star scores " + list + " do not increase; they are used as read");
}

namespace {

// One layer's shape; the cells are appended to `out` only when it is whole.
void readLayer(const rapidjson::Value& board, const char* name, int height, int width,
               std::vector<std::string>& out, std::vector<LevelFault>& faults) {
    const std::string where = std::string("\"board\".\"") + name + "\"";
    const rapidjson::Value* layer = engine::jsonMember(board, name);
    if (!layer || !layer->IsArray()) return add(faults, true, where + " is missing or not an array");
    // The cast to an unsigned size needs a height that is not negative, which the earlier board
    // size check provides; the same goes for width below.
    if (layer->Size() != static_cast<rapidjson::SizeType>(height))
        return add(faults, true,
                   where + " has " + std::to_string(layer->Size()) + " rows, not " + std::to_string(height));
    std::vector<std::string> cells;
    cells.reserve(static_cast<size_t>(height) * static_cast<size_t>(width));
    // A bad row or cell clears this flag but does not end the loop, so the remaining rows are
    // still checked and reported.
    bool whole = true;
    for (rapidjson::SizeType r = 0; r < layer->Size(); ++r) {
        const rapidjson::Value& row = (*layer)[r];
        const std::string rowWhere = where + "[" + std::to_string(r) + "]";
        if (!row.IsArray()) {
            add(faults, true, rowWhere + " is not an array of " + std::to_string(width) + " strings");
            whole = false;
            continue;
        }
        if (row.Size() != static_cast<rapidjson::SizeType>(width)) {
            add(faults, true,
                rowWhere + " has " + std::to_string(row.Size()) + " strings, not " + std::to_string(width));
            whole = false;
            continue;
        }
        for (rapidjson::SizeType c = 0; c < row.Size(); ++c) {
            if (row[c].IsString()) {
                // The length is passed along so that a string with a zero character inside is not
                // cut short there.
                cells.emplace_back(row[c].GetString(), row[c].GetStringLength());
            } else {
                add(faults, true, rowWhere + "[" + std::to_string(c) + "] is not a string");
                whole = false;
            }
        }
    }
    // Skipped rows or cells would shift those after them and break the r * width + c index, so a
    // partly read layer is dropped and `out` stays as it was.
    if (whole) out.swap(cells);
}

// An empty layer has no cells to loop over, so one that readLayer turned down gets no second round
// of faults from here.
void checkCells(const char* name, const std::vector<std::string>& cells, int width, size_t fields,
                const LevelKinds* kinds, bool atMeansNone, std::vector<LevelFault>& faults) {
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string& id = cells[i];
        const size_t have = UniqueIdentifier::FieldCount(id);
        // Only too few fields are a fault; extra ones are accepted. A cell that is too short is
        // skipped before its key is looked up.
        if (have < fields) {
            add(faults, true,
                std::string(name) + " at " + LevelCheck::CellName(i, width) + ": \"" + id + "\" has " +
                    std::to_string(have) + " fields, not " + std::to_string(fields));
            continue;
        }
        // Key checks are optional: they are left out when there is no table at all, or when `has`
        // is empty, since calling an empty std::function throws.
        if (!kinds || !kinds->has) continue;
        const std::string key = UniqueIdentifier::GetSubKeyByID(id);
        if (atMeansNone && key == "@") continue;
        if (!kinds->has(key))
            add(faults, false,
                std::string(name) + " at " + LevelCheck::CellName(i, width) + ": key \"" + key +
                    "\" is no key of " + kinds->file);
    }
}

}  // namespace

// `kinds` is either null or points to three entries in the order pieces, tiles, overlays. In a
// tile cell "@" is looked up like any other key and gives a warning if the table does not have it.
void LevelCheck::CheckLayers(const rapidjson::Value& board, int height, int width, const LevelKinds* kinds,
                             LevelLayers& out, std::vector<LevelFault>& faults) {
    readLayer(board, "pieces", height, width, out.pieces, faults);
    readLayer(board, "tiles", height, width, out.tiles, faults);
    readLayer(board, "subjoin", height, width, out.overlays, faults);
    checkCells("piece", out.pieces, width, 4, kinds ? &kinds[0] : nullptr, true, faults);
    checkCells("tile", out.tiles, width, 3, kinds ? &kinds[1] : nullptr, false, faults);
    checkCells("overlay", out.overlays, width, 3, kinds ? &kinds[2] : nullptr, true, faults);
}

std::string LevelCheck::CellName(size_t index, int width) {
    // A layer is only ever read with a checked width; the guard keeps a division by zero out of reach.
    const size_t w = width > 0 ? static_cast<size_t>(width) : 1;
    // Rows and columns count from 0: index 21 in a layer 9 wide is "row 2, column 3".
    return "row " + std::to_string(index / w) + ", column " + std::to_string(index % w);
}

bool LevelCheck::Report(const char* file, const std::vector<LevelFault>& faults) {
    bool readable = true;
    // With a warning, two unreadable faults and another warning in the list, the first, second and
    // fourth are logged and the result is false.
    for (const LevelFault& f : faults) {
        // One refusal is enough to say why the level is not played.
        if (f.unreadable && !readable) continue;
        engine::log("level: %s: %s", file, f.what.c_str());
        // Once false this stays false, so a later warning cannot make the level readable again.
        readable = readable && !f.unreadable;
    }
    return readable;
}
