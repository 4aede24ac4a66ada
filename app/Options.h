#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The longest run the command line and scripts accept: a week of game time at 60 frames a second. It keeps
// every frame count, and a frame count plus a script's base frame, far inside a long.
constexpr long kMaxRunFrames = 60L * 60 * 60 * 24 * 7;
// The simulator's bounds, for its command line and for the reports that merge reads back.
constexpr int kMaxGamesPerLevel = 1000000;  // the report lists every game
constexpr int kMaxShards = 100000;
constexpr int kMaxLevelNumber = 999;
constexpr double kMaxThink =
    60;  // seconds a bot may think per move  // level files are looked for up to this number

// The command line of the vantrel binary.
struct Options {
    enum class Mode { Play, Sim, SimMerge, SimCalibrate, CheckAssets, Help, Version };
    Mode mode = Mode::Play;
    // Help: "" (everything), "sim", "sim merge", "sim calibrate" or "check-assets".
    std::string helpTopic;

    bool headless = false;
    long frames = -1;     // -1: not given; else 0 to kMaxRunFrames
    double seconds = -1;  // -1: not given; else 0 to kMaxRunFrames / 60
    uint64_t seed = 0;
    std::string dataDir;
    std::string assets;  // "": the default; when given, a folder holding CSV/GameObj.csv
    int level = 0;       // 0: start with the screens; else 1 to the last level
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
    std::string bot = "greedy";  // canonical, as parseSimBot names it (SimBot.h)
    // --think: seconds of game time the bot waits on a still board before each swap, 0 to kMaxThink;
    // once parsed, the bot's own default when not given (0 for the machine bots, 1.5 for human).
    double think = -1;
    int jobs = 0;                        // 0: one process at a time; at most 4 x the cores
    int shardIndex = 1, shardCount = 1;  // --shard K/N: the K-th of N slices of the games
    std::string out;
    std::string chart;
    // sim merge: the reports to join (--out, --chart and --assets as for sim).
    std::vector<std::string> mergeInputs;
    // sim calibrate: the recordings (--record) of real play to fit the softmax bot to (--out and --assets
    // as for sim).
    std::vector<std::string> recordings;

    // check-assets
    std::string checkDir;
};

// Fills `opts` from the arguments; on a bad command line returns false with a message in `error`.
// "--help" or "--version" anywhere on the line wins over everything else.
bool parseOptions(int argc, char** argv, Options& opts, std::string& error);
// --help's text for a topic ("" for the whole command line); its first line names the version.
std::string helpText(const std::string& topic = "");
// "vantrel 1.0.0": the version given to CMake's project().
std::string versionLine();
// The most simulator processes at once: 4 x the cores; more only slows the run down.
int maxJobs();
std::string defaultAssetDir();
