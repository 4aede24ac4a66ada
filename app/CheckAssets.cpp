/*
 * Reads the tables, levels, skeletons, scene files, fonts and images under an asset root, prints a
 * line for each fault and then a summary, and returns 0 without faults or 1 with them. The three
 * kind tables are loaded first, because the level and skeleton checks look up keys, names and
 * resources in them. One Checker carries these tables and the counts through a run. The refill
 * check builds the levels in the real game, so it runs only when nothing before it has found a
 * fault.
 */
#include "CheckAssets.h"

#include <rapidjson/document.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GUISystem.h"
#include "GameCodes.h"
#include "GameLayer.h"
#include "GameObjData.h"
#include "GameRunner.h"
#include "HCSVFile.h"
#include "LevelCheck.h"
#include "LevelJsonFileLoader.h"
#include "MoveLogic.h"
#include "Options.h"
#include "RemoveSystem.h"
#include "ScratchDir.h"
#include "UniqueIdentifier.h"
#include "VantrelApp.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Texture.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JsonUtil.h"
#include "engine/skeleton/SkeletonData.h"

namespace {

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// "(r,c), (r,c)" for a list of cells, rows and columns from 0.
std::string cellList(const std::vector<std::pair<int, int>>& cells) {
    std::string out;
    for (const auto& [r, c] : cells)
        out += (out.empty() ? "(" : ", (") + std::to_string(r) + "," + std::to_string(c) + ")";
    return out;
}

// Accepts one optional sign and then at least one digit: "7", "-3" and "+05" pass, while "", "-",
// "1.5" and " 7" do not.
bool isInteger(const std::string& s) {
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// A kind table read the way the game reads it: record 1 names the columns, the first column of a name and
// the first row of a key stand.
struct KindTable {
    // Lets Checker hold its tables as members before run() assigns the real ones.
    KindTable() = default;
    KindTable(const char* f, std::vector<std::string> r, std::vector<std::string> fl)
        : file(f), required(std::move(r)), flags(std::move(fl)) {}

    // Path under the root. run() passes string literals, so the bare pointer stays valid.
    const char* file = "";
    std::vector<std::string> required;
    // The columns whose cells must be Y, N or empty. Each of them is listed in required as well,
    // so a missing one is reported by name.
    std::vector<std::string> flags;
    // Set as soon as the file opens, even if its rows turn out to have faults.
    bool loaded = false;
    ObjTable rows;

    bool has(const std::string& key) const { return rows.count(key) != 0; }
    const ObjRow* row(const std::string& key) const {
        auto it = rows.find(key);
        return it == rows.end() ? nullptr : &it->second;
    }
};

// Holds the state of one run. run() assigns fresh tables but does not reset the counts, so a
// further check needs a new Checker, which runCheckAssets makes for each call.
class Checker {
public:
    Checker(const std::string& root, std::ostream& out) : root_(root), out_(out) {}

    int run() {
        pieces_ =
            KindTable{"CSV/GameObj.csv",
                      {"key", "name", "resource", "resourcetype", "nextlevel", "move", "iscanmovedown",
                       "remove", "removebyskill", "effectround", "removebyeffect", "effectsub", "effecttop"},
                      {"move", "iscanmovedown", "remove", "removebyskill", "effectround", "removebyeffect",
                       "effectsub", "effecttop"}};
        tiles_ = KindTable{"CSV/GameSub.csv",
                           {"key", "name", "resource", "nextlevel", "isnull", "ismovedown", "iseffect"},
                           {"isnull", "ismovedown", "iseffect"}};
        overlays_ = KindTable{"CSV/GameTop.csv",
                              {"key", "name", "resource", "nextlevel", "location", "downmove", "downremove",
                               "iseffect", "function"},
                              {"downmove", "downremove", "iseffect"}};
        // A table that does not open keeps loaded at false, and the level checks ask for that
        // before they look up a key. A missing table therefore gives one fault instead of one more
        // for each cell that uses it.
        for (KindTable* t : {&pieces_, &tiles_, &overlays_}) checkTable(*t);
        if (pieces_.loaded && !pieces_.has("G"))
            fault(pieces_.file, "the key \"G\" (the colour clearer) is missing");
        checkScores();
        checkSkeletons();
        for (int level = 1; level <= kLevelCount; ++level) checkLevel(level);
        // Faults in tables, scores, skeletons and levels hold this check back. Scenes, fonts and
        // images are looked at only afterwards, so their faults do not.
        if (faults_ == 0) checkRefillReach();
        checkScenesFontsAndImages();

        if (faults_ == 0) {
            out_ << "check-assets: " << files_ << " files OK\n";
            return 0;
        }
        out_ << "check-assets: " << faults_ << (faults_ == 1 ? " fault" : " faults") << " in "
             << faultyFiles_.size() << " of " << files_ << " files\n";
        return 1;
    }

private:
    // Prints at once, so the lines come in the order of the checks. Three faults in one table
    // raise faults_ by 3 but add a single entry to faultyFiles_, which gives the number of files
    // in the summary.
    void fault(const std::string& file, const std::string& what) {
        out_ << file << ": " << what << "\n";
        ++faults_;
        faultyFiles_.insert(file);
    }
    // Every fault the game's level checks find, warnings too, is a fault of the file here.
    void report(const std::string& file, const std::vector<LevelFault>& faults) {
        for (const LevelFault& f : faults) fault(file, f.what);
    }
    std::string full(const std::string& rel) const { return root_ + "/" + rel; }

    // The file is counted before it is opened, so a missing one is part of the total too. A reason
    // handed back in refused is printed in place of the general text.
    bool open(HCSVFile& csv, const char* file) {
        ++files_;
        std::string refused;
        if (!csv.openFile(full(file), &refused)) {
            fault(file, refused.empty() ? "missing or empty" : refused);
            return false;
        }
        return true;
    }

    // A missing column does not end the check: the rows are still read, so that the levels have
    // keys to look up.
    void checkTable(KindTable& t) {
        HCSVFile csv(",");
        if (!open(csv, t.file)) return;
        t.loaded = true;
        const ObjRow::Columns columns = ObjRow::columnsOf(csv);
        for (const std::string& name : t.required) {
            bool found = false, withCr = false;
            // With CR LF line ends the last name of the header can come out as "iseffect\r", which
            // looks right in an editor but does not equal "iseffect". withCr notices this case so
            // that the fault can name the cause.
            for (const std::string& col : *columns) {
                found = found || col == name;
                withCr = withCr || col == name + "\r";
            }
            if (!found)
                fault(t.file,
                      "column " + quoted(name) + " is missing" +
                          (withCr ? " (its name ends with a carriage return: use LF line ends)" : ""));
        }

        // Record 1 holds the column names, so the data starts at 2.
        for (int r = 2; r < csv.getRows(); ++r) {
            ObjRow row = ObjRow::fromRecord(csv, columns, r);
            // This has to be a copy and not a reference into the row, because the row is moved
            // into the table below while the key is still in use.
            const std::string key = cellOf(row, "key");
            if (key.empty()) {
                fault(t.file, "record " + std::to_string(r) + " has an empty key");
                continue;
            }
            if (t.has(key)) {
                fault(t.file, "key " + quoted(key) + " appears again in record " + std::to_string(r) +
                                  " (the first row stands)");
                continue;
            }
            t.rows.emplace(key, std::move(row));
        }

        // A second pass, made once all keys are known: "nextlevel" may name a key that stands
        // further down in the file, and during the first pass that key would look unknown.
        for (const auto& [key, row] : t.rows) {
            const std::string where = "key " + quoted(key) + ": ";
            for (const std::string& flag : t.flags) {
                const std::string& v = cellOf(row, flag);
                if (v != "Y" && v != "N" && !v.empty())
                    fault(t.file, where + quoted(flag) + " is " + quoted(v) + ", not Y, N or empty");
            }
            // Comparing the addresses asks whether this is the piece table, the one whose required
            // columns include "resourcetype".
            if (&t == &pieces_ && !isInteger(cellOf(row, "resourcetype")))
                fault(t.file, where + "\"resourcetype\" is " + quoted(cellOf(row, "resourcetype")) +
                                  ", not a whole number");
            const std::string& next = cellOf(row, "nextlevel");
            if (!next.empty() && !t.has(next))
                fault(t.file,
                      where + "\"nextlevel\" names " + quoted(next) + ", which is no key of this table");
            const std::string& resource = cellOf(row, "resource");
            if (resource.empty()) {
                fault(t.file, where + "\"resource\" is empty (give a path or N)");
            } else if (resource != "N") {
                // A resource is a path without its ending, such as "OBJ/cover/cover", and needs
                // both the skeleton and its atlas. The entry "N" passes here, but checkSpawn
                // reports a piece that has it when a level lists it as a spawn key.
                for (const char* ext : {".json", ".atlas"}) {
                    if (!engine::FileUtils::isRegularFile(full(resource + ext)))
                        fault(t.file, where + "the file " + resource + ext + " is missing");
                }
            }
        }
    }

    void checkScores() {
        const char* file = "CSV/ScoreSettlement.csv";
        HCSVFile csv(",");
        if (!open(csv, file)) return;
        // Six records are expected, 3 to 8, each with its number in field 1. A missing one does
        // not end the loop, so each gap gets its own line.
        for (unsigned r = 3; r <= 8; ++r) {
            if (static_cast<int>(r) >= csv.getRows()) {
                fault(file, "record " + std::to_string(r) + " is missing");
                continue;
            }
            const std::string v = csv.getData(r, 1);
            bool clamped = false;
            // The first test lets only whole numbers through to ScoreValueOf. The comma operator
            // then drops the returned value and takes clamped as the condition, after the call has
            // had its chance to set it.
            if (!isInteger(v))
                fault(file,
                      "record " + std::to_string(r) + ": field 1 is " + quoted(v) + ", not a whole number");
            else if (RemoveSystem::ScoreValueOf(v, clamped), clamped)
                fault(file, "record " + std::to_string(r) + ": field 1 is " + v + ", beyond 0 to " +
                                std::to_string(RemoveSystem::kMaxScoreValue));
        }
    }

    void checkGoal(const std::string& file, const rapidjson::Document& doc, int& targetType) {
        const rapidjson::Value* objective = engine::jsonMember(doc, "Objective");
        if (!objective || !objective->IsObject()) {
            fault(file, "\"Objective\" is missing or not an object");
            return;
        }
        int levelType = 0, condition = 0, passScore = 0;
        // Reading goes on after a bad number, so one run can show several faults of the same goal,
        // but CheckGoal is called only when the values it compares have been read.
        bool valuesOk = true;
        // The member is looked up with exactly this spelling, so the level files have to use the
        // same letters.
        if (!engine::jsonInt(*objective, "levelTpye", levelType)) {
            fault(file, "\"Objective\".\"levelTpye\" is missing or not an integer");
            valuesOk = false;
        }
        if (!engine::jsonInt(*objective, "levelCondition", condition)) {
            fault(file, "\"Objective\".\"levelCondition\" is missing or not an integer");
            valuesOk = false;
        }
        // A bad target type ends the check at once, because it decides whether "target" has to be
        // a number or an object.
        if (!engine::jsonInt(*objective, "targetType", targetType)) {
            fault(file, "\"Objective\".\"targetType\" is missing or not an integer");
            return;
        }
        std::map<std::string, int> collection;
        if (targetType == kTargetScore) {
            if (!engine::jsonInt(*objective, "target", passScore)) {
                fault(file, "\"Objective\".\"target\" is missing or not an integer (a score goal)");
                valuesOk = false;
            }
        } else {
            // Every target type other than kTargetScore comes here and needs an object that maps
            // goal names to counts.
            const rapidjson::Value* target = engine::jsonMember(*objective, "target");
            if (!target || !target->IsObject()) {
                fault(file, "\"Objective\".\"target\" is missing or not an object (a collection goal)");
                return;
            }
            for (auto m = target->MemberBegin(); m != target->MemberEnd(); ++m) {
                const std::string name(m->name.GetString(), m->name.GetStringLength());
                const std::string where = "\"Objective\".\"target\"." + quoted(name);
                bool known = false;
                for (const char* n : LevelJsonFileLoader::kTargetNames) known = known || name == n;
                // An unknown name is reported and left out, but valuesOk stays as it is, so the
                // known goals beside it still go through CheckGoal.
                if (!known) {
                    fault(file, where + " is no goal name the game reads");
                    continue;
                }
                // A tile goal shows "D" and "D2"; a collection goal the other eight, "D" there being the
                // colour.
                if (targetType == kTargetTile && name != "D" && name != "D2")
                    fault(file, where + " is no tile and is not shown on a tile goal");
                if (targetType == kTargetCollection && name == "D2")
                    fault(file, where + " is a tile and is not shown on a collection goal");
                if (!m->value.IsInt()) {
                    fault(file, where + " is not an integer");
                    valuesOk = false;
                } else {
                    collection[name] = m->value.GetInt();
                }
            }
        }
        if (!valuesOk) return;
        // The game's own checks: every warning it logs is a fault of the file here.
        std::vector<LevelFault> faults;
        LevelCheck::CheckGoal(levelType, condition, targetType, passScore, collection, faults);
        report(file, faults);
    }

    void checkLevel(int level) {
        ++files_;
        const std::string file = "Level/" + std::to_string(level) + ".json";
        std::string text, refused;
        // A level that cannot be read gives this one fault and nothing more, since every check
        // below needs the parsed object. fault() returns void, which is why it can stand in the
        // return statement.
        if (!engine::FileUtils::readWholeFile(full(file), text, engine::FileKind::Level, &refused) ||
            text.empty())
            return fault(file, refused.empty() ? "missing or empty" : refused);
        rapidjson::Document doc;
        std::string error;
        if (!engine::parseJson(text, doc, &error)) return fault(file, "not valid JSON (" + error + ")");
        if (!doc.IsObject()) return fault(file, "the root is not a JSON object");

        // Filled by checkGoal, which therefore has to run before the spawn keys and the board are
        // held against the rules for tile goals. It is still 0 when "Objective" is missing.
        int targetType = 0;
        checkGoal(file, doc, targetType);

        int stars[3] = {0, 0, 0};
        // The loop looks for levelMasteryScore1 to levelMasteryScore3 and reports each one that is
        // absent. The scores are compared with each other only when all three were read.
        bool starsOk = true;
        for (int i = 0; i < 3; ++i) {
            const std::string name = "levelMasteryScore" + std::to_string(i + 1);
            if (!engine::jsonInt(doc, name.c_str(), stars[i])) {
                fault(file, quoted(name) + " is missing or not an integer");
                starsOk = false;
            }
        }
        if (starsOk) {
            std::vector<LevelFault> starFaults;
            LevelCheck::CheckStars({stars[0], stars[1], stars[2]}, starFaults);
            report(file, starFaults);
        }

        const std::vector<std::string> spawn = checkSpawn(file, doc);
        if (targetType == kTargetTile) {
            for (const std::string& key : spawn)
                if (key == "D")
                    fault(file, "a tile-goal level spawns the colour \"D\", which counts as the tile");
        }
        checkBoard(file, doc, targetType);
    }

    // The spawn keys that are pieces.
    std::vector<std::string> checkSpawn(const std::string& file, const rapidjson::Document& doc) {
        std::vector<std::string> keys;
        const rapidjson::Value* chances = engine::jsonMember(doc, "gemSpawnChance");
        if (!chances || !chances->IsObject()) {
            fault(file, "\"gemSpawnChance\" is missing or not an object");
            return keys;
        }
        for (auto m = chances->MemberBegin(); m != chances->MemberEnd(); ++m) {
            const std::string key(m->name.GetString(), m->name.GetStringLength());
            const std::string where = "\"gemSpawnChance\"." + quoted(key);
            // A bad number does not stop the look-up of the key, so one entry can give two faults.
            if (!m->value.IsInt()) fault(file, where + " is not an integer");
            // Without the piece table no key can be judged. The list then comes back empty, and
            // the fault about a level without any spawn piece is held back too.
            if (!pieces_.loaded) continue;
            const ObjRow* row = pieces_.row(key);
            if (!row) {
                fault(file, "spawn key " + quoted(key) + " is no piece");
                continue;
            }
            // Such a key is reported but still joins the list, so the fault for having no spawn
            // piece at all does not come on top of this one.
            if (cellOf(*row, "resource") == "N")
                fault(file,
                      "spawn key " + quoted(key) + " is a piece without a resource and cannot be drawn");
            keys.push_back(key);
        }
        if (pieces_.loaded && keys.empty()) fault(file, "no spawn key is a piece: no new piece can be drawn");
        return keys;
    }

    void checkBoard(const std::string& file, const rapidjson::Document& doc, int targetType) {
        const rapidjson::Value* board = engine::jsonMember(doc, "board");
        if (!board || !board->IsObject()) return fault(file, "\"board\" is missing or not an object");
        const rapidjson::Value* size = engine::jsonMember(*board, "visibleSize");
        if (!size || !size->IsObject())
            return fault(file, "\"board\".\"visibleSize\" is missing or not an object");
        int height = 0, width = 0;
        bool sizeOk = true;
        // Each pair carries a pointer, so the loop writes straight into height and width, and both
        // are reported when both are wrong.
        for (auto [name, value] : {std::make_pair("height", &height), std::make_pair("width", &width)}) {
            if (!engine::jsonInt(*size, name, *value)) {
                fault(file, std::string("\"board\".\"visibleSize\".") + quoted(name) +
                                " is missing or not an integer");
                sizeOk = false;
            }
        }
        if (!sizeOk) return;
        std::vector<LevelFault> faults;
        LevelCheck::CheckBoardSize(height, width, faults);
        report(file, faults);
        // Any finding on the size ends the check, since the layers would be measured against wrong
        // rows and columns. It also means that the list is empty when CheckLayers adds to it, so
        // nothing is reported twice.
        if (!faults.empty()) return;

        // The game's own layer checks, with the keys looked up in the tables read here.
        LevelKinds kinds[3];
        const KindTable* tables[3] = {&pieces_, &tiles_, &overlays_};
        for (int i = 0; i < 3; ++i) {
            if (!tables[i]->loaded) continue;
            // The lambda copies the pointer to a table that is a member of this Checker, so it
            // stays valid after the loop has moved on. The entry of a table that did not load
            // keeps its default value.
            kinds[i] =
                LevelKinds{[t = tables[i]](const std::string& key) { return t->has(key); }, tables[i]->file};
        }
        LevelLayers layers;
        LevelCheck::CheckLayers(*board, height, width, kinds, layers, faults);
        report(file, faults);
        if (targetType == kTargetTile) {
            // Cells are stored row after row, so on a board 9 wide index 20 is row 2, column 2,
            // counted from 0. CellName needs the width to turn the index back into a cell.
            for (size_t i = 0; i < layers.pieces.size(); ++i)
                if (UniqueIdentifier::GetObjKeyByID(layers.pieces[i]) == "D")
                    fault(file,
                          "a tile-goal level places the colour \"D\" at " + LevelCheck::CellName(i, width));
        }
        checkTransfers(file, layers.overlays, width);
    }

    // Cells that no fall, refill, slide or transfer ever reaches, found with the game's own board and
    // movement rules: each level is built as the game builds it, every piece that falls is taken away
    // (and of the fixed pieces that can be broken: none, all, each alone, all but one), and cells are
    // filled as MoveLogic::canFill allows until no more can be reached. Runs on a root whose tables and
    // levels passed every other check, since the game itself has to start on it.
    void checkRefillReach() {
        // Declared before the game so that it outlives it, because the game's data folder is this
        // path. Without a folder the check gives up instead of falling back on another place.
        const ScratchDir scratch("check");
        if (scratch.path().empty()) return fault("check-assets", "no scratch folder for the refill check");
        // The game's own log lines (music, boards) are not faults of the files.
        const bool toStderr = engine::logToStderr();
        engine::setLogToStderr(false);
        Options opts;
        opts.assets = root_;
        opts.dataDir = scratch.path();  // the player's saved game is never touched
        prepareEngine(opts, true);
        {
            // The inner block ends the application's life before the log setting is restored.
            // shutdownGame() is called while app still exists, and also after a launch that
            // failed.
            VantrelApp app;
            if (app.onLaunch() && runningGUISystem() && runningGUISystem()->getGameLayer()) {
                for (int level = 1; level <= kLevelCount; ++level) checkReach(level);
            } else {
                fault("check-assets", "the game does not start on this root, so refills were not checked");
            }
            shutdownGame();
        }
        engine::setLogToStderr(toStderr);
    }

    void checkReach(int level) {
        GameLayer* layer = runningGUISystem()->getGameLayer();
        auto* db = DBSystem::getInstance();
        auto* objects = GameObjData::getInstance();
        auto* moves = MoveLogic::getInstance();
        db->running = false;
        layer->initGameLayer(level);
        // A copy of the grid as the game built it, from which each trial starts afresh. The trials
        // only move entity ids in and out of objGrid; the code here neither creates nor destroys
        // an entity.
        const GridMap built = db->objGrid;
        // The falling pieces go; a breakable fixed piece stays or goes by the variant. Any falling piece
        // stands for every one: the rules ask only whether a cell holds an idle piece that falls.
        int64_t token = -1;
        std::vector<std::pair<int, int>> fixed;
        for (int r = 0; r < db->rows; ++r)
            for (int c = 0; c < db->cols; ++c) {
                const int64_t p = db->cell(db->objGrid, r, c);
                if (p == -1) continue;
                const std::string& key = Board::keyOf(p);
                // A fixed piece without "removebyskill" goes into neither branch: it is not
                // collected and stays in its cell in every variant.
                if (objects->objFlags(key).iscanmovedown) {
                    if (token == -1 && Board::stateOf(p) == kStateIdle) token = p;
                } else if (flagOf(objects->GetObjDateByKey(key), "removebyskill")) {
                    fixed.emplace_back(r, c);
                }
            }
        // The cells left empty once every cell that can be reached holds a piece.
        auto deadCells = [&](const std::vector<std::pair<int, int>>& broken) {
            db->objGrid = built;
            for (int r = 0; r < db->rows; ++r)
                for (int c = 0; c < db->cols; ++c) {
                    const int64_t p = db->cell(db->objGrid, r, c);
                    if (p != -1 && objects->objFlags(Board::keyOf(p)).iscanmovedown)
                        db->objGrid.set(r, c, -1);
                }
            for (const auto& [r, c] : broken) db->objGrid.set(r, c, -1);
            // A filled cell can make another one reachable that this pass has already gone by, so
            // the passes are repeated until one of them fills nothing. The comma keeps both the
            // fill and the flag under the condition.
            for (bool grew = true; grew;) {
                grew = false;
                for (int r = 0; r < db->rows; ++r)
                    for (int c = 0; c < db->cols; ++c)
                        if (moves->canFill(r, c)) db->objGrid.set(r, c, token), grew = true;
            }
            // Null cells, and cells for which isCanMove says no, may stay empty without being a
            // fault, so they are left out.
            std::vector<std::pair<int, int>> dead;
            for (int r = 0; r < db->rows; ++r)
                for (int c = 0; c < db->cols; ++c)
                    if (db->cell(db->objGrid, r, c) == -1 && !moves->isNullGrid(r, c) &&
                        moves->isCanMove(r, c))
                        dead.emplace_back(r, c);
            return dead;
        };
        const std::string file = "Level/" + std::to_string(level) + ".json";
        // Without an idle falling piece there is nothing to fill with. Setting -1 would leave a
        // cell as empty as before, and the loop in deadCells could go on for ever.
        if (token != -1) {
            // With three breakable pieces a, b and c there are eight variants: none broken, all
            // broken, each alone, and each pair that leaves one standing. With two pieces, leaving
            // one standing is the same as breaking the other, so the test for more than 2 avoids
            // repeats and four variants remain. With one piece there are two.
            std::vector<std::vector<std::pair<int, int>>> variants = {{}};
            if (!fixed.empty()) variants.push_back(fixed);
            // Each one broken alone, and each one left standing alone.
            if (fixed.size() > 1)
                for (size_t i = 0; i < fixed.size(); ++i) {
                    variants.push_back({fixed[i]});
                    if (fixed.size() > 2) {
                        variants.push_back(fixed);
                        variants.back().erase(variants.back().begin() + static_cast<long>(i));
                    }
                }
            for (const auto& broken : variants) {
                // A cell that stays empty in several variants is named once for each of them, with
                // the broken pieces that belong to it.
                const std::vector<std::pair<int, int>> dead = deadCells(broken);
                if (dead.empty()) continue;
                fault(file, "no piece ever reaches " + cellList(dead) +
                                (broken.empty()
                                     ? std::string()
                                     : " while the fixed pieces at " + cellList(broken) + " are broken"));
            }
        }
        // The trials have put one entity id into many cells, so the built grid goes back before
        // the layer is taken down.
        db->objGrid = built;
        layer->exitGameLayer();
    }

    // What the game asks of each skeleton: skins and animations by name.
    struct SkeletonNeeds {
        std::set<std::string> skins;
        std::set<std::string> animations;
        bool named = false;  // by a table row, which reports missing files already
    };

    void checkSkeletons() {
        // Keyed by resource, so a skeleton shared by several rows is loaded once and checked for
        // everything that any of them asks of it.
        std::map<std::string, SkeletonNeeds> needs;
        auto fromTable = [&](const KindTable& t, std::initializer_list<const char*> animations) {
            for (const auto& [key, row] : t.rows) {
                const std::string& resource = cellOf(row, "resource");
                if (resource.empty() || resource == "N") continue;
                SkeletonNeeds& n = needs[resource];
                n.named = true;
                // The "name" column is looked for as a skin, so rows can share one skeleton and
                // still differ in looks.
                n.skins.insert(cellOf(row, "name"));
                n.animations.insert(animations.begin(), animations.end());
            }
        };
        fromTable(pieces_, {"static", "remove", "down"});
        fromTable(tiles_, {"static", "remove"});
        fromTable(overlays_, {"static", "remove"});
        // These entries leave named at false, so checkSkeleton does not pass over them and a
        // missing file is reported there.
        for (const char* grid : {"SUB/grid_1/grid_1", "SUB/grid_2/grid_2"})
            needs[grid] = {{"default"}, {"static"}};
        SkeletonNeeds& cover = needs["OBJ/cover/cover"];
        cover.animations = {"static", "remove"};
        cover.skins.insert("cai");
        // Only one-letter keys from "A" to "F" count here. A row "A" with the name "red" asks for
        // the skins "h_red", "v_red" and "aoe_red".
        for (const auto& [key, row] : pieces_.rows)
            if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'F')
                for (const char* prefix : {"h_", "v_", "aoe_"})
                    cover.skins.insert(prefix + cellOf(row, "name"));
        needs["FX/pop/pop"].animations = {"add"};
        needs["FX/impulse/impulse"].animations = {"h", "v", "aoe"};

        // The skeletons are loaded by paths relative to the asset root, so the root comes first.
        // Emptying the cache before the loop keeps a skeleton read earlier from another root from
        // being taken for this one, and emptying it afterwards leaves nothing behind for later
        // users.
        engine::FileUtils::getInstance()->setAssetRoot(root_);
        engine::SkeletonData::purgeCache();
        for (const auto& [resource, need] : needs) checkSkeleton(resource, need);
        engine::SkeletonData::purgeCache();
    }

    void checkSkeleton(const std::string& resource, const SkeletonNeeds& need) {
        const std::string file = resource + ".json";
        // Returns before files_ goes up, so a skeleton passed over here is not part of the total.
        if (need.named && (!engine::FileUtils::isRegularFile(full(file)) ||
                           !engine::FileUtils::isRegularFile(full(resource + ".atlas"))))
            return;
        ++files_;
        // The reader reports its own fault in one log line: that line is the fault.
        std::string readerFault;
        // Keeps only the first line. The sink refers to a local variable, so it has to be removed
        // before this method returns, which happens right after the load.
        engine::setLogSink([&](const std::string& line) {
            if (readerFault.empty()) readerFault = line;
        });
        // The line reaches the user through fault(), so standard error is switched off meanwhile
        // to keep it from appearing twice.
        const bool quiet = engine::logToStderr();
        engine::setLogToStderr(false);
        auto data = engine::SkeletonData::load(file, resource + ".atlas");
        engine::setLogSink(nullptr);
        engine::setLogToStderr(quiet);
        if (!data->isValid()) {
            // The reader's line names the file itself; keep what it says is wrong.
            for (size_t at; (at = readerFault.find(root_ + "/")) != std::string::npos;)
                readerFault.erase(at, root_.size() + 1);
            // Cuts "skeleton: OBJ/cover/cover.json: no bones" down to "no bones", as fault() puts
            // the file's name in front again. rfind with position 0 looks only at the start of the
            // line.
            const std::string same = "skeleton: " + file + ": ";
            if (readerFault.rfind(same, 0) == 0) readerFault.erase(0, same.size());
            fault(file, readerFault.empty() ? "cannot be read" : readerFault);
            return;
        }
        for (const std::string& skin : need.skins)
            if (!data->findSkin(skin)) fault(file, "has no skin " + quoted(skin));
        constexpr float kTwoFrames = 2.0f / 60.0f;
        for (const std::string& name : need.animations) {
            const engine::SkeletonAnimation* a = data->findAnimation(name);
            if (!a) {
                fault(file, "has no animation " + quoted(name));
                continue;
            }
            // These two only have to exist; how they end does not matter.
            if (name == "static" || name == "down") continue;
            // One-off animations leave their last pose on screen (a parked piece keeps showing it).
            const engine::SkeletonPose end = a->sample(a->duration);
            // One of the two is enough to pass: an opacity of at most 0.004, or a product of the
            // scales of at most 1e-4. A pose scaled to 0 in one direction passes even at full
            // opacity, and abs treats a mirrored pose like any other.
            if (end.opacity > 0.004f && std::abs(end.scaleX * end.scaleY) > 1e-4f)
                fault(file, "animation " + quoted(name) + " does not end with nothing drawn");
            if (name != "remove") continue;
            // One event in time is enough, whatever other events there are. For a "remove" that
            // lasts 0.5 seconds, two frames at 60 per second are about 0.033, so "fall" has to
            // come at about 0.467 or earlier.
            bool fall = false;
            for (const auto& e : a->events)
                fall = fall || (e.value == "fall" && e.time <= a->duration - kTwoFrames);
            if (!fall)
                fault(file, "animation \"remove\" has no event \"fall\" at least two frames before its end");
        }
    }

    // Every scene file, bitmap font and image shipped under the root, found by their endings. Images are
    // decoded whole here: the game decodes them only when it first draws them.
    void checkScenesFontsAndImages() {
        std::vector<std::string> scenes, fonts, images;
        // The calls that take ec report an error through it instead of throwing. An error while
        // opening or advancing ends the walk, and the files found up to then are still checked.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            // Relative to the root and with forward slashes, the form in which the loaders below
            // and the fault lines take a name.
            const std::string rel = std::filesystem::relative(it->path(), root_, ec).generic_string();
            const std::string ext = it->path().extension().string();
            if (ext == ".csb") scenes.push_back(rel);
            if (ext == ".fnt") fonts.push_back(rel);
            if (ext == ".png") images.push_back(rel);
        }
        // A directory walk has no fixed order, so sorting keeps the output the same from one run
        // to the next.
        std::sort(scenes.begin(), scenes.end());
        std::sort(fonts.begin(), fonts.end());
        std::sort(images.begin(), images.end());

        // Set again although checkSkeletons did so, because the refill check may have started the
        // game in between. The caches are emptied so that the files are read anew.
        engine::FileUtils::getInstance()->setAssetRoot(root_);
        engine::ui::SceneReader::purgeCache();
        engine::BitmapFont::purgeCache();
        const bool quiet = engine::logToStderr();
        engine::setLogToStderr(false);
        for (const std::string& file : scenes) {
            ++files_;
            std::vector<std::string> faults;
            // The reader's faults already begin with the file's name, which fault() adds again.
            const std::string named = file + ": ";
            if (!engine::ui::validateSceneFile(file, faults))
                for (const std::string& f : faults)
                    fault(file, f.compare(0, named.size(), named) == 0 ? f.substr(named.size()) : f);
        }
        for (const std::string& file : fonts) {
            ++files_;
            std::string what;
            if (!engine::BitmapFont::validate(file, what))
                fault(file, what.empty() ? "cannot be read" : what);
        }
        for (const std::string& file : images) {
            ++files_;
            std::string readerFault;
            engine::setLogSink([&](const std::string& line) {
                if (readerFault.empty()) readerFault = line;
            });
            engine::Texture* image = engine::Texture::createFromFile(full(file));
            // Asking for the pixels brings out a failed decode, so it has to happen while the sink
            // is still in place to catch the reader's line.
            const bool decoded = image && !image->pixels().empty();
            // Lets go of the image before the next one is decoded, so memory does not grow with
            // the number of files. The pointer is not used after this; decoded already holds the
            // answer.
            engine::AutoreleasePool::getInstance()->clear();
            engine::setLogSink(nullptr);
            // The reader's line names the absolute path; keep the reason it gives. A refusal (size,
            // kind, budget) is said after the path as it is.
            const std::string prefix = "image: " + full(file) + " ";
            // Finds the last bracketed part of the line. "cannot be decoded (bad header)" ends up
            // as "cannot be decoded as an image (bad header)", while a refusal such as "is too
            // large" is passed on whole.
            const size_t why = readerFault.rfind(" (");
            if (decoded) continue;
            if (readerFault.compare(0, prefix.size(), prefix) == 0 &&
                readerFault.find("cannot be decoded") == std::string::npos)
                fault(file, readerFault.substr(prefix.size()));
            else
                fault(file, "cannot be decoded as an image" +
                                (why == std::string::npos ? "" : readerFault.substr(why)));
        }
        engine::setLogToStderr(quiet);
        engine::ui::SceneReader::purgeCache();
        engine::BitmapFont::purgeCache();
    }

    // Every transfer end needs a partner: a sending end ("function" 1) and a receiving end ("function" 2)
    // with the same transfer number.
    void checkTransfers(const std::string& file, const std::vector<std::string>& overlays, int width) {
        if (!overlays_.loaded) return;
        // Index 0 holds the sending ends and index 1 the receiving ones, each as a map from
        // transfer number to cells. The numbers are kept as integers, so "01" and "1" belong
        // together, and the cells are kept so that each lonely end can be named.
        std::map<int, std::vector<size_t>> ends[2];
        for (size_t i = 0; i < overlays.size(); ++i) {
            // Key, colour and transfer number make three fields; with fewer there is no number to
            // read.
            if (UniqueIdentifier::FieldCount(overlays[i]) < 3) continue;
            const ObjRow* row = overlays_.row(UniqueIdentifier::GetTopKeyByID(overlays[i]));
            if (!row) continue;
            const std::string& function = cellOf(*row, "function");
            if (function != "1" && function != "2") continue;
            const std::string number = UniqueIdentifier::GetTopTransferByID(overlays[i]);
            if (!isInteger(number)) {
                fault(file, "overlay at " + LevelCheck::CellName(i, width) + ": transfer number " +
                                quoted(number) + " is not a whole number");
                continue;
            }
            ends[function == "1" ? 0 : 1][std::atoi(number.c_str())].push_back(i);
        }
        for (int side = 0; side < 2; ++side) {
            for (const auto& [number, cells] : ends[side]) {
                // One partner is enough for any number of ends. Two sending ends and one receiving
                // end with the number 3 give no fault, while two sending ends without a receiving
                // one give two.
                if (ends[1 - side].count(number)) continue;
                for (size_t i : cells)
                    fault(file, std::string(side == 0 ? "sending" : "receiving") + " transfer end " +
                                    std::to_string(number) + " at " + LevelCheck::CellName(i, width) +
                                    " has no " + (side == 0 ? "receiving" : "sending") + " end");
            }
        }
    }

    std::string root_;
    // Held by reference, so the stream has to outlive the Checker.
    std::ostream& out_;
    KindTable pieces_, tiles_, overlays_;
    int files_ = 0;
    int faults_ = 0;
    std::set<std::string> faultyFiles_;
};

// Puts the working directory in front of a relative path and drops slashes at the end: in "/data",
// "assets/" becomes "/data/assets" and "" becomes "/data/.", while "/" stays as it is. The slashes
// have to go because the checks join the root and a name with one of their own and search messages
// for exactly that text. If the working directory cannot be read, the path stays relative.
std::string absolute(const std::string& dir) {
    std::string d = dir.empty() ? "." : dir;
    if (d[0] != '/') {
        char buf[4096];
        if (::getcwd(buf, sizeof buf)) d = std::string(buf) + "/" + d;
    }
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    return d;
}

}  // namespace

// Takes the stream from the caller, so the fault lines and the summary can be collected as well as
// shown.
int runCheckAssets(const std::string& dir, std::ostream& out) {
    return Checker(absolute(dir), out).run();
}

int runCheckAssets(const std::string& dir) {
    return runCheckAssets(dir, std::cout);
}
