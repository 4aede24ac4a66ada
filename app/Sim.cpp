#include "Sim.h"

#include <ftw.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
#include "SimChart.h"
#include "SimGame.h"
#include "SimReport.h"
#include "VantrelApp.h"
#include "VariableSystem.h"
#include "engine/core/Log.h"
#include "engine/runtime/SettingsStore.h"
#include "engine/services/FileUtils.h"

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
    for (int l = 1; l <= 999; ++l)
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

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

// A scratch folder for the games' settings stores, so that a run never touches
// the player's progress.
class ScratchDir {
public:
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vantrel-sim-XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (::mkdtemp(buf.data())) path_ = buf.data();
    }
    ~ScratchDir() {
        if (!path_.empty()) ::nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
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

// One game in a child process of its own: every game starts from the same
// launched game, whatever ran before it, and a game that crashes costs only
// itself.
struct Child {
    pid_t pid;
    int fd;
    GameJob job;
};

bool startChild(const GameJob& job, const Options& opts, const std::string& scratch, Child& out) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        engine::setLogToStderr(false);
        engine::SettingsStore::setDirectory(scratch + "/" + std::to_string(::getpid()));
        SimGameResult r = playSimGame(job.level, opts.bot, gameSeed(opts.seed, job.level, job.game));
        r.game = job.game;
        const ssize_t n = ::write(fds[1], &r, sizeof r);
        ::_exit(n == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    ::close(fds[1]);
    out = {pid, fds[0], job};
    return true;
}

// Reads a child's result and reaps it; a child that died without one is a
// failed game.
SimGameResult collect(const Child& c) {
    SimGameResult r;
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&r);
    while (got < sizeof r) {
        const ssize_t n = ::read(c.fd, bytes + got, sizeof r - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(c.fd);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    if (got != sizeof r) {
        r = SimGameResult{};
        r.outcome = SimGameResult::Failed;
        engine::log("sim: game %d of level %d ended without a result (%s %d)", c.job.game, c.job.level,
                    WIFSIGNALED(status) ? "signal" : "exit status",
                    WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    }
    r.game = c.job.game;
    return r;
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
    ScratchDir scratch;
    if (scratch.path().empty()) {
        std::fprintf(stderr, "vantrel: cannot make a scratch folder for the simulator\n");
        return 1;
    }
    opts.dataDir = scratch.path();
    opts.assets = absoluteAssetRoot(opts.assets);
    prepareEngine(opts, true);
    const int last = lastLevel();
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
    report.gamesPerLevel = opts.games;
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
        LevelJsonData* record = LevelJsonFileLoader::getInstance()->getJsonData(level);
        if (!record || !boardReads(level)) {
            const std::string message = "Level/" + std::to_string(level) + ".json cannot be read as a level";
            engine::log("sim: %s", message.c_str());
            report.addError(level, opts.bot, message);
            continue;
        }
        SimLevelRun& run = report.run(level, opts.bot);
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
    const size_t width = static_cast<size_t>(opts.jobs > 0 ? opts.jobs : 1);
    Progress progress(static_cast<int>(perLevel.size()), jobs.size(), perLevel);
    std::vector<Child> running;
    size_t next = 0;
    bool forkFailed = false;
    while (next < jobs.size() || !running.empty()) {
        while (!forkFailed && next < jobs.size() && running.size() < width) {
            Child c;
            if (!startChild(jobs[next], opts, scratch.path(), c)) {
                // Out of processes: go on with the children there are, or stop when
                // there are none.
                forkFailed = running.empty();
                if (forkFailed) std::fprintf(stderr, "vantrel: cannot start a process for a game\n");
                break;
            }
            running.push_back(c);
            ++next;
        }
        if (forkFailed) break;
        std::vector<pollfd> fds;
        for (const Child& c : running) fds.push_back({c.fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;
        for (size_t i = fds.size(); i-- > 0;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const Child c = running[i];
            running.erase(running.begin() + static_cast<long>(i));
            SimLevelRun& run = report.run(c.job.level, opts.bot);
            run.results.push_back(collect(c));
            progress.done(c.job.level, run);
        }
    }
    progress.finish();
    if (forkFailed) return 1;
    shutdownGame();
    return finishReport(report, opts.out, opts.chart);
}

int runSimMerge(int argc, char** argv) {
    std::vector<std::string> inputs;
    std::string out, chart, assets;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--out" || a == "--chart" || a == "--assets") && i + 1 >= argc) {
            std::fprintf(stderr, "vantrel: %s needs a value\n", a.c_str());
            return 2;
        }
        if (a == "--out") {
            out = argv[++i];
        } else if (a == "--chart") {
            chart = argv[++i];
        } else if (a == "--assets") {
            assets = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "vantrel: unknown option %s for sim merge\n", a.c_str());
            return 2;
        } else {
            inputs.push_back(a);
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "vantrel: sim merge needs the reports to join\n");
        return 2;
    }
    engine::FileUtils::getInstance()->setAssetRoot(absoluteAssetRoot(assets));
    SimReport all;
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::string text, error;
        SimReport part;
        if (!engine::FileUtils::readWholeFile(inputs[i], text)) error = "cannot be read";
        if (error.empty() && !part.fromJson(text, error)) error = "is no simulator report: " + error;
        if (i == 0 && error.empty()) all.seed = part.seed;
        if (error.empty() && !all.merge(part, error)) error = "does not fit the others: " + error;
        if (!error.empty()) {
            std::fprintf(stderr, "vantrel: %s %s\n", inputs[i].c_str(), error.c_str());
            return 1;
        }
    }
    return finishReport(all, out, chart);
}
