#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "BoardDump.h"
#include "GUISystem.h"
#include "GameCodes.h"
#include "GameRunner.h"
#include "GreedyMove.h"
#include "LevelJsonData.h"
#include "MainMovesTopToolLayer.h"
#include "MoveFinder.h"
#include "SimBot.h"
#include "engine/core/Hash.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/services/NotificationCenter.h"

std::unique_ptr<SimChooser> makeGreedyChooser(uint64_t seed, const LevelJsonData* level);

namespace {

// A rollout's game time per move at most, besides the thinking: a board that takes longer is judged as it
// stands.
constexpr long kRolloutFramesPerMove = 600;

bool counts(const MoveFinder::Move& m) {
    return m.matches() || m.combination != kComboNone;
}

// The HUD decides a win (the goal met: the bonus is still to come, seconds later) or a loss at its next
// check; a rollout ends there, as nothing the bot does can change it.
const MainMovesTopToolLayer* hud() {
    GUISystem* gui = runningGUISystem();
    return gui ? gui->getTopToolLayer() : nullptr;
}

// The rollout's player after its first move: greedy moves up to the depth, then it stops the rollout
// when it would make the next.
class Continuation : public SimBot {
public:
    Continuation(int depth, std::unique_ptr<SimBot> greedy) : depth_(depth), greedy_(std::move(greedy)) {}

    bool play(const SimWatch& watch) override {
        if (made_ >= depth_) return done_ = true;
        if (!greedy_ || !greedy_->play(watch)) return false;
        ++made_;
        return true;
    }
    bool done() const { return done_; }

private:
    int depth_, made_ = 1;
    bool done_ = false;
    std::unique_ptr<SimBot> greedy_;
};

// In the child: the move at once, as the game makes it once chosen, then the game's own turns.
SimOutcome playOut(const MoveFinder::Move& first, int depth, double think, const LevelJsonData* level,
                   const SimWatch& watch, uint64_t seed) {
    // A win in the copy saves progress: into a folder of its own, never the game's.
    auto* store = engine::SettingsStore::getInstance();
    engine::SettingsStore::setDirectory(store->directory() + "/rollout");
    // The counts go on from the game's, so that the greedy moves see what the goal still needs.
    SimWatch seen = watch;
    engine::NotificationCenter::getInstance()->setMonitor(
        [&seen](const std::string& name, const engine::Payload& p) { noteSimEvent(seen, name, p); });
    if (!touchSwap(seen, first.row1, first.col1, first.row2, first.col2)) return {};
    Continuation next(depth, makeSimBot("greedy", seed, level, think));
    SimTurns turns(think);
    auto* director = engine::Director::getInstance();
    const long frames = depth * (kRolloutFramesPerMove + std::lround(think * 60));
    const MainMovesTopToolLayer* top = hud();
    auto decided = [&] { return seen.won || seen.lost || (top && (top->isWon() || top->isLost())); };
    for (long frame = 1; frame <= frames && !next.done() && !decided(); ++frame) {
        director->step(1.0f / 60.0f);
        turns.afterStep(frame, next, seen);
    }
    SimOutcome out;
    out.played = true;
    out.won = seen.won || (top && top->isWon());
    out.moves = seen.moves - watch.moves;
    for (const auto& [key, wanted] : GreedyMove::goalOf(level)) {
        const auto had = watch.removed.find(key);
        const auto got = seen.removed.find(key);
        const int was = had == watch.removed.end() ? 0 : had->second;
        const int now = got == seen.removed.end() ? 0 : got->second;
        out.progress += std::min(now, wanted) - std::min(was, wanted);
    }
    out.score = seen.score - watch.score;
    return out;
}

// The lookahead bot, an upper bound on play that knows more than a person can: every swap that matches or
// fires a combination is played for real on a copy of the game that keeps the game's random stream, so
// each rollout shows exactly what its swap will do (refills included), then D - 1 greedy moves. The
// greedy chooser's own swap is the one to beat: another is made only when its rollout ends strictly
// better by the goal, so the bot never chooses worse than greedy by that judge. Rollouts are counted, not
// timed, and their seeds come from the game's, so a game replays.
class LookaheadChooser : public SimChooser {
public:
    LookaheadChooser(int depth, double think, uint64_t seed, const LevelJsonData* level)
        : depth_(depth), think_(think), seed_(seed), level_(level), greedy_(makeGreedyChooser(seed, level)) {}

    const MoveFinder::Move& choose(const MoveFinder::Moves& moves, const SimWatch& watch) override {
        const MoveFinder::Move* best = &greedy_->choose(moves, watch);
        // Nothing matches: greedy's swap at random (always the same one would swap a pair back and forth
        // on a timed level and never open the board). Nothing to weigh when one swap matches, or when the
        // HUD has decided the level (the bonus runs and takes no swap).
        if (!counts(*best) || std::count_if(moves.begin(), moves.end(), counts) == 1) return *best;
        if (const MainMovesTopToolLayer* top = hud(); top && (top->isWon() || top->isLost())) return *best;
        // One seed a turn for every candidate's greedy moves: the candidates differ only by their swap.
        const uint64_t turnSeed = engine::mix64(seed_ ^ engine::mix64(++turn_));
        SimOutcome bestOutcome = simRollout(*best, depth_, think_, level_, watch, turnSeed);
        for (const MoveFinder::Move& m : moves) {
            if (&m == best || !counts(m)) continue;
            const SimOutcome o = simRollout(m, depth_, think_, level_, watch, turnSeed);
            if (bestOutcome < o) bestOutcome = o, best = &m;
        }
        return *best;
    }

private:
    int depth_;
    double think_;
    uint64_t seed_;
    uint64_t turn_ = 0;
    const LevelJsonData* level_;
    // The swap to beat, chosen as the greedy bot of this game's seed would.
    std::unique_ptr<SimChooser> greedy_;
};

}  // namespace

std::unique_ptr<SimChooser> makeLookaheadChooser(int depth, double think, uint64_t seed,
                                                 const LevelJsonData* level) {
    return std::make_unique<LookaheadChooser>(depth, think, seed, level);
}

SimOutcome simRollout(const MoveFinder::Move& move, int depth, double think, const LevelJsonData* level,
                      const SimWatch& watch, uint64_t seed) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {};
    }
    if (pid == 0) {
        ::close(fds[0]);
        const SimOutcome v = playOut(move, depth, think, level, watch, seed);
        const bool whole = ::write(fds[1], &v, sizeof v) == static_cast<ssize_t>(sizeof v);
        ::_exit(whole ? 0 : 1);
    }
    ::close(fds[1]);
    SimOutcome v;
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&v);
    for (ssize_t n; got < sizeof v && (n = ::read(fds[0], bytes + got, sizeof v - got)) > 0;)
        got += static_cast<size_t>(n);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return got == sizeof v ? v : SimOutcome{};
}
