#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Affine.h"
#include "engine/core/Types.h"

namespace engine {

class TexturePixels;

// A rectangle of output pixels, [x0, x1) x [y0, y1), y down.
struct PixelArea {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool intersects(const PixelArea& o) const {
        return !empty() && !o.empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    bool contains(const PixelArea& o) const {
        return o.empty() || (x0 <= o.x0 && y0 <= o.y0 && o.x1 <= x1 && o.y1 <= y1);
    }
    PixelArea united(const PixelArea& o) const;
    PixelArea intersected(const PixelArea& o) const;
    bool operator==(const PixelArea& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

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
    // Filled in by the backend before it plans the frame. `reach`: every output pixel the draw may change,
    // inside the clips in force (so that the same draw under another clip differs); empty for a clip and
    // for a draw that shows nowhere. `exact`: drawn under a smaller clip, the draw changes only which of
    // its pixels it writes, not their values (a plain copy or fill, unlike a stretch that samples the
    // part it keeps anew). Not compared: whether a draw is exact says how it is drawn, not what it shows.
    PixelArea reach;
    bool exact = false;
    // When the backend's pixels depend on nothing but whole output pixels, whole texels and colour
    // bytes (way != 0, a code of the backend's for how it draws), those: two draws of the same form are
    // the same draw, whatever their transforms were (a node scaled by less than a pixel, a breathing
    // piece between two sizes). Else (way 0) the draw as it was asked is compared.
    struct Form {
        uint8_t way = 0;
        uint8_t r = 0, g = 0, b = 0, a = 0;
        PixelArea to, from;  // output pixels and texels
        bool operator==(const Form& o) const {
            return way == o.way && r == o.r && g == o.g && b == o.b && a == o.a && to == o.to &&
                   from == o.from;
        }
    } form;

    bool operator==(const DrawCommand& o) const;
    bool operator!=(const DrawCommand& o) const { return !(*this == o); }
};

// Decides which parts of a frame must be drawn again when the output still holds the frame before. The
// two frames' draws are lined up in order; a draw that is in only one of them (a node moved, shown,
// hidden, tinted, faded, given another image, a child added or taken away) marks what it reaches. Every
// other pixel is covered by the same draws in the same order in both frames, so it is already right.
// Each part is then drawn again from the clear colour with every draw that reaches it, cut to it: a draw
// that is not exact is never cut, the part grows to take it whole. Which draws go into a frame stays
// the caller's; this needs nothing of a backend.
class FrameCache {
public:
    struct Plan {
        bool whole = true;             // draw the frame whole, from the clear
        std::vector<PixelArea> parts;  // else only these (none: the frame is the one before)
    };
    // `key` stands for everything else in the output (the clear colour, its size): another key means the
    // frame is drawn whole. So is one whose parts would cover nine tenths of `output` or more, where
    // drawing them costs about as much as the whole.
    const Plan& plan(const std::vector<DrawCommand>& frame, uint64_t key, const PixelArea& output);
    // The other form, for a backend where drawing the changed parts again costs more than the draws
    // (a GPU, where a piece breathing by less than a pixel changes its pixels): a picture kept of the
    // leading draws that two frames in a row had in common (the background, the board's tiles, whatever
    // comes before the first draw that moved), which a frame that begins with the same draws starts
    // from, drawing only the rest. `frameArea` is the frame's design area: a picture is first made only
    // when its draws cover at least that much, since showing it costs about a full-frame copy.
    struct Lead {
        size_t reuse = 0;  // start from the picture, which holds the first `reuse` draws (0: from the clear)
        size_t keep = 0;   // afterwards the picture holds the first `keep` draws (>= reuse; 0: no picture)
    };
    Lead lead(const std::vector<DrawCommand>& frame, uint64_t key, float frameArea);
    size_t held() const { return held_.size(); }
    // The output no longer holds the last frame, nor the picture its leading draws (its backend lost
    // it, or drew something else).
    void invalidate();

private:
    void mark(const PixelArea& a);
    void mergeParts();
    bool growOverInexact(const std::vector<DrawCommand>& frame);

    Plan plan_;
    std::vector<DrawCommand> last_;  // the frame before, draws only
    std::vector<DrawCommand> draws_;
    std::vector<DrawCommand> held_;      // lead: the draws the picture holds
    std::vector<DrawCommand> leadLast_;  // lead: the frame before, clips included
    bool haveLast_ = false;
    uint64_t key_ = 0;
};

}  // namespace engine
