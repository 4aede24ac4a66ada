#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Renderer.h"

// A renderer that draws nothing and remembers every call, in order.
class RecordingRenderer : public engine::Renderer {
public:
    // Every call in order: 'q' a quad, 'f' a fill, '[' a pushed clip (with its rectangle), ']' a pop.
    struct Op {
        char kind;
        engine::Rect clip;
    };
    std::vector<Op> ops;
    struct Quad {
        const engine::TexturePixels* texture;
        engine::Rect src;
        engine::Affine world;
        float opacity;
    };
    struct Fill {
        engine::Size size;
        engine::Color color;
        float opacity;
    };
    std::vector<Quad> quads;
    std::vector<Fill> fills;

    void beginFrame(const engine::Color&) override {}
    void drawTexture(const engine::TexturePixels* texture, const engine::Rect& src,
                     const engine::Affine& world, float opacity, const engine::Color&) override {
        quads.push_back({texture, src, world, opacity});
        ops.push_back({'q', {}});
    }
    void fillRect(const engine::Affine&, const engine::Size& size, const engine::Color& color,
                  float opacity) override {
        fills.push_back({size, color, opacity});
        ops.push_back({'f', {}});
    }
    void pushClip(const engine::Rect& rect) override { ops.push_back({'[', rect}); }
    void popClip() override { ops.push_back({']', {}}); }
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};
