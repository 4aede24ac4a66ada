#include "engine/render/FrameCache.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

PixelArea PixelArea::united(const PixelArea& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return PixelArea{std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

PixelArea PixelArea::intersected(const PixelArea& o) const {
    PixelArea r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    return r.empty() ? PixelArea{} : r;
}

bool DrawCommand::operator==(const DrawCommand& o) const {
    if (kind != o.kind || texture != o.texture || textureSerial != o.textureSerial || !(reach == o.reach))
        return false;
    if (form.way != 0 || o.form.way != 0) return form == o.form;
    return rect.origin == o.rect.origin && rect.size == o.rect.size && world.a == o.world.a &&
           world.b == o.world.b && world.c == o.world.c && world.d == o.world.d && world.tx == o.world.tx &&
           world.ty == o.world.ty && opacity == o.opacity && color == o.color;
}

namespace {

// How far ahead in the frame before a draw is looked for: further than a run of draws taken away at
// once in play (a burst, a column that fell); a frame that changed more is mostly drawn again anyway.
constexpr size_t kLookAhead = 64;
// More parts than this are joined, the two whose union grows least first: each part costs a walk
// over the frame's draws.
constexpr size_t kMaxParts = 12;

bool draws(const DrawCommand& d) {
    return d.kind == DrawCommand::Kind::Texture || d.kind == DrawCommand::Kind::Fill;
}

}  // namespace

void FrameCache::mark(const PixelArea& a) {
    if (a.empty()) return;
    for (PixelArea& p : plan_.parts)
        if (p.contains(a)) return;
    plan_.parts.push_back(a);
    if (plan_.parts.size() > kMaxParts) mergeParts();
}

void FrameCache::mergeParts() {
    std::vector<PixelArea>& parts = plan_.parts;
    // Overlapping parts would be drawn twice: each pair that meets becomes one.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < parts.size() && !merged; ++i)
            for (size_t j = i + 1; j < parts.size() && !merged; ++j)
                if (parts[i].intersects(parts[j])) {
                    parts[i] = parts[i].united(parts[j]);
                    parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
    while (parts.size() > kMaxParts) {
        size_t bi = 0, bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j) {
                const long long growth = parts[i].united(parts[j]).area() - parts[i].area() - parts[j].area();
                if (growth < best) best = growth, bi = i, bj = j;
            }
        parts[bi] = parts[bi].united(parts[bj]);
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(bj));
        mergeParts();  // the union may meet others
    }
}

// A draw that cannot be cut and reaches into a part makes the part take it whole.
bool FrameCache::growOverInexact(const std::vector<DrawCommand>& frame) {
    bool grown = false;
    for (const DrawCommand& d : frame) {
        if (d.exact || d.reach.empty()) continue;
        for (PixelArea& p : plan_.parts)
            if (p.intersects(d.reach) && !p.contains(d.reach)) {
                p = p.united(d.reach);
                grown = true;
            }
    }
    return grown;
}

const FrameCache::Plan& FrameCache::plan(const std::vector<DrawCommand>& frame, uint64_t key,
                                         const PixelArea& output) {
    plan_.parts.clear();
    draws_.clear();
    for (const DrawCommand& d : frame)
        if (draws(d)) draws_.push_back(d);
    plan_.whole = !haveLast_ || key != key_;
    if (!plan_.whole) {
        // Lines the draws up with the frame before's, in order: a draw found a little further on there
        // passes over the ones before it, which are gone; one not found is new.
        size_t next = 0;
        for (const DrawCommand& d : draws_) {
            const size_t end = std::min(last_.size(), next + kLookAhead);
            size_t at = next;
            while (at < end && last_[at] != d) ++at;
            if (at == end) {
                mark(d.reach);
                continue;
            }
            for (; next < at; ++next) mark(last_[next].reach);
            next = at + 1;
        }
        for (; next < last_.size(); ++next) mark(last_[next].reach);
        mergeParts();
        while (growOverInexact(frame)) mergeParts();
        long long covered = 0;
        for (const PixelArea& p : plan_.parts) covered += p.area();
        plan_.whole = 10 * covered >= 9 * output.area();
        if (plan_.whole) plan_.parts.clear();
    }
    last_.swap(draws_);
    haveLast_ = true;
    key_ = key;
    return plan_;
}

namespace {

// What the first `count` draws cover, in design units, each counted whole (overlaps and clips included):
// a rough measure of what drawing them costs.
float coveredArea(const std::vector<DrawCommand>& frame, size_t count) {
    float area = 0;
    for (size_t i = 0; i < count; ++i) {
        const DrawCommand& d = frame[i];
        if (!draws(d)) continue;
        area +=
            std::fabs(d.world.a * d.world.d - d.world.b * d.world.c) * d.rect.size.width * d.rect.size.height;
    }
    return area;
}

}  // namespace

FrameCache::Lead FrameCache::lead(const std::vector<DrawCommand>& frame, uint64_t key, float frameArea) {
    if (key != key_) {
        invalidate();
        key_ = key;
    }
    Lead l;
    // What stayed the same since the frame before: worth keeping, as it may well stay.
    const auto differ = std::mismatch(frame.begin(), frame.end(), leadLast_.begin(), leadLast_.end());
    const size_t same = static_cast<size_t>(differ.first - frame.begin());
    if (!held_.empty() && held_.size() <= frame.size() &&
        std::equal(held_.begin(), held_.end(), frame.begin())) {
        l.reuse = held_.size();
        l.keep = std::max(l.reuse, same);
    } else if (same > 0 && coveredArea(frame, same) >= frameArea) {
        l.keep = same;  // the picture (if any) is out of date: made again from what stayed
    }
    held_.assign(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(l.keep));
    leadLast_.assign(frame.begin(), frame.end());
    return l;
}

void FrameCache::invalidate() {
    haveLast_ = false;
    last_.clear();
    held_.clear();
    leadLast_.clear();
}

}  // namespace engine
