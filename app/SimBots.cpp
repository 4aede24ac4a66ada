#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>

#include "DBSystem.h"
#include "GameCodes.h"
#include "GreedyMove.h"
#include "LevelJsonData.h"
#include "MoveFinder.h"
#include "SimBot.h"

namespace {

// The stand-in for a person until recordings of real play calibrate it (vantrel sim calibrate).
constexpr double kHumanTemperature = 2.0;
constexpr double kHumanThink = 1.5;

// Any swap the touch input accepts, each as likely as the others: random neighbour pairs are offered
// until one is taken, so the bot needs no model of which swaps the rules allow.
class RandomBot : public SimBot {
public:
    explicit RandomBot(uint64_t seed) : rng_(seed ^ 0x7a4d0b07ULL) {}

    bool play(const SimWatch& watch) override {
        auto* db = DBSystem::getInstance();
        const int pairs = db->rows * db->cols * 2;
        if (pairs <= 0) return false;
        std::uniform_int_distribution<int> any(0, pairs - 1);
        // Enough tries to find one of very few accepted swaps; then the board is taken as closed.
        for (int tries = 0; tries < pairs * 4; ++tries) {
            const int k = any(rng_);
            const int row = k / 2 / db->cols, col = k / 2 % db->cols;
            const bool right = k % 2 == 0;
            const int row2 = right ? row : row + 1, col2 = right ? col + 1 : col;
            if (!db->inBoard(row2, col2)) continue;
            if (touchSwap(watch, row, col, row2, col2)) return true;
        }
        return false;
    }

private:
    std::mt19937_64 rng_;
};

bool counts(const MoveFinder::Move& m) {
    return m.matches() || m.combination != kComboNone;
}

// The valid, softmax and mix bots. Draws are made from the raw 64-bit stream, not the library's
// distributions, so that a game replays the same under any standard library.
class ListChooser : public SimChooser {
public:
    ListChooser(const SimBotSpec& spec, uint64_t seed, const LevelJsonData* level)
        : spec_(spec), rng_(seed ^ 0x5e1ec7ULL), goal_(GreedyMove::goalOf(level)) {}

    const MoveFinder::Move& choose(const MoveFinder::Moves& moves, const SimWatch& watch) override {
        const MoveFinder::Move* m = nullptr;
        if (spec_.kind == SimBotSpec::Softmax)
            m = softmax(moves, watch);
        else if (spec_.kind == SimBotSpec::Mix && unit() < spec_.param)
            m = GreedyMove::choose(moves, goal_, watch.removed, [this] { return unit() * 0.5; });
        else
            m = valid(moves);
        // Nothing matches: any accepted swap, which spends the move as a player would have to.
        return m ? *m : moves[below(moves.size())];
    }

private:
    double unit() { return static_cast<double>(rng_() >> 11) * 0x1.0p-53; }
    size_t below(size_t n) { return std::min(n - 1, static_cast<size_t>(unit() * static_cast<double>(n))); }

    const MoveFinder::Move* valid(const MoveFinder::Moves& moves) {
        const size_t n = static_cast<size_t>(std::count_if(moves.begin(), moves.end(), counts));
        if (n == 0) return nullptr;
        size_t k = below(n);
        for (const MoveFinder::Move& m : moves)
            if (counts(m) && k-- == 0) return &m;
        return nullptr;
    }

    // Among the swaps the greedy chooser scores (those that match or fire a combination).
    const MoveFinder::Move* softmax(const MoveFinder::Moves& moves, const SimWatch& watch) {
        scored_.clear();
        values_.clear();
        for (const MoveFinder::Move& m : moves)
            if (counts(m))
                scored_.push_back(&m), values_.push_back(GreedyMove::value(m, goal_, watch.removed));
        if (scored_.empty()) return nullptr;
        const std::vector<double> chances = softmaxChances(softmaxLevels(values_), spec_.param);
        double u = unit();
        for (size_t i = 0; i < chances.size(); ++i)
            if ((u -= chances[i]) < 0) return scored_[i];
        return scored_.back();
    }

    SimBotSpec spec_;
    std::mt19937_64 rng_;
    GreedyMove::Goal goal_;
    std::vector<const MoveFinder::Move*> scored_;
    std::vector<double> values_;
};

// Every bot but random: the chooser's swap on the finder's list, made through the touch input.
class ChooserBot : public SimBot {
public:
    explicit ChooserBot(std::unique_ptr<SimChooser> chooser) : chooser_(std::move(chooser)) {}

    bool play(const SimWatch& watch) override {
        const MoveFinder::Moves moves = finder_.find(true);
        if (moves.empty()) return false;
        const MoveFinder::Move& m = chooser_->choose(moves, watch);
        return touchSwap(watch, m.row1, m.col1, m.row2, m.col2);
    }

private:
    std::unique_ptr<SimChooser> chooser_;
    MoveFinder finder_;
};

// A number as a bot's parameter: the whole text, finite.
bool parameter(const std::string& text, double& out) {
    if (text.empty() || text.find_first_not_of("0123456789.+-eE") != std::string::npos) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// The bot's name with its parameter to 6 digits, and the parameter made what the name says: a game
// replays from its report's name.
std::string canonical(const std::string& kind, double& param) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", param);
    param = std::strtod(buf, nullptr);
    return kind + ":" + buf;
}

}  // namespace

std::unique_ptr<SimChooser> makeGreedyChooser(uint64_t seed, const LevelJsonData* level);
std::unique_ptr<SimChooser> makeLookaheadChooser(int depth, double think, uint64_t seed,
                                                 const LevelJsonData* level);

bool parseSimBot(const std::string& text, SimBotSpec& spec, std::string& error) {
    spec = SimBotSpec{};
    spec.name = text;
    const size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const bool hasParam = colon != std::string::npos;
    double p = 0;
    if (!hasParam && (text == "random" || text == "valid" || text == "greedy")) {
        spec.kind = text == "random"  ? SimBotSpec::Random
                    : text == "valid" ? SimBotSpec::Valid
                                      : SimBotSpec::Greedy;
        return true;
    }
    if (!hasParam && text == "human") {
        spec.kind = SimBotSpec::Softmax;
        spec.param = kHumanTemperature;
        spec.think = kHumanThink;
        return true;
    }
    if (hasParam && kind == "softmax" && parameter(text.substr(colon + 1), p) && p > 0) {
        spec.kind = SimBotSpec::Softmax;
        spec.name = canonical(kind, p);
        spec.param = p;
        return true;
    }
    if (hasParam && kind == "mix" && parameter(text.substr(colon + 1), p) && p >= 0 && p <= 1) {
        spec.kind = SimBotSpec::Mix;
        spec.name = canonical(kind, p);
        spec.param = p;
        return true;
    }
    const std::string depth = hasParam ? text.substr(colon + 1) : "";
    if (kind == "lookahead" && (depth == "1" || depth == "2" || depth == "3")) {
        spec.kind = SimBotSpec::Lookahead;
        spec.param = depth[0] - '0';
        return true;
    }
    error =
        "--bot is random, valid, greedy, softmax:T (T > 0), mix:P (0 <= P <= 1), lookahead:D (D 1 to 3) or "
        "human, not " +
        text;
    return false;
}

std::unique_ptr<SimChooser> makeSimChooser(const SimBotSpec& spec, uint64_t seed,
                                           const LevelJsonData* level) {
    switch (spec.kind) {
        case SimBotSpec::Random:
            return nullptr;
        case SimBotSpec::Greedy:
            return makeGreedyChooser(seed, level);
        case SimBotSpec::Lookahead:
            return makeLookaheadChooser(static_cast<int>(spec.param), spec.think, seed, level);
        default:
            return std::make_unique<ListChooser>(spec, seed, level);
    }
}

std::unique_ptr<SimBot> makeSimBot(const std::string& name, uint64_t seed, const LevelJsonData* level,
                                   double think) {
    SimBotSpec spec;
    std::string error;
    if (!parseSimBot(name, spec, error)) return nullptr;
    spec.think = think;
    if (spec.kind == SimBotSpec::Random) return std::make_unique<RandomBot>(seed);
    return std::make_unique<ChooserBot>(makeSimChooser(spec, seed, level));
}

std::vector<double> softmaxLevels(const std::vector<double>& values) {
    std::vector<double> distinct = values;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<double> levels;
    levels.reserve(values.size());
    const double step = distinct.size() > 1 ? kSoftmaxSpan / static_cast<double>(distinct.size() - 1) : 0;
    for (double v : values)
        levels.push_back(step * static_cast<double>(std::lower_bound(distinct.begin(), distinct.end(), v) -
                                                    distinct.begin()));
    return levels;
}

std::vector<double> softmaxChances(const std::vector<double>& levels, double temperature) {
    std::vector<double> chances;
    if (levels.empty()) return chances;
    const double top = *std::max_element(levels.begin(), levels.end());
    double sum = 0;
    for (double l : levels) sum += chances.emplace_back(std::exp((l - top) / temperature));
    for (double& c : chances) c /= sum;
    return chances;
}
