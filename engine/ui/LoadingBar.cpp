/*
 * Shows the left part of a texture up to a percentage; the source rectangle and the drawn size are
 * cut by the same share, so the image is uncovered and not squeezed.
 */
#include "engine/ui/LoadingBar.h"

#include <cmath>

#include "engine/ui/Draw.h"

namespace engine::ui {

LoadingBar* LoadingBar::create() {
    return createAndInit<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& file, float percent) {
    LoadingBar* bar = create();
    bar->loadTexture(file);
    bar->setPercent(percent);
    return bar;
}

LoadingBar::LoadingBar() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

LoadingBar::~LoadingBar() {
    detail::holdTexture(texture_, nullptr);
}

void LoadingBar::loadTexture(const std::string& file) {
    file_ = file;
    detail::holdTexture(texture_, detail::loadImage(file));
    // Replaces a content size set earlier; when nothing loads, the old size stays.
    if (texture_) setContentSize(detail::wholeTexture(texture_).size);
}

void LoadingBar::setPercent(float percent) {
    // NaN fails both comparisons below and would pass the clamp.
    if (std::isnan(percent)) percent = 0;
    percent_ = percent < 0 ? 0 : percent > 100 ? 100 : percent;
}

void LoadingBar::draw(Renderer* renderer, const Affine& world, float opacity) {
    if (!texture_ || !renderer || percent_ <= 0) return;
    Rect whole = detail::wholeTexture(texture_);
    // The left part of the image, at the scale that fits the whole image to the content size.
    Rect src(0, 0, whole.size.width * percent_ / 100.0f, whole.size.height);
    // At 25 percent, an image 200 wide in a bar 400 wide draws its left 50 over 100.
    Size shown(contentSize_.width * percent_ / 100.0f, contentSize_.height);
    detail::drawStretched(renderer, texture_, src, world, shown, opacity, color_);
}

}  // namespace engine::ui
