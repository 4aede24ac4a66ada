#include "engine/runtime/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/core/Clock.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/NodeHooks.h"
#include "engine/scene/Scene.h"

namespace engine {

View* View::createWithRect(const std::string& title, const Rect& rect, float frameZoomFactor) {
    auto* v = new View();
    v->title_ = title;
    v->frameSize_ = rect.size;
    v->design_ = rect.size;
    v->zoom_ = frameZoomFactor;
    v->autorelease();
    return v;
}

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    design_ = Size(w, h);
}

Vec2 View::windowToDesign(float px, float py) const {
    float fw = frameSize_.width * zoom_, fh = frameSize_.height * zoom_;
    if (fw <= 0 || fh <= 0) return {px, py};
    return {px / fw * design_.width, design_.height - py / fh * design_.height};
}

Director* Director::getInstance() {
    static Director* director = [] {
        auto* d = new Director();  // never destroyed: safe to use during exit
        // Full-screen layers take the view's size; until now there was no view, and the scene's default
        // is the same design size.
        nodehooks::setVisibleSizeSource([] { return Director::getInstance()->getVisibleSize(); });
        return d;
    }();
    return director;
}

void Director::setView(View* view) {
    if (view) view->retain();
    if (view_) view_->release();
    view_ = view;
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size(720, 1280);
}

void Director::runWithScene(Scene* scene) {
    if (scene) scene->retain();
    if (scene_) {
        scene_->cleanup();
        scene_->release();
    }
    scene_ = scene;
}

void Director::step(float dt) {
    if (!animating_ || ended_) return;
    ++frames_;
    Clock::advance(dt);
    Scheduler::getInstance()->update(dt);
    ActionManager::getInstance()->update(dt);
    // Animators may be added or removed by their own call-backs.
    const size_t n = animators_.size();
    for (size_t i = 0; i < n && i < animators_.size(); ++i) {
        Animator fn = animators_[i].fn;
        if (fn) fn(dt);
    }
    animators_.erase(
        std::remove_if(animators_.begin(), animators_.end(), [](const AnimatorEntry& e) { return !e.fn; }),
        animators_.end());
    AutoreleasePool::getInstance()->clear();
    if (drawEachStep_) drawScene();
}

void Director::drawScene() {
    if (!renderer_ || !scene_) return;
    renderer_->beginFrame(Color(0, 0, 0, 255));
    scene_->visit(renderer_, Affine::identity(), 1.0f);
    renderer_->endFrame();
}

int Director::addAnimator(Animator fn) {
    int id = nextAnimatorId_++;
    animators_.push_back({id, std::move(fn)});
    return id;
}

void Director::removeAnimator(int id) {
    // Cleared here, erased after the current step: removal may happen inside an animator.
    for (auto& e : animators_)
        if (e.id == id) e.fn = nullptr;
}

void Director::reset() {
    runWithScene(nullptr);
    // A reset director is a fresh one: it steps again even after an end.
    ended_ = false;
    animating_ = true;
    AutoreleasePool::getInstance()->clear();
}

}  // namespace engine
