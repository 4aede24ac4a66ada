#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The simulator's results and their statistics: what each game ended with, the per-level summary, and
// the JSON report that shards write and `sim merge` joins.

// The 95 % Wilson score interval of `wins` successes in `games` trials; [0, 1] for no trials.
std::pair<double, double> wilson95(int wins, int games);

// The p-th percentile (0..100) of the values, linearly interpolated between neighbours; 0 for none.
double percentile(std::vector<int> values, double p);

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
};

// One level played by one bot.
struct SimLevelRun {
    int level = 0;
    std::string bot;
    int levelType = 1;                   // 1 moves, 2 seconds
    int condition = 0;                   // the limit: moves or seconds
    std::vector<int> stars;              // the three star thresholds of the level file
    std::vector<SimGameResult> results;  // by game number
};

struct SimReport {
    uint64_t seed = 0;
    int gamesPerLevel = 0;
    std::vector<SimLevelRun> runs;  // by level, then bot
    struct Error {
        int level;
        std::string bot, message;
    };
    std::vector<Error> errors;  // levels that could not be played

    // Adds a finished game to its level's run, making the run on first use.
    SimLevelRun& run(int level, const std::string& bot);
    void addError(int level, const std::string& bot, const std::string& message);
    // Sorts runs, games and errors, so that any order of arrival gives the same report.
    void normalise();
    // Takes in another report's games and errors. False, with a message, when the two do not belong to
    // one run (different seeds) or disagree on a game.
    bool merge(const SimReport& other, std::string& error);

    std::string toJson() const;
    // False, with a message, when the text is no simulator report.
    bool fromJson(const std::string& text, std::string& error);
};
