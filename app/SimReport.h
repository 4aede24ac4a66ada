#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// The simulator's results and their statistics: what each game ended with, the per-level summary, and
// the JSON report that shards write and `sim merge` joins.

// The 95 % Wilson score interval of `wins` successes in `games` trials; [0, 1] for no trials.
std::pair<double, double> wilson95(int wins, int games);

// The p-th percentile (0..100) of the values, linearly interpolated between neighbours; 0 for none.
double percentile(std::vector<int> values, double p);

// The hash of a level file's bytes as the report carries it: FNV-1a 64, 16 hex digits.
std::string levelHash(const std::string& bytes);

// The seed of game g of level L in a run seeded with `seed`: from these three alone, so that jobs and
// shards never change a game. Kept below 2^31 since it also starts the virtual clock.
uint64_t gameSeed(uint64_t seed, int level, int game);

struct SimGameResult {
    enum Outcome { Lost = 0, Won = 1, Stopped = 2, Failed = 3 };
    int game = 0;
    int outcome = Lost;
    int score = 0;  // final score: with the bonus on a win
    int left = 0;   // moves or seconds on the counter when the goal was met (wins only)
    long frames = 0;
    bool untouched = false;  // ended before the bot's first swap (a win by the starting board's own matches)
};

// The report's attempts per pass, 1 / win rate, is capped here: a level won in fewer than one game in this
// many, or never, shows this many.
constexpr double kMaxAttemptsPerPass = 100;

// One level played by one bot.
struct SimLevelRun {
    int level = 0;
    std::string bot;
    double think = 0;                    // seconds the bot waited on a still board before each swap
    int levelType = 1;                   // 1 moves, 2 seconds
    int condition = 0;                   // the limit: moves or seconds
    std::vector<int> stars;              // the three star thresholds of the level file
    std::string levelHash;               // of the level file the games were played on
    std::vector<SimGameResult> results;  // by game number
    // Game number -> index in `results`, kept by merge for its look-up; cleared when results are sorted.
    std::unordered_map<int, size_t> byGame;
};

struct SimReport {
    // What the run was asked for: shards of one run agree on all of it. A run plays one bot; merged whole
    // runs of other bots (same seed and levels) stand side by side in one report, each with its own games
    // per level, so that a costly bot (the bracket's upper end) can be played at fewer games. Game g of
    // a level has the same seed for every bot.
    uint64_t seed = 0;
    std::vector<std::string> bots;  // sorted
    int gamesPerLevel = 0;          // the most of any bot's
    // Each bot's games per level; a bot not in it plays gamesPerLevel.
    std::map<std::string, int> botGames;
    int gamesOf(const std::string& bot) const;
    int levelFrom = 0, levelTo = 0;
    int shardIndex = 1, shardCount = 1;  // of each bot's run
    // Stopped by a signal: only the games finished before it. Never merged.
    bool interrupted = false;

    std::vector<SimLevelRun> runs;  // by level, then bot
    struct Error {
        int level;
        std::string bot, message, levelHash;
    };
    std::vector<Error> errors;  // levels that could not be played

    // Adds a finished game to its level's run, making the run on first use.
    SimLevelRun& run(int level, const std::string& bot);
    void addError(int level, const std::string& bot, const std::string& message,
                  const std::string& hash = "");
    // Sorts runs, games and errors, so that any order of arrival gives the same report.
    void normalise();
    // Takes in a shard's games and errors; the first shard merged into an empty report sets the seed and
    // levels, and each bot's first shard its games per level. False, with a message, when the shard
    // belongs to another run (seed, levels, or its bot's games per level or shard count differ), repeats
    // a shard of its bot, was played on another file of a level, disagrees on a game, or is an
    // interrupted run's.
    bool merge(const SimReport& shard, std::string& error);
    // After the merges: true when, for each bot, every shard and every game of every level is there (a
    // level that could not be read counts by its error); the report then stands for the whole runs
    // (shard 1/1, sorted). False, with a message naming what is missing.
    bool whole(std::string& error);

    std::string toJson() const;
    // False, with a message, when the text is no simulator report.
    bool fromJson(const std::string& text, std::string& error);

private:
    // Per bot: its shard count and the shard numbers taken in by merge.
    std::map<std::string, std::pair<int, std::set<int>>> merged_;
};
