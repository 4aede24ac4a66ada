#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "engine/core/AspectFit.h"
#include "engine/core/Log.h"
#include "engine/render/FrameCache.h"

namespace engine {

namespace {

// What an engine texture keeps in its backend slot: the device copy and the renderer that made it, so
// either side can go first. Each renderer that draws the texture has its own, in a list from the slot:
// two renderers drawing the same scene (one that reuses its frames, one that draws each whole) do not
// take the slot from each other, which would cost each a new copy and its kept stretches every frame.
struct TextureHandle {
    SdlRenderer::Impl* owner;
    SDL_Texture* texture;
    TexturePixels* source;
    TextureHandle* next;
};

void releaseTextureHandle(void* p);

Uint8 alphaOf(float opacity) {
    float a = std::clamp(opacity, 0.0f, 1.0f) * 255.0f;
    return static_cast<Uint8>(std::lround(a));
}

}  // namespace

struct SdlRenderer::Impl {
    SDL_Surface* surface = nullptr;  // offscreen only
    SDL_Window* window = nullptr;    // window only
    SDL_Renderer* renderer = nullptr;
    Size design;
    bool keepFrames = false;
    bool software = false;
    int outW = 0, outH = 0;
    // Where the design area lies in the output: the largest rectangle of its shape, centred; the rest
    // (a fullscreen window's sides) keeps the clear colour.
    SDL_Rect viewport{0, 0, 0, 0};
    float sx = 1, sy = 1;
    std::vector<uint8_t> frame;  // a window's last frame, when kept
    int frameW = 0, frameH = 0;
    bool haveFrame = false;
    // A frame's draws are kept until it ends, when the cache says which parts of the frame before must be
    // drawn again: a still frame then costs nothing, and one in play only the parts that changed.
    Color clear;
    std::vector<DrawCommand> commands;
    FrameCache cache;
    // The picture that holds the frame before: offscreen, the surface itself; in a window, a texture to
    // draw into and show (any SDL renderer that can draw into textures, a browser's WebGL one too), since
    // a window's own buffer is undefined after it is shown.
    SDL_Texture* picture = nullptr;
    int pictureW = 0, pictureH = 0;
    bool reuseDrawing = true;
    size_t reused = 0;                     // of the last frame's draws, how many were not drawn again
    std::atomic<bool> pictureLost{false};  // set by SDL's event watch when the device dropped its textures
    bool reportedTextureFault = false;
    std::unordered_set<TextureHandle*> handles;
    ClipStack clips;
    // What draws may cover, in output pixels: the clip in force, else the whole frame.
    SDL_Rect bounds{0, 0, 0, 0};
    // The part of the frame being drawn again (the whole output when the frame is drawn whole), and what
    // draws may cover within it. Quads wholly outside it are not sent to SDL at all.
    SDL_Rect limit{0, 0, 0, 0};
    SDL_Rect drawBounds{0, 0, 0, 0};
    bool deviceClipOn = false;  // the clip SDL holds now, set only when it changes
    SDL_Rect deviceClip{0, 0, 0, 0};

    Impl() { scaled.reserve(kMaxScaled); }  // no allocation in a frame for a size seen the first time

    ~Impl() {
        for (TextureHandle* h : handles) {
            TexturePixels* source = h->source;
            if (source->backendHandle == h) {
                source->backendHandle = h->next;
            } else {
                auto* before = static_cast<TextureHandle*>(source->backendHandle);
                while (before->next != h) before = before->next;
                before->next = h->next;
            }
            if (!source->backendHandle) source->backendRelease = nullptr;
            SDL_DestroyTexture(h->texture);
            delete h;
        }
        handles.clear();
        for (Scaled& e : scaled)
            if (e.copy) SDL_DestroyTexture(e.copy);
        if (window) SDL_DelEventWatch(&Impl::watchDevice, this);
        if (picture) SDL_DestroyTexture(picture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }

    // `src`: the texels of a textured quad when they lie on the texel grid (a blit takes whole texels).
    void drawQuad(SDL_Texture* texture, const SDL_Vertex* v, const SDL_Rect* src) {
        static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
        if (outside(v)) return;
        if (!software) {
            SDL_RenderGeometry(renderer, texture, v, 4, kQuad, 6);
            return;
        }
        if ((!texture || src) && drawUpright(texture, v, src)) return;
        // SDL's software path turns a pair of triangles that forms a rectangle into a blit and then gets
        // flipped and quarter-turned quads wrong; one triangle at a time keeps it on the triangle path. That
        // path works in whole pixels and texels, so offscreen frames can be a texel off at region edges.
        static const int kFirst[3] = {0, 1, 2}, kSecond[3] = {0, 2, 3};
        SDL_RenderGeometry(renderer, texture, v, 4, kFirst, 3);
        SDL_RenderGeometry(renderer, texture, v, 4, kSecond, 3);
    }

    // A quad whose edges run along the pixel axes (any scale, mirrored or a quarter-turned) is drawn as
    // one rectangle. SDL's software triangles map texels wrongly along the diagonal of large quads over
    // large images (a full-screen background drawn one to one shows a bright seam) and across small
    // turned ones, and a rectangle is cheaper anyway.
    struct Upright {
        bool level = false, turned = false;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the pixel edges it covers
    };
    static Upright uprightOf(const SDL_Vertex* v) {
        auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        const SDL_FPoint &p0 = v[0].position, &p1 = v[1].position, &p2 = v[2].position, &p3 = v[3].position;
        Upright u;
        u.level = same(p0.y, p1.y) && same(p1.x, p2.x) && same(p2.y, p3.y) && same(p3.x, p0.x);
        u.turned = same(p0.x, p1.x) && same(p1.y, p2.y) && same(p2.x, p3.x) && same(p3.y, p0.y);
        // Edges round to the nearest pixel edge, so that neighbouring quads neither gap nor overlap.
        u.x0 = static_cast<int>(std::lround(std::min(p0.x, p2.x)));
        u.x1 = static_cast<int>(std::lround(std::max(p0.x, p2.x)));
        u.y0 = static_cast<int>(std::lround(std::min(p0.y, p2.y)));
        u.y1 = static_cast<int>(std::lround(std::max(p0.y, p2.y)));
        return u;
    }

    bool drawUpright(SDL_Texture* texture, const SDL_Vertex* v, const SDL_Rect* src) {
        const SDL_FPoint &p0 = v[0].position, &p1 = v[1].position, &p3 = v[3].position;
        const Upright u = uprightOf(v);
        const bool level = u.level;
        if (!u.level && !u.turned) return false;
        const int x0 = u.x0, x1 = u.x1, y0 = u.y0, y1 = u.y1;
        if (x1 <= x0 || y1 <= y0) return true;  // covers no pixel centre
        const SDL_Color& c = v[0].color;
        if (!texture) {
            const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
            if (c.a < 255 && surface && blendFill(dst, c)) return true;
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(renderer, &dst);
            return true;
        }
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        // The texture's rows run down and the quad's local y up: a quad the right way round has its first
        // corner at the bottom left. Mirrored either way, the blit flips.
        int flip = SDL_FLIP_NONE;
        if (level) {
            if (p1.x < p0.x) flip |= SDL_FLIP_HORIZONTAL;
            if (p3.y > p0.y) flip |= SDL_FLIP_VERTICAL;
            const SDL_Rect dst{x0, y0, x1 - x0, y1 - y0};
            if (flip == SDL_FLIP_NONE && src && (src->w != dst.w || src->h != dst.h) && within(dst, bounds))
                if (SDL_Texture* scaled = scaledCopy(texture, *src, dst.w, dst.h)) {
                    SDL_SetTextureColorMod(scaled, c.r, c.g, c.b);
                    SDL_SetTextureAlphaMod(scaled, c.a);
                    SDL_RenderCopy(renderer, scaled, nullptr, &dst);
                    return true;
                }
            SDL_RenderCopyEx(renderer, texture, src, &dst, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
            return true;
        }
        // A quarter-turn clockwise takes the image's right to down and its up to right; the rectangle
        // before the turn has the sides swapped and turns about a point that lands it on [x0, x1] x [y0, y1].
        if (p1.y < p0.y) flip |= SDL_FLIP_HORIZONTAL;
        if (p3.x < p0.x) flip |= SDL_FLIP_VERTICAL;
        const int side = x1 - x0;
        const SDL_Rect dst{x0, y0, y1 - y0, side};
        const SDL_Point centre{side / 2, side / 2};
        if (side % 2 == 0) {
            SDL_RenderCopyEx(renderer, texture, src, &dst, 90, &centre, static_cast<SDL_RendererFlip>(flip));
        } else {
            const SDL_FRect fdst{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(dst.w),
                                 static_cast<float>(side)};
            const SDL_FPoint fcentre{side / 2.0f, side / 2.0f};
            SDL_RenderCopyExF(renderer, texture, src, &fdst, 90, &fcentre,
                              static_cast<SDL_RendererFlip>(flip));
        }
        return true;
    }

    // A see-through fill straight into the offscreen frame. SDL blends such fills into an RGBA surface
    // one pixel at a time through its generic path, which made a dialog's dimmed backdrop cost as much
    // as the whole board. The same arithmetic as SDL's (the colour premultiplied, then
    // dst = dst * (255 - a) / 255 + colour, each division rounding down), two channels per lane.
    bool blendFill(const SDL_Rect& dst, const SDL_Color& c) {
        SDL_Rect r;
        if (!SDL_IntersectRect(&dst, &drawBounds, &r)) return true;
        if (SDL_MUSTLOCK(surface) || surface->format->BytesPerPixel != 4) return false;
        SDL_RenderFlush(renderer);  // what is queued lies below the fill
        const uint32_t a = c.a, inva = 255 - a;
        const uint32_t colour =
            SDL_MapRGBA(surface->format, static_cast<Uint8>(c.r * a / 255), static_cast<Uint8>(c.g * a / 255),
                        static_cast<Uint8>(c.b * a / 255), static_cast<Uint8>(a));
        constexpr uint32_t kLanes = 0x00FF00FF;
        // v / 255 for each 16-bit lane holding at most 255 * 255.
        auto div255 = [](uint32_t v) { return ((v + 0x00010001u + ((v >> 8) & kLanes)) >> 8) & kLanes; };
        for (int y = r.y; y < r.y + r.h; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                    static_cast<size_t>(y) * surface->pitch) +
                        r.x;
            for (int x = 0; x < r.w; ++x) {
                const uint32_t p = row[x];
                row[x] = (div255((p & kLanes) * inva) | (div255(((p >> 8) & kLanes) * inva) << 8)) + colour;
            }
        }
        return true;
    }

    bool outside(const SDL_Vertex* v) const {
        const SDL_Rect& b = drawBounds;
        if (b.w <= 0 || b.h <= 0) return true;
        float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
        for (int i = 1; i < 4; ++i) {
            x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
            y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
        }
        return x1 <= static_cast<float>(b.x) || x0 >= static_cast<float>(b.x + b.w) ||
               y1 <= static_cast<float>(b.y) || y0 >= static_cast<float>(b.y + b.h);
    }

    // Puts the clip in force into SDL: the design rectangle (y up) to output pixels (y down), its edges
    // rounded as quad edges are, so that a clip along a quad's edge neither cuts a pixel off nor lets one
    // more through. Without a clip, draws still stay inside the viewport.
    void applyClip() {
        bounds = clipBounds();
        if (!SDL_IntersectRect(&bounds, &limit, &drawBounds)) drawBounds = SDL_Rect{0, 0, 0, 0};
        // Nothing to draw into: every quad is outside, and SDL's clip is left as it is.
        if (drawBounds.w <= 0 || drawBounds.h <= 0) return;
        if (drawBounds.x == 0 && drawBounds.y == 0 && drawBounds.w == outW && drawBounds.h == outH) {
            if (deviceClipOn) SDL_RenderSetClipRect(renderer, nullptr);
            deviceClipOn = false;
            return;
        }
        if (deviceClipOn && SDL_RectEquals(&drawBounds, &deviceClip)) return;
        deviceClip = drawBounds;
        deviceClipOn = true;
        SDL_RenderSetClipRect(renderer, &deviceClip);
    }

    // The clip in force (the viewport when there is none) in output pixels.
    SDL_Rect clipBounds() const {
        if (clips.empty()) return viewport;
        const Rect& r = clips.top();
        auto px = [](float v, int limit) {
            return static_cast<int>(std::clamp(std::lround(v), 0L, static_cast<long>(limit)));
        };
        const int x0 = px(r.getMinX() * sx, viewport.w), x1 = px(r.getMaxX() * sx, viewport.w);
        const int y0 = px(static_cast<float>(viewport.h) - r.getMaxY() * sy, viewport.h),
                  y1 = px(static_cast<float>(viewport.h) - r.getMinY() * sy, viewport.h);
        return SDL_Rect{viewport.x + x0, viewport.y + y0, x1 - x0, y1 - y0};
    }

    void start() {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info;
        software = SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }

    SDL_FPoint toPixels(const Affine& t, float x, float y) const {
        Vec2 p = t.apply(Vec2(x, y));
        return SDL_FPoint{static_cast<float>(viewport.x) + p.x * sx,
                          static_cast<float>(viewport.y + viewport.h) - p.y * sy};
    }

    // SDL's software renderer blends a region drawn at another size by stretching it into a surface it
    // makes and frees for every draw, then blitting that: a board's pieces, all drawn a little smaller than
    // their images, cost about twice what they would one to one. A region drawn at the same size again is
    // kept stretched (by SDL's same stretch, into the same format), so that each draw is SDL's last step
    // only, with the same pixels. Not where the clip cuts the quad: SDL then stretches only the part that
    // shows, which samples differently. A size seen once (an animation's passing scale) is drawn as
    // before, and sizes not drawn for a while are let go.
    struct ScaledKey {
        SDL_Texture* texture;
        int x, y, w, h, dstW, dstH;
        bool operator==(const ScaledKey& o) const {
            return texture == o.texture && x == o.x && y == o.y && w == o.w && h == o.h && dstW == o.dstW &&
                   dstH == o.dstH;
        }
    };
    struct Scaled {
        ScaledKey key;
        SDL_Texture* copy;  // nullptr while seen only once
        unsigned lastFrame;
    };
    static constexpr size_t kMaxScaled = 256;
    static constexpr unsigned kScaledFrames = 120;  // let go after this many frames unused
    std::vector<Scaled> scaled;
    unsigned frameCount = 0;

    static bool within(const SDL_Rect& r, const SDL_Rect& outer) {
        return r.x >= outer.x && r.y >= outer.y && r.x + r.w <= outer.x + outer.w &&
               r.y + r.h <= outer.y + outer.h;
    }

    std::vector<Scaled>::iterator findScaled(SDL_Texture* texture, const SDL_Rect& src, int dstW, int dstH) {
        const ScaledKey key{texture, src.x, src.y, src.w, src.h, dstW, dstH};
        return std::find_if(scaled.begin(), scaled.end(), [&key](const Scaled& e) { return e.key == key; });
    }

    SDL_Texture* scaledCopy(SDL_Texture* texture, const SDL_Rect& src, int dstW, int dstH) {
        if (!software || !reuseDrawing) return nullptr;
        const ScaledKey key{texture, src.x, src.y, src.w, src.h, dstW, dstH};
        auto it = findScaled(texture, src, dstW, dstH);
        if (it == scaled.end()) {
            if (scaled.size() < kMaxScaled) scaled.push_back({key, nullptr, frameCount});
            return nullptr;
        }
        it->lastFrame = frameCount;
        if (it->copy) return it->copy;
        // SDL stretches into the image's own format (our device copies' one), so the blit is the one it
        // makes.
        SDL_Texture* copy =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, dstW, dstH);
        if (!copy) return nullptr;
        SDL_Texture* target = SDL_GetRenderTarget(renderer);
        Uint8 r, g, b, a;
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        SDL_SetRenderTarget(renderer, copy);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_RenderCopy(renderer, texture, &src, nullptr);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        SDL_SetRenderTarget(renderer, target);
        forgetDeviceClip();
        applyClip();
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
        it->copy = copy;
        return copy;
    }

    // Sizes not drawn for a while, and all those of a texture that goes, are let go.
    void dropScaled(SDL_Texture* of) {
        scaled.erase(std::remove_if(scaled.begin(), scaled.end(),
                                    [this, of](const Scaled& e) {
                                        const bool old = of ? e.key.texture == of
                                                            : frameCount - e.lastFrame > kScaledFrames;
                                        if (old && e.copy) SDL_DestroyTexture(e.copy);
                                        return old;
                                    }),
                     scaled.end());
    }

    // A device whose textures were lost (a window's GPU reset) leaves the picture's content undefined.
    static int SDLCALL watchDevice(void* self, SDL_Event* event) {
        if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET)
            static_cast<Impl*>(self)->pictureLost = true;
        return 0;
    }

    // After a change of the target SDL draws into, whose clip SDL keeps apart.
    void forgetDeviceClip() {
        SDL_RenderSetClipRect(renderer, nullptr);
        deviceClipOn = false;
    }

    void clearOutput() {
        SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(renderer);
    }

    // Draws the frame's commands [from, to) into what `limit` bounds, the clips of the frame taken as they
    // come (those pushed before `from` in force); with `part`, only the draws that reach into it.
    void run(const PixelArea* part, size_t from = 0, size_t to = SIZE_MAX) {
        clips.clear();
        for (size_t i = 0; i < from; ++i) {
            if (commands[i].kind == DrawCommand::Kind::PushClip) clips.push(commands[i].rect);
            if (commands[i].kind == DrawCommand::Kind::PopClip) clips.pop();
        }
        applyClip();
        to = std::min(to, commands.size());
        for (size_t i = from; i < to; ++i) {
            const DrawCommand& d = commands[i];
            switch (d.kind) {
                case DrawCommand::Kind::Texture:
                    if (!part || d.reach.intersects(*part)) drawTextured(d);
                    break;
                case DrawCommand::Kind::Fill:
                    if (!part || d.reach.intersects(*part)) drawFill(d);
                    break;
                case DrawCommand::Kind::PushClip:
                    clips.push(d.rect);
                    applyClip();
                    break;
                case DrawCommand::Kind::PopClip:
                    clips.pop();
                    applyClip();
                    break;
            }
        }
    }

    // The quad's corners as SDL draws them; a textured quad also its texels, whole when they lie on the
    // texel grid (a blit takes whole texels).
    void quadOf(const DrawCommand& d, SDL_Vertex* v, SDL_Rect& texels, bool& whole) const {
        const SDL_Color c{d.color.r, d.color.g, d.color.b, alphaOf(d.opacity)};
        const Rect& r = d.rect;
        const float w = r.size.width, h = r.size.height;
        float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        if (d.kind == DrawCommand::Kind::Texture) {
            const float tw = static_cast<float>(d.texture->getWidth()),
                        th = static_cast<float>(d.texture->getHeight());
            u0 = r.getMinX() / tw, u1 = r.getMaxX() / tw;
            v0 = r.getMinY() / th, v1 = r.getMaxY() / th;  // v0 is the top row of the region
        }
        // Local y runs up, image rows run down: the quad's bottom edge takes the region's last row.
        v[0] = {toPixels(d.world, 0, 0), c, {u0, v1}};
        v[1] = {toPixels(d.world, w, 0), c, {u1, v1}};
        v[2] = {toPixels(d.world, w, h), c, {u1, v0}};
        v[3] = {toPixels(d.world, 0, h), c, {u0, v0}};
        texels = SDL_Rect{static_cast<int>(r.getMinX()), static_cast<int>(r.getMinY()), static_cast<int>(w),
                          static_cast<int>(h)};
        whole = texels.x == r.getMinX() && texels.y == r.getMinY() && texels.w == w && texels.h == h;
    }

    void drawTextured(const DrawCommand& d) {
        SDL_Texture* t = deviceTexture(d.texture);
        if (!t) return;
        SDL_Vertex v[4];
        SDL_Rect texels;
        bool whole = false;
        quadOf(d, v, texels, whole);
        drawQuad(t, v, whole ? &texels : nullptr);
    }

    void drawFill(const DrawCommand& d) {
        SDL_Vertex v[4];
        SDL_Rect texels;
        bool whole = false;
        quadOf(d, v, texels, whole);
        drawQuad(nullptr, v, nullptr);
    }

    // Fills in each draw's reach and whether it is exact (see DrawCommand), as drawQuad will draw it on the
    // software path, the only one that draws a frame in parts.
    void measure() {
        clips.clear();
        SDL_Rect b = clipBounds();
        for (DrawCommand& d : commands) {
            if (d.kind == DrawCommand::Kind::PushClip || d.kind == DrawCommand::Kind::PopClip) {
                if (d.kind == DrawCommand::Kind::PushClip)
                    clips.push(d.rect);
                else
                    clips.pop();
                b = clipBounds();
                d.reach = PixelArea{};
                d.exact = true;
                continue;
            }
            SDL_Vertex v[4];
            SDL_Rect texels;
            bool whole = false;
            quadOf(d, v, texels, whole);
            float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
            for (int i = 1; i < 4; ++i) {
                x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
                y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
            }
            // A pixel beyond the corners either way: edges round, and SDL's triangles and turned copies
            // place pixels by their own rounding.
            auto edge = [](float f, int by) {
                return static_cast<int>(std::clamp(std::floor(f), -1e6f, 1e6f)) + by;
            };
            PixelArea box{edge(x0, -2), edge(y0, -2), edge(x1, 3), edge(y1, 3)};
            d.form = DrawCommand::Form{};
            const Upright u = uprightOf(v);
            if ((u.level || u.turned) && (d.kind == DrawCommand::Kind::Fill || whole)) {
                // drawUpright's: all it draws follows from these.
                const SDL_FPoint &p0 = v[0].position, &p1 = v[1].position, &p3 = v[3].position;
                DrawCommand::Form& f = d.form;
                if (d.kind == DrawCommand::Kind::Fill) {
                    f.way = 1;
                } else if (u.level) {
                    f.way = static_cast<uint8_t>(2 + (p1.x < p0.x ? 1 : 0) + (p3.y > p0.y ? 2 : 0));
                    f.from = PixelArea{texels.x, texels.y, texels.x + texels.w, texels.y + texels.h};
                } else {
                    f.way = static_cast<uint8_t>(6 + (p1.y < p0.y ? 1 : 0) + (p3.x < p0.x ? 2 : 0));
                    f.from = PixelArea{texels.x, texels.y, texels.x + texels.w, texels.y + texels.h};
                }
                f.r = d.color.r, f.g = d.color.g, f.b = d.color.b, f.a = alphaOf(d.opacity);
                f.to = PixelArea{u.x0, u.y0, u.x1, u.y1};
                box = PixelArea{u.x0 - 2, u.y0 - 2, u.x1 + 2, u.y1 + 2};
            }
            d.reach = box.intersected(PixelArea{b.x, b.y, b.x + b.w, b.y + b.h});
            d.exact = exactOnSoftware(d, u, v, whole ? &texels : nullptr, b);
        }
    }

    // Which of drawQuad's software paths cut a quad to the clip without changing the pixels they keep:
    // fills and one-to-one copies. Stretches, flips, turns and triangles work out the part they keep
    // from the clip.
    bool exactOnSoftware(const DrawCommand& d, const Upright& u, const SDL_Vertex* v, const SDL_Rect* src,
                         const SDL_Rect& b) {
        if (!u.level && !u.turned) return false;
        if (d.kind == DrawCommand::Kind::Fill) return true;
        if (!src || !u.level) return false;
        const SDL_FPoint &p0 = v[0].position, &p1 = v[1].position, &p3 = v[3].position;
        if (p1.x < p0.x || p3.y > p0.y) return false;  // flipped
        const SDL_Rect dst{u.x0, u.y0, u.x1 - u.x0, u.y1 - u.y0};
        if (src->w == dst.w && src->h == dst.h) return true;
        // A stretch kept at its size is copied one to one.
        if (!within(dst, b)) return false;
        SDL_Texture* t = deviceTexture(d.texture);
        if (!t) return true;  // not drawn at all
        auto it = findScaled(t, *src, dst.w, dst.h);
        return it != scaled.end() && it->copy;
    }

    // Everything but the draws that the picture stands for: the clear colour and the output's shape.
    uint64_t pictureKey() const {
        return (static_cast<uint64_t>(clear.r) << 56) | (static_cast<uint64_t>(clear.g) << 48) |
               (static_cast<uint64_t>(clear.b) << 40) | (static_cast<uint64_t>(clear.a) << 32) |
               (static_cast<uint64_t>(outW & 0xFFFF) << 16) | static_cast<uint64_t>(outH & 0xFFFF);
    }

    // A window's picture texture of the output's size; false where SDL cannot draw into textures.
    bool havePicture() {
        if (surface) return !SDL_MUSTLOCK(surface);
        if (picture && pictureW == outW && pictureH == outH) return true;
        if (picture) SDL_DestroyTexture(picture);
        picture = nullptr;
        cache.invalidate();
        if (!SDL_RenderTargetSupported(renderer) || outW <= 0 || outH <= 0) return false;
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outW, outH);
        if (!picture) return false;
        // Copied one to one over the whole output, replacing what is there.
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
        pictureW = outW, pictureH = outH;
        return true;
    }

    // On a GPU a piece breathing by less than a pixel changes its pixels, and drawing the changed parts
    // into the picture and showing it costs more than the draws themselves (measured on Mesa's software
    // GL): the picture holds only the leading draws that frames in a row share, and the rest of each
    // frame is drawn straight over its copy in the window.
    void drawFromLeadingRun() {
        const FrameCache::Lead l = cache.lead(commands, pictureKey(), design.width * design.height);
        limit = SDL_Rect{0, 0, outW, outH};
        if (l.keep > l.reuse) {
            SDL_SetRenderTarget(renderer, picture);
            forgetDeviceClip();
            if (l.reuse == 0) clearOutput();
            run(nullptr, l.reuse, l.keep);
            SDL_SetRenderTarget(renderer, nullptr);
            forgetDeviceClip();
        }
        const size_t from = std::max(l.reuse, l.keep);
        if (from > 0) {
            if (deviceClipOn) forgetDeviceClip();
            SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        } else {
            clearOutput();
        }
        run(nullptr, from);
        reused = static_cast<size_t>(std::count_if(
            commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(l.reuse),
            [](const DrawCommand& d) {
                return d.kind == DrawCommand::Kind::Texture || d.kind == DrawCommand::Kind::Fill;
            }));
        SDL_RenderFlush(renderer);
    }

    void drawFrame() {
        if (++frameCount % kScaledFrames == 0) dropScaled(nullptr);
        if (pictureLost.exchange(false)) cache.invalidate();
        const SDL_Rect output{0, 0, outW, outH};
        const bool keep = reuseDrawing && havePicture();
        if (keep && !software) {
            drawFromLeadingRun();
            return;
        }
        const FrameCache::Plan* p = nullptr;
        if (keep) {
            measure();
            p = &cache.plan(commands, pictureKey(), PixelArea{0, 0, outW, outH});
        } else {
            cache.invalidate();
        }
        const bool intoPicture = picture && keep;
        if (intoPicture) {
            SDL_SetRenderTarget(renderer, picture);
            forgetDeviceClip();
        }
        reused = 0;
        if (!p || p->whole) {
            limit = output;
            clearOutput();
            run(nullptr);
        } else {
            for (const PixelArea& part : p->parts) {
                limit = SDL_Rect{part.x0, part.y0, part.x1 - part.x0, part.y1 - part.y0};
                if (!SDL_IntersectRect(&limit, &output, &limit)) continue;
                // From the clear, as the whole frame starts.
                forgetDeviceClip();
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
                SDL_RenderFillRect(renderer, &limit);
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                run(&part);
            }
            for (const DrawCommand& d : commands)
                if ((d.kind == DrawCommand::Kind::Texture || d.kind == DrawCommand::Kind::Fill) &&
                    std::none_of(p->parts.begin(), p->parts.end(),
                                 [&d](const PixelArea& part) { return d.reach.intersects(part); }))
                    ++reused;
            limit = output;
        }
        if (intoPicture) {
            SDL_SetRenderTarget(renderer, nullptr);
            forgetDeviceClip();
            SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        }
        SDL_RenderFlush(renderer);
    }

    // The device copy of an engine texture, made on first use.
    SDL_Texture* deviceTexture(const TexturePixels* source) {
        auto* tex = const_cast<TexturePixels*>(source);  // the backend slot is the renderer's to fill
        if (tex->backendRelease == &releaseTextureHandle) {
            for (auto* h = static_cast<TextureHandle*>(tex->backendHandle); h; h = h->next)
                if (h->owner == this) return h->texture;
        } else if (tex->backendRelease && tex->backendHandle) {
            // Made by another kind of backend: this one takes the slot over.
            tex->backendRelease(tex->backendHandle);
            tex->backendHandle = nullptr;
            tex->backendRelease = nullptr;
        }

        // An image whose data would not decode has no pixels (and was reported when decoding).
        if (tex->pixels().empty()) return nullptr;
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                           tex->getWidth(), tex->getHeight());
        if (!t || SDL_UpdateTexture(t, nullptr, tex->pixels().data(), tex->getWidth() * 4) != 0) {
            if (!reportedTextureFault)
                log("renderer: cannot make a %dx%d texture (%s)", tex->getWidth(), tex->getHeight(),
                    SDL_GetError());
            reportedTextureFault = true;
            if (t) SDL_DestroyTexture(t);
            return nullptr;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        auto* h = new TextureHandle{this, t, tex, static_cast<TextureHandle*>(tex->backendHandle)};
        handles.insert(h);
        tex->backendHandle = h;
        tex->backendRelease = &releaseTextureHandle;
        tex->releasePixels();
        return t;
    }
};

namespace {

// The texture goes: every renderer's copy of it goes too.
void releaseTextureHandle(void* p) {
    for (auto* h = static_cast<TextureHandle*>(p); h;) {
        TextureHandle* next = h->next;
        h->owner->handles.erase(h);
        h->owner->dropScaled(h->texture);
        SDL_DestroyTexture(h->texture);
        delete h;
        h = next;
    }
}

}  // namespace

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlRenderer::~SdlRenderer() = default;

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int width, int height, const Size& design) {
    auto impl = std::make_unique<Impl>();
    impl->design = design;
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (impl->surface) impl->renderer = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->renderer) {
        log("renderer: cannot make a %dx%d offscreen frame (%s)", width, height, SDL_GetError());
        return nullptr;
    }
    impl->start();
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, const Size& design) {
    auto impl = std::make_unique<Impl>();
    impl->design = design;
    impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!impl->renderer) impl->renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) {
        log("renderer: cannot draw into the window (%s)", SDL_GetError());
        return nullptr;
    }
    impl->window = window;
    SDL_AddEventWatch(&Impl::watchDevice, impl.get());
    impl->start();
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

void SdlRenderer::setKeepFrames(bool keep) {
    impl_->keepFrames = keep;
}

void SdlRenderer::setReuseDrawing(bool reuse) {
    impl_->reuseDrawing = reuse;
}

const char* SdlRenderer::backendName() const {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(impl_->renderer, &info) == 0 && info.name ? info.name : "unknown";
}

size_t SdlRenderer::drawsFromPicture() const {
    return impl_->reused;
}

bool SdlRenderer::isAccelerated() const {
    return !impl_->software;
}

void SdlRenderer::beginFrame(const Color& clear) {
    Impl& s = *impl_;
    SDL_GetRendererOutputSize(s.renderer, &s.outW, &s.outH);
    const Rect view = fitAspect(Size(static_cast<float>(s.outW), static_cast<float>(s.outH)), s.design);
    s.viewport = SDL_Rect{static_cast<int>(view.origin.x), static_cast<int>(view.origin.y),
                          static_cast<int>(view.size.width), static_cast<int>(view.size.height)};
    s.sx = s.design.width > 0 ? view.size.width / s.design.width : 1.0f;
    s.sy = s.design.height > 0 ? view.size.height / s.design.height : 1.0f;
    s.clear = clear;
    s.commands.clear();  // the capacity stays: frames after the first do not allocate
}

void SdlRenderer::pushClip(const Rect& rect) {
    DrawCommand d;
    d.kind = DrawCommand::Kind::PushClip;
    d.rect = rect;
    impl_->commands.push_back(d);
}

void SdlRenderer::popClip() {
    DrawCommand d;
    d.kind = DrawCommand::Kind::PopClip;
    impl_->commands.push_back(d);
}

void SdlRenderer::drawTexture(const TexturePixels* texture, const Rect& src, const Affine& world,
                              float opacity, const Color& tint) {
    if (!texture || src.size.width <= 0 || src.size.height <= 0 || alphaOf(opacity) == 0) return;
    DrawCommand d;
    d.kind = DrawCommand::Kind::Texture;
    d.texture = texture;
    d.textureSerial = texture->serial();
    d.rect = src;
    d.world = world;
    d.opacity = opacity;
    d.color = tint;
    impl_->commands.push_back(d);
}

void SdlRenderer::fillRect(const Affine& world, const Size& size, const Color& color, float opacity) {
    if (size.width <= 0 || size.height <= 0 || alphaOf(opacity) == 0) return;
    DrawCommand d;
    d.kind = DrawCommand::Kind::Fill;
    d.rect = Rect(0, 0, size.width, size.height);
    d.world = world;
    d.opacity = opacity;
    d.color = color;
    impl_->commands.push_back(d);
}

void SdlRenderer::endFrame() {
    Impl& s = *impl_;
    s.drawFrame();
    if (s.surface) {
        s.haveFrame = true;  // read from the surface when asked for
        return;
    }
    if (s.keepFrames) {
        s.frameW = s.outW, s.frameH = s.outH;
        s.frame.resize(static_cast<size_t>(s.frameW) * s.frameH * 4);
        s.haveFrame = SDL_RenderReadPixels(s.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s.frame.data(),
                                           s.frameW * 4) == 0;
    }
    SDL_RenderPresent(s.renderer);
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    Impl& s = *impl_;
    if (!s.haveFrame) return false;
    if (s.surface) {
        // The surface holds the last frame until the next one ends.
        width = s.surface->w, height = s.surface->h;
        rgba.resize(static_cast<size_t>(width) * height * 4);
        const bool lock = SDL_MUSTLOCK(s.surface);
        if (lock) SDL_LockSurface(s.surface);
        const auto* pixels = static_cast<const uint8_t*>(s.surface->pixels);
        for (int y = 0; y < height; ++y)
            std::memcpy(&rgba[static_cast<size_t>(y) * width * 4],
                        pixels + static_cast<size_t>(y) * s.surface->pitch, static_cast<size_t>(width) * 4);
        if (lock) SDL_UnlockSurface(s.surface);
        return true;
    }
    rgba = s.frame;
    width = s.frameW;
    height = s.frameH;
    return true;
}

}  // namespace engine
