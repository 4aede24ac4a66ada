#pragma once

#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// The checks of a level file that both the game (when it reads a level) and check-assets run, so that
// the two never disagree about a file.
struct LevelFault {
    // A warning is odd but playable and is played as read; an unreadable value refuses the level.
    bool unreadable = false;
    std::string what;
};

// The three board layers of a level, each row after row: the cell of row r and column c at r * width + c.
struct LevelLayers {
    std::vector<std::string> pieces, tiles, overlays;
};

// The kinds a layer's keys may name: `has` answers for one table, `file` names it in the fault.
struct LevelKinds {
    std::function<bool(const std::string&)> has;
    std::string file;
};

class LevelCheck {
public:
    // The board grid holds at most this many rows and columns.
    static constexpr int kMaxBoardSide = 9;

    static void CheckGoal(int levelType, int condition, int targetType, int passScore,
                          const std::map<std::string, int>& collection, std::vector<LevelFault>& faults);
    static void CheckBoardSize(int height, int width, std::vector<LevelFault>& faults);
    // A warning when the thresholds for one, two and three stars do not rise.
    static void CheckStars(const std::vector<int>& stars, std::vector<LevelFault>& faults);

    // Reads "pieces", "tiles" and "subjoin" of `board` (a board size already checked). A layer that is not
    // `height` arrays of `width` strings is unreadable and left empty; a cell with fewer fields than its
    // layer needs (4 for a piece, 3 for a tile or an overlay) is unreadable too. With `kinds` (pieces,
    // tiles, overlays) a key that names no kind is a warning ("@" is none in the piece and overlay
    // layers); without, keys are not looked at.
    static void CheckLayers(const rapidjson::Value& board, int height, int width, const LevelKinds* kinds,
                            LevelLayers& out, std::vector<LevelFault>& faults);

    // "row R, column C" of a cell at `index` in a layer `width` wide.
    static std::string CellName(size_t index, int width);

    // Logs every warning and the first unreadable fault, one line each naming the file; true when none
    // makes the level unreadable.
    static bool Report(const char* file, const std::vector<LevelFault>& faults);
};
