/*
 * Reads the three tables of board kinds from CSV files into rows found by key, and answers
 * questions about a kind from them. Each table is read at most once between resets; flags are
 * worked out from a row at the first request and cached, and reading a table drops that cache.
 * Load a table before looking anything up in it: a lookup adds an empty row for an unknown key,
 * and the later load would not replace it.
 */
#include "GameObjData.h"

#include "BoardChanges.h"
#include "HCSVFile.h"
#include "engine/core/Log.h"

GameObjData* GameObjData::getInstance() {
    static GameObjData* data = new GameObjData();  // never destroyed: lookups hand out references into it
    return data;
}

void GameObjData::InitObjData() {
    load(obj_, "CSV/GameObj.csv");
}
void GameObjData::InitSubData() {
    load(sub_, "CSV/GameSub.csv");
}
void GameObjData::InitTopData() {
    load(top_, "CSV/GameTop.csv");
}

// An unknown key does not fail: it gets a new, empty row, in which every column reads as empty
// text and every flag as false. The same holds for the other two lookups.
ObjRow& GameObjData::GetObjDateByKey(const std::string& key) {
    return obj_.rows[key];
}
ObjRow& GameObjData::GetSubDateByKey(const std::string& key) {
    return sub_.rows[key];
}
ObjRow& GameObjData::GetTopDateByKey(const std::string& key) {
    return top_.rows[key];
}

// Fills only the flags whose columns belong to that table; the others keep the defaults of
// KindFlags. A later change to the row is not seen until forgetFlags runs.
const GameObjData::KindFlags& GameObjData::findFlags(Kinds kinds, const std::string& key) {
    auto& flags = flags_[kinds];
    auto it = flags.find(key);
    if (it == flags.end()) {
        KindFlags f;
        if (kinds == kPieces) {
            const ObjRow& row = GetObjDateByKey(key);
            f.remove = flagOf(row, "remove");
            f.iscanmovedown = flagOf(row, "iscanmovedown");
            f.move = flagOf(row, "move");
            f.removebyskill = flagOf(row, "removebyskill");
            f.effectround = flagOf(row, "effectround");
            f.removebyeffect = flagOf(row, "removebyeffect");
            f.effectsub = flagOf(row, "effectsub");
            f.effecttop = flagOf(row, "effecttop");
            // Not a Y flag: any text in the cell sets it, even "N".
            f.nextlevel = !cellOf(row, "nextlevel").empty();
        } else if (kinds == kTiles) {
            const ObjRow& row = GetSubDateByKey(key);
            f.isnull = flagOf(row, "isnull");
            f.ismovedown = flagOf(row, "ismovedown");
            f.iseffect = flagOf(row, "iseffect");
            f.nextlevel = !cellOf(row, "nextlevel").empty();
        } else {
            const ObjRow& row = GetTopDateByKey(key);
            f.iseffect = flagOf(row, "iseffect");
            f.downremove = flagOf(row, "downremove");
            f.nextlevel = !cellOf(row, "nextlevel").empty();
        }
        it = flags.emplace(key, f).first;
    }
    // One-character keys also get a direct slot pointing at the cached entry. The cast keeps the
    // index from going negative: where char is signed, the byte 0xE9 would be -23 instead of 233.
    if (key.size() == 1) byLetter_[kinds][static_cast<unsigned char>(key[0])] = &it->second;
    return it->second;
}

// Both go together, since the letter slots point into the maps and would dangle if only the maps
// were cleared.
void GameObjData::forgetFlags() {
    for (auto& flags : flags_) flags.clear();
    for (auto& byLetter : byLetter_) byLetter.fill(nullptr);
}

// Ends the life of every row reference handed out so far; the next Init calls read the files
// again.
void GameObjData::resetForTesting() {
    forgetFlags();
    Lumo::BoardChanges::bump();
    Lumo::BoardChanges::touchAll();
    for (Table* t : {&obj_, &sub_, &top_}) {
        t->loaded = false;
        t->rows.clear();
    }
}

void GameObjData::load(Table& table, const char* file) {
    if (table.loaded) return;
    forgetFlags();
    Lumo::BoardChanges::bump();  // the rules read the tables: a pass may differ once they are read
    Lumo::BoardChanges::touchAll();
    table.loaded = true;
    // Read into the rows and let go: only the rows are kept.
    HCSVFile csv(",");
    // A table whose file cannot be read stays empty, and is not tried again.
    std::string refused;
    if (!csv.openFile(file, &refused)) {
        engine::log("table: %s: %s; every kind of it reads as empty", file,
                    refused.empty() ? "missing or empty" : refused.c_str());
        return;
    }

    // Record 0 is a free-text line; record 1 names the columns.
    const ObjRow::Columns columns = ObjRow::columnsOf(csv);
    for (int r = 2; r < csv.getRows(); ++r) {
        ObjRow row = ObjRow::fromRecord(csv, columns, r);
        // A copy, not a reference, because the row it comes from is moved away in the next
        // statement.
        const std::string key = cellOf(row, "key");
        // When a key occurs twice, emplace keeps the first record and drops the later one.
        table.rows.emplace(key, std::move(row));
    }
    if (table.rows.empty())
        engine::log("table: %s: has no kind below its header; every kind of it reads as empty", file);
}

ObjRow::ObjRow(Columns columns, std::vector<std::string> cells)
    : columns_(std::move(columns)), cells_(std::move(cells)) {
    // Pads or cuts the cells to the number of columns, which find() needs because it uses one
    // index for both lists.
    cells_.resize(columns_ ? columns_->size() : 0);
}

ObjRow::ObjRow(std::initializer_list<std::pair<std::string, std::string>> cells) {
    auto columns = std::make_shared<std::vector<std::string>>();
    for (const auto& [column, text] : cells) {
        columns->push_back(column);
        cells_.push_back(text);
    }
    columns_ = std::move(columns);
}

const std::string* ObjRow::find(std::string_view column) const {
    if (!columns_) return nullptr;
    // With a repeated column name the leftmost cell wins.
    for (size_t c = 0; c < cells_.size(); ++c)
        if ((*columns_)[c] == column) return &cells_[c];
    return nullptr;
}

// The names are held once and shared by all rows read from the file.
ObjRow::Columns ObjRow::columnsOf(const HCSVFile& csv) {
    auto columns = std::make_shared<std::vector<std::string>>();
    for (int c = 0; c < csv.getCols(); ++c) columns->push_back(csv.getData(1, static_cast<unsigned>(c)));
    return columns;
}

ObjRow ObjRow::fromRecord(const HCSVFile& csv, const Columns& columns, int record) {
    std::vector<std::string> cells;
    cells.reserve(columns->size());
    for (size_t c = 0; c < columns->size(); ++c)
        cells.push_back(csv.getData(static_cast<unsigned>(record), static_cast<unsigned>(c)));
    return ObjRow(columns, std::move(cells));
}

// A missing column and an empty cell look the same to the caller; find() tells them apart. The
// reference to a found cell lasts only as long as the row.
const std::string& cellOf(const ObjRow& row, std::string_view column) {
    static const std::string empty;
    const std::string* cell = row.find(column);
    return cell ? *cell : empty;
}

// Exactly one capital Y counts: "y", "Yes" and "Y " with a space are all false.
bool flagOf(const ObjRow& row, std::string_view column) {
    const std::string& v = cellOf(row, column);
    return v.size() == 1 && v[0] == 'Y';
}
