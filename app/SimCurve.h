// Written by tools/levels/gen_levels.py from its designed curve; do not edit by hand.
#pragma once

// The human stand-in's target win rate per level, in percent (low, high), level 1 first.
constexpr int kCurveLevels = 55;
// clang-format off
constexpr int kCurveTarget[kCurveLevels][2] = {
    {97, 100}, {97, 100}, {97, 100}, {88, 95}, {88, 95}, {88, 95}, {88, 95}, {88, 95},
    {88, 95}, {55, 65}, {70, 80}, {70, 80}, {88, 100}, {35, 45}, {88, 100}, {70, 80},
    {70, 80}, {35, 45}, {88, 100}, {70, 80}, {70, 80}, {88, 100}, {70, 80}, {35, 45},
    {88, 100}, {70, 80}, {88, 100}, {88, 100}, {88, 100}, {35, 45}, {55, 70}, {55, 70},
    {55, 70}, {55, 70}, {25, 35}, {55, 70}, {55, 70}, {55, 70}, {55, 70}, {25, 35},
    {55, 70}, {55, 70}, {55, 70}, {55, 70}, {25, 35}, {55, 70}, {55, 70}, {55, 70},
    {55, 70}, {25, 35}, {45, 60}, {45, 60}, {45, 60}, {45, 60}, {15, 25},
};
// clang-format on
