#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Affine.h"
#include "engine/core/Types.h"

namespace engine {

class TexturePixels;

// One call a renderer was asked for in a frame, as it was asked: enough to tell whether two frames drew
// the same thing, without looking at the scene graph that made them.
struct DrawCommand {
    enum class Kind : uint8_t { Texture, Fill, PushClip, PopClip };
    Kind kind = Kind::Fill;
    const TexturePixels* texture = nullptr;  // compared, never read: it may be gone by the next frame
    uint64_t textureSerial = 0;              // tells a texture from a later one at the same address
    Rect rect;                               // a quad's texels, a fill's size, a clip's rectangle
    Affine world;
    float opacity = 0;
    Color color;

    bool operator==(const DrawCommand& o) const;
    bool operator!=(const DrawCommand& o) const { return !(*this == o); }
};

// Decides how much of a frame can come from a picture kept of an earlier one. The picture holds the
// leading draws that two frames in a row had in common (the still background, the board's tiles and
// whatever else comes before the first draw that moved): frames that begin with the same draws start from
// it and draw only the rest. Any change in what those draws were (a node moved, shown, hidden, tinted,
// faded, given another image, a child added or taken away) makes them differ, and the picture is made
// again. Which draws go into a frame stays the caller's; this needs nothing of a backend.
class FrameCache {
public:
    struct Plan {
        size_t reuse = 0;  // start from the picture, which holds the first `reuse` draws (0: from the clear)
        size_t keep = 0;   // afterwards the picture holds the first `keep` draws (>= reuse; 0: no picture)
    };
    // `key` stands for everything else in the picture (the clear colour, the output's size): another key
    // drops it. `frameArea` is the design area of the frame: a picture is first made only when its draws
    // cover at least that much, since showing it costs about a full-frame copy.
    Plan plan(const std::vector<DrawCommand>& frame, uint64_t key, float frameArea);
    // The picture can no longer be trusted (its backend lost it, or could not make it).
    void invalidate();
    size_t held() const { return held_.size(); }

private:
    std::vector<DrawCommand> held_;  // the draws the picture holds
    std::vector<DrawCommand> last_;  // the frame before
    uint64_t key_ = 0;
};

}  // namespace engine
