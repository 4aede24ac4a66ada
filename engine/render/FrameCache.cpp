#include "engine/render/FrameCache.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool DrawCommand::operator==(const DrawCommand& o) const {
    return kind == o.kind && texture == o.texture && textureSerial == o.textureSerial &&
           rect.origin == o.rect.origin && rect.size == o.rect.size && world.a == o.world.a &&
           world.b == o.world.b && world.c == o.world.c && world.d == o.world.d && world.tx == o.world.tx &&
           world.ty == o.world.ty && opacity == o.opacity && color == o.color;
}

namespace {

size_t commonPrefix(const std::vector<DrawCommand>& a, const std::vector<DrawCommand>& b) {
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// What the first `count` draws cover, in design units, each counted whole (overlaps and clips included):
// a rough measure of what drawing them costs.
float coveredArea(const std::vector<DrawCommand>& frame, size_t count) {
    float area = 0;
    for (size_t i = 0; i < count; ++i) {
        const DrawCommand& d = frame[i];
        if (d.kind != DrawCommand::Kind::Texture && d.kind != DrawCommand::Kind::Fill) continue;
        area +=
            std::fabs(d.world.a * d.world.d - d.world.b * d.world.c) * d.rect.size.width * d.rect.size.height;
    }
    return area;
}

}  // namespace

FrameCache::Plan FrameCache::plan(const std::vector<DrawCommand>& frame, uint64_t key, float frameArea) {
    if (key != key_) {
        invalidate();
        key_ = key;
    }
    Plan p;
    // What stayed the same since the frame before: worth keeping, as it may well stay.
    const size_t same = commonPrefix(frame, last_);
    if (!held_.empty() && held_.size() <= frame.size() &&
        std::equal(held_.begin(), held_.end(), frame.begin())) {
        p.reuse = held_.size();
        p.keep = std::max(p.reuse, same);
    } else if (same > 0 && coveredArea(frame, same) >= frameArea) {
        p.keep = same;  // the picture (if any) is out of date: made again from what stayed
    }
    held_.assign(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(p.keep));
    last_.assign(frame.begin(), frame.end());
    return p;
}

void FrameCache::invalidate() {
    held_.clear();
    last_.clear();
}

}  // namespace engine
