/*
 * Collects simulated games by level and bot, writes and reads them as JSON, and joins the reports
 * of a sharded run into one. To join, fromJson reads each shard's report, merge adds it to a
 * collecting report, and whole then checks that no shard, level or game is absent before toJson
 * writes the result. The raw games are what is kept: win rates, percentiles and star shares are
 * worked out from them on writing, so a merged report needs no averaging of averages. merged_
 * remembers which shards of each bot have been taken, and byGame finds a game within a run while
 * merging.
 */
#include "SimReport.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <tuple>

#include "GameCodes.h"
#include "Options.h"
#include "engine/core/Hash.h"
#include "engine/services/JsonUtil.h"

// The Wilson score interval, which keeps a sensible width near 0 and 1, where the plain normal
// interval shrinks to nothing: 8 wins of 10 give about 0.49 to 0.94, and 10 of 10 about 0.72 to 1.
// No games tell nothing, hence the full range 0 to 1.
std::pair<double, double> wilson95(int wins, int games) {
    if (games <= 0) return {0.0, 1.0};
    const double z = 1.959963984540054;
    const double n = games, p = static_cast<double>(wins) / n, z2 = z * z;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Interpolates between the two nearest ranks. For 10, 20, 40, 80 and p = 50 the position is 0.5 *
// 3 = 1.5, so the answer lies halfway from 20 to 40, at 30. At p = 100 the upper index is held at
// the last value. The vector is taken by value because it is sorted here.
double percentile(std::vector<int> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const size_t lo = static_cast<size_t>(at);
    const size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (at - static_cast<double>(lo)) * (values[hi] - values[lo]);
}

namespace {

// Indexed by the outcome number that each game in the JSON carries, so the order must stay that of
// the SimGameResult outcomes.
const char* kOutcomeNames[] = {"lost", "won", "stopped", "failed"};

}  // namespace

std::string levelHash(const std::string& bytes) {
    // Sixteen hex digits, padded with zeros, and the terminator.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, engine::fnv1a64(bytes));
    return hex;
}

// Depends on its three arguments alone, so a game gets the same seed in whichever shard it is
// played. Each argument is mixed in after the last has been scrambled, so that neighbouring levels
// and games do not get neighbouring seeds. The final shift keeps the top 31 bits, so the seed also
// fits a signed 32-bit integer.
uint64_t gameSeed(uint64_t seed, int level, int game) {
    uint64_t h = engine::mix64(seed);
    h = engine::mix64(h ^ static_cast<uint64_t>(level));
    h = engine::mix64(h ^ (static_cast<uint64_t>(game) << 20));
    return h >> 33;
}

// Finds the run or appends an empty one. The reference points into the runs vector, so it holds
// only until a later call appends another run.
SimLevelRun& SimReport::run(int level, const std::string& bot) {
    for (SimLevelRun& r : runs)
        if (r.level == level && r.bot == bot) return r;
    runs.push_back(SimLevelRun{});
    runs.back().level = level;
    runs.back().bot = bot;
    return runs.back();
}

// The first error of a level and bot stands, and later ones for the same pair are dropped. That
// lets several shards report the same broken level without repeating it.
void SimReport::addError(int level, const std::string& bot, const std::string& message,
                         const std::string& hash) {
    for (const Error& e : errors)
        if (e.level == level && e.bot == bot) return;
    errors.push_back({level, bot, message, hash});
}

// Gives runs, games and errors one fixed order, whatever order they were played or merged in.
// Sorting moves the games, so the indexes in byGame no longer hold and are cleared; merge builds
// them again when it next needs them.
void SimReport::normalise() {
    std::sort(runs.begin(), runs.end(), [](const SimLevelRun& a, const SimLevelRun& b) {
        return std::tie(a.level, a.bot) < std::tie(b.level, b.bot);
    });
    for (SimLevelRun& r : runs) {
        std::sort(r.results.begin(), r.results.end(),
                  [](const SimGameResult& a, const SimGameResult& b) { return a.game < b.game; });
        r.byGame.clear();
    }
    std::sort(errors.begin(), errors.end(), [](const Error& a, const Error& b) {
        return std::tie(a.level, a.bot) < std::tie(b.level, b.bot);
    });
}

namespace {

std::string shardName(int k, int n) {
    return std::to_string(k) + "/" + std::to_string(n);
}

// The first of (what, ours, theirs) that differs, as the reason two reports are not one run.
template <typename T>
bool differ(const char* what, const T& ours, const T& theirs, std::string& error) {
    if (ours == theirs) return false;
    std::ostringstream s;
    s << "the reports come from runs with different " << what << " (" << ours << " and " << theirs << ")";
    error = s.str();
    return true;
}

}  // namespace

// A bot without a count of its own played the common gamesPerLevel.
int SimReport::gamesOf(const std::string& bot) const {
    const auto it = botGames.find(bot);
    return it == botGames.end() ? gamesPerLevel : it->second;
}

// Checks as it goes rather than all beforehand, so after a false return this report may already
// hold part of the shard.
bool SimReport::merge(const SimReport& shard, std::string& error) {
    if (shard.interrupted) {
        error = "it is the partial report of an interrupted run";
        return false;
    }
    // An empty report takes its seed and level range from the first shard, and every later shard
    // must then match them.
    if (merged_.empty() && runs.empty() && errors.empty()) {
        seed = shard.seed;
        levelFrom = shard.levelFrom, levelTo = shard.levelTo;
    }
    if (differ("seeds", seed, shard.seed, error) ||
        differ("levels", std::to_string(levelFrom) + "-" + std::to_string(levelTo),
               std::to_string(shard.levelFrom) + "-" + std::to_string(shard.levelTo), error))
        return false;
    for (const std::string& b : shard.bots) {
        // emplace leaves an existing entry alone, so this is the count of the first report that
        // had the bot. If that was 200, a shard with 100 is refused.
        const int games = botGames.emplace(b, shard.gamesOf(b)).first->second;
        if (games != shard.gamesOf(b)) {
            error = "the reports come from runs of " + b + " with different games per level (" +
                    std::to_string(games) + " and " + std::to_string(shard.gamesOf(b)) + ")";
            return false;
        }
        // Bots may have different counts; the common figure is the largest of them, the upper
        // bound that fromJson holds each bot's own count to.
        gamesPerLevel = std::max(gamesPerLevel, games);
        // Shards are tracked for each bot apart, as (shard count, 1-based indexes taken), so one
        // bot may be split into 4 shards and another into 16.
        auto& [count, taken] =
            merged_.emplace(b, std::make_pair(shard.shardCount, std::set<int>{})).first->second;
        if (differ("shard counts", count, shard.shardCount, error)) return false;
        if (!taken.insert(shard.shardIndex).second) {
            error = "shard " + shardName(shard.shardIndex, shard.shardCount) + " (" + b + ") is given twice";
            return false;
        }
        if (std::find(bots.begin(), bots.end(), b) == bots.end()) bots.push_back(b);
    }
    std::sort(bots.begin(), bots.end());
    // One file per level across the shards: a level's runs and its error all carry its hash.
    std::map<int, std::string> hashes;
    // Filled from what is already merged; from here on emplace hands back the first hash known for
    // a level, and sameFile compares against that.
    for (const SimLevelRun& r : runs) hashes.emplace(r.level, r.levelHash);
    for (const Error& e : errors) hashes.emplace(e.level, e.levelHash);
    auto sameFile = [&](int level, const std::string& hash) {
        const auto known = hashes.emplace(level, hash).first;
        if (known->second == hash) return true;
        error = "Level/" + std::to_string(level) + ".json differs between the reports (level_hash " +
                known->second + " and " + hash + ")";
        return false;
    };
    for (const Error& e : shard.errors)
        if (!sameFile(e.level, e.levelHash)) return false;
    // A bot's games differ with its thinking time: one bot, one think across the reports.
    std::map<std::string, double> thinks;
    for (const SimLevelRun& r : runs) thinks.emplace(r.bot, r.think);
    for (const SimLevelRun& theirs : shard.runs) {
        if (!sameFile(theirs.level, theirs.levelHash)) return false;
        const double think = thinks.emplace(theirs.bot, theirs.think).first->second;
        if (think != theirs.think) {
            std::ostringstream s;
            s << "the reports come from runs of " << theirs.bot << " with different think (" << think
              << " s and " << theirs.think << " s)";
            error = s.str();
            return false;
        }
        // Fetched anew for each run of the shard, since run() may grow the vector and move the
        // others.
        SimLevelRun& mine = run(theirs.level, theirs.bot);
        // A run without games has just been created, or has had none so far, and takes its
        // description from the shard.
        if (mine.results.empty()) {
            mine.think = theirs.think;
            mine.levelType = theirs.levelType;
            mine.condition = theirs.condition;
            mine.stars = theirs.stars;
            mine.levelHash = theirs.levelHash;
        }
        // The index is out of step after normalise has cleared it, so it is rebuilt from the games
        // before any lookup.
        if (mine.byGame.size() != mine.results.size()) {
            mine.byGame.clear();
            for (size_t i = 0; i < mine.results.size(); ++i) mine.byGame.emplace(mine.results[i].game, i);
        }
        for (const SimGameResult& g : theirs.results) {
            // Registers the game under the index it will have once appended, so the push_back must
            // follow at once. If the number is already there, emplace changes nothing and yields
            // the earlier index.
            const auto [at, fresh] = mine.byGame.emplace(g.game, mine.results.size());
            if (fresh) {
                mine.results.push_back(g);
                continue;
            }
            const SimGameResult& same = mine.results[at->second];
            // A game that comes twice is accepted and kept once if both copies agree; a difference
            // means that the runs did not replay alike.
            if (std::tie(same.outcome, same.score, same.left, same.frames, same.untouched) !=
                std::tie(g.outcome, g.score, g.left, g.frames, g.untouched)) {
                error = "game " + std::to_string(g.game) + " of level " + std::to_string(theirs.level) +
                        " (" + theirs.bot + ") differs between the reports";
                return false;
            }
        }
    }
    for (const Error& e : shard.errors) addError(e.level, e.bot, e.message, e.levelHash);
    return true;
}

namespace {

// The levels of a run (levels from-to, `games` each) that have a game in one of the `missing` shards of
// `count` (0-based): game i of the run, levels in order and then games, is in shard i mod count. As
// ranges ("levels 1-4, 9"), the first few by name.
std::string levelsOfShards(int from, int to, int games, int count, const std::set<int>& missing) {
    std::string out;
    int ranges = 0, start = 0, last = 0;
    constexpr int kNamed = 5;
    // Ends the open range, if there is one; start is 0 while none is open, which works because
    // levels begin at 1. Ranges past the first kNamed are counted but not written, for the "and N
    // more" at the end.
    auto close = [&] {
        if (start && ranges++ < kNamed)
            out += (ranges > 1 ? ", " : "") + std::to_string(start) +
                   (last > start ? "-" + std::to_string(last) : "");
    };
    for (int level = from; level <= to; ++level) {
        // The level's games are shards first .. first + games - 1, round the circle.
        const int first = static_cast<int>(static_cast<long>(level - from) * games % count);
        // With at least as many games as shards, each level has a game in every shard.
        bool hit = games >= count;
        if (!hit) {
            const auto at = missing.lower_bound(first);
            // Example with 3 games a level and 8 shards: the third level starts at 2 * 3 % 8 = 6
            // and covers shards 6, 7 and 0. The first test finds a missing shard 6 or 7. The
            // second handles the wrap: 6 + 3 - 8 = 1, so a missing shard below 1 is a hit too. The
            // set must not be empty, as its first element is read.
            hit = (at != missing.end() && *at < first + games) ||
                  (first + games > count && *missing.begin() < first + games - count);
        }
        if (!hit) continue;
        if (start && level == last + 1) {
            last = level;
            continue;
        }
        close();
        start = last = level;
    }
    close();
    if (ranges > kNamed) out += " and " + std::to_string(ranges - kNamed) + " more";
    // A single range is still plural when it spans several levels, which the dash tells.
    const bool one = ranges == 1 && out.find('-') == std::string::npos;
    return (one ? "level " : "levels ") + out;
}

}  // namespace

// To be called once the last shard is merged. It asks in turn whether every shard of each bot
// came, whether each run holds exactly its games, and whether each level and bot has either a run
// or an error. The first gap found is the one reported.
bool SimReport::whole(std::string& error) {
    for (const auto& [b, shards] : merged_) {
        std::string missing;
        std::set<int> absent;
        int count = 0;
        // The first few by name: a line, not a page.
        constexpr int kNamed = 5;
        for (int k = 1; k <= shards.first; ++k)
            if (!shards.second.count(k)) {
                // Shards are named from 1 in messages and on the report, but levelsOfShards counts
                // them from 0.
                absent.insert(k - 1);
                if (count++ < kNamed) missing += (count > 1 ? ", " : "") + shardName(k, shards.first);
            }
        if (count > kNamed) missing += " and " + std::to_string(count - kNamed) + " more";
        if (count > 0) {
            error = (count == 1 ? "shard " : "shards ") + missing + " (" + b + ")" +
                    (count == 1 ? " is missing: its" : " are missing: their") + " games of " +
                    levelsOfShards(levelFrom, levelTo, gamesOf(b), shards.first, absent);
            return false;
        }
    }
    // The checks below need this order: they look only at the first and last game of each run.
    normalise();
    for (const SimLevelRun& r : runs) {
        if (r.level < levelFrom || r.level > levelTo ||
            !std::binary_search(bots.begin(), bots.end(), r.bot)) {
            error = "level " + std::to_string(r.level) + " (" + r.bot + ") is not of the runs (levels " +
                    std::to_string(levelFrom) + "-" + std::to_string(levelTo) + ")";
            return false;
        }
        // Sorted and without repeats: the games are 0..N-1 when the first and the count say so.
        const int n = static_cast<int>(r.results.size());
        if (n != gamesOf(r.bot) ||
            (n > 0 && (r.results.front().game != 0 || r.results.back().game != n - 1))) {
            error = "level " + std::to_string(r.level) + " (" + r.bot + ") has " + std::to_string(n) +
                    " games, not games 0-" + std::to_string(gamesOf(r.bot) - 1);
            return false;
        }
    }
    for (const std::string& b : bots)
        for (int level = levelFrom; level <= levelTo; ++level) {
            // A level that could not be played has an error in place of a run, and that counts as
            // covered.
            const bool played = std::any_of(runs.begin(), runs.end(), [&](const SimLevelRun& r) {
                return r.level == level && r.bot == b;
            });
            const bool failed = std::any_of(errors.begin(), errors.end(),
                                            [&](const Error& e) { return e.level == level && e.bot == b; });
            if (!played && !failed) {
                error = "level " + std::to_string(level) + " (" + b + ") is in none of the reports";
                return false;
            }
        }
    // The report now stands for an unsharded run, shard 1 of 1. Marking the bots the same way
    // means that a further shard of one of them is refused, for a different shard count or as
    // given twice.
    shardIndex = shardCount = 1;
    for (auto& [b, shards] : merged_) shards = {1, {1}};
    return true;
}

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Scores are gathered from every game, whatever its outcome, while winScores and left come from
// wins alone, as a lost game has nothing left to measure. The derived figures are for readers of
// the report; fromJson takes the games from "results".
void writeRun(Writer& w, const SimLevelRun& r) {
    std::vector<int> scores, winScores, left, untouchedWins;
    int wins = 0, stopped = 0, failed = 0;
    for (const SimGameResult& g : r.results) {
        scores.push_back(g.score);
        if (g.outcome == SimGameResult::Won) {
            ++wins;
            winScores.push_back(g.score);
            left.push_back(g.left);
            if (g.untouched) untouchedWins.push_back(g.game);
        }
        stopped += g.outcome == SimGameResult::Stopped;
        failed += g.outcome == SimGameResult::Failed;
    }
    const int games = static_cast<int>(r.results.size());
    const auto ci = wilson95(wins, games);
    w.StartObject();
    w.Key("level"), w.Int(r.level);
    w.Key("bot"), w.String(r.bot.c_str());
    w.Key("think"), w.Double(r.think);
    w.Key("level_hash"), w.String(r.levelHash.c_str());
    w.Key("games"), w.Int(games);
    w.Key("wins"), w.Int(wins);
    w.Key("win_rate"), w.Double(games ? static_cast<double>(wins) / games : 0.0);
    w.Key("ci95"), w.StartArray(), w.Double(ci.first), w.Double(ci.second), w.EndArray();
    w.Key("stopped"), w.Int(stopped);
    w.Key("failed"), w.Int(failed);
    // Wins the player had no part in: the starting board's own matches met the goal.
    w.Key("zero_move_wins"), w.Int(static_cast<int>(untouchedWins.size()));
    w.Key("zero_move_games"), w.StartArray();
    for (int g : untouchedWins) w.Int(g);
    w.EndArray();
    // Games per win, held to kMaxAttemptsPerPass: 4 wins in 10 games give 2.5 if the cap is
    // higher. The test multiplies instead of dividing, so no wins compare as 0 > games, which is
    // false, and yield the cap without a division by zero.
    w.Key("attempts_per_pass"),
        w.Double(wins * kMaxAttemptsPerPass > games ? static_cast<double>(games) / wins
                                                    : kMaxAttemptsPerPass);
    w.Key("limit"), w.String(r.levelType == kLevelTimed ? "seconds" : "moves");
    w.Key("condition"), w.Int(r.condition);
    w.Key("left_on_wins");
    w.StartObject();
    // The guard is needed because min_element of an empty vector returns its end, which must not
    // be read.
    w.Key("min"), w.Double(left.empty() ? 0 : *std::min_element(left.begin(), left.end()));
    w.Key("median"), w.Double(percentile(left, 50));
    w.Key("max"), w.Double(left.empty() ? 0 : *std::max_element(left.begin(), left.end()));
    w.EndObject();
    w.Key("score");
    w.StartObject();
    for (int p : {10, 25, 50, 75, 90})
        w.Key(("p" + std::to_string(p)).c_str()), w.Double(percentile(scores, p));
    w.EndObject();
    // What star thresholds are tuned from: the scores of wins.
    w.Key("win_score");
    w.StartObject();
    for (int p : {20, 50, 80}) w.Key(("p" + std::to_string(p)).c_str()), w.Double(percentile(winScores, p));
    w.EndObject();
    w.Key("stars"), w.StartArray();
    for (int s : r.stars) w.Int(s);
    w.EndArray();
    // Of the wins, the share that earns each star as the win dialog counts them: as many stars as
    // thresholds the score is strictly above, in whatever order the file lists them, at least one and at
    // most three.
    std::vector<int> earned(r.stars.size(), 0);
    // The shares add up downwards: entry k is the share of wins with at least k + 1 stars. With
    // thresholds 1000, 2000 and 3000, wins of 500 and 2500 earn one star and two, so earned is 2,
    // 1, 0 and the shares are 1, 0.5 and 0. A score equal to a threshold does not pass it.
    for (int v : winScores) {
        const long above = std::count_if(r.stars.begin(), r.stars.end(), [v](int t) { return v > t; });
        const long count = std::clamp(above, 1L, 3L);
        for (size_t k = 0; k < earned.size() && static_cast<long>(k) < count; ++k) ++earned[k];
    }
    w.Key("star_share"), w.StartArray();
    for (int e : earned) w.Double(wins ? static_cast<double>(e) / wins : 0.0);
    w.EndArray();
    // Every game: [game, outcome (0 lost, 1 won, 2 stopped, 3 failed), score, left, frames]. Kept so
    // that shards can be merged into exactly the report of one run.
    w.Key("results"), w.StartArray();
    // fromJson reads these five by position, so the order must change in both places. Whether a
    // win was untouched is not among them; zero_move_games carries it.
    for (const SimGameResult& g : r.results) {
        w.StartArray();
        w.Int(g.game), w.Int(g.outcome), w.Int(g.score), w.Int(g.left), w.Int64(g.frames);
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

// Writes runs and errors in the order they stand, so equal reports give equal text only once
// normalise has run.
std::string SimReport::toJson() const {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.SetIndent(' ', 2);
    // Keeps a game's five numbers on one line instead of one number to a line.
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartObject();
    w.Key("seed"), w.Uint64(seed);
    w.Key("bots"), w.StartArray();
    for (const std::string& b : bots) w.String(b.c_str());
    w.EndArray();
    w.Key("games_per_level"), w.Int(gamesPerLevel);
    w.Key("games_per_bot"), w.StartObject();
    for (const std::string& b : bots) w.Key(b.c_str()), w.Int(gamesOf(b));
    w.EndObject();
    w.Key("level_range"), w.StartArray(), w.Int(levelFrom), w.Int(levelTo), w.EndArray();
    w.Key("shard"), w.StartArray(), w.Int(shardIndex), w.Int(shardCount), w.EndArray();
    w.Key("interrupted"), w.Bool(interrupted);
    w.Key("outcomes"), w.StartArray();
    for (const char* name : kOutcomeNames) w.String(name);
    w.EndArray();
    w.Key("levels"), w.StartArray();
    for (const SimLevelRun& r : runs) writeRun(w, r);
    w.EndArray();
    w.Key("errors"), w.StartArray();
    for (const Error& e : errors) {
        w.StartObject();
        w.Key("level"), w.Int(e.level);
        w.Key("bot"), w.String(e.bot.c_str());
        w.Key("error"), w.String(e.message.c_str());
        w.Key("level_hash"), w.String(e.levelHash.c_str());
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

// Text that does not parse leaves the report as it was. After that it is reset, so a later failure
// leaves it empty or partly read.
bool SimReport::fromJson(const std::string& text, std::string& error) {
    rapidjson::Document doc;
    if (!engine::parseJson(text, doc, &error)) return false;
    *this = SimReport{};
    // The lookups are guarded by IsObject, as valid JSON may be an array or a plain number. Past
    // the check below, the document is known to be an object.
    const rapidjson::Value* levels = doc.IsObject() ? engine::jsonMember(doc, "levels") : nullptr;
    const rapidjson::Value* seedValue = doc.IsObject() ? engine::jsonMember(doc, "seed") : nullptr;
    if (!levels || !levels->IsArray() || !seedValue || !seedValue->IsUint64()) {
        error = "no \"seed\" and \"levels\" of a simulator report";
        return false;
    }
    seed = seedValue->GetUint64();
    // What the run was asked for, which merge compares between shards.
    auto pair = [&](const char* key, int& a, int& b) {
        const rapidjson::Value* v = engine::jsonMember(doc, key);
        if (!v || !v->IsArray() || v->Size() != 2 || !(*v)[0].IsInt() || !(*v)[1].IsInt()) return false;
        a = (*v)[0].GetInt(), b = (*v)[1].GetInt();
        return true;
    };
    const rapidjson::Value* cut = engine::jsonMember(doc, "interrupted");
    const rapidjson::Value* botList = engine::jsonMember(doc, "bots");
    if (botList && botList->IsArray())
        for (const auto& b : botList->GetArray())
            if (b.IsString()) bots.emplace_back(b.GetString(), b.GetStringLength());
    // Sorted for the binary searches here and in whole, and a bot listed twice counts once.
    std::sort(bots.begin(), bots.end());
    bots.erase(std::unique(bots.begin(), bots.end()), bots.end());
    if (bots.empty() || !engine::jsonInt(doc, "games_per_level", gamesPerLevel) ||
        !pair("level_range", levelFrom, levelTo) || !pair("shard", shardIndex, shardCount) || !cut ||
        !cut->IsBool()) {
        error =
            "no \"bots\", \"games_per_level\", \"level_range\", \"shard\" or \"interrupted\" of a "
            "simulator report";
        return false;
    }
    interrupted = cut->GetBool();
    // As the command line would have them; merge and its messages rely on these bounds.
    if (gamesPerLevel < 1 || gamesPerLevel > kMaxGamesPerLevel || levelFrom < 1 || levelTo < levelFrom ||
        levelTo > kMaxLevelNumber || shardIndex < 1 || shardCount < shardIndex || shardCount > kMaxShards) {
        error = "\"games_per_level\", \"level_range\" or \"shard\" out of range";
        return false;
    }
    // Older reports have no games_per_bot: every bot played games_per_level.
    if (const rapidjson::Value* each = engine::jsonMember(doc, "games_per_bot"); each && each->IsObject())
        for (const auto& [name, games] : each->GetObject()) {
            const std::string b(name.GetString(), name.GetStringLength());
            // binary_search relies on the sort above. The upper bound fits merge, where
            // gamesPerLevel is the largest count of any bot.
            if (!games.IsInt() || games.GetInt() < 1 || games.GetInt() > gamesPerLevel ||
                !std::binary_search(bots.begin(), bots.end(), b)) {
                error =
                    "\"games_per_bot\" has " + b + ", not one of the bots with 1 to games_per_level games";
                return false;
            }
            botGames[b] = games.GetInt();
        }
    // Only the description of each run and its raw games are read; wins, rates and percentiles in
    // the file are ignored and worked out again on writing.
    for (const auto& entry : levels->GetArray()) {
        int level = 0;
        std::string runBot, limit;
        const rapidjson::Value* results = entry.IsObject() ? engine::jsonMember(entry, "results") : nullptr;
        if (!entry.IsObject() || !engine::jsonInt(entry, "level", level) ||
            !engine::jsonString(entry, "bot", runBot) || !results || !results->IsArray()) {
            error = "a level entry without \"level\", \"bot\" or \"results\"";
            return false;
        }
        // Stays valid for the whole entry, since nothing below calls run() before the next one.
        SimLevelRun& r = run(level, runBot);
        engine::jsonString(entry, "level_hash", r.levelHash);
        if (const rapidjson::Value* think = engine::jsonMember(entry, "think"); think && think->IsNumber())
            r.think = think->GetDouble();
        // An entry without "limit", or with any value but "seconds", is taken as limited by moves.
        r.levelType =
            engine::jsonString(entry, "limit", limit) && limit == "seconds" ? kLevelTimed : kLevelMoves;
        engine::jsonInt(entry, "condition", r.condition);
        if (const rapidjson::Value* stars = engine::jsonMember(entry, "stars"); stars && stars->IsArray())
            for (const auto& s : stars->GetArray())
                if (s.IsInt()) r.stars.push_back(s.GetInt());
        for (const auto& g : results->GetArray()) {
            if (!g.IsArray() || g.Size() != 5) {
                error = "a game of level " + std::to_string(level) +
                        " is not [game, outcome, score, left, frames]";
                return false;
            }
            for (const auto& v : g.GetArray())
                if (!v.IsInt64()) {
                    error =
                        "a game of level " + std::to_string(level) + " holds something other than integers";
                    return false;
                }
            SimGameResult res;
            res.game = static_cast<int>(g[0].GetInt64());
            // Held to the four known outcomes, so that it can index their names: a 7 becomes 3,
            // failed.
            res.outcome = static_cast<int>(std::clamp<int64_t>(g[1].GetInt64(), 0, 3));
            res.score = static_cast<int>(g[2].GetInt64());
            res.left = static_cast<int>(g[3].GetInt64());
            res.frames = static_cast<long>(g[4].GetInt64());
            r.results.push_back(res);
        }
        // Must come after the results, as it marks games already read. Numbers that match no game
        // have no effect.
        if (const rapidjson::Value* none = engine::jsonMember(entry, "zero_move_games");
            none && none->IsArray())
            for (const auto& g : none->GetArray())
                for (SimGameResult& res : r.results)
                    if (g.IsInt() && res.game == g.GetInt()) res.untouched = true;
    }
    // Errors are optional. An entry without a level is passed over, while a missing bot, message
    // or hash stays an empty string.
    if (const rapidjson::Value* errs = engine::jsonMember(doc, "errors"); errs && errs->IsArray())
        for (const auto& e : errs->GetArray()) {
            int level = 0;
            std::string errorBot, message, hash;
            if (e.IsObject() && engine::jsonInt(e, "level", level)) {
                engine::jsonString(e, "bot", errorBot);
                engine::jsonString(e, "error", message);
                engine::jsonString(e, "level_hash", hash);
                addError(level, errorBot, message, hash);
            }
        }
    // The file may list runs and games in any order; sorting them here gives the report the same
    // form as one built by merging.
    normalise();
    return true;
}
