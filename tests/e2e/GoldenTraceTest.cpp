// One fixed run of the game through the binary, compared with a committed hash of its trace: any change to
// the rules, the kinds or the scores changes it. The run has crossings, lines of four and five, line
// clears going off and a combination, over cascades of refills.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "BinaryRun.h"
#include "GameHarness.h"
#include "TestSupport.h"

namespace {

// FNV-1a 64 of the trace bytes of the run below (the level started through the screen flow).
constexpr uint64_t kGoldenHash = 0x3e342a21cd2eeb9eull;

const char* const kScript =
    "wait-idle\n"
    "swap 5 2 5 3\nwait-idle\n"
    "swap 3 4 4 4\nwait-idle\n"
    "swap 0 7 1 7\nwait-idle\n"
    "swap 3 3 3 4\nwait-idle\n"
    "swap 1 4 1 5\nwait-idle\n"
    "swap 2 5 2 6\nwait-idle\n";

std::string hex(uint64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%016" PRIx64, v);
    return buf;
}

TEST(GoldenTrace, FixedRunGivesTheCommittedTrace) {
    SKIP_WITHOUT_PROGRAMS();
    // A copy of level 1 as it was when the hash was taken, so that tuning the shipped level does not move it.
    const std::string assets = GameHarness::makeAssetRoot({{1, fixture("levels", "golden")}});
    const GameRun run = runBinary(assets, 1, 11, kScript);
    ASSERT_EQ(run.status, 0) << run.output;
    // The run is what it was chosen for: specials were earned and went off.
    int specials = 0, lineClears = 0;
    for (const std::string& e : run.events) {
        specials += e == "removeObjectAddScore 120" || e == "removeObjectAddScore 200";
        lineClears += e == "removeObjectAddScore 400";
    }
    EXPECT_GT(specials, 0);
    EXPECT_GT(lineClears, 0);
    const uint64_t hash = testsupport::fnv1a64(run.trace);
    EXPECT_EQ(hex(hash), hex(kGoldenHash))
        << "The trace of the fixed run changed (" << run.traceLines.size() << " lines). If the rules, kinds "
        << "or scores changed on purpose, set kGoldenHash in " << __FILE__ << " to " << hex(hash) << ".";
}

}  // namespace
