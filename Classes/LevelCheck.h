#pragma once

#include <map>
#include <string>
#include <vector>

// The checks of a level's values that both the game (when it reads a level) and check-assets run, so that
// the two never disagree about a file.
struct LevelFault {
    // A warning is odd but playable and is played as read; an unreadable value refuses the level.
    bool unreadable = false;
    std::string what;
};

class LevelCheck {
public:
    // The board grid holds at most this many rows and columns.
    static constexpr int kMaxBoardSide = 9;

    static void CheckGoal(int levelType, int condition, int targetType, int passScore,
                          const std::map<std::string, int>& collection, std::vector<LevelFault>& faults);
    static void CheckBoardSize(int height, int width, std::vector<LevelFault>& faults);
    // Logs each fault as one line naming the file; true when none makes the level unreadable.
    static bool Report(const char* file, const std::vector<LevelFault>& faults);
};
