#include "SimChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "SimCurve.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float kWidth = 1400, kHeight = 700;
// Margins around the plot, which leave it 1250 wide and 520 high.
constexpr float kLeft = 110, kRight = 40, kBottom = 90, kTop = 90;
const char* kFont = "fonts/default_text.fnt";

// Taken by a bot's index modulo 4, so a fifth bot repeats the first colour.
const engine::Color kBotColours[] = {engine::Color(40, 110, 200, 255), engine::Color(220, 110, 30, 255),
                                     engine::Color(60, 160, 80, 255), engine::Color(170, 60, 170, 255)};

// x and y are the lower left corner; y grows upwards.
void box(engine::Node* parent, float x, float y, float w, float h, const engine::Color& c) {
    auto* r = engine::LayerColor::create(c, w, h);
    r->setPosition(engine::Vec2(x, y));
    parent->addChild(r);
}

// ax says which part of the text sits at x: 0 its left end, 0.5 its middle, 1 its right end. If
// the label cannot be made, the chart is drawn without it.
void text(engine::Node* parent, float x, float y, const std::string& s, float ax, float scale = 0.6f) {
    auto* l = engine::Label::createWithBMFont(kFont, s);
    if (!l) return;
    l->setAnchorPoint(engine::Vec2(ax, 0.5f));
    l->setPosition(engine::Vec2(x, y));
    l->setScale(scale);
    l->setColor(engine::Color(30, 30, 30, 255));
    parent->addChild(l);
}

double winRate(const SimLevelRun& r) {
    int wins = 0;
    for (const SimGameResult& g : r.results) wins += g.outcome == SimGameResult::Won;
    return r.results.empty() ? 0.0 : static_cast<double>(wins) / static_cast<double>(r.results.size());
}

bool isStandIn(const std::string& bot) {
    return bot == "human";
}
bool isBracketLow(const std::string& bot) {
    return bot == "valid";
}
bool isBracketHigh(const std::string& bot) {
    // A prefix test, so every lookahead depth counts as the upper end.
    return bot.rfind("lookahead", 0) == 0;
}

const engine::Color kTargetColour(190, 225, 190, 255);
const engine::Color kBracketColour(200, 214, 240, 255);
const engine::Color kStandInColour(200, 40, 40, 255);

}  // namespace

std::vector<SimChartLevel> simChartLevels(const SimReport& report) {
    std::map<int, SimChartLevel> levels;
    std::map<int, std::pair<int, int>> seen;  // level -> bracket ends found (low, high)
    for (const SimLevelRun& r : report.runs) {
        SimChartLevel& l = levels[r.level];
        l.level = r.level;
        // Levels count from 1 and the table from 0, in percent. This comes before the check for
        // games, so a level whose runs are empty still shows its target.
        if (r.level >= 1 && r.level <= kCurveLevels) {
            l.hasTarget = true;
            l.targetLow = kCurveTarget[r.level - 1][0] / 100.0;
            l.targetHigh = kCurveTarget[r.level - 1][1] / 100.0;
        }
        if (r.results.empty()) continue;
        const double rate = winRate(r);
        if (isStandIn(r.bot)) l.hasStandIn = true, l.standIn = rate;
        // Ends are counted, not just flagged: runs of lookahead:1 and lookahead:2 on one level
        // make the count 2, and that level gets no bracket because the upper end would be
        // ambiguous.
        if (isBracketLow(r.bot)) l.bracketLow = rate, ++seen[r.level].first;
        if (isBracketHigh(r.bot)) l.bracketHigh = rate, ++seen[r.level].second;
    }
    std::vector<SimChartLevel> out;
    for (auto& [level, l] : levels) {
        // A bracket needs both ends; the band is drawn from the lower rate up whichever bot has it.
        l.hasBracket = seen[level].first == 1 && seen[level].second == 1;
        if (l.bracketLow > l.bracketHigh) std::swap(l.bracketLow, l.bracketHigh);
        out.push_back(l);
    }
    return out;
}

bool drawSimChart(const SimReport& report, const std::string& path, std::string& error) {
    // Made before the scene, so a build without offscreen drawing returns with nothing to release.
    std::unique_ptr<engine::Renderer> renderer = engine::createOffscreenRenderer(
        static_cast<int>(kWidth), static_cast<int>(kHeight), engine::Size(kWidth, kHeight));
    if (!renderer) {
        error = "this build cannot draw offscreen";
        return false;
    }
    int lo = 0, hi = 0;
    std::map<std::string, size_t> bots;
    for (const SimLevelRun& r : report.runs) {
        lo = lo ? std::min(lo, r.level) : r.level;
        hi = std::max(hi, r.level);
        // A bot keeps the index of its first appearance, since emplace leaves an existing entry
        // alone: valid, human, valid gives 0 and 1. Both colour and sideways place come from it.
        bots.emplace(r.bot, bots.size());
    }
    if (!lo) lo = hi = 1;

    engine::Node* root = engine::Node::create();
    // Held until the release after rendering; a return added in between would have to release it
    // too.
    root->retain();
    box(root, 0, 0, kWidth, kHeight, engine::Color(250, 250, 246, 255));
    const float plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
    // Each level has an equal slot and is drawn at its middle. Levels 1 to 10 give slots of 125,
    // with level 1 at 172.5; a rate of 0.5 lies at height 350.
    const float slot = plotW / static_cast<float>(hi - lo + 1);
    auto xOf = [&](int level) { return kLeft + (static_cast<float>(level - lo) + 0.5f) * slot; };
    auto yOf = [&](double rate) { return kBottom + static_cast<float>(rate) * plotH; };

    for (int pct = 0; pct <= 100; pct += 25) {
        const float y = yOf(pct / 100.0);
        box(root, kLeft, y - 0.5f, plotW, 1, engine::Color(200, 200, 200, 255));
        text(root, kLeft - 12, y, std::to_string(pct) + " %", 1.0f);
    }
    box(root, kLeft, kBottom, 2, plotH, engine::Color(60, 60, 60, 255));
    box(root, kLeft, kBottom, plotW, 2, engine::Color(60, 60, 60, 255));
    // From 20 levels apart on, only the first level and multiples of 5 are labelled, as in 3, 5,
    // 10, so the numbers do not run together.
    const int every = hi - lo < 20 ? 1 : 5;
    for (int level = lo; level <= hi; ++level)
        if (level == lo || level % every == 0)
            text(root, xOf(level), kBottom - 24, std::to_string(level), 0.5f);
    text(root, kLeft + plotW / 2, 28, "level", 0.5f, 0.7f);
    text(root, kLeft, kHeight - 40, "Win rate per level, with its 95 % interval", 0.0f, 0.85f);

    // Under the dots: the target bands, the bracket and the stand-in's line.
    const std::vector<SimChartLevel> levels = simChartLevels(report);
    for (const SimChartLevel& l : levels)
        if (l.hasTarget)
            box(root, xOf(l.level) - slot / 2, yOf(l.targetLow), slot, yOf(l.targetHigh) - yOf(l.targetLow),
                kTargetColour);
    // Narrower than the target band, which stays visible at both sides. Equal rates would give no
    // height, so at least 1 is drawn.
    for (const SimChartLevel& l : levels)
        if (l.hasBracket)
            box(root, xOf(l.level) - slot * 0.35f, yOf(l.bracketLow), slot * 0.7f,
                std::max(1.0f, yOf(l.bracketHigh) - yOf(l.bracketLow)), kBracketColour);
    const SimChartLevel* last = nullptr;
    for (const SimChartLevel& l : levels) {
        if (!l.hasStandIn) continue;
        // Only neighbouring levels are joined: with rates at 3 and 5 but none at 4, the line
        // breaks instead of suggesting a value.
        if (last && last->level + 1 == l.level) {
            // A line of small squares, one every pixel along the segment.
            const float x0 = xOf(last->level), y0 = yOf(last->standIn), x1 = xOf(l.level),
                        y1 = yOf(l.standIn);
            // A segment 125 across and 52 up is about 135.4 long and takes 136 steps. At least one
            // step keeps the division below from being by zero.
            const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(x1 - x0, y1 - y0))));
            for (int i = 0; i <= steps; ++i) {
                const float t = static_cast<float>(i) / static_cast<float>(steps);
                box(root, x0 + (x1 - x0) * t - 1.5f, y0 + (y1 - y0) * t - 1.5f, 3, 3, kStandInColour);
            }
        }
        last = &l;
    }

    // Bots side by side within a level's slot, so their intervals do not cover each other.
    const float spread = slot * 0.5f / static_cast<float>(std::max<size_t>(1, bots.size()));
    for (const SimLevelRun& r : report.runs) {
        int wins = 0;
        for (const SimGameResult& g : r.results) wins += g.outcome == SimGameResult::Won;
        const int games = static_cast<int>(r.results.size());
        // Without games there is no rate to divide out and nothing to draw.
        if (!games) continue;
        const size_t b = bots[r.bot];
        const engine::Color& c = isStandIn(r.bot) ? kStandInColour : kBotColours[b % 4];
        // Centres the group of bots on the level: two bots in a slot of 125 stand about 15.6 to
        // either side, and a single bot stands in the middle.
        const float x =
            xOf(r.level) + (static_cast<float>(b) - (static_cast<float>(bots.size()) - 1) / 2) * spread;
        const auto ci = wilson95(wins, games);
        // Widths follow the slot within limits, so crowded levels stay readable: a slot of 12.5
        // gives a bar of 2 and a dot of 5, one of 125 gives 4 and 12.
        const float bar = std::max(2.0f, std::min(4.0f, slot * 0.15f));
        box(root, x - bar / 2, yOf(ci.first), bar, std::max(1.0f, yOf(ci.second) - yOf(ci.first)), c);
        const float dot = std::max(4.0f, std::min(12.0f, slot * 0.4f));
        box(root, x - dot / 2, yOf(static_cast<double>(wins) / games) - dot / 2, dot, dot, c);
    }
    // The legend, right-aligned: the shaded areas first, then one entry per bot.
    std::vector<std::pair<std::string, engine::Color>> legend;
    // Areas are listed only if some level has them. The bots come in name order, but take their
    // colour by the same rule as their dots, and the two must stay alike.
    if (std::any_of(levels.begin(), levels.end(), [](const SimChartLevel& l) { return l.hasTarget; }))
        legend.emplace_back("target", kTargetColour);
    if (std::any_of(levels.begin(), levels.end(), [](const SimChartLevel& l) { return l.hasBracket; }))
        legend.emplace_back("bracket", kBracketColour);
    for (const auto& [name, b] : bots)
        legend.emplace_back(name, isStandIn(name) ? kStandInColour : kBotColours[b % 4]);
    const float entry = 150.0f;
    // Four entries start at 760, so the last one's space ends at the right margin.
    float legendX = kWidth - kRight - entry * static_cast<float>(legend.size());
    for (const auto& [name, colour] : legend) {
        box(root, legendX, kHeight - 79, 14, 14, colour);
        text(root, legendX + 22, kHeight - 72, name, 0.0f, 0.7f);
        legendX += entry;
    }

    renderer->beginFrame(engine::Color(255, 255, 255, 255));
    root->visit(renderer.get(), engine::Affine::identity(), 1.0f);
    renderer->endFrame();
    root->release();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // The pixels must be read first, as that also fills in the width and height the PNG is written
    // with.
    if (!renderer->readPixels(rgba, w, h) || !engine::writePng(path, rgba, w, h)) {
        error = "the picture could not be written";
        return false;
    }
    return true;
}
