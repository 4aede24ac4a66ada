#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/NotificationCenter.h"

// A fixture file: fixture("levels", "special_l") is tests/fixtures/levels/special_l.json.
std::string fixture(const std::string& folder, const std::string& name);

using Cell = std::pair<int, int>;
using Cells = std::set<Cell>;
// The board's cells for which pred(row, col) holds.
Cells cellsWhere(const std::function<bool(int, int)>& pred);
// The cells whose piece is marked for removal (state 2).
Cells markedCells();

// Runs the whole game in-process, headless, on an asset root: starts a level, feeds touches, steps
// frames, and records every game event.
class GameHarness {
public:
    struct Event {
        std::string name;
        std::string payload;  // "" none, decimal integer, or the text
    };

    // An asset root made of the shipped assets (board art, scene files, fonts and screen images) with the
    // given level files in place of Level/.
    // levels: level number -> path of a level JSON file.
    // csv: table file name (e.g. "GameObj.csv") -> path of a fixture table used instead of the shipped one.
    static std::string makeAssetRoot(const std::map<int, std::string>& levels,
                                     const std::map<std::string, std::string>& csv = {});

    explicit GameHarness(const std::string& assetRoot, uint64_t seed = 1);
    ~GameHarness();

    // Builds the level's board, sets the running flag and enables touches.
    void startLevel(int level);
    void step(int frames = 1);
    // Steps until the board is still (see boardIsStill) for a few frames in a row; false after maxFrames.
    bool runUntilStill(int maxFrames = 1200);
    void swap(int r1, int c1, int r2, int c2);
    void touchDown(int row, int col);

    int64_t piece(int row, int col) const;
    std::string keyAt(int row, int col) const;
    int stateOf(int64_t e) const;

    const std::vector<Event>& events() const { return events_; }
    int count(const std::string& name, const std::string& payload) const;
    int count(const std::string& name) const;
    void clearEvents() { events_.clear(); }

private:
    std::vector<Event> events_;
};
