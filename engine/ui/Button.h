#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Texture;
}

namespace engine::ui {

// A push button: a normal image, one shown while pressed and one while disabled (each falls back to the
// normal image when absent). Its content size is the normal image's unless set. It acts through its
// touch listener on ENDED, which only a touch that ends inside it produces.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");
    ~Button() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    void loadTextureNormal(const std::string& file);
    void loadTexturePressed(const std::string& file);
    void loadTextureDisabled(const std::string& file);
    const std::string& getNormalFile() const { return files_[0]; }
    const std::string& getPressedFile() const { return files_[1]; }
    const std::string& getDisabledFile() const { return files_[2]; }
    // The file of the image shown now ("" when none).
    const std::string& getShownFile() const;

    void draw(Renderer* renderer, const Affine& world, float opacity) override;
    const char* kindName() const override { return "Button"; }

    Button();

private:
    int shownIndex() const;
    void load(int index, const std::string& file);

    std::string files_[3];
    Texture* textures_[3] = {nullptr, nullptr, nullptr};
};

}  // namespace engine::ui
