/*
 * Turns recorded play into softmax bot settings: a temperature and a thinking time. Each recording
 * is replayed in a child process, where ChoiceReader notes the swaps open on the still board after
 * a step and, when a swap is made, prints one line to a pipe. The parent reads those lines back as
 * SimChoice values, and fitSoftmax finds the temperature that makes the pooled choices likeliest.
 * The line format is therefore shared by ChoiceReader and readChoices, and must change in both.
 * Recording a bot's game uses the same child process and event watching, which gives games of
 * known temperature to test the fit on.
 */
#include "SimCalibrate.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "BoardDump.h"
#include "DBSystem.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GameRunner.h"
#include "GreedyMove.h"
#include "LevelJsonData.h"
#include "LevelJsonFileLoader.h"
#include "MoveFinder.h"
#include "ScratchDir.h"
#include "SimBot.h"
#include "SimGame.h"
#include "engine/core/Log.h"
#include "engine/runtime/InputRecord.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"

namespace {

// Runs `work` in a child process, which writes its answer to the descriptor it is given; the answer, or
// false when the child died or failed. Every replay starts from a fresh process, as a run of the binary.
bool inChild(const std::function<bool(FILE*)>& work, std::string& answer) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    // The child leaves by _exit, so it runs none of the exit handlers or static destructors it
    // shares with the parent. _exit does not flush stdio either, hence the explicit fflush, whose
    // failure counts as a failed child.
    if (pid == 0) {
        ::close(fds[0]);
        engine::setLogToStderr(false);
        FILE* out = ::fdopen(fds[1], "w");
        const bool ok = out && work(out) && std::fflush(out) == 0;
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    // Read to the end before waiting: a child with more to say than the pipe holds would block in
    // its write, and a parent already in waitpid would never drain it. The end is seen only
    // because the parent has closed its own copy of the writing end.
    answer.clear();
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal is a failure too, even if a part of the answer arrived.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The events a SimWatch takes, seen as an observer: the trace of the run holds the monitor.
const char* const kWatched[] = {GameEvents::kMoveObjectNotify,   GameEvents::kRemoveObjectAddScore,
                                GameEvents::kRemoveSingleObject, GameEvents::kObjTouchFalse,
                                GameEvents::kEnterWinLayer,      GameEvents::kEnterLoseLayer};

// The handlers keep a reference to the watch, so it must stay at its address for as long as events
// can arrive. The token is only an identity, under which the observers can be removed.
void observeWatch(const void* token, SimWatch& watch) {
    auto* centre = engine::NotificationCenter::getInstance();
    for (const char* name : kWatched)
        centre->addObserver(token, name,
                            [&watch, name](const engine::Payload& p) { noteSimEvent(watch, name, p); });
}

// What a replay and a recording run have in common; the callers add the replay path, or the record
// path, level, seed and frame limit.
Options headlessRun(const std::string& assets, const std::string& dataDir) {
    Options o;
    o.headless = true;
    o.assets = assets;
    o.dataDir = dataDir;
    return o;
}

// A recording's last entry is "end": the run that wrote it was not killed.
bool endsWhole(const std::string& text) {
    // Blank space after the last entry is ignored, and the line must be the bare word: "send" does
    // not pass. When the text is a single line, start is npos and start + 1 wraps to 0, so the
    // length still comes out as last + 1.
    const size_t last = text.find_last_not_of(" \t\r\n");
    if (last == std::string::npos || last < 2) return false;
    const size_t start = text.find_last_of('\n', last);
    const std::string line = text.substr(start == std::string::npos ? 0 : start + 1, last + 1 - (start + 1));
    return line == "end";
}

// During a replay: after each step, the swaps a player could make on the still board and their worth;
// at each swap, which of them was made and how long the board had been still.
class ChoiceReader {
public:
    // Must be built before the run starts, so that the level's start event sets the goal before
    // any swap is valued.
    explicit ChoiceReader(FILE* out) : out_(out) {
        // One observer per object and event: the watch's own under its address.
        observeWatch(&watch_, watch_);
        auto* centre = engine::NotificationCenter::getInstance();
        centre->addObserver(this, GameEvents::kGamePlay, [this](const engine::Payload& p) {
            // A session may play several levels: each one's goal and counts from its start.
            watch_ = SimWatch{};
            // The watch is reset by assignment, not replaced, because its observers hold its
            // address.
            goal_ = GreedyMove::goalOf(dynamic_cast<LevelJsonData*>(p.asObject()));
        });
        centre->addObserver(this, GameEvents::kMoveObjectNotify,
                            [this](const engine::Payload&) { swapped(); });
    }
    // The observers capture this object and its watch, so both tokens have to be cleared before
    // the memory goes.
    ~ChoiceReader() {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        engine::NotificationCenter::getInstance()->removeAllObservers(&watch_);
    }
    // A copy would have no observers of its own: those registered still point at the first object.
    ChoiceReader(const ChoiceReader&) = delete;
    ChoiceReader& operator=(const ChoiceReader&) = delete;

    // Rebuilds the offers from nothing after every step, so a swap is never compared with the list
    // of an earlier position. A board that moves, or a game not running, also sets the still count
    // back to 0, and the thinking time starts again.
    void afterStep() {
        offered_.clear();
        const bool still = boardIsStill() && DBSystem::getInstance()->running;
        still_ = still ? still_ + 1 : 0;
        if (!still) return;
        for (const MoveFinder::Move& m : finder_.find(true))
            offered_.push_back({m.first, m.second, m.matches() || m.combination != kComboNone,
                                GreedyMove::value(m, goal_, watch_.removed)});
    }

private:
    // A swap open to the player: its two objects, whether it matches or combines, and its worth to
    // the greedy chooser under the goal and removals so far.
    struct Offer {
        int64_t a, b;
        bool counts;
        double value;
    };

    // Runs on the swap event and uses the offers and still count as the last afterStep left them.
    // The index printed counts only swaps that match or combine, as the softmax bot chooses among
    // those alone. With offers of match, no match, match, making the third prints 1, and making
    // the second prints -1 with both levels still listed.
    void swapped() {
        auto* db = DBSystem::getInstance();
        const int64_t a = db->firstSwapped, b = db->secondSwapped;
        std::vector<double> values;
        int chosen = -1;
        bool found = false;
        for (const Offer& o : offered_) {
            // The pair may be swapped starting from either end, so both orders are the same move.
            const bool made = (o.a == a && o.b == b) || (o.a == b && o.b == a);
            found = found || made;
            if (!o.counts) continue;
            if (made) chosen = static_cast<int>(values.size());
            values.push_back(o.value);
        }
        // A swap on a board that was not still, or with nothing that matched, tells nothing of a choice.
        if (!found || values.empty()) return;
        // Steps become seconds at 60 a second: 90 still steps print as 1.500000. The levels follow
        // on the same line, as many as there were matching swaps.
        std::fprintf(out_, "%.6f %d", still_ / 60.0, chosen);
        for (double l : softmaxLevels(values)) std::fprintf(out_, " %.9g", l);
        std::fputc('\n', out_);
    }

    FILE* out_;
    SimWatch watch_;
    GreedyMove::Goal goal_;
    MoveFinder finder_;
    std::vector<Offer> offered_;
    // Steps in a row, up to the last one, after which the board was still.
    int still_ = 0;
};

// Takes a copy because it sorts. An even count gives the mean of the middle two: 1, 2, 4, 9 gives
// 3.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

// Every choice adds its thinking time to the median, but only those with a known pick among
// differing levels shape the temperature.
SimFit fitSoftmax(const std::vector<SimChoice>& choices) {
    SimFit fit;
    std::vector<double> thinks;
    std::vector<const SimChoice*> told;  // choices among two or more levels, the chosen one known
    for (const SimChoice& c : choices) {
        thinks.push_back(c.think);
        if (c.levels.empty()) continue;
        ++fit.choices;
        if (c.chosen < 0) {
            ++fit.offModel;
            continue;
        }
        // The lowest level is 0, so a top above 0 means at least two levels. With one level all
        // swaps are equally likely at any temperature, and the choice would add nothing to the
        // slope.
        if (*std::max_element(c.levels.begin(), c.levels.end()) > 0) told.push_back(&c);
    }
    fit.think = median(thinks);
    // In b = 1 / T the log-likelihood is concave: its slope, the chosen level less the level expected at
    // b, falls as b grows, and its root is the fit. The slope's fall is the likelihood's curvature.
    auto slope = [&](double b, double* curvature) {
        // Sums over the choices the chosen level less its mean, and the variance of the levels.
        // For levels 0 and 4 with chances 1/4 and 3/4 the mean is 3 and the mean square 12:
        // choosing the upper adds 1 to the slope, and either pick adds 3 to the curvature.
        double g = 0, info = 0;
        for (const SimChoice* c : told) {
            const std::vector<double> p = softmaxChances(c->levels, 1 / b);
            double mean = 0, square = 0;
            for (size_t i = 0; i < p.size(); ++i)
                mean += p[i] * c->levels[i], square += p[i] * c->levels[i] * c->levels[i];
            g += c->levels[static_cast<size_t>(c->chosen)] - mean;
            info += square - mean * mean;
        }
        if (curvature) *curvature = info;
        return g;
    };
    // The bounds swap over in b: temperatures 100 and 0.05 become 0.01 and 20. A slope already
    // falling at the low end, or nothing to fit, gives temperature 100; one still rising at the
    // high end, as when the best swap is taken every time, gives 0.05.
    double lo = 1 / kMaxFitTemperature, hi = 1 / kMinFitTemperature, b;
    if (told.empty() || slope(lo, nullptr) <= 0) {
        b = lo;
    } else if (slope(hi, nullptr) >= 0) {
        b = hi;
    } else {
        // Halved in log b: the root is found to a part in 10^9 whatever its size.
        for (int i = 0; i < 64; ++i) {
            // The geometric mean halves the interval in log b, the first being about 0.447. The
            // slope stays positive at lo and not positive at hi, so the root remains between them.
            const double mid = std::sqrt(lo * hi);
            (slope(mid, nullptr) > 0 ? lo : hi) = mid;
        }
        b = std::sqrt(lo * hi);
    }
    double info = 0;
    slope(b, &info);
    fit.temperature = 1 / b;
    // The 95 % half-width in b is 1.96 standard errors, the error being one over the root of the
    // curvature. The ends trade places on the way back to temperature: b = 0.5 with half-width 0.1
    // gives 1.67 to 2.5 around 2. If the width reaches b or more, the temperature has no upper
    // limit and the largest allowed stands in.
    const double half = info > 0 ? 1.959963984540054 / std::sqrt(info) : b;
    fit.low = 1 / (b + half);
    fit.high = b > half ? 1 / (b - half) : kMaxFitTemperature;
    fit.low = std::clamp(fit.low, kMinFitTemperature, kMaxFitTemperature);
    fit.high = std::clamp(fit.high, kMinFitTemperature, kMaxFitTemperature);
    return fit;
}

// Appends to out, which is left as it was whenever the result is false, so one list can gather
// many recordings.
bool readChoices(const std::string& path, const std::string& assets, std::vector<SimChoice>& out,
                 std::string& error) {
    engine::Recording recording;
    if (!recording.load(path, error)) return false;
    std::string text;
    if (!engine::FileUtils::readWholeFile(path, text) || !endsWhole(text)) {
        error = path + ": cut short (no \"end\": the run that wrote it was stopped)";
        return false;
    }
    const ScratchDir scratch("calibrate");
    std::string answer;
    const bool ok = inChild(
        [&](FILE* pipe) {
            // The reader and the hook are in place before the run begins. The hook returns true at
            // each step, so it never ends the replay early.
            Options o = headlessRun(assets, scratch.path());
            o.replay = path;
            ChoiceReader reader(pipe);
            setFrameHook([&reader](long) {
                reader.afterStep();
                return true;
            });
            return runHeadless(o) == 0;
        },
        answer);
    if (!ok) {
        error = path + ": its replay failed (vantrel --headless --replay " + path + " says why)";
        return false;
    }
    std::istringstream lines(answer);
    size_t before = out.size();
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        SimChoice c;
        words >> c.think >> c.chosen;
        // Stops at the end of this line's own stream, so each choice keeps just its own levels.
        for (double l; words >> l;) c.levels.push_back(l);
        out.push_back(std::move(c));
    }
    if (out.size() == before) {
        error = path + ": no swap on a still board with a match to choose";
        return false;
    }
    return true;
}

bool recordBotGame(const std::string& path, int level, const std::string& bot, double think, uint64_t seed,
                   const std::string& assets, std::string& error) {
    const ScratchDir scratch("calibrate");
    std::string answer;
    const bool ok = inChild(
        [&](FILE*) {
            Options o = headlessRun(assets, scratch.path());
            o.record = path;
            o.level = level;
            o.seed = seed;
            // An upper limit for a game that reaches neither a win nor a loss; otherwise the hook
            // ends the run.
            o.frames = kSimGuardFrames;
            SimWatch watch;
            const int token = 0;
            observeWatch(&token, watch);
            std::unique_ptr<SimBot> player;
            SimTurns turns(think);
            setFrameHook([&](long frame) {
                // The bot is made at the first step, inside the run, and kept for the rest of the
                // game along with the turn timing.
                if (!player)
                    player =
                        makeSimBot(bot, seed, LevelJsonFileLoader::getInstance()->getJsonData(level), think);
                if (!player) return false;
                turns.afterStep(frame, *player, watch);
                return !watch.won && !watch.lost;
            });
            return runHeadless(o) == 0;
        },
        answer);
    if (!ok) error = "cannot record a game of level " + std::to_string(level) + " by " + bot + " in " + path;
    return ok;
}

// An unusable recording is reported and skipped; the command fails only when none is left or the
// output cannot be written. All usable choices go into one fit, so a longer recording weighs more.
int runSimCalibrate(const Options& opts) {
    const std::string assets = opts.assets.empty() ? defaultAssetDir() : opts.assets;
    std::vector<SimChoice> choices;
    size_t used = 0;
    for (const std::string& path : opts.recordings) {
        std::string error;
        if (!readChoices(path, assets, choices, error)) {
            std::fprintf(stderr, "vantrel: %s: skipped\n", error.c_str());
            continue;
        }
        ++used;
    }
    if (used == 0) {
        std::fprintf(stderr, "vantrel: sim calibrate: none of the recordings could be used\n");
        return 1;
    }
    const SimFit fit = fitSoftmax(choices);
    std::printf(
        "calibrate: %zu choices in %zu recordings (%zu of them a swap that matched nothing): temperature "
        "%.3g (95 %% %.3g-%.3g), think %.3g s (median): --bot softmax:%.3g --think %.3g\n",
        fit.choices, used, fit.offModel, fit.temperature, fit.low, fit.high, fit.think, fit.temperature,
        fit.think);
    if (opts.out.empty()) return 0;
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 2);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartObject();
    w.Key("temperature"), w.Double(fit.temperature);
    w.Key("ci95"), w.StartArray(), w.Double(fit.low), w.Double(fit.high), w.EndArray();
    w.Key("think"), w.Double(fit.think);
    w.Key("choices"), w.Uint64(fit.choices);
    w.Key("off_model"), w.Uint64(fit.offModel);
    w.Key("recordings"), w.Uint64(used);
    w.EndObject();
    std::ofstream file(opts.out);
    file << buf.GetString() << "\n";
    // One test covers opening, writing and flushing, since a stream that failed at any of them
    // stays failed.
    if (!file.flush()) {
        std::fprintf(stderr, "vantrel: cannot write %s\n", opts.out.c_str());
        return 1;
    }
    return 0;
}
