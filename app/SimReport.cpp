#include "SimReport.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "GameCodes.h"
#include "engine/services/JsonUtil.h"

std::pair<double, double> wilson95(int wins, int games) {
    if (games <= 0) return {0.0, 1.0};
    const double z = 1.959963984540054;
    const double n = games, p = static_cast<double>(wins) / n, z2 = z * z;
    const double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

double percentile(std::vector<int> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double at = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const size_t lo = static_cast<size_t>(at);
    const size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (at - static_cast<double>(lo)) * (values[hi] - values[lo]);
}

namespace {

uint64_t mix(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

const char* kOutcomeNames[] = {"lost", "won", "stopped", "failed"};

}  // namespace

uint64_t gameSeed(uint64_t seed, int level, int game) {
    uint64_t h = mix(seed);
    h = mix(h ^ static_cast<uint64_t>(level));
    h = mix(h ^ (static_cast<uint64_t>(game) << 20));
    return h >> 33;
}

SimLevelRun& SimReport::run(int level, const std::string& bot) {
    for (SimLevelRun& r : runs)
        if (r.level == level && r.bot == bot) return r;
    runs.push_back(SimLevelRun{});
    runs.back().level = level;
    runs.back().bot = bot;
    return runs.back();
}

void SimReport::addError(int level, const std::string& bot, const std::string& message) {
    for (const Error& e : errors)
        if (e.level == level && e.bot == bot) return;
    errors.push_back({level, bot, message});
}

void SimReport::normalise() {
    std::sort(runs.begin(), runs.end(), [](const SimLevelRun& a, const SimLevelRun& b) {
        return std::tie(a.level, a.bot) < std::tie(b.level, b.bot);
    });
    for (SimLevelRun& r : runs)
        std::sort(r.results.begin(), r.results.end(),
                  [](const SimGameResult& a, const SimGameResult& b) { return a.game < b.game; });
    std::sort(errors.begin(), errors.end(), [](const Error& a, const Error& b) {
        return std::tie(a.level, a.bot) < std::tie(b.level, b.bot);
    });
}

bool SimReport::merge(const SimReport& other, std::string& error) {
    if (other.seed != seed) {
        error = "the reports come from runs with different seeds (" + std::to_string(seed) + " and " +
                std::to_string(other.seed) + ")";
        return false;
    }
    gamesPerLevel = std::max(gamesPerLevel, other.gamesPerLevel);
    for (const SimLevelRun& theirs : other.runs) {
        SimLevelRun& mine = run(theirs.level, theirs.bot);
        if (mine.results.empty()) {
            mine.levelType = theirs.levelType;
            mine.condition = theirs.condition;
            mine.stars = theirs.stars;
        }
        for (const SimGameResult& g : theirs.results) {
            auto same = std::find_if(mine.results.begin(), mine.results.end(),
                                     [&](const SimGameResult& m) { return m.game == g.game; });
            if (same == mine.results.end()) {
                mine.results.push_back(g);
            } else if (std::tie(same->outcome, same->score, same->left, same->frames) !=
                       std::tie(g.outcome, g.score, g.left, g.frames)) {
                error = "game " + std::to_string(g.game) + " of level " + std::to_string(theirs.level) +
                        " (" + theirs.bot + ") differs between the reports";
                return false;
            }
        }
    }
    for (const Error& e : other.errors) addError(e.level, e.bot, e.message);
    normalise();
    return true;
}

namespace {

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

void writeRun(Writer& w, const SimLevelRun& r) {
    std::vector<int> scores, winScores, left;
    int wins = 0, stopped = 0, failed = 0;
    for (const SimGameResult& g : r.results) {
        scores.push_back(g.score);
        if (g.outcome == SimGameResult::Won) {
            ++wins;
            winScores.push_back(g.score);
            left.push_back(g.left);
        }
        stopped += g.outcome == SimGameResult::Stopped;
        failed += g.outcome == SimGameResult::Failed;
    }
    const int games = static_cast<int>(r.results.size());
    const auto ci = wilson95(wins, games);
    w.StartObject();
    w.Key("level"), w.Int(r.level);
    w.Key("bot"), w.String(r.bot.c_str());
    w.Key("games"), w.Int(games);
    w.Key("wins"), w.Int(wins);
    w.Key("win_rate"), w.Double(games ? static_cast<double>(wins) / games : 0.0);
    w.Key("ci95"), w.StartArray(), w.Double(ci.first), w.Double(ci.second), w.EndArray();
    w.Key("stopped"), w.Int(stopped);
    w.Key("failed"), w.Int(failed);
    w.Key("limit"), w.String(r.levelType == kLevelTimed ? "seconds" : "moves");
    w.Key("condition"), w.Int(r.condition);
    w.Key("left_on_wins");
    w.StartObject();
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
    // Of the wins, the share whose final score reaches each star threshold.
    w.Key("star_share"), w.StartArray();
    for (int s : r.stars) {
        int reach = 0;
        for (int v : winScores) reach += v >= s;
        w.Double(wins ? static_cast<double>(reach) / wins : 0.0);
    }
    w.EndArray();
    // Every game: [game, outcome (0 lost, 1 won, 2 stopped, 3 failed), score, left, frames]. Kept so
    // that shards can be merged into exactly the report of one run.
    w.Key("results"), w.StartArray();
    for (const SimGameResult& g : r.results) {
        w.StartArray();
        w.Int(g.game), w.Int(g.outcome), w.Int(g.score), w.Int(g.left), w.Int64(g.frames);
        w.EndArray();
    }
    w.EndArray();
    w.EndObject();
}

}  // namespace

std::string SimReport::toJson() const {
    rapidjson::StringBuffer buf;
    Writer w(buf);
    w.SetIndent(' ', 2);
    w.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    w.StartObject();
    w.Key("seed"), w.Uint64(seed);
    w.Key("games_per_level"), w.Int(gamesPerLevel);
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
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buf.GetString(), buf.GetSize()) + "\n";
}

bool SimReport::fromJson(const std::string& text, std::string& error) {
    rapidjson::Document doc;
    if (!engine::parseJson(text, doc, &error)) return false;
    *this = SimReport{};
    const rapidjson::Value* levels = doc.IsObject() ? engine::jsonMember(doc, "levels") : nullptr;
    const rapidjson::Value* seedValue = doc.IsObject() ? engine::jsonMember(doc, "seed") : nullptr;
    if (!levels || !levels->IsArray() || !seedValue || !seedValue->IsUint64()) {
        error = "no \"seed\" and \"levels\" of a simulator report";
        return false;
    }
    seed = seedValue->GetUint64();
    engine::jsonInt(doc, "games_per_level", gamesPerLevel);
    for (const auto& entry : levels->GetArray()) {
        int level = 0;
        std::string bot, limit;
        const rapidjson::Value* results = entry.IsObject() ? engine::jsonMember(entry, "results") : nullptr;
        if (!entry.IsObject() || !engine::jsonInt(entry, "level", level) ||
            !engine::jsonString(entry, "bot", bot) || !results || !results->IsArray()) {
            error = "a level entry without \"level\", \"bot\" or \"results\"";
            return false;
        }
        SimLevelRun& r = run(level, bot);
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
            res.outcome = static_cast<int>(std::clamp<int64_t>(g[1].GetInt64(), 0, 3));
            res.score = static_cast<int>(g[2].GetInt64());
            res.left = static_cast<int>(g[3].GetInt64());
            res.frames = static_cast<long>(g[4].GetInt64());
            r.results.push_back(res);
        }
    }
    if (const rapidjson::Value* errs = engine::jsonMember(doc, "errors"); errs && errs->IsArray())
        for (const auto& e : errs->GetArray()) {
            int level = 0;
            std::string bot, message;
            if (e.IsObject() && engine::jsonInt(e, "level", level)) {
                engine::jsonString(e, "bot", bot);
                engine::jsonString(e, "error", message);
                addError(level, bot, message);
            }
        }
    normalise();
    return true;
}
