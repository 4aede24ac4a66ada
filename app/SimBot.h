#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "GreedyMove.h"
#include "MoveFinder.h"

class LevelJsonData;

// What a game has told so far through its events.
struct SimWatch {
    bool won = false, lost = false;
    int moves = 0;   // accepted swaps ("moveObjectNotify")
    long score = 0;  // the points of every match, as the HUD adds them
    int winScore = -1;
    int counterAtStop = -1;              // the HUD's counter when board input was last switched off
    std::map<std::string, int> removed;  // "removeSingleObject" per key
};

namespace engine {
class Payload;
}

// Takes one game event (a notification's name and payload) into `watch`.
void noteSimEvent(SimWatch& watch, const std::string& name, const engine::Payload& payload);

// A player: makes swaps through the touch path, seeded, so that a game replays from its seed.
class SimBot {
public:
    virtual ~SimBot() = default;
    // Makes one swap on the still board, as a finger would. False when the touch input took none.
    virtual bool play(const SimWatch& watch) = 0;
};

// When a bot swaps: called after each frame's step, it lets the bot play once the board has been still for
// its thinking time (at least the few frames that tell a still board), and tries again half a second later
// when the touch input took no swap.
class SimTurns {
public:
    explicit SimTurns(double think);
    void afterStep(long frame, SimBot& bot, const SimWatch& watch);

private:
    int wait_;
    int still_ = 0;
    long nextTry_ = 0;
};

// A bot as --bot names it: "random", "valid", "greedy", "softmax:T", "mix:P", "lookahead:D" or "human".
struct SimBotSpec {
    enum Kind { Random, Valid, Greedy, Softmax, Mix, Lookahead };
    Kind kind = Greedy;
    // softmax: the temperature T > 0; mix: the chance P of the greedy move; lookahead: the depth D
    double param = 0;
    double think = 0;  // seconds of game time on a still board before each swap: the default, or as played
    std::string name;  // canonical: "softmax:2.5" for "softmax:2.50", "human" as given
};

// False, with the one-line reason, for a name that is no bot or a parameter out of range.
bool parseSimBot(const std::string& text, SimBotSpec& spec, std::string& error);

// Null for a name parseSimBot refuses. `think` is the wait the game's turns give the bot (--think or the
// bot's default): the lookahead bot's rollouts wait as long, so that their random stream is the game's.
std::unique_ptr<SimBot> makeSimBot(const std::string& name, uint64_t seed, const LevelJsonData* level,
                                   double think);

// How the bots other than random choose: from the move finder's list of the swaps the touch input takes.
// One per game, seeded from the game's seed.
class SimChooser {
public:
    virtual ~SimChooser() = default;
    // One of `moves` (the finder's whole list, not empty): a swap that matches or fires a combination
    // when there is one, else any.
    virtual const MoveFinder::Move& choose(const MoveFinder::Moves& moves, const SimWatch& watch) = 0;
};
// Null for the random bot, which offers swaps to the touch input instead.
std::unique_ptr<SimChooser> makeSimChooser(const SimBotSpec& spec, uint64_t seed, const LevelJsonData* level);

// The softmax bot's values of one board's accepted swaps, normalised so that a temperature means the same
// on every board: the greedy values' distinct levels ranked, the lowest 0, the highest kSoftmaxSpan and
// those between evenly spaced by rank (all 0 when every swap is worth the same). Ranks, not the values
// themselves, since greedy values are tiers (goal hits x 1e4, specials x 1e2, pieces) and a linear scale
// would make a plain match look no better than a swap that matches nothing whenever a special is on offer.
constexpr double kSoftmaxSpan = 10.0;
std::vector<double> softmaxLevels(const std::vector<double>& greedyValues);
// Each swap's chance at temperature T: proportional to exp(level / T), computed from the best level down
// so that a small T neither overflows nor leaves the best swaps at 0.
std::vector<double> softmaxChances(const std::vector<double>& levels, double temperature);

// The swap a finger makes: down on the centre of one cell, over to its neighbour's, up. True when the
// touch input took it (it posted "moveObjectNotify").
bool touchSwap(const SimWatch& watch, int row1, int col1, int row2, int col2);

// A rollout's end, judged by the level's goal: a win above all, then the goal's pieces (or tiles, or
// obstacles) taken towards what the goal still needed, then the points. A rollout that could not be played
// is below every played one.
struct SimOutcome {
    bool played = false;
    bool won = false;
    int progress = 0;
    long score = 0;
    bool operator<(const SimOutcome& o) const {
        return std::tie(played, won, progress, score) < std::tie(o.played, o.won, o.progress, o.score);
    }
};

// The lookahead bot's judge: `move` played for real on a copy of the game (a child process; this game is
// left as it was) that keeps the game's own random stream, so that the copy's refills are the ones the
// game will draw; then greedy moves (their ties broken from `seed`) up to `depth` moves in all, each made
// once the board has been still for `think` seconds as the game's turns make them. Judged when the next
// move would be made, or at the win or loss; `watch` is what the game has told so far.
SimOutcome simRollout(const MoveFinder::Move& move, int depth, double think, const LevelJsonData* level,
                      const SimWatch& watch, uint64_t seed);
