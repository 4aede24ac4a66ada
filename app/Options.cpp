/*
 * Turns the command line into an Options record, supplies the version and help texts, and finds
 * the asset folder to use when none is named. parseOptions works in passes: it reads the
 * subcommand word, looks for a help or version request, splits --opt=value into two arguments,
 * walks the arguments under the rules of the chosen mode, and last checks options against each
 * other. The first fault ends the parse with a message in error, and by then the record may be
 * partly filled. The number helpers write their result only when the whole text is accepted. The
 * topic that parseOptions leaves in helpTopic uses the same words helpText compares with, so the
 * two must change together.
 */
#include "Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "LevelDataUtils.h"
#include "SimBot.h"

namespace {

// Accepts the text only if strtol consumed it to the end: "12x" leaves end on the x and is
// refused, and so is a lone "-", where nothing is converted and end stays at the start.
bool toLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would be read as a failure here.
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// A whole number from lo to hi; a number past an int is refused, never cut to 32 bits.
bool toInt(const std::string& s, long lo, long hi, int& out) {
    long v = 0;
    // The bounds are compared as long, before the cast: where long has 64 bits, 4294967297 would
    // otherwise be cut to 1. Only the upper end is held to the int range, so lo must itself fit an
    // int.
    if (!toLong(s, v) || v < lo || v > hi || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// strtod also accepts "nan" and "inf" without an error, so a caller that needs an ordinary number
// must test for a finite value itself, as --seconds and --think do.
bool toDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// strtoull takes a minus sign and wraps the value, so "-1" would come out as 18446744073709551615;
// the test of the first character refuses it before the conversion.
bool toU64(const std::string& s, uint64_t& out) {
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined counts as none.
bool isDir(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace {

// One part of --help per mode; the whole --help is all of them in this order.
const char* const kPlayUsage =
    "  vantrel [options]                      play in a window (real time), from the start screen\n"
    "  vantrel --headless [options]           no window, fixed step of 1/60 s, as fast as it goes\n"
    "    --frames N | --seconds S             how long to run (default: until the script ends; in a\n"
    "                                         window, until it is closed)\n"
    "    --seed N                             random source and virtual clock (default: 0)\n"
    "    --data-dir DIR                       the player's settings (default in a window:\n"
    "                                         $XDG_DATA_HOME/vantrel, else ~/.local/share/vantrel;\n"
    "                                         headless: a fresh temporary folder, removed at exit)\n"
    "    --assets DIR                         asset root, a folder holding CSV/GameObj.csv (default:\n"
    "                                         $VANTREL_ASSETS, else the installed data folder; a built\n"
    "                                         binary uses its source tree's)\n"
    "    --level N                            start level N (1 to 55) at once, through the screen flow\n"
    "                                         (default: the start screen)\n"
    "    --scene FILE                         show one scene file alone, its timeline from frame 0\n"
    "    --script FILE                        input script (default: none)\n"
    "    --trace FILE|-                       JSON lines of events, log lines, audio and timeline ends\n"
    "    --screenshot FILE [--at FRAME]       a PNG of a frame (default: the last one)\n"
    "    --dump FILE                          board, screens and audio state as JSON at the end\n"
    "    --record FILE | --replay FILE        write / play back the seed, steps, touches, life cycle\n"
    "    --hint                               the idle hint headless too: after 5 s without a touch\n"
    "                                         the best swap's pieces pulse (default: off headless, on\n"
    "                                         in a window; the setting IDLEHINT=false turns it off)\n";

// The limits in this text are typed by hand, while parseOptions checks against kMaxGamesPerLevel,
// kMaxThink and maxJobs. A change to one of those has to be repeated here.
const char* const kSimUsage =
    "  vantrel sim [options]                  play levels with a bot in worker processes\n"
    "    --levels A-B                         the levels (default: 1-55)\n"
    "    --games N                            games per level, 1 to 1000000 (default: 20)\n"
    "    --bot BOT                            the player (default: greedy): random (any swap the touch\n"
    "                                         input takes), valid (any that matches), greedy, softmax:T\n"
    "                                         (swaps weighted by exp(value / T), T > 0), mix:P (greedy\n"
    "                                         with chance P, else valid), lookahead:D (the best outcome\n"
    "                                         of rollouts D moves deep, D 1 to 3), human (softmax:2,\n"
    "                                         think 1.5)\n"
    "    --think S                            seconds on a still board before each swap, 0 to 60\n"
    "                                         (default: 0, for human 1.5)\n"
    "    --seed S                             game g of level L is seeded from S, L and g (default: 0)\n"
    "    --jobs J                             processes at once, at most 4 x the cores (default: 1)\n"
    "    --shard K/N                          only the K-th of N slices of the games (default: 1/1)\n"
    "    --out FILE|-                         the JSON report (default: standard output)\n"
    "    --chart FILE                         a PNG of the win rate per level\n"
    "    --assets DIR                         asset root, as for the game\n";

const char* const kMergeUsage =
    "  vantrel sim merge A.json B.json ... --out all.json [--chart chart.png]\n"
    "                                         join the reports of shards, or whole runs of other bots\n";

const char* const kCalibrateUsage =
    "  vantrel sim calibrate REC... [--out fit.json]\n"
    "                                         fit the softmax bot's temperature (maximum likelihood of\n"
    "                                         the swaps chosen) and its think time (their median) to\n"
    "                                         recordings of real play\n";

const char* const kCheckUsage =
    "  vantrel check-assets [DIR]             validate the game's data files: tables, levels, scene\n"
    "                                         files, skeletons, fonts, images (default: the asset root;\n"
    "                                         --assets DIR names it too)\n";

// Exit codes per mode, as docs/vantrel.6 lists them.
const char* const kPlayExit =
    "  window and headless:\n"
    "    0  the run ended: the window was closed, the exit dialog's quit, the script's or --frames' end\n"
    "    1  the game could not run: no real display for a window, no game data, a script error or a\n"
    "       failed expect-event, a file that could not be read or written (trace, dump, screenshot,\n"
    "       recording, the settings), a second window on a data folder in use\n"
    "    2  a bad command line; a headless run on a data folder in use\n"
    "    130, 143  a headless run ended by SIGINT or SIGTERM (its files closed first)\n";
const char* const kSimExit =
    "  sim and sim merge:\n"
    "    0  the report was written\n"
    "    1  a game could not be played, a report could not be read, did not fit the others, or could\n"
    "       not be written\n"
    "    2  a bad command line, levels or shards out of range, an --out or --chart that cannot be\n"
    "       written (found before the first game)\n"
    "    130, 143  ended by SIGINT or SIGTERM (a partial report is written)\n";
const char* const kCheckExit =
    "  check-assets:\n"
    "    0  every file is sound\n"
    "    1  faults were found (each named on a line)\n"
    "    2  a bad command line\n";

}  // namespace

// helpText opens with this line too, so --version and --help name the same version.
std::string versionLine() {
    return std::string("vantrel ") + VANTREL_VERSION;
}

// An empty topic gives the whole text, and "sim" gives its own part plus those of merge and
// calibrate. A narrower topic such as "sim merge" gives that part alone, with the exit codes that
// belong to it. A topic that matches none of the words still yields the version line and the
// headings, but no usage part.
std::string helpText(const std::string& topic) {
    const bool all = topic.empty();
    // The order of these declarations matters: merge and calibrate are computed from sim, which
    // must already have its value.
    const bool play = all, sim = all || topic == "sim", merge = sim || topic == "sim merge",
               calibrate = sim || topic == "sim calibrate", check = all || topic == "check-assets";
    std::string text = versionLine() + ": a match-three puzzle game\nusage:\n";
    if (play) text += kPlayUsage;
    if (sim) text += kSimUsage;
    if (merge) text += kMergeUsage;
    if (calibrate) text += kCalibrateUsage;
    if (check) text += kCheckUsage;
    if (all)
        text +=
            "  vantrel --version | --help             this version, or this text (also after a subcommand:\n"
            "                                         vantrel sim --help)\n";
    text += "Options take a value as --opt value or --opt=value.\nexit status:\n";
    if (play) text += kPlayExit;
    // Both flags are set whenever sim is, so the sim topic needs no test of its own here.
    if (merge || calibrate) text += kSimExit;
    if (check) text += kCheckExit;
    if (all)
        text +=
            "The script language, the trace and the dump: docs/headless-runner.md (installed in\n"
            "share/doc/vantrel); the manual page: man 6 vantrel.\n";
    return text;
}

// sysconf returns -1 when the number of cores is not known; that counts as one core and gives 4.
// With 8 cores online the result is 32.
int maxJobs() {
    const long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
    return static_cast<int>(4 * (cores > 0 ? cores : 1));
}

namespace {

// The folder of this process's binary, "" where it cannot be told.
std::string ownFolder() {
    char exe[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    // Where the link cannot be read the result is -1, and the folder comes back empty.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    const std::string path(exe, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/'));
}

}  // namespace

// The sources are tried from the most explicit to the least: the environment variable, the build's
// own folder, the installed folder, then a plain relative name. An empty VANTREL_ASSETS counts as
// unset. The chosen folder is not examined here; for a game run, the check for CSV/GameObj.csv in
// run catches a wrong one.
std::string defaultAssetDir() {
    if (const char* env = std::getenv("VANTREL_ASSETS"); env && *env) return env;
    const std::string own = ownFolder();
#if defined(VANTREL_BUILD_DIR) && defined(VANTREL_ASSET_DIR)
    // The binary where the build left it reads the source tree's assets, whose tools write them.
    std::error_code ec;
    // equivalent compares the folders themselves and not their spelling, so a path through a
    // symbolic link still matches. With ec passed, a build folder that no longer exists gives
    // false instead of an exception. A binary that cannot tell its own folder takes the source
    // tree as well.
    if (own.empty() || std::filesystem::equivalent(own, VANTREL_BUILD_DIR, ec)) return VANTREL_ASSET_DIR;
#endif
#ifdef VANTREL_INSTALLED_ASSET_DIR
    // An installed binary reads only its own data folder: an assets/ folder in the player's current
    // directory is never taken for the game.
    if (!own.empty()) return own + "/" + VANTREL_INSTALLED_ASSET_DIR;
#endif
    // Relative to the current directory. This is reached only when neither of the compiled-in
    // choices above has returned.
    return "assets";
}

// Returns true with o filled, or false with the reason in error. Scalar options simply overwrite,
// so when one is repeated the last value counts. A help or version request returns true before the
// remaining arguments are checked, so the caller must look at o.mode before using anything else.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    int i = 1;
    std::string topic;
    if (i < argc) {
        const std::string first = argv[i];
        // A subcommand is recognised only as the first argument. In "--seed 3 sim" the word sim
        // reaches the option loop and is refused as an unknown option.
        if (first == "sim") {
            o.mode = Options::Mode::Sim;
            o.headless = true;
            topic = "sim";
            ++i;
            // merge and calibrate count only directly after sim. Further along the line they are
            // ordinary arguments, which sim mode refuses.
            if (i < argc && std::string(argv[i]) == "merge") {
                o.mode = Options::Mode::SimMerge;
                topic = "sim merge";
                ++i;
            } else if (i < argc && std::string(argv[i]) == "calibrate") {
                o.mode = Options::Mode::SimCalibrate;
                topic = "sim calibrate";
                ++i;
            }
        } else if (first == "check-assets") {
            o.mode = Options::Mode::CheckAssets;
            topic = "check-assets";
            ++i;
        }
    }
    // --help and --version anywhere: the player asking is told, whatever else the line says.
    for (int k = i; k < argc; ++k) {
        // Each argument is compared without regard to its role, so "--out --help" asks for help
        // too and does not name a file. When both --help and --version appear, the one that comes
        // first decides.
        const std::string a = argv[k];
        if (a == "--help" || a == "-h") {
            o.mode = Options::Mode::Help;
            o.helpTopic = topic;
            return true;
        }
        if (a == "--version") {
            o.mode = Options::Mode::Version;
            return true;
        }
    }
    // --opt=value is --opt value; a flag given a value that way is a mistake.
    std::vector<std::string> args;
    // Runs parallel to args: an entry is true where the option at that index had its value
    // attached. "--seed=7 --hint" gives args --seed, 7, --hint and flags true, false, false.
    std::vector<bool> inlineValue;
    for (int k = i; k < argc; ++k) {
        const std::string a = argv[k];
        const size_t eq = a.find('=');
        // Only arguments starting with two dashes are split, so a bare file name keeps its equals
        // sign. The split is at the first one, which lets a value contain more: "--out=a=b" gives
        // --out and a=b.
        const bool split = a.size() > 2 && a.compare(0, 2, "--") == 0 && eq != std::string::npos;
        args.push_back(split ? a.substr(0, eq) : a);
        inlineValue.push_back(split);
        // The comma joins both pushes under the one condition; without the second, the two lists
        // would differ in length and later flags would belong to the wrong argument.
        if (split) args.push_back(a.substr(eq + 1)), inlineValue.push_back(false);
    }
    o.helpTopic = topic;  // where a usage error points
    size_t n = 0;
    // Takes the argument after the current option and moves n onto it, so the loop's own step then
    // goes past the value. The value is taken as it stands, even with a leading dash, which is
    // what lets "--out -" work. "--dump=" passes an empty string, so an option that cannot accept
    // one must test for it, as --scene does.
    auto value = [&](const std::string& name, std::string& out) {
        if (n + 1 >= args.size()) {
            error = name + " needs a value";
            return false;
        }
        out = args[++n];
        return true;
    };
    for (; n < args.size(); ++n) {
        const std::string a = args[n];
        std::string v;
        long number = 0;
        // This mode has its own small set of options and leaves the iteration early, so the game's
        // options further down are unknown to it. A bare folder is accepted only while checkDir is
        // still empty; a second one is refused.
        if (o.mode == Options::Mode::CheckAssets) {
            if (a == "--assets") {
                if (!value(a, o.checkDir)) return false;
            } else if (!a.empty() && a[0] != '-' && o.checkDir.empty()) {
                o.checkDir = a;
            } else {
                // The comma operator assigns the message first and then yields false, so one
                // statement sets the error and fails the parse. The same form is used for most
                // refusals below.
                return error = "unknown option " + a + " for check-assets", false;
            }
            continue;
        }
        // sim merge and sim calibrate: files to read, one output, the assets (and merge's chart).
        if (o.mode == Options::Mode::SimMerge || o.mode == Options::Mode::SimCalibrate) {
            const bool merge = o.mode == Options::Mode::SimMerge;
            if (a == "--out") {
                if (!value(a, o.out)) return false;
            } else if (merge && a == "--chart") {
                if (!value(a, o.chart)) return false;
            } else if (a == "--assets") {
                if (!value(a, o.assets)) return false;
            } else if (!a.empty() && a[0] != '-') {
                (merge ? o.mergeInputs : o.recordings).push_back(a);
            } else {
                return error = "unknown option " + a + (merge ? " for sim merge" : " for sim calibrate"),
                       false;
            }
            continue;
        }
        // Must run before any branch calls value, while n still points at the option itself. The
        // other options take a value, so for them the attached form is in order.
        if ((a == "--headless" || a == "--hint") && inlineValue[n])
            return error = a + " takes no value", false;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--frames") {
            if (!value(a, v)) return false;
            if (!toLong(v, number) || number < 0 || number > kMaxRunFrames)
                return error = "--frames needs a whole number from 0 to " + std::to_string(kMaxRunFrames),
                       false;
            // Zero is a real request here, a run that stops before its first step. A negative
            // count is what the check after the loop takes as not given, which is why negative
            // input is refused.
            o.frames = number;
        } else if (a == "--seconds") {
            if (!value(a, v)) return false;
            // The upper bound is the frame limit divided by 60 because run turns seconds into
            // frames at 60 per second when steps are not measured: 2.5 becomes 150 frames. Both
            // ways of giving a length thus share one limit.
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
            if (!toInt(v, LevelDataUtils::kFirstLevel, LevelDataUtils::kLastLevel, o.level))
                return error = "--level needs a level number from " +
                               std::to_string(LevelDataUtils::kFirstLevel) + " to " +
                               std::to_string(LevelDataUtils::kLastLevel),
                       false;
        } else if (a == "--script") {
            if (!value(a, o.script)) return false;
        } else if (a == "--trace") {
            if (!value(a, o.trace)) return false;
        } else if (a == "--screenshot") {
            if (!value(a, o.screenshot)) return false;
        } else if (a == "--at") {
            if (!value(a, v)) return false;
            if (!toLong(v, number) || number < 0 || number > kMaxRunFrames)
                return error = "--at needs a frame number from 0 to " + std::to_string(kMaxRunFrames), false;
            o.screenshotAt = number;
        } else if (a == "--hint") {
            o.hint = true;
        } else if (a == "--dump") {
            if (!value(a, o.dump)) return false;
        } else if (a == "--scene") {
            if (!value(a, o.scene)) return false;
            // An empty name means no scene to run, so "--scene=" would start the whole game
            // instead of reporting the mistake.
            if (o.scene.empty()) return error = "--scene needs a scene file", false;
        } else if (a == "--record") {
            if (!value(a, o.record)) return false;
        } else if (a == "--replay") {
            if (!value(a, o.replay)) return false;
        } else if (o.mode == Options::Mode::Sim && a == "--levels") {
            if (!value(a, v)) return false;
            // Without a dash both ends are the same text, so "7" means level 7 alone, and "3-9"
            // gives 3 and 9. With "-5" the left part is empty and toInt refuses it. Only the order
            // and a lower bound of 1 are checked at this point, not whether the levels exist.
            const size_t dash = v.find('-');
            const std::string l = dash == std::string::npos ? v : v.substr(0, dash);
            const std::string r = dash == std::string::npos ? v : v.substr(dash + 1);
            if (!toInt(l, 1, INT_MAX, o.levelFrom) || !toInt(r, 1, INT_MAX, o.levelTo) ||
                o.levelTo < o.levelFrom)
                return error = "--levels needs A-B with 1 <= A <= B (whole numbers), not " + v, false;
        } else if (o.mode == Options::Mode::Sim && a == "--games") {
            if (!value(a, v)) return false;
            if (!toInt(v, 1, kMaxGamesPerLevel, o.games))
                return error = "--games needs a whole number from 1 to " + std::to_string(kMaxGamesPerLevel),
                       false;
        } else if (o.mode == Options::Mode::Sim && a == "--bot") {
            if (!value(a, v)) return false;
            // The specification is parsed here to refuse a bad one at once, with the message
            // parseSimBot gives. Only its name is kept, and the think time is looked up again
            // after the loop.
            SimBotSpec spec;
            if (!parseSimBot(v, spec, error)) return false;
            o.bot = spec.name;
        } else if (o.mode == Options::Mode::Sim && a == "--think") {
            if (!value(a, v)) return false;
            // Refusing negative input keeps negative values free to mean that no think time was
            // given, which the step after the loop relies on.
            if (!toDouble(v, o.think) || !std::isfinite(o.think) || !(o.think >= 0 && o.think <= kMaxThink))
                return error = "--think needs a number of seconds from 0 to " +
                               std::to_string(static_cast<int>(kMaxThink)),
                       false;
        } else if (o.mode == Options::Mode::Sim && a == "--jobs") {
            if (!value(a, v)) return false;
            // The bound is INT_MAX and not maxJobs because too large a number is lowered below,
            // not refused: with 8 cores, --jobs 100 goes on with 32.
            if (!toInt(v, 1, INT_MAX, o.jobs))
                return error = "--jobs needs a whole number from 1 to " + std::to_string(maxJobs()) +
                               " (4 x the cores)",
                       false;
            // More processes than that only take turns on the cores; a shard's options written for a
            // larger machine still run here.
            if (o.jobs > maxJobs()) {
                std::fprintf(stderr, "vantrel: --jobs %d is more than 4 x the cores here: using %d\n", o.jobs,
                             maxJobs());
                o.jobs = maxJobs();
            }
        } else if (o.mode == Options::Mode::Sim && a == "--shard") {
            if (!value(a, v)) return false;
            int k = 0, count = 0;
            const size_t slash = v.find('/');
            // The count after the slash is read first because it is the upper bound for the index
            // before it. For "3/4" count becomes 4 and 3 is accepted; "5/4" fails. The index is
            // stored as typed, counting from 1.
            if (slash == std::string::npos || !toInt(v.substr(slash + 1), 1, kMaxShards, count) ||
                !toInt(v.substr(0, slash), 1, count, k))
                return error = "--shard needs K/N with 1 <= K <= N <= 100000", false;
            o.shardIndex = k, o.shardCount = count;
        } else if (o.mode == Options::Mode::Sim && a == "--out") {
            if (!value(a, o.out)) return false;
        } else if (o.mode == Options::Mode::Sim && a == "--chart") {
            if (!value(a, o.chart)) return false;
        } else {
            error = "unknown option " + a + (o.mode == Options::Mode::Sim ? " for sim" : "");
            return false;
        }
    }
    // Done after the loop so that --bot and --think may come in either order. A think time given
    // on the command line is kept, even 0, and only a missing one is taken from the bot. The name
    // is parsed again because o.bot may still hold its default, which the loop never saw.
    if (o.mode == Options::Mode::Sim && o.think < 0) {
        SimBotSpec spec;
        o.think = parseSimBot(o.bot, spec, error) ? spec.think : 0;
    }
    if (o.mode == Options::Mode::SimCalibrate && o.recordings.empty())
        return error = "sim calibrate needs the recordings to fit", false;
    if (o.mode == Options::Mode::SimMerge && o.mergeInputs.empty())
        return error = "sim merge needs the reports to join", false;
    // The checks from here on compare options with each other, so they have to wait until the
    // whole line is read. They run in every mode that gets this far, and the first that fails
    // supplies the message.
    if (o.frames >= 0 && o.seconds >= 0) return error = "give --frames or --seconds, not both", false;
    if (!o.replay.empty() && !o.script.empty())
        return error = "--replay plays the recorded input: give no --script with it", false;
    // ScreenshotTaker draws only when it has a file name, so a frame number alone would have no
    // picture to apply to.
    if (o.screenshotAt >= 0 && o.screenshot.empty()) return error = "--at needs --screenshot", false;
    // A level is started through the GUISystem of a running GameScene, while --scene makes run
    // launch SceneShow in place of VantrelApp.
    if (!o.scene.empty() && o.level > 0) return error = "give --scene or --level, not both", false;
    // A recording holds the game's input, not which scene was shown alone.
    if (!o.scene.empty() && (!o.record.empty() || !o.replay.empty()))
        return error = "--record and --replay run the game, not a --scene", false;
    // A folder without the piece table would start a game with no kinds at all.
    if (!o.assets.empty()) {
        // Only a folder named with --assets is examined; the default one is left to the run.
        // check-assets stores its folder in checkDir, so it skips this test and can still be
        // pointed at a folder that lacks the table.
        if (!isDir(o.assets)) return error = "--assets " + o.assets + " is not a folder", false;
        struct stat st;
        const std::string table = o.assets + "/CSV/GameObj.csv";
        if (::stat(table.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return error = "--assets " + o.assets + " holds no game (no CSV/GameObj.csv)", false;
    }
    return true;
}
