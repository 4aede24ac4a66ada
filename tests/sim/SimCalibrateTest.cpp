// Calibration of the softmax bot from recordings: the fit itself on drawn choices, and the whole command on
// recordings of bots whose temperature and thinking time are known.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "SimBot.h"
#include "SimCalibrate.h"
#include "TestSupport.h"
#include "e2e/BinaryRun.h"

namespace {

// Choices drawn at temperature T from boards of 2 to 8 swaps at random levels, as the softmax bot draws.
std::vector<SimChoice> drawn(double temperature, int count, uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::vector<SimChoice> out;
    for (int i = 0; i < count; ++i) {
        SimChoice c;
        c.think = 1.0 + (i % 3) * 0.5;
        std::vector<double> values(2 + rng() % 7);
        for (double& v : values) v = static_cast<double>(rng() % 5);
        c.levels = softmaxLevels(values);
        const std::vector<double> p = softmaxChances(c.levels, temperature);
        double u = std::uniform_real_distribution<double>(0, 1)(rng);
        c.chosen = static_cast<int>(p.size()) - 1;
        for (size_t k = 0; k < p.size(); ++k)
            if ((u -= p[k]) < 0) {
                c.chosen = static_cast<int>(k);
                break;
            }
        out.push_back(c);
    }
    return out;
}

TEST(SimCalibrateFit, RecoversTheTemperatureOfDrawnChoices) {
    for (double t : {0.5, 1.0, 2.0, 4.0, 8.0}) {
        const SimFit fit = fitSoftmax(drawn(t, 4000, 7));
        EXPECT_NEAR(fit.temperature, t, 0.1 * t) << t;
        EXPECT_LT(fit.low, fit.temperature);
        EXPECT_GT(fit.high, fit.temperature);
        EXPECT_EQ(fit.think, 1.5);
    }
    // Always the best: as cold as the fit goes. Never a preference: as warm.
    std::vector<SimChoice> best = drawn(1, 200, 3), worst = best;
    for (SimChoice& c : best)
        c.chosen = static_cast<int>(std::max_element(c.levels.begin(), c.levels.end()) - c.levels.begin());
    for (SimChoice& c : worst)
        c.chosen = static_cast<int>(std::min_element(c.levels.begin(), c.levels.end()) - c.levels.begin());
    EXPECT_EQ(fitSoftmax(best).temperature, kMinFitTemperature);
    EXPECT_EQ(fitSoftmax(worst).temperature, kMaxFitTemperature);
    // A swap that matched nothing is counted, not weighed.
    std::vector<SimChoice> some = drawn(2, 2000, 5);
    const double before = fitSoftmax(some).temperature;
    some.push_back(SimChoice{1.0, {0, 10}, -1});
    const SimFit after = fitSoftmax(some);
    EXPECT_EQ(after.temperature, before);
    EXPECT_EQ(after.offModel, 1u);
}

// Recordings of softmax bots of known temperature and think, made as `--record` records a player; the
// command fits them back within 20 %, and the think from the swaps' timing. Files that are no recording, or
// were cut short, are named and skipped.
TEST(SimCalibrate, RecoversAKnownBotFromItsRecordings) {
    const testsupport::TempDir dir("calibrate");
    struct Bot {
        double temperature, think;
    } bots[] = {{1, 1.5}, {4, 0}};
    for (const Bot& bot : bots) {
        SCOPED_TRACE(bot.temperature);
        char name[32];
        std::snprintf(name, sizeof name, "softmax:%g", bot.temperature);
        std::string files;
        // Levels 1-3 share their board: a seed of its own for every game, or games repeat.
        for (int level = 1; level <= 5; ++level)
            for (int seed = 10 * level + 1; seed <= 10 * level + 6; ++seed) {
                const std::string path = dir / (std::string(name) + "-" + std::to_string(seed) + ".rec");
                std::string error;
                ASSERT_TRUE(recordBotGame(path, level, name, bot.think, seed, VANTREL_ASSETS, error))
                    << error;
                files += " '" + path + "'";
            }
        const std::string fit = dir / "fit.json";
        const CliRun run =
            runCli("sim calibrate" + files + " --out '" + fit + "' --assets '" VANTREL_ASSETS "'");
        ASSERT_EQ(run.status, 0) << run.output;
        rapidjson::Document doc;
        doc.Parse(testsupport::readFile(fit).c_str());
        ASSERT_TRUE(doc.IsObject()) << testsupport::readFile(fit);
        EXPECT_NEAR(doc["temperature"].GetDouble(), bot.temperature, 0.2 * bot.temperature) << run.output;
        // At no think the bot still waits the few frames that tell a still board.
        EXPECT_NEAR(doc["think"].GetDouble(), std::max(bot.think, 3 / 60.0), 1e-6) << run.output;
        EXPECT_EQ(doc["recordings"].GetInt(), 30);
        EXPECT_GT(doc["choices"].GetInt(), 300);
    }

    const std::string good = dir / "softmax:1-11.rec", text = testsupport::readFile(good);
    testsupport::writeFile(dir / "cut.rec", text.substr(0, text.size() * 2 / 3));
    testsupport::writeFile(dir / "none.rec", "a shopping list\n");
    const CliRun some = runCli("sim calibrate '" + (dir / "none.rec") + "' '" + (dir / "cut.rec") + "' '" +
                               good + "' --assets '" VANTREL_ASSETS "'");
    EXPECT_EQ(some.status, 0) << some.output;
    EXPECT_NE(some.output.find(dir / "none.rec"), std::string::npos) << some.output;
    EXPECT_NE(some.output.find((dir / "cut.rec") + ": cut short"), std::string::npos) << some.output;
    EXPECT_NE(some.output.find("choices in 1 recordings"), std::string::npos) << some.output;
    const CliRun none = runCli("sim calibrate '" + (dir / "none.rec") + "' --assets '" VANTREL_ASSETS "'");
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find("none of the recordings could be used"), std::string::npos) << none.output;
}

}  // namespace
