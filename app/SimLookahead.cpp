#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "BoardDump.h"
#include "DBSystem.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GreedyMove.h"
#include "LevelJsonData.h"
#include "MoveFinder.h"
#include "SimBot.h"
#include "engine/core/Random.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/services/NotificationCenter.h"

namespace {

// The most promising swaps by the greedy worth that are tried, and the rollouts of each: the per-move
// budget, counted in rollouts rather than seconds so that a game replays from its seed.
constexpr size_t kCandidates = 6;
constexpr int kRollouts = 3;
// A rollout's game time per move at most; a board that takes longer is scored as it stands.
constexpr long kRolloutFramesPerMove = 600;

uint64_t mixBits(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

bool counts(const MoveFinder::Move& m) {
    return m.matches() || m.combination != kComboNone;
}

// What a rollout ends with, as one number: a win above all, then the goal's pieces taken (on a collection
// or tile goal), then the points.
double outcomeValue(const SimWatch& seen, const GreedyMove::Goal& goal, const GreedyMove::Removed& before) {
    double progress = 0;
    for (const auto& [key, wanted] : goal) {
        const auto had = before.find(key), got = seen.removed.find(key);
        const int was = had == before.end() ? 0 : had->second;
        const int now = was + (got == seen.removed.end() ? 0 : got->second);
        progress += std::min(now, wanted) - std::min(was, wanted);
    }
    return (seen.won ? 1e9 : 0) + progress * 1e5 + static_cast<double>(seen.score);
}

// In the child: the move, then greedy moves up to the depth, each played to a still board.
double playOut(const MoveFinder::Move& first, int depth, const GreedyMove::Goal& goal,
               const GreedyMove::Removed& removed, uint64_t seed) {
    // A win in the copy saves progress: into a folder of its own, never the game's.
    auto* store = engine::SettingsStore::getInstance();
    engine::SettingsStore::setDirectory(store->directory() + "/rollout");
    engine::seedRandom(seed);
    SimWatch seen;
    auto* centre = engine::NotificationCenter::getInstance();
    for (const char* name :
         {GameEvents::kMoveObjectNotify, GameEvents::kRemoveObjectAddScore, GameEvents::kRemoveSingleObject,
          GameEvents::kEnterWinLayer, GameEvents::kEnterLoseLayer})
        centre->addObserver(&seen, name,
                            [&seen, name](const engine::Payload& p) { noteSimEvent(seen, name, p); });
    if (!touchSwap(seen, first.row1, first.col1, first.row2, first.col2)) return 0;
    auto* director = engine::Director::getInstance();
    auto* db = DBSystem::getInstance();
    MoveFinder finder;
    int made = 1, still = 0;
    for (long frame = 0; frame < depth * kRolloutFramesPerMove && !seen.won && !seen.lost; ++frame) {
        director->step(1.0f / 60.0f);
        still = boardIsStill() ? still + 1 : 0;
        if (still < kStillFrames || !db->running) continue;
        if (made >= depth) break;
        GreedyMove::Removed now = removed;
        for (const auto& [key, n] : seen.removed) now[key] += n;
        const MoveFinder::Moves moves = finder.find(true);
        if (moves.empty()) break;
        const MoveFinder::Move* m = GreedyMove::choose(moves, goal, now);
        if (!m) m = &moves[0];
        if (touchSwap(seen, m->row1, m->col1, m->row2, m->col2)) ++made;
        still = 0;
    }
    return outcomeValue(seen, goal, removed);
}

// The lookahead bot, an upper bound on play: each of the best few swaps by the greedy worth is played for
// real on a copy of the game, with the refills drawn afresh from a seed of the rollout (the game's own
// would foresee them), then D - 1 greedy moves; the swap whose rollouts end best on average is made. Every
// seed comes from the game's, so the game replays.
class LookaheadChooser : public SimChooser {
public:
    LookaheadChooser(int depth, uint64_t seed, const LevelJsonData* level)
        : depth_(depth), seed_(seed), goal_(GreedyMove::goalOf(level)) {}

    const MoveFinder::Move& choose(const MoveFinder::Moves& moves, const SimWatch& watch) override {
        ++turn_;
        std::vector<size_t> order;
        std::vector<double> worth(moves.size());
        for (size_t i = 0; i < moves.size(); ++i) {
            if (!counts(moves[i])) continue;
            order.push_back(i);
            worth[i] = GreedyMove::value(moves[i], goal_, watch.removed);
        }
        // Nothing matches: the first swap, as any would spend the move alike.
        if (order.empty()) return moves[0];
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return worth[a] > worth[b]; });
        if (order.size() > kCandidates) order.resize(kCandidates);
        size_t best = order[0];
        double bestMean = -1;
        for (size_t k = 0; k < order.size(); ++k) {
            double sum = 0;
            for (int r = 0; r < kRollouts; ++r)
                sum += simRollout(moves[order[k]], depth_, goal_, watch.removed,
                                  mixBits(seed_ ^ mixBits(turn_ * 131 + k * 7 + static_cast<uint64_t>(r))));
            if (sum / kRollouts > bestMean) bestMean = sum / kRollouts, best = order[k];
        }
        return moves[best];
    }

private:
    int depth_;
    uint64_t seed_;
    uint64_t turn_ = 0;
    GreedyMove::Goal goal_;
};

}  // namespace

std::unique_ptr<SimChooser> makeLookaheadChooser(int depth, uint64_t seed, const LevelJsonData* level) {
    return std::make_unique<LookaheadChooser>(depth, seed, level);
}

double simRollout(const MoveFinder::Move& move, int depth, const GreedyMove::Goal& goal,
                  const GreedyMove::Removed& removed, uint64_t seed) {
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return 0;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const double v = playOut(move, depth, goal, removed, seed);
        const bool whole = ::write(fds[1], &v, sizeof v) == static_cast<ssize_t>(sizeof v);
        ::_exit(whole ? 0 : 1);
    }
    ::close(fds[1]);
    double v = 0;
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&v);
    for (ssize_t n; got < sizeof v && (n = ::read(fds[0], bytes + got, sizeof v - got)) > 0;)
        got += static_cast<size_t>(n);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return got == sizeof v ? v : 0;
}
