#include "Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

bool toLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool toDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool toU64(const std::string& s, uint64_t& out) {
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool isDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

const char* usageText() {
    return "usage:\n"
           "  vantrel [options]                      play in a window (real time), from the start screen\n"
           "  vantrel --headless [options]           no window, fixed step of 1/60 s, as fast as it goes\n"
           "    --frames N | --seconds S             how long to run (default: until the script ends; in a\n"
           "                                         window, until it is closed)\n"
           "    --seed N                             random source and virtual clock (default: 0)\n"
           "    --data-dir DIR                       the player's settings (default in a window: "
           "$XDG_DATA_HOME/vantrel,\n"
           "                                         else ~/.local/share/vantrel; headless: a fresh "
           "temporary\n"
           "                                         folder, removed at exit)\n"
           "    --assets DIR                         asset root, a folder holding CSV/GameObj.csv (default:\n"
           "                                         $VANTREL_ASSETS, ./assets, the built or installed "
           "path)\n"
           "    --level N                            start level N at once, through the screen flow\n"
           "                                         (default: the start screen)\n"
           "    --scene FILE                         show one scene file alone, its timeline from frame 0\n"
           "    --script FILE                        input script (default: none; see "
           "docs/headless-runner.md)\n"
           "    --trace FILE|-                       JSON lines of events, log lines, audio and timeline "
           "ends\n"
           "    --screenshot FILE [--at FRAME]       a PNG of a frame (default: the last one)\n"
           "    --dump FILE                          board, screens and audio state as JSON at the end\n"
           "    --record FILE | --replay FILE        write / play back the seed, steps, touches, life cycle\n"
           "    --hint                               the idle hint headless too: after 5 s without a touch\n"
           "                                         the best swap's pieces pulse (default: off headless, "
           "on\n"
           "                                         in a window; the setting IDLEHINT=false turns it off)\n"
           "  vantrel sim [--levels A-B] [--games N] [--bot greedy|random] [--seed S] [--jobs J]\n"
           "              [--shard K/N] [--out report.json] [--chart chart.png]\n"
           "                                         play levels with a bot (defaults: 1-55, 20 games,\n"
           "                                         greedy, seed 0, one process at a time, shard 1/1)\n"
           "  vantrel sim merge A.json B.json ... --out all.json [--chart chart.png]\n"
           "                                         join the reports of shards\n"
           "  vantrel check-assets [DIR]             validate the game's data files (default: the asset "
           "root)\n";
}

std::string defaultAssetDir() {
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env) return env;
    if (isDir("assets/Level")) return "assets";
#ifdef VANTREL_ASSET_DIR
    if (isDir(VANTREL_ASSET_DIR "/Level")) return VANTREL_ASSET_DIR;
#endif
#ifdef VANTREL_INSTALLED_ASSET_DIR
    // An installed binary: the assets are at this path from the binary's own folder.
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string dir(exe, static_cast<size_t>(n));
        std::string installed = dir.substr(0, dir.rfind('/') + 1) + VANTREL_INSTALLED_ASSET_DIR;
        if (isDir(installed + "/Level")) return installed;
    }
#endif
#ifdef VANTREL_ASSET_DIR
    return VANTREL_ASSET_DIR;
#else
    return "assets";
#endif
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    int i = 1;
    if (i < argc) {
        std::string first = argv[i];
        if (first == "sim") {
            o.mode = Options::Mode::Sim;
            o.headless = true;
            ++i;
        } else if (first == "check-assets") {
            o.mode = Options::Mode::CheckAssets;
            ++i;
            if (i < argc && argv[i][0] != '-') o.checkDir = argv[i++];
        } else if (first == "--help" || first == "-h") {
            o.mode = Options::Mode::Help;
            return true;
        }
    }
    auto value = [&](const std::string& name, std::string& out) {
        if (i + 1 >= argc) {
            error = name + " needs a value";
            return false;
        }
        out = argv[++i];
        return true;
    };
    for (; i < argc; ++i) {
        std::string a = argv[i], v;
        long n = 0;
        if (o.mode == Options::Mode::CheckAssets) {
            if (a == "--assets" && value(a, v)) {
                o.checkDir = v;
                continue;
            }
            if (error.empty()) error = "unknown option " + a;
            return false;
        }
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!value(a, v)) return false;
            if (!toLong(v, n) || n < 0 || n > kMaxRunFrames)
                return error = "--frames needs a whole number from 0 to " + std::to_string(kMaxRunFrames),
                       false;
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(a, v)) return false;
            double s = 0;
            // Written so that nan fails too.
            if (!toDouble(v, s) || !std::isfinite(s) || !(s >= 0 && s <= kMaxRunFrames / 60))
                return error = "--seconds needs a number from 0 to " + std::to_string(kMaxRunFrames / 60),
                       false;
            o.seconds = s;
        } else if (a == "--seed") {
            if (!value(a, v)) return false;
            if (!toU64(v, o.seed)) return error = "--seed needs a whole number >= 0", false;
        } else if (a == "--data-dir") {
            if (!value(a, o.dataDir)) return false;
        } else if (a == "--assets") {
            if (!value(a, o.assets)) return false;
        } else if (a == "--level") {
            if (!value(a, v)) return false;
            if (!toLong(v, n) || n < 1 || n > 100000)
                return error = "--level needs a level number >= 1", false;
            o.level = static_cast<int>(n);
        } else if (a == "--script") {
            if (!value(a, o.script)) return false;
        } else if (a == "--trace") {
            if (!value(a, o.trace)) return false;
        } else if (a == "--screenshot") {
            if (!value(a, o.screenshot)) return false;
        } else if (a == "--at") {
            if (!value(a, v)) return false;
            if (!toLong(v, n) || n < 0 || n > kMaxRunFrames)
                return error = "--at needs a frame number from 0 to " + std::to_string(kMaxRunFrames), false;
            o.screenshotAt = n;
        } else if (a == "--hint") {
            o.hint = true;
        } else if (a == "--dump") {
            if (!value(a, o.dump)) return false;
        } else if (a == "--scene") {
            if (!value(a, o.scene)) return false;
            if (o.scene.empty()) return error = "--scene needs a scene file", false;
        } else if (a == "--record") {
            if (!value(a, o.record)) return false;
        } else if (a == "--replay") {
            if (!value(a, o.replay)) return false;
        } else if (o.mode == Options::Mode::Sim && a == "--levels") {
            if (!value(a, v)) return false;
            long from = 0, to = 0;
            size_t dash = v.find('-');
            std::string l = dash == std::string::npos ? v : v.substr(0, dash);
            std::string r = dash == std::string::npos ? v : v.substr(dash + 1);
            if (!toLong(l, from) || !toLong(r, to) || from < 1 || to < from)
                return error = "--levels needs A-B with 1 <= A <= B", false;
            o.levelFrom = static_cast<int>(from), o.levelTo = static_cast<int>(to);
        } else if (o.mode == Options::Mode::Sim && a == "--games") {
            if (!value(a, v)) return false;
            if (!toLong(v, n) || n < 1) return error = "--games needs a whole number >= 1", false;
            o.games = static_cast<int>(n);
        } else if (o.mode == Options::Mode::Sim && a == "--bot") {
            if (!value(a, o.bot)) return false;
            if (o.bot != "greedy" && o.bot != "random") return error = "--bot is greedy or random", false;
        } else if (o.mode == Options::Mode::Sim && a == "--jobs") {
            if (!value(a, v)) return false;
            if (!toLong(v, n) || n < 1) return error = "--jobs needs a whole number >= 1", false;
            o.jobs = static_cast<int>(n);
        } else if (o.mode == Options::Mode::Sim && a == "--shard") {
            if (!value(a, v)) return false;
            long k = 0, count = 0;
            size_t slash = v.find('/');
            if (slash == std::string::npos || !toLong(v.substr(0, slash), k) ||
                !toLong(v.substr(slash + 1), count) || count < 1 || count > 100000 || k < 1 || k > count)
                return error = "--shard needs K/N with 1 <= K <= N", false;
            o.shardIndex = static_cast<int>(k), o.shardCount = static_cast<int>(count);
        } else if (o.mode == Options::Mode::Sim && a == "--out") {
            if (!value(a, o.out)) return false;
        } else if (o.mode == Options::Mode::Sim && a == "--chart") {
            if (!value(a, o.chart)) return false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    if (o.frames >= 0 && o.seconds >= 0) return error = "give --frames or --seconds, not both", false;
    if (!o.replay.empty() && !o.script.empty())
        return error = "--replay plays the recorded input: give no --script with it", false;
    if (o.screenshotAt >= 0 && o.screenshot.empty()) return error = "--at needs --screenshot", false;
    if (!o.scene.empty() && o.level > 0) return error = "give --scene or --level, not both", false;
    // A recording holds the game's input, not which scene was shown alone.
    if (!o.scene.empty() && (!o.record.empty() || !o.replay.empty()))
        return error = "--record and --replay run the game, not a --scene", false;
    // A folder without the piece table would start a game with no kinds at all.
    if (!o.assets.empty()) {
        if (!isDir(o.assets)) return error = "--assets " + o.assets + " is not a folder", false;
        struct stat st;
        const std::string table = o.assets + "/CSV/GameObj.csv";
        if (::stat(table.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return error = "--assets " + o.assets + " holds no game (no CSV/GameObj.csv)", false;
    }
    return true;
}
