// The maths on the paths that can decide an outcome give the same bits on every platform: these rows
// are committed bit patterns, checked natively and in the wasm build under node.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/Affine.h"
#include "engine/core/Clock.h"
#include "engine/core/Maths.h"

namespace {

namespace maths = engine::maths;

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

TEST(MathsTest, SinCosAndPowGiveTheCommittedBits) {
    const struct {
        const char* what;
        float value;
        uint32_t expected;
    } cases[] = {
        // A turned node: the start screen's sunburst turns 30 degrees in 80 frames.
        {"cos(-0.375 deg)", maths::cos(-0x1.aceeap-8f), 0x3f7ffe99},
        {"sin(-0.375 deg)", maths::sin(-0x1.aceeap-8f), 0xbbd676ec},
        {"sin(-30 deg)", maths::sin(-0x1.0c1524p-1f), 0xbf000000},
        {"cos(-90 deg)", maths::cos(-0x1.921fb6p+0f), 0xb33bbd2e},  // not 0: pi/2 as a float is short
        {"sin(-180 deg)", maths::sin(-0x1.921fb6p+1f), 0x33bbbd2e},
        {"sin(-359.625 deg)", maths::sin(-0x1.91b47ap+2f), 0x3bd67624},
        {"cos(-7200.375 deg)", maths::cos(-0x1.f6ae58p+6f), 0x3f7ffe98},  // twenty turns to reduce
        // The idle hint's pulse.
        {"cos(0.35 of a pulse)", maths::cos(0x1.d524fcp+0f), 0xbe8483ea},
        {"cos(0.95 of a pulse)", maths::cos(0x1.3e591ap+2f), 0x3e8483ed},
        // glibc's sinf gives 0x3a128600 here, one ulp off: the value must not come from the C library.
        {"sin(0x1.250cp-11)", maths::sin(0x1.250cp-11f), 0x3a1285ff},
        // Easings: rate 1 is the game's, whole rates multiply, others go through exp and log.
        {"pow(0.7, 1)", maths::pow(0.7f, 1), 0x3f333333},
        {"pow(0.1, 3)", maths::pow(0.1f, 3), 0x3a83126f},
        {"pow(0.7, 2.5)", maths::pow(0.7f, 2.5f), 0x3ed1e6b9},
        {"pow(0.1, 0.3)", maths::pow(0.1f, 0.3f), 0x3f004dce},
        {"pow(0.999, 0.5)", maths::pow(0.999f, 0.5f), 0x3f7fdf39},
    };
    for (const auto& c : cases) EXPECT_EQ(bits(c.value), c.expected) << c.what << " = " << c.value;

    // The rotation a node's transform is built from.
    const engine::Affine turned = engine::Affine::rotationClockwise(0.375f);
    EXPECT_EQ(bits(turned.a), 0x3f7ffe99u);
    EXPECT_EQ(bits(turned.b), 0xbbd676ecu);
}

TEST(MathsTest, EdgesOfTheDomain) {
    EXPECT_EQ(bits(maths::sin(-0.0f)), 0x80000000u) << "sin(-0) is -0";
    EXPECT_EQ(maths::cos(0), 1);
    EXPECT_TRUE(std::isnan(maths::sin(INFINITY)));
    EXPECT_TRUE(std::isnan(maths::cos(NAN)));
    EXPECT_EQ(maths::pow(0, 2.5f), 0);
    EXPECT_EQ(maths::pow(0.5f, 0), 1);
    EXPECT_EQ(maths::pow(-2, 3), -8);
    EXPECT_TRUE(std::isnan(maths::pow(-2, 0.5f)));
    EXPECT_EQ(maths::pow(1e-30f, 3), 0) << "underflows to 0";
    EXPECT_EQ(maths::pow(0.5f, -200.5f), INFINITY) << "overflows to infinity";
}

// Coasting skeletons add a run of equal steps at once only where that is what adding them one by one
// gives, bit for bit.
TEST(MathsTest, ARepeatedSumIsExactOnlyWhereAddingOneByOneAgrees) {
    const struct {
        const char* why;
        double from;
        float step;
        uint64_t n;
        bool exact;
    } cases[] = {
        {"a loop's time from its start", 0, 1.0f / 60, 600, true},
        {"from an event's time, a float", 0.16f, 1.0f / 60, 117, true},
        {"a step with more binary places than the start", 0.5, 0.1f, 600, true},
        {"a start off the step's grid (sums round)", 1.0 / 3, 1.0f / 60, 600, false},
        {"so far out that sums round", 1e9, 1.0f / 60, 600, false},
        {"a start above the step's grid's reach, even when on it", 0x1p40, 1.0f / 60, 2, false},
        {"an endless start", INFINITY, 1.0f / 60, 1, false},
        {"a start of NaN", NAN, 1.0f / 60, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(maths::repeatedSumIsExact(c.from, c.step, c.n), c.exact);
        double oneByOne = c.from;
        for (uint64_t i = 0; i < c.n; ++i) oneByOne += c.step;
        if (c.exact) {
            EXPECT_EQ(oneByOne, c.from + static_cast<double>(c.step) * static_cast<double>(c.n));
        }
    }
    // Rows the answer must refuse: added at once, they end elsewhere.
    for (double from : {1.0 / 3, 1e9}) {
        double oneByOne = from;
        for (int i = 0; i < 600; ++i) oneByOne += 1.0f / 60;
        EXPECT_NE(oneByOne, from + static_cast<double>(1.0f / 60) * 600) << from;
    }
}

// The bonus at a level's end draws with the C library's 48-bit generator, seeded with the clock's
// seconds: its sequence is fixed by POSIX, and musl's and glibc's must both keep to it.
TEST(MathsTest, TheCLibrarysRand48IsTheSameEverywhere) {
    const struct {
        long seed;
        long draws[4];
    } cases[] = {
        {12345, {483889296, 1973930609, 444188209, 1556452597}},
        {1798228864, {968786990, 1829700992, 331864266, 1782278481}},  // a time in seconds, as at play
    };
    for (const auto& c : cases) {
        srand48(c.seed);
        for (long expected : c.draws) EXPECT_EQ(lrand48(), expected) << "seed " << c.seed;
    }

    // Seeded as the bonus seeds it, from the virtual clock of a run with --seed 3000000000, a second in:
    // past 2^31 seconds, which a 32-bit time_t (emscripten's) cannot hold.
    engine::Clock::useVirtualTime(3000000000);
    engine::Clock::advance(1.25);
    EXPECT_EQ(engine::Clock::time(), 3000000001);
    srand48(static_cast<long>(engine::Clock::time()));
    for (long expected : {82454436, 398333429, 998278501, 1482536473}) EXPECT_EQ(lrand48(), expected);
    engine::Clock::useWallTime();
}

}  // namespace
