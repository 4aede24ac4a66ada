#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/scene/Texture.h"

namespace engine {

// Draws a rectangle of a texture, centred on its position by default. A sprite without an image draws
// nothing and serves as a container.
class Sprite : public Node {
public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    static Sprite* createWithTexture(Texture* texture, const Rect& rect);
    ~Sprite() override;

    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    void draw(Renderer* renderer, const Affine& world, float opacity) override;

    Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

private:
    Texture* texture_ = nullptr;
    Rect rect_;
};

}  // namespace engine
