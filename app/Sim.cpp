#include "Sim.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "DBSystem.h"
#include "GameRunner.h"
#include "LevelJsonData.h"
#include "LevelJsonFileLoader.h"
#include "ScratchDir.h"
#include "SimChart.h"
#include "SimGame.h"
#include "SimReport.h"
#include "VantrelApp.h"
#include "VariableSystem.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/runtime/AudioPlayer.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/Scheduler.h"

namespace {

// The font loader resolves its page images only from an absolute asset root.
std::string absoluteAssetRoot(const std::string& given) {
    const std::string root = given.empty() ? defaultAssetDir() : given;
    char* full = ::realpath(root.c_str(), nullptr);
    if (!full) return root;
    std::string out = full;
    std::free(full);
    return out;
}

// The highest level number with a file in the asset root; the campaign's end
// for --levels.
int lastLevel() {
    auto* files = engine::FileUtils::getInstance();
    int last = 0;
    for (int l = 1; l <= kMaxLevelNumber; ++l)
        if (files->isFileExist("Level/" + std::to_string(l) + ".json")) last = l;
    return last;
}

// The board reader refuses a bad board by leaving the board grid as it was: cleared first, it shows.
bool boardReads(int level) {
    auto* db = DBSystem::getInstance();
    db->rows = db->cols = 0;
    VariableSystem::getInstance()->InitLevelData(level);
    return db->rows > 0 && db->cols > 0 && !VariableSystem::getInstance()->GetGameObj().empty();
}

bool writeText(const std::string& path, const std::string& text) {
    if (path.empty() || path == "-") return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// Whether the report or chart can be written to `path` at the end, found out before the first game by
// opening it for writing as the end will (without truncating it). A file made by the check is removed.
bool writable(const std::string& path, std::string& why) {
    struct stat st;
    const bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        why = "it is a folder";
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return true;
}

// --out ("" or "-": standard output) and --chart: one line for the first that cannot be written.
bool outputsWritable(const std::string& out, const std::string& chart) {
    auto check = [](const char* option, const std::string& path) {
        std::string why;
        if (writable(path, why)) return true;
        std::fprintf(stderr, "vantrel: %s %s cannot be written: %s\n", option, path.c_str(), why.c_str());
        return false;
    };
    return (out.empty() || out == "-" || check("--out", out)) && (chart.empty() || check("--chart", chart));
}

// The signal that asks the run to stop (SIGINT or SIGTERM): the handler sets it and does nothing else.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void noteStopSignal(int sig) {
    stopSignal = sig;
}

// While a run plays, SIGINT and SIGTERM are noted rather than fatal, and blocked except while the parent
// waits for its children (ppoll), so that none falls between the check and the wait. A signal the run was
// started with ignored stays ignored (a background job of a script).
class StopSignals {
public:
    StopSignals() {
        // Only the signals that were not ignored are caught and blocked: a blocked signal stays pending
        // even when ignored, and sigtimedwait would then take it.
        sigemptyset(&stops_);
        for (int i = 0; i < 2; ++i) {
            ::sigaction(kSignals[i], nullptr, &old_[i]);
            if (old_[i].sa_handler != SIG_IGN) sigaddset(&stops_, kSignals[i]);
        }
        ::sigprocmask(SIG_BLOCK, &stops_, &oldMask_);
        waitMask_ = oldMask_;
        for (int sig : kSignals)
            if (sigismember(&stops_, sig)) sigdelset(&waitMask_, sig);
        struct sigaction note {};
        note.sa_handler = noteStopSignal;
        sigemptyset(&note.sa_mask);
        for (int sig : kSignals)
            if (sigismember(&stops_, sig)) ::sigaction(sig, &note, nullptr);
    }
    ~StopSignals() { restore(); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // As the run was started: in a child, so that a signal ends it.
    void restore() const {
        for (int i = 0; i < 2; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
        ::sigprocmask(SIG_SETMASK, &oldMask_, nullptr);
    }
    // The signal that asks the run to stop, delivered or still pending (then taken); 0 for none.
    int requested() const {
        if (!stopSignal) {
            const timespec now{};
            const int sig = ::sigtimedwait(&stops_, nullptr, &now);
            if (sig > 0) stopSignal = sig;
        }
        return stopSignal;
    }
    const sigset_t* waitMask() const { return &waitMask_; }

private:
    static constexpr int kSignals[2] = {SIGINT, SIGTERM};
    sigset_t stops_, oldMask_, waitMask_;
    struct sigaction old_[2];
};

struct GameJob {
    int level, game;
};

// Standard error: a bar redrawn in place on a terminal, one line per finished
// level otherwise.
class Progress {
public:
    Progress(int levels, size_t games, const std::map<int, int>& perLevel)
        : levels_(levels),
          games_(games),
          left_(perLevel),
          tty_(::isatty(2)),
          start_(std::chrono::steady_clock::now()) {}

    void done(int level, const SimLevelRun& run) {
        ++done_;
        if (--left_[level] == 0) {
            ++levelsDone_;
            if (!tty_) {
                int wins = 0, stopped = 0;
                for (const SimGameResult& g : run.results) {
                    wins += g.outcome == SimGameResult::Won;
                    stopped += g.outcome == SimGameResult::Stopped;
                }
                const size_t n = run.results.size();
                std::fprintf(stderr,
                             "sim: level %d %s: %zu games, %d won (%.1f %%), %d "
                             "stopped, %.1f games/s\n",
                             level, run.bot.c_str(), n, wins, n ? 100.0 * wins / n : 0.0, stopped, rate());
            }
        }
        if (tty_) draw(false);
    }

    void finish() {
        if (tty_) draw(true), std::fputc('\n', stderr);
        std::fprintf(stderr, "sim: %zu games in %.1f s, %.1f games/s\n", done_, seconds(), rate());
    }

private:
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    double rate() const { return seconds() > 0 ? static_cast<double>(done_) / seconds() : 0.0; }

    void draw(bool force) {
        const double now = seconds();
        if (!force && now - lastDraw_ < 0.1) return;
        lastDraw_ = now;
        constexpr int kWidth = 30;
        const int filled = games_ ? static_cast<int>(kWidth * done_ / games_) : kWidth;
        const double r = rate();
        const double eta = r > 0 ? static_cast<double>(games_ - done_) / r : 0.0;
        std::fprintf(stderr,
                     "\r[%.*s%.*s] levels %d/%d  games %zu/%zu  %.1f games/s  "
                     "%dm%02ds left ",
                     filled, "##############################", kWidth - filled,
                     "..............................", levelsDone_, levels_, done_, games_, r,
                     static_cast<int>(eta) / 60, static_cast<int>(eta) % 60);
        std::fflush(stderr);
    }

    int levels_, levelsDone_ = 0;
    size_t games_, done_ = 0;
    std::map<int, int> left_;
    bool tty_;
    std::chrono::steady_clock::time_point start_;
    double lastDraw_ = -1;
};

// A worker: a process forked from the launched game that plays the games it is handed one after the other,
// resetting the game in place between them (no fork, copy-on-write faults or exit per game, and the files
// it has read stay read). One socket carries jobs in and results out. A game that crashes takes its worker
// with it: that game is failed, and a new worker takes the rest.
struct Worker {
    pid_t pid = -1;
    int fd = -1;
    bool busy = false;
    GameJob job{};
};

// Back to the state of a launch: the game and the engine's per-run services forgotten, a settings store
// with nothing in it, the screens built again. What was read from files (scene files, skeletons, fonts,
// textures) is kept: it is the same for every game.
void relaunch(VantrelApp& app, const std::string& dataDir) {
    shutdownGame();
    engine::NotificationCenter::getInstance()->resetForTesting();
    engine::AudioPlayer::getInstance()->resetForTesting();
    engine::TouchDispatcher::getInstance()->resetForTesting();
    resetGameSingletons();
    engine::ActionManager::getInstance()->resetForTesting();
    engine::Scheduler::getInstance()->resetForTesting();
    engine::AutoreleasePool::getInstance()->resetForTesting();
    // The store of the last game is dropped unread: the next one starts with no progress saved.
    engine::SettingsStore::resetForTesting();
    ::unlink((dataDir + "/settings.json").c_str());
    engine::SettingsStore::setDirectory(dataDir);
    app.onLaunch();
}

[[noreturn]] void workerMain(int fd, VantrelApp& app, const Options& opts, const std::string& dataDir) {
    GameJob job;
    for (;;) {
        size_t got = 0;
        auto* bytes = reinterpret_cast<char*>(&job);
        while (got < sizeof job) {
            const ssize_t n = ::read(fd, bytes + got, sizeof job - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ::_exit(0);  // no more games, or the run has gone
            got += static_cast<size_t>(n);
        }
        relaunch(app, dataDir);
        SimGameResult r =
            playSimGame(job.level, opts.bot, gameSeed(opts.seed, job.level, job.game), opts.think);
        r.game = job.game;
        if (::write(fd, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(1);
    }
}

bool startWorker(VantrelApp& app, const Options& opts, const std::string& scratch, const StopSignals& signals,
                 Worker& out) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        signals.restore();
        ::close(fds[0]);
        engine::setLogToStderr(false);
        workerMain(fds[1], app, opts, scratch + "/" + std::to_string(::getpid()));
    }
    ::close(fds[1]);
    out = Worker{pid, fds[0], false, {}};
    return true;
}

void reap(Worker& w, int* status) {
    ::close(w.fd);
    ::waitpid(w.pid, status, 0);
    w.pid = -1, w.fd = -1, w.busy = false;
}

// Hands a game to an idle worker; false when the worker is gone (then reaped: another takes the game).
bool assign(Worker& w, const GameJob& job) {
    w.job = job;
    w.busy = ::send(w.fd, &job, sizeof job, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof job);
    if (!w.busy) reap(w, nullptr);
    return w.busy;
}

// Reads a busy worker's result. A worker that ended without one is reaped, and its game is failed.
SimGameResult collect(Worker& w) {
    SimGameResult r;
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&r);
    while (got < sizeof r) {
        const ssize_t n = ::recv(w.fd, bytes + got, sizeof r - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    if (got == sizeof r) {
        w.busy = false;
        r.game = w.job.game;
        return r;
    }
    int status = 0;
    reap(w, &status);
    r = SimGameResult{};
    r.outcome = SimGameResult::Failed;
    r.game = w.job.game;
    engine::log("sim: game %d of level %d ended without a result (%s %d)", w.job.game, w.job.level,
                WIFSIGNALED(status) ? "signal" : "exit status",
                WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    return r;
}

// The workers told there are no more games (their socket closed), or killed when the run is cut short;
// then reaped.
void endWorkers(std::vector<Worker>& workers, bool kill) {
    for (Worker& w : workers)
        if (w.pid > 0) {
            if (kill) ::kill(w.pid, SIGKILL);
            ::close(w.fd);
        }
    for (Worker& w : workers)
        if (w.pid > 0) ::waitpid(w.pid, nullptr, 0);
    workers.clear();
}

int finishReport(SimReport& report, const std::string& out, const std::string& chart) {
    report.normalise();
    if (!writeText(out, report.toJson())) {
        std::fprintf(stderr, "vantrel: cannot write the report %s\n", out.c_str());
        return 1;
    }
    if (!chart.empty()) {
        std::string error;
        if (!drawSimChart(report, chart, error)) {
            std::fprintf(stderr, "vantrel: cannot draw the chart %s: %s\n", chart.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int runSim(const Options& optsIn) {
    Options opts = optsIn;
    if (!outputsWritable(opts.out, opts.chart)) return 2;
    // Made before the scratch folder, so that the folder is gone before a late signal is let through.
    const StopSignals signals;
    // The games' settings stores live here, so that a run never touches the player's progress. In memory
    // where there is a tmpfs: every launch of a worker's game saves first-run settings, and a save is
    // flushed to the disk (here about 18 ms of waiting a game on the disk).
    ScratchDir scratch("sim", "/dev/shm");
    if (scratch.path().empty()) {
        std::fprintf(stderr, "vantrel: cannot make a scratch folder for the simulator\n");
        return 1;
    }
    opts.dataDir = scratch.path();
    opts.assets = absoluteAssetRoot(opts.assets);
    prepareEngine(opts, true);
    const int last = lastLevel();
    // The games look the same fonts and images up again and again; the asset files stay put for the run.
    engine::FileUtils::getInstance()->rememberFoundFiles(true);
    if (opts.levelFrom > last || opts.levelTo > last) {
        std::fprintf(stderr, "vantrel: --levels %d-%d is out of range: the levels are 1-%d\n", opts.levelFrom,
                     opts.levelTo, last);
        return 2;
    }
    const long total = static_cast<long>(opts.levelTo - opts.levelFrom + 1) * opts.games;
    if (opts.shardCount > total) {
        std::fprintf(stderr, "vantrel: --shard %d/%d is out of range: the run has only %ld games\n",
                     opts.shardIndex, opts.shardCount, total);
        return 2;
    }

    SimReport report;
    report.seed = opts.seed;
    report.bots = {opts.bot};
    report.gamesPerLevel = opts.games;
    report.levelFrom = opts.levelFrom, report.levelTo = opts.levelTo;
    report.shardIndex = opts.shardIndex, report.shardCount = opts.shardCount;
    // The levels' goals are read once, here: a level that cannot be read is an
    // error for that level only.
    std::map<int, int> perLevel;
    std::vector<GameJob> jobs;
    for (int level = opts.levelFrom; level <= opts.levelTo; ++level) {
        std::vector<GameJob> mine;
        for (int g = 0; g < opts.games; ++g) {
            const long index = static_cast<long>(level - opts.levelFrom) * opts.games + g;
            if (index % opts.shardCount == opts.shardIndex - 1) mine.push_back({level, g});
        }
        if (mine.empty()) continue;
        const std::string file = "Level/" + std::to_string(level) + ".json";
        // Shards played on other copies of a level are told apart by this.
        const std::string hash = levelHash(engine::FileUtils::getInstance()->getStringFromFile(file));
        LevelJsonData* record = LevelJsonFileLoader::getInstance()->getJsonData(level);
        if (!record || !boardReads(level)) {
            const std::string message = file + " cannot be read as a level";
            engine::log("sim: %s", message.c_str());
            report.addError(level, opts.bot, message, hash);
            continue;
        }
        SimLevelRun& run = report.run(level, opts.bot);
        run.levelHash = hash;
        run.think = opts.think;
        run.levelType = record->getLevelType();
        run.stars = record->getStarNums();
        run.condition = record->getLevelCondition();
        perLevel[level] = static_cast<int>(mine.size());
        jobs.insert(jobs.end(), mine.begin(), mine.end());
    }

    VantrelApp app;
    if (!jobs.empty() && !app.onLaunch()) {
        std::fprintf(stderr, "vantrel: the game could not start\n");
        return 1;
    }
    // The games' own log is silent, so the reason their games stop is said here, once a level. Which spawn
    // keys are pieces is known once the game has read its piece table.
    for (const auto& played : perLevel) {
        auto* board = VariableSystem::getInstance();
        board->InitLevelData(played.first);
        if (board->GetSpawnChance().empty())
            engine::log(
                "sim: Level/%d.json: no pieces can drop in (no key of \"gemSpawnChance\" is a piece): "
                "its games stop when the board needs new pieces",
                played.first);
    }
    const size_t width = std::min(static_cast<size_t>(opts.jobs > 0 ? opts.jobs : 1), jobs.size());
    Progress progress(static_cast<int>(perLevel.size()), jobs.size(), perLevel);
    std::vector<Worker> workers;
    size_t next = 0, finished = 0;
    bool forkFailed = false;
    int stopped = 0;
    while (finished < jobs.size()) {
        if ((stopped = signals.requested()) != 0) break;
        // As many workers as asked for while there are games for them; one that cannot be started is
        // done without, unless there is none at all.
        workers.erase(
            std::remove_if(workers.begin(), workers.end(), [](const Worker& w) { return w.pid < 0; }),
            workers.end());
        const size_t busy = static_cast<size_t>(
            std::count_if(workers.begin(), workers.end(), [](const Worker& w) { return w.busy; }));
        while (workers.size() < std::min(width, busy + jobs.size() - next)) {
            Worker w;
            if (!startWorker(app, opts, scratch.path(), signals, w)) break;
            workers.push_back(w);
        }
        if (workers.empty()) {
            std::fprintf(stderr, "vantrel: cannot start a process for the games\n");
            forkFailed = true;
            break;
        }
        for (Worker& w : workers)
            if (!w.busy && next < jobs.size() && assign(w, jobs[next])) ++next;
        std::vector<pollfd> fds;
        std::vector<Worker*> polled;
        for (Worker& w : workers)
            if (w.busy) fds.push_back({w.fd, POLLIN, 0}), polled.push_back(&w);
        // Every idle worker was found gone when handed a game: new ones are started first.
        if (fds.empty()) continue;
        if (::ppoll(fds.data(), fds.size(), nullptr, signals.waitMask()) < 0) continue;
        // A worker ended by the same Ctrl-C has no result: it is no failed game.
        if ((stopped = signals.requested()) != 0) break;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = *polled[i];
            SimLevelRun& run = report.run(w.job.level, opts.bot);
            run.results.push_back(collect(w));
            ++finished;
            progress.done(w.job.level, run);
        }
    }
    endWorkers(workers, stopped != 0 || forkFailed);
    if (stopped) {
        // The games under way are cut short and left out: the report holds the finished ones.
        report.interrupted = true;
    }
    progress.finish();
    if (stopped)
        std::fprintf(stderr, "sim: stopped by %s: the report holds the %zu of %zu games finished\n",
                     stopped == SIGINT ? "SIGINT" : "SIGTERM", finished, jobs.size());
    if (forkFailed) return 1;
    shutdownGame();
    const int status = finishReport(report, opts.out, opts.chart);
    return status == 0 && stopped ? 128 + stopped : status;
}

int runSimMerge(const Options& opts) {
    if (!outputsWritable(opts.out, opts.chart)) return 2;
    engine::FileUtils::getInstance()->setAssetRoot(absoluteAssetRoot(opts.assets));
    SimReport all;
    // A shard that failed (no report, a cut one, or one its run's signal stopped) is said and passed
    // over, so that the end can name every shard missing and the levels that lack its games. A report
    // of another run stops the merge at once.
    bool failed = false;
    for (const std::string& input : opts.mergeInputs) {
        std::string text, error;
        SimReport part;
        std::string fault;
        if (!engine::FileUtils::readWholeFile(input, text, engine::FileKind::ByName, &fault))
            error = fault.empty() ? "cannot be read" : fault;
        if (error.empty() && !part.fromJson(text, error)) error = "is no simulator report: " + error;
        if (error.empty() && part.interrupted)
            error = "is shard " + std::to_string(part.shardIndex) + "/" + std::to_string(part.shardCount) +
                    "'s partial report of an interrupted run";
        if (!error.empty()) {
            std::fprintf(stderr, "vantrel: %s %s\n", input.c_str(), error.c_str());
            failed = true;
            continue;
        }
        if (!all.merge(part, error)) {
            std::fprintf(stderr, "vantrel: %s does not fit the others: %s\n", input.c_str(), error.c_str());
            return 1;
        }
    }
    if (std::string error; !all.whole(error)) {
        std::fprintf(stderr, "vantrel: sim merge: the reports are not a whole run: %s\n", error.c_str());
        return 1;
    }
    if (failed) {
        // Every report that could be read is whole without the failed ones (they were all unreadable
        // or repeated others): still no report is written from a run with a failed shard.
        std::fprintf(stderr, "vantrel: sim merge: a shard failed: no report written\n");
        return 1;
    }
    return finishReport(all, opts.out, opts.chart);
}
