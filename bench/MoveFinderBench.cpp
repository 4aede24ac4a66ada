// The move finder on every shipped level's first still board: the idle hint asks for the useful swaps
// (all:0), the simulator's bots for every accepted swap (all:1), once per turn. Budget: 10 us a call on
// every level. Each level runs with repetitions and only their median is shown; the worst level and every
// level over the budget are printed at the end (on stderr, so that --benchmark_format=json stays JSON).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchGame.h"
#include "MoveFinder.h"

namespace {

constexpr double kBudgetMicros = 10;
constexpr int kRepetitions = 5;    // unless --benchmark_repetitions says otherwise
constexpr double kMinTime = 0.05;  // seconds a repetition, unless --benchmark_min_time says otherwise

// One level's game at a time, kept while its benchmarks and their repetitions run; taken down before main
// returns.
std::unique_ptr<bench::Game> game;
int gameLevel = 0;

void startGame(int level) {
    if (gameLevel == level) return;
    game.reset();
    game = std::make_unique<bench::Game>(level);
    game->settle();
    gameLevel = level;
}

void BM_MoveFinderStillBoard(benchmark::State& state) {
    startGame(static_cast<int>(state.range(0)));
    const bool all = state.range(1) != 0;
    MoveFinder finder;
    size_t moves = 0;
    for (auto _ : state) {
        const MoveFinder::Moves found = finder.find(all);
        moves = found.size();
        benchmark::DoNotOptimize(found.begin());
    }
    state.counters["moves"] = static_cast<double>(moves);
}

// The shipped levels: assets/Level/N.json.
std::vector<int> shippedLevels() {
    std::vector<int> levels;
    for (const auto& f : std::filesystem::directory_iterator(std::string(VANTREL_ASSETS) + "/Level")) {
        const std::string stem = f.path().stem().string();
        if (f.path().extension() == ".json" && !stem.empty() &&
            stem.find_first_not_of("0123456789") == std::string::npos)
            levels.push_back(std::stoi(stem));
    }
    std::sort(levels.begin(), levels.end());
    return levels;
}

// Shows only the medians of the repetitions, and keeps them for the summary.
class MedianReporter : public benchmark::BenchmarkReporter {
public:
    explicit MedianReporter(benchmark::BenchmarkReporter* shown) : shown_(shown) {}
    bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        // A single repetition has no aggregates: its one run is the median.
        const bool single = runs.size() == 1 && runs[0].run_type == Run::RT_Iteration;
        std::vector<Run> medians;
        for (const Run& run : runs) {
            if (!single && (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")) continue;
            medians.push_back(run);
            const double micros =
                run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
            // run_name.args is "level:N/all:A".
            int level = 0, all = 0;
            if (std::sscanf(run.run_name.args.c_str(), "level:%d/all:%d", &level, &all) == 2)
                medians_[all != 0][level] = micros;
        }
        if (!medians.empty()) shown_->ReportRuns(medians);
    }
    void Finalize() override {
        shown_->Finalize();
        for (int all : {0, 1}) {
            const std::map<int, double>& levels = medians_[all];
            if (levels.empty()) continue;
            const auto worst =
                std::max_element(levels.begin(), levels.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
            std::string over;
            for (const auto& [level, micros] : levels)
                if (micros > kBudgetMicros) over += " " + std::to_string(level);
            std::fprintf(
                stderr,
                "move finder, %s: %zu levels, worst level %d at %.2f us (median CPU), over %.0f us:%s\n",
                all ? "every swap (all:1)" : "useful swaps (all:0)", levels.size(), worst->first,
                worst->second, kBudgetMicros, over.empty() ? " none" : over.c_str());
        }
    }

private:
    benchmark::BenchmarkReporter* shown_;
    std::map<int, double> medians_[2];  // [all][level] -> median CPU time of a call, us
};

bool given(int argc, char** argv, const char* flag) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool repetitions = given(argc, argv, "--benchmark_repetitions"),
               minTime = given(argc, argv, "--benchmark_min_time");
    for (int level : shippedLevels()) {
        for (int all : {0, 1}) {
            auto* b = benchmark::RegisterBenchmark("BM_MoveFinderStillBoard", BM_MoveFinderStillBoard)
                          ->Args({level, all})
                          ->ArgNames({"level", "all"})
                          ->Unit(benchmark::kMicrosecond);
            if (!repetitions) b->Repetitions(kRepetitions);
            if (!minTime) b->MinTime(kMinTime);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    MedianReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    game.reset();
    benchmark::Shutdown();
    return 0;
}
