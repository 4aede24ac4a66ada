// The window's sizes for a design of fixed shape (720 x 1280, 9:16), without a window.
#include <gtest/gtest.h>

#include "engine/core/AspectFit.h"

namespace {

const engine::Size kDesign(720, 1280);

// Writes an area as "x,y WxH" so that a failed comparison can be read at once. The casts drop any
// fraction.
std::string text(const engine::Rect& r) {
    return std::to_string(static_cast<int>(r.origin.x)) + "," + std::to_string(static_cast<int>(r.origin.y)) +
           " " + std::to_string(static_cast<int>(r.size.width)) + "x" +
           std::to_string(static_cast<int>(r.size.height));
}

}  // namespace

TEST(AspectFitTest, TheDesignAreaIsTheLargestOfItsShapeCentredInWholePixels) {
    struct Case {
        const char* why;
        engine::Size outer;
        const char* area;
    };
    // For 1920 x 1080 the height allows a width of 607.5, rounded to 608, and (1920 - 608) / 2 =
    // 656 is the left bar. For 101 x 160 the 11 spare columns split into 5 on the left and 6 on
    // the right.
    const Case cases[] = {
        {"already 9:16: all of it", {432, 768}, "0,0 432x768"},
        {"a landscape screen: bars left and right", {1920, 1080}, "656,0 608x1080"},
        {"a tall phone: bars above and below", {1080, 2400}, "0,240 1080x1920"},
        {"half a pixel off the shape still fills it (no one-pixel bar)", {433, 770}, "0,0 433x770"},
        {"an odd leftover goes to the right and bottom", {101, 160}, "5,0 90x160"},
        {"nothing to fit into", {0, 500}, "0,0 0x0"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(engine::fitAspect(c.outer, kDesign)), c.area) << c.why;
}

TEST(AspectFitTest, ASnapKeepsTheSideThePlayerChangedMoreWithinTheLimit) {
    struct Case {
        const char* why;
        engine::Size before, after, limit;
        engine::Size snapped;
    };
    const engine::Size none;
    // A size is a whole number of 9 x 16 steps, rounded to the nearest: height 903 is 56.4 steps
    // and gives 56, or 504 x 896, and width 500 is 55.6 steps and also gives 56. A limit caps the
    // count, 1040 / 16 = 65, and at least one step remains.
    const Case cases[] = {
        {"taller: the height is kept, to a whole 16-point step", {360, 640}, {370, 903}, none, {504, 896}},
        {"wider: the width is kept", {360, 640}, {500, 650}, none, {504, 896}},
        {"narrower and shorter alike: the height wins the tie", {360, 640}, {180, 320}, none, {180, 320}},
        {"too tall for the screen: the largest that fits",
         {360, 640},
         {360, 2000},
         {1920, 1040},
         {585, 1040}},
        {"dragged to almost nothing: one step", {360, 640}, {2, 3}, none, {9, 16}},
        {"no size before (first frame): by the height", {0, 0}, {800, 480}, none, {270, 480}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::snapToAspect(c.before, c.after, kDesign, c.limit), c.snapped) << c.why;
}

TEST(AspectFitTest, TheOpeningSizeIs85PercentOfTheUsableHeightAtMostAndFitsTheWidth) {
    struct Case {
        const char* why;
        engine::Size usable;
        engine::Size opening;
    };
    // Here steps are rounded down, unlike in a snap, so the share of the height is not exceeded.
    // For 600 x 1400 the height would allow 74 steps, but those are 666 wide, so the width
    // decides: 66 steps, 594 x 1056. The minimum of one step wins even over a screen too small for
    // it.
    const Case cases[] = {
        {"a 1080p desktop less a panel", {1920, 1050}, {495, 880}},  // 892.5: 55 steps of 16
        {"a 4K desktop (in points)", {3840, 2130}, {1017, 1808}},
        {"a small laptop", {1366, 738}, {351, 624}},
        {"a portrait screen narrower than 9:16 at 85 % of its height", {600, 1400}, {594, 1056}},
        {"too small for a step", {5, 5}, {9, 16}},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::openingSize(c.usable, kDesign, 0.85f), c.opening) << c.why;
}
