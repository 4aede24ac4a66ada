#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// column name -> cell text (looked up by any text type without building a string)
using ObjRow = std::map<std::string, std::string, std::less<>>;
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
        bool remove = false, iscanmovedown = false, move = false;  // of the piece table
        bool isnull = false, ismovedown = false;                   // of the tile table
    };
    // Keys of one letter (all the colours) are found by that letter, without hashing the key.
    const KindFlags& objFlags(const std::string& key) {
        const KindFlags* f = key.size() == 1 ? objByLetter_[static_cast<unsigned char>(key[0])] : nullptr;
        return f ? *f : findFlags(key, true);
    }
    const KindFlags& subFlags(const std::string& key) {
        const KindFlags* f = key.size() == 1 ? subByLetter_[static_cast<unsigned char>(key[0])] : nullptr;
        return f ? *f : findFlags(key, false);
    }

    // Empties the tables so that they load again (tests, tools).
    void resetForTesting();

    struct Table {
        bool loaded = false;  // read, or tried and not found: not tried again
        std::vector<std::string> columns;
        ObjTable rows;
    };

private:
    void load(Table& table, const char* file);
    Table obj_, sub_, top_;
    const KindFlags& findFlags(const std::string& key, bool pieces);
    void forgetFlags();
    std::unordered_map<std::string, KindFlags> objFlags_, subFlags_;
    std::array<const KindFlags*, 256> objByLetter_{}, subByLetter_{};  // into the maps above
};

// Reads a column of a row; "" when the row lacks it.
const std::string& cellOf(const ObjRow& row, std::string_view column);
// A flag column is true only for the text "Y".
bool flagOf(const ObjRow& row, std::string_view column);
