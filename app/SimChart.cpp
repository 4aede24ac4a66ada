#include "SimChart.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

namespace {

constexpr float kWidth = 1400, kHeight = 700;
constexpr float kLeft = 110, kRight = 40, kBottom = 90, kTop = 90;
const char* kFont = "fonts/default_text.fnt";

const engine::Color kBotColours[] = {engine::Color(40, 110, 200, 255), engine::Color(220, 110, 30, 255),
                                     engine::Color(60, 160, 80, 255), engine::Color(170, 60, 170, 255)};

void box(engine::Node* parent, float x, float y, float w, float h, const engine::Color& c) {
    auto* r = engine::LayerColor::create(c, w, h);
    r->setPosition(engine::Vec2(x, y));
    parent->addChild(r);
}

void text(engine::Node* parent, float x, float y, const std::string& s, float ax, float scale = 0.6f) {
    auto* l = engine::Label::createWithBMFont(kFont, s);
    if (!l) return;
    l->setAnchorPoint(engine::Vec2(ax, 0.5f));
    l->setPosition(engine::Vec2(x, y));
    l->setScale(scale);
    l->setColor(engine::Color(30, 30, 30, 255));
    parent->addChild(l);
}

}  // namespace

bool drawSimChart(const SimReport& report, const std::string& path, std::string& error) {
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
        bots.emplace(r.bot, bots.size());
    }
    if (!lo) lo = hi = 1;

    engine::Node* root = engine::Node::create();
    root->retain();
    box(root, 0, 0, kWidth, kHeight, engine::Color(250, 250, 246, 255));
    const float plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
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
    const int every = hi - lo < 20 ? 1 : 5;
    for (int level = lo; level <= hi; ++level)
        if (level == lo || level % every == 0)
            text(root, xOf(level), kBottom - 24, std::to_string(level), 0.5f);
    text(root, kLeft + plotW / 2, 28, "level", 0.5f, 0.7f);
    text(root, kLeft, kHeight - 40, "Win rate per level, with its 95 % interval", 0.0f, 0.85f);

    // Bots side by side within a level's slot, so their intervals do not cover each other.
    const float spread = slot * 0.5f / static_cast<float>(std::max<size_t>(1, bots.size()));
    for (const SimLevelRun& r : report.runs) {
        int wins = 0;
        for (const SimGameResult& g : r.results) wins += g.outcome == SimGameResult::Won;
        const int games = static_cast<int>(r.results.size());
        if (!games) continue;
        const size_t b = bots[r.bot];
        const engine::Color& c = kBotColours[b % 4];
        const float x =
            xOf(r.level) + (static_cast<float>(b) - (static_cast<float>(bots.size()) - 1) / 2) * spread;
        const auto ci = wilson95(wins, games);
        const float bar = std::max(2.0f, std::min(4.0f, slot * 0.15f));
        box(root, x - bar / 2, yOf(ci.first), bar, std::max(1.0f, yOf(ci.second) - yOf(ci.first)), c);
        const float dot = std::max(4.0f, std::min(12.0f, slot * 0.4f));
        box(root, x - dot / 2, yOf(static_cast<double>(wins) / games) - dot / 2, dot, dot, c);
    }
    float legendX = kWidth - kRight - 170.0f * static_cast<float>(bots.size());
    for (const auto& [name, b] : bots) {
        const float x = legendX + 170.0f * static_cast<float>(b);
        box(root, x, kHeight - 47, 14, 14, kBotColours[b % 4]);
        text(root, x + 22, kHeight - 40, name, 0.0f, 0.7f);
    }

    renderer->beginFrame(engine::Color(255, 255, 255, 255));
    root->visit(renderer.get(), engine::Affine::identity(), 1.0f);
    renderer->endFrame();
    root->release();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!renderer->readPixels(rgba, w, h) || !engine::writePng(path, rgba, w, h)) {
        error = "the picture could not be written";
        return false;
    }
    return true;
}
