#pragma once

#include "engine/scene/Node.h"
#include "engine/scene/NodeHooks.h"

namespace engine {

// The root of a drawn tree; its content size is the visible size.
class Scene : public Node {
public:
    static Scene* create() { return createAndInit<Scene>(); }
    bool init() override {
        setContentSize(nodehooks::visibleSize());
        return true;
    }
};

// A full-screen node that holds a screen or a part of one.
class Layer : public Node {
public:
    static Layer* create() { return createAndInit<Layer>(); }
    bool init() override {
        setContentSize(nodehooks::visibleSize());
        return true;
    }
};

// A layer filled with one colour.
class LayerColor : public Layer {
public:
    static LayerColor* create(const Color& color) {
        return create(color, nodehooks::visibleSize().width, nodehooks::visibleSize().height);
    }
    static LayerColor* create(const Color& color, float width, float height) {
        LayerColor* layer = createAndInit<LayerColor>();
        if (layer) {
            layer->setColor(color);
            layer->setOpacity(color.a);
            layer->setContentSize(Size(width, height));
        }
        return layer;
    }
    void draw(Renderer* renderer, const Affine& world, float opacity) override;
};

}  // namespace engine
