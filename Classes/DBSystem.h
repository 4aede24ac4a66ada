#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "BoardChanges.h"
#include "engine/core/Types.h"

namespace engine {
class Node;
}

// row -> column -> entity id (-1: the layer is empty there). Read like the map it holds; every write goes
// through set() or clear(), which count it as a change of the board. Cells of the first kFlat rows and
// columns are mirrored in a flat table, so that the rules' reads are one index.
class GridMap {
public:
    using Row = std::map<int, int64_t>;
    using Rows = std::map<int, Row>;
    static constexpr int kFlat = 16;
    GridMap() { flat_.fill(-1); }
    GridMap(const GridMap&) = default;
    GridMap& operator=(const GridMap& o) {
        rows_ = o.rows_;
        flat_ = o.flat_;
        occupied_ = o.occupied_;
        Lumo::BoardChanges::bump();
        Lumo::BoardChanges::touchAll();
        return *this;
    }
    Rows::const_iterator find(int row) const { return rows_.find(row); }
    Rows::const_iterator begin() const { return rows_.begin(); }
    Rows::const_iterator end() const { return rows_.end(); }
    bool empty() const { return rows_.empty(); }
    // How many cells hold an entity.
    size_t occupied() const { return occupied_; }
    // The entry of a cell, -1 for none.
    int64_t at(int row, int col) const {
        if (flat(row, col)) return flat_[index(row, col)];
        auto r = rows_.find(row);
        if (r == rows_.end()) return -1;
        auto c = r->second.find(col);
        return c == r->second.end() ? -1 : c->second;
    }
    void set(int row, int col, int64_t e) {
        auto [it, added] = rows_[row].try_emplace(col, -1);
        if (!added && it->second == e) return;
        if (it->second >= 0) --occupied_;
        if (e >= 0) ++occupied_;
        it->second = e;
        if (flat(row, col)) flat_[index(row, col)] = e;
        Lumo::BoardChanges::bump();
        Lumo::BoardChanges::touch(row, col);
    }
    void clear() {
        rows_.clear();
        flat_.fill(-1);
        occupied_ = 0;
        Lumo::BoardChanges::bump();
        Lumo::BoardChanges::touchAll();
    }
    // Exchanges the entries of two cells that have one, for a caller that puts them back before anyone
    // reads the grid: not counted as a change.
    void swapUncounted(int row1, int col1, int row2, int col2) {
        int64_t& a = rows_.find(row1)->second.find(col1)->second;
        int64_t& b = rows_.find(row2)->second.find(col2)->second;
        std::swap(a, b);
        if (flat(row1, col1)) flat_[index(row1, col1)] = a;
        if (flat(row2, col2)) flat_[index(row2, col2)] = b;
    }

private:
    static bool flat(int row, int col) {
        return static_cast<unsigned>(row) < kFlat && static_cast<unsigned>(col) < kFlat;
    }
    static size_t index(int row, int col) {
        return static_cast<size_t>(row) * kFlat + static_cast<size_t>(col);
    }
    Rows rows_;
    std::array<int64_t, kFlat * kFlat> flat_;
    size_t occupied_ = 0;
};

// The board being played: its size, the geometry of its cells, which entity stands in each cell of the
// three layers, whether a level runs, and the two pieces of the last swap.
class DBSystem {
public:
    static DBSystem* getInstance();

    // Prepares the path-search cell table once.
    void InitData();
    // Centre of a cell on screen; also sets the cell size and the piece scale.
    engine::Vec2 getPosByRowCol(int row, int col);
    // The idle piece whose box holds the point, lowest id first; -1 for none.
    int64_t ObjOfPoint(const engine::Vec2& point);
    // Back to the state of first use (tests).
    void resetForTesting() { *this = DBSystem(); }

    // Reads a grid cell; -1 for a cell outside the board or without an entry.
    int64_t cell(const GridMap& grid, int row, int col) const {
        return inBoard(row, col) ? grid.at(row, col) : -1;
    }
    bool inBoard(int row, int col) const { return row >= 0 && row < rows && col >= 0 && col < cols; }

    int pathRangeCols = 32;
    int pathRangeRows = 18;
    int cellSize = 0;
    float pieceScale = 1.0f;
    Lumo::Tracked<int> rows = 9;  // the board's size, read by the rules: tracked
    Lumo::Tracked<int> cols = 9;
    bool running = false;
    int64_t firstSwapped = -1;
    int64_t secondSwapped = -1;
    GridMap objGrid;  // pieces
    GridMap subGrid;  // tiles
    GridMap topGrid;  // overlays
    engine::Node* gameScene = nullptr;

    struct PathCell {
        int x = 0;
        int y = 0;
        int64_t entity = -1;
    };

private:
    bool initialised_ = false;
    PathCell pathCells_[32][18];
};
