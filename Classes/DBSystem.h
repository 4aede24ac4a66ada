#pragma once

#include <cstdint>
#include <map>

#include "BoardChanges.h"
#include "engine/core/Types.h"

namespace engine {
class Node;
}

// row -> column -> entity id (-1: the layer is empty there). Read like the map it holds; every write goes
// through set() or clear(), which count it as a change of the board.
class GridMap {
public:
    using Row = std::map<int, int64_t>;
    using Rows = std::map<int, Row>;
    GridMap() = default;
    GridMap(const GridMap&) = default;
    GridMap& operator=(const GridMap& o) {
        rows_ = o.rows_;
        Lumo::BoardChanges::bump();
        return *this;
    }
    Rows::const_iterator find(int row) const { return rows_.find(row); }
    Rows::const_iterator begin() const { return rows_.begin(); }
    Rows::const_iterator end() const { return rows_.end(); }
    bool empty() const { return rows_.empty(); }
    void set(int row, int col, int64_t e) {
        auto [at, added] = rows_[row].try_emplace(col, e);
        if (!added && at->second == e) return;
        at->second = e;
        Lumo::BoardChanges::bump();
    }
    void clear() {
        rows_.clear();
        Lumo::BoardChanges::bump();
    }
    // The entry of a cell that has one, for a caller that puts it back before anyone reads the grid.
    int64_t& uncounted(int row, int col) { return rows_.find(row)->second.find(col)->second; }

private:
    Rows rows_;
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
        if (!inBoard(row, col)) return -1;
        auto r = grid.find(row);
        if (r == grid.end()) return -1;
        auto c = r->second.find(col);
        return c == r->second.end() ? -1 : c->second;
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
