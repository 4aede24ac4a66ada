#pragma once

#include <cstdint>
#include <string>

// The longest run the command line and scripts accept: a week of game time at 60 frames a second. It keeps
// every frame count, and a frame count plus a script's base frame, far inside a long.
constexpr long kMaxRunFrames = 60L * 60 * 60 * 24 * 7;

// The command line of the vantrel binary.
struct Options {
    enum class Mode { Play, Sim, CheckAssets, Help };
    Mode mode = Mode::Play;

    bool headless = false;
    long frames = -1;     // -1: not given; else 0 to kMaxRunFrames
    double seconds = -1;  // -1: not given; else 0 to kMaxRunFrames / 60
    uint64_t seed = 0;
    std::string dataDir;
    std::string assets;  // "": the default; when given, a folder holding CSV/GameObj.csv
    int level = 0;       // 0: start with the screens
    std::string script;
    std::string trace;
    std::string screenshot;
    long screenshotAt = -1;
    std::string dump;
    // "": the game; else a scene file shown alone, found as the game finds scene files.
    std::string scene;
    std::string record;  // "": none; else the file that gets the run's input
    std::string replay;  // "": none; else a recording whose input drives the run instead of the player
    // The idle hint (pulsing the greedy move's two pieces after 5 s without a touch): on in a window;
    // headless only when this is set (--hint).
    bool hint = false;

    // sim
    int levelFrom = 1, levelTo = 55;
    int games = 20;
    std::string bot = "greedy";
    int jobs = 0;                        // 0: one process at a time
    int shardIndex = 1, shardCount = 1;  // --shard K/N: the K-th of N slices of the games
    std::string out;
    std::string chart;

    // check-assets
    std::string checkDir;
};

// Fills `opts` from the arguments; on a bad command line returns false with a message in `error`.
bool parseOptions(int argc, char** argv, Options& opts, std::string& error);
const char* usageText();
std::string defaultAssetDir();
