#pragma once

#include <array>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class HCSVFile;

// One kind's row: its cells by column name (looked up by any text type without building a string). The
// column names are the table's, shared by all its rows, so a row costs a string per cell: a map of its
// own, with each column's name again, cost about 50 times a table of one-letter flags.
class ObjRow {
public:
    using Columns = std::shared_ptr<const std::vector<std::string>>;
    ObjRow() = default;
    // One cell per column, in the columns' order.
    ObjRow(Columns columns, std::vector<std::string> cells);
    // A row with columns of its own, in order.
    ObjRow(std::initializer_list<std::pair<std::string, std::string>> cells);
    // The cell of the first column of that name, or nullptr.
    const std::string* find(std::string_view column) const;
    // No cells: the row of a kind its table lacks.
    bool empty() const { return cells_.empty(); }

    // Record 1 of a table names its columns; records from 2 on are its rows.
    static Columns columnsOf(const HCSVFile& csv);
    static ObjRow fromRecord(const HCSVFile& csv, const Columns& columns, int record);

private:
    Columns columns_;
    std::vector<std::string> cells_;
};
// key -> row, in ascending byte order of the keys
using ObjTable = std::map<std::string, ObjRow, std::less<>>;

// The piece, tile and overlay tables, each read once from its CSV file.
class GameObjData {
public:
    static GameObjData* getInstance();

    void InitObjData();
    void InitSubData();
    void InitTopData();

    // The row of a key; a key the table lacks gets an empty row, kept from then on.
    ObjRow& GetObjDateByKey(const std::string& key);
    ObjRow& GetSubDateByKey(const std::string& key);
    ObjRow& GetTopDateByKey(const std::string& key);
    ObjTable& GetObjDate() { return obj_.rows; }

    // Flags the per-frame rules read for every cell, looked up once per key: the tables never change once
    // loaded. A key the table lacks gets its empty row, as with the row lookups.
    struct KindFlags {
        // of the piece table
        bool remove = false, iscanmovedown = false, move = false, removebyskill = false, effectround = false,
             removebyeffect = false, effectsub = false, effecttop = false;
        bool nextlevel = false;  // the kind has a next kind (of every table)
        // of the tile and overlay tables
        bool isnull = false, ismovedown = false, iseffect = false, downremove = false;
    };
    // Keys of one letter (all the colours) are found by that letter, without hashing the key.
    const KindFlags& objFlags(const std::string& key) { return flagsOf(kPieces, key); }
    const KindFlags& subFlags(const std::string& key) { return flagsOf(kTiles, key); }
    const KindFlags& topFlags(const std::string& key) { return flagsOf(kOverlays, key); }

    // Empties the tables so that they load again (tests, tools).
    void resetForTesting();

    struct Table {
        bool loaded = false;  // read, or tried and not found: not tried again
        ObjTable rows;
    };

private:
    void load(Table& table, const char* file);
    Table obj_, sub_, top_;
    enum Kinds { kPieces, kTiles, kOverlays, kKinds };
    const KindFlags& flagsOf(Kinds kinds, const std::string& key) {
        const KindFlags* f = key.size() == 1 ? byLetter_[kinds][static_cast<unsigned char>(key[0])] : nullptr;
        return f ? *f : findFlags(kinds, key);
    }
    const KindFlags& findFlags(Kinds kinds, const std::string& key);
    void forgetFlags();
    std::unordered_map<std::string, KindFlags> flags_[kKinds];
    std::array<const KindFlags*, 256> byLetter_[kKinds]{};  // into the maps above
};

// Reads a column of a row; "" when the row lacks it.
const std::string& cellOf(const ObjRow& row, std::string_view column);
// A flag column is true only for the text "Y".
bool flagOf(const ObjRow& row, std::string_view column);
