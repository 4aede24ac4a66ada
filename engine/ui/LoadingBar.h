#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Texture;
}

namespace engine::ui {

// A progress bar: its image shown from the left edge up to the percent of its width.
class LoadingBar : public Widget {
public:
    static LoadingBar* create();
    static LoadingBar* create(const std::string& file, float percent = 0);
    ~LoadingBar() override;

    void loadTexture(const std::string& file);
    const std::string& getImageFile() const { return file_; }
    // Kept between 0 and 100; a value that is not a number reads as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }

    void draw(Renderer* renderer, const Affine& world, float opacity) override;
    const char* kindName() const override { return "LoadingBar"; }

    LoadingBar();

private:
    std::string file_;
    Texture* texture_ = nullptr;
    float percent_ = 0;
};

}  // namespace engine::ui
