#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Renderer;
class Scene;

enum class ResolutionPolicy { ExactFit };

// The view: a frame (window) size and a design resolution that is stretched over it.
class View : public Ref {
public:
    static View* createWithRect(const std::string& title, const Rect& rect, float frameZoomFactor);
    const std::string& getTitle() const { return title_; }
    void setFrameSize(float w, float h) { frameSize_ = Size(w, h); }
    const Size& getFrameSize() const { return frameSize_; }
    void setFrameZoomFactor(float z) { zoom_ = z; }
    float getFrameZoomFactor() const { return zoom_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    const Size& getDesignResolutionSize() const { return design_; }
    // Exact fit shows the whole design area, so the visible size is the design size.
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // The image a window shows as its icon: an asset path ("icons/x-64.png"); "" for none.
    void setIconFile(const std::string& file) { iconFile_ = file; }
    const std::string& getIconFile() const { return iconFile_; }

private:
    std::string title_;
    std::string iconFile_;
    Size frameSize_{720, 1280};
    Size design_{720, 1280};
    float zoom_ = 1.0f;
};

// Runs the one scene: each step runs the scheduler, then the actions, then the per-frame animators
// (skeletons, timelines), then drains the autorelease pool, then draws.
class Director {
public:
    static Director* getInstance();

    View* getView() const { return view_; }
    void setView(View* view);
    Size getVisibleSize() const;
    Size getWinSize() const { return getVisibleSize(); }
    Vec2 getVisibleOrigin() const { return {0, 0}; }

    void runWithScene(Scene* scene);
    Scene* getRunningScene() const { return scene_; }

    // One frame of dt seconds. Does nothing while the animation is stopped.
    void step(float dt);
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }
    unsigned long getTotalFrames() const { return frames_; }

    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    // Draws the running scene with the current renderer.
    void drawScene();
    void setDrawEachStep(bool on) { drawEachStep_ = on; }
    // Each frame starts from this colour; it stays visible around the design area where the output is
    // not of the design's shape (a fullscreen window). Default black.
    void setClearColor(const Color& color) { clearColor_ = color; }
    const Color& getClearColor() const { return clearColor_; }

    // Per-frame animators: advanced after the actions of each step, in registration order.
    using Animator = std::function<void(float)>;
    int addAnimator(Animator fn);
    void removeAnimator(int id);

    // Tears the running scene down and undoes an end (tests and process end).
    void reset();
    // reset(), and no view, renderer or animator, drawing each step, frames counted from 0 (tests).
    void resetForTesting();

private:
    View* view_ = nullptr;
    Scene* scene_ = nullptr;
    Renderer* renderer_ = nullptr;
    Color clearColor_{0, 0, 0, 255};
    bool animating_ = true;
    bool ended_ = false;
    bool drawEachStep_ = true;
    unsigned long frames_ = 0;
    struct AnimatorEntry {
        int id;
        Animator fn;
        bool removed;
    };
    std::vector<AnimatorEntry> animators_;
    std::vector<AnimatorEntry> addedWhileStepping_;
    bool stepping_ = false;
    int nextAnimatorId_ = 1;
};

}  // namespace engine
