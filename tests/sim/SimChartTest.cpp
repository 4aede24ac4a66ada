#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SimChart.h"

namespace {

// A run of `games` games of which `wins` were won.
void play(SimReport& report, int level, const std::string& bot, int wins, int games = 10) {
    SimLevelRun& run = report.run(level, bot);
    for (int g = 0; g < games; ++g) {
        SimGameResult r;
        r.game = g, r.outcome = g < wins ? SimGameResult::Won : SimGameResult::Lost;
        run.results.push_back(r);
    }
}

TEST(SimChart, LevelsCarryTheTargetBandTheBracketAndTheStandIn) {
    SimReport report;
    play(report, 10, "valid", 2);
    play(report, 10, "lookahead:2", 9);
    play(report, 10, "human", 6);
    play(report, 10, "greedy", 8);
    // The bracket's ends the other way round: the band still runs from the lower rate.
    play(report, 11, "valid", 7);
    play(report, 11, "lookahead:3", 5);
    // One end only: no band.
    play(report, 12, "valid", 3);
    play(report, 12, "human", 4);
    // Past the designed campaign: no target.
    play(report, 56, "human", 1);
    report.normalise();

    const std::vector<SimChartLevel> levels = simChartLevels(report);
    ASSERT_EQ(levels.size(), 4u);
    const SimChartLevel& ten = levels[0];
    EXPECT_EQ(ten.level, 10);
    EXPECT_TRUE(ten.hasTarget && ten.hasBracket && ten.hasStandIn);
    EXPECT_DOUBLE_EQ(ten.targetLow, 0.55);
    EXPECT_DOUBLE_EQ(ten.targetHigh, 0.65);
    EXPECT_DOUBLE_EQ(ten.bracketLow, 0.2);
    EXPECT_DOUBLE_EQ(ten.bracketHigh, 0.9);
    EXPECT_DOUBLE_EQ(ten.standIn, 0.6);

    EXPECT_TRUE(levels[1].hasBracket);
    EXPECT_FALSE(levels[1].hasStandIn);
    EXPECT_DOUBLE_EQ(levels[1].bracketLow, 0.5);
    EXPECT_DOUBLE_EQ(levels[1].bracketHigh, 0.7);

    EXPECT_FALSE(levels[2].hasBracket);
    EXPECT_DOUBLE_EQ(levels[2].standIn, 0.4);

    EXPECT_EQ(levels[3].level, 56);
    EXPECT_FALSE(levels[3].hasTarget);
    EXPECT_TRUE(levels[3].hasStandIn);
}

}  // namespace
