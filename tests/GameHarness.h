#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "engine/services/NotificationCenter.h"

class DBSystem;

// The board grid, shorter.
DBSystem* db();

// A fixture file: fixture("levels", "special_l") is tests/fixtures/levels/special_l.json.
std::string fixture(const std::string& folder, const std::string& name);

// A level file in JSON of a board drawn as text: one string per row, cells apart by spaces, each a piece
// key with an optional overlay key after "/" ("A/L": red under a lock); "X" is a hole. Plain tiles, a
// score goal of 30 moves, and only ice "Q" drops in, so that nothing new matches by itself.
std::string textLevel(const std::vector<std::string>& rows);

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
    // The same arguments give the same root, built once; every root is removed when the program ends.
    static std::string makeAssetRoot(const std::map<int, std::string>& levels,
                                     const std::map<std::string, std::string>& csv = {});
    // The same with the levels given as their JSON text (see textLevel).
    static std::string makeAssetRootFromText(const std::map<int, std::string>& levelJson);

    explicit GameHarness(const std::string& assetRoot, uint64_t seed = 1);
    ~GameHarness();

    // Builds the level's board, sets the running flag and enables touches.
    void startLevel(int level);
    void step(int frames = 1);
    // Steps until the board is still (see boardIsStill) for a few frames in a row: the frames used, or -1
    // when it is not still after maxFrames.
    int settle(int maxFrames = 1500);
    bool runUntilStill(int maxFrames = 1200) { return settle(maxFrames) > 0; }
    // Takes the board down and starts the level again, in play; the recorded events are cleared.
    void restartLevel(int level);
    // Builds a level's board without play: rules and drawing stay idle, the settling pass runs. The swap
    // records and the recorded events are cleared.
    void buildStill(int level);
    void swap(int r1, int c1, int r2, int c2);
    void touchDown(int row, int col);

    int64_t piece(int row, int col) const;
    std::string keyAt(int row, int col) const;
    int stateOf(int64_t e) const;

    const std::vector<Event>& events() const { return events_; }
    int count(const std::string& name, const std::string& payload) const;
    int count(const std::string& name) const;
    void clearEvents() { events_.clear(); }
    // The points of every "removeObjectAddScore" so far, in order.
    std::vector<int> scores() const;

private:
    std::vector<Event> events_;
    testsupport::TempDir dataDir_{"data"};
};
