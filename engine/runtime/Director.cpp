#include "engine/runtime/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/core/Clock.h"
#include "engine/render/Renderer.h"
#include "engine/scene/NodeHooks.h"
#include "engine/scene/Scene.h"
#include "engine/services/Scheduler.h"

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
    // Animators may be added or removed by their own call-backs: the entries stay in place while the
    // step runs them (no copy of each call-back per step); new ones join after it, removed ones go then.
    stepping_ = true;
    for (AnimatorEntry& e : animators_)
        if (!e.removed) e.fn(dt);
    stepping_ = false;
    animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                    [](const AnimatorEntry& e) { return e.removed; }),
                     animators_.end());
    for (AnimatorEntry& e : addedWhileStepping_) animators_.push_back(std::move(e));
    addedWhileStepping_.clear();
    AutoreleasePool::getInstance()->clear();
    if (drawEachStep_) drawScene();
}

void Director::drawScene() {
    if (!renderer_ || !scene_) return;
    renderer_->beginFrame(clearColor_);
    scene_->visit(renderer_, Affine::identity(), 1.0f);
    renderer_->endFrame();
}

int Director::addAnimator(Animator fn) {
    int id = nextAnimatorId_++;
    if (!fn) return id;
    (stepping_ ? addedWhileStepping_ : animators_).push_back({id, std::move(fn), false});
    return id;
}

void Director::removeAnimator(int id) {
    // Marked while a step runs: the one removed may be the call-back running now.
    for (auto* list : {&animators_, &addedWhileStepping_})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (it->id == id) {
                if (stepping_ && list == &animators_)
                    it->removed = true;
                else
                    list->erase(it);
                return;
            }
}

void Director::resetForTesting() {
    reset();
    setView(nullptr);
    renderer_ = nullptr;
    drawEachStep_ = true;
    clearColor_ = Color(0, 0, 0, 255);
    frames_ = 0;
    animators_.clear();
    addedWhileStepping_.clear();
    nextAnimatorId_ = 1;
}

void Director::reset() {
    runWithScene(nullptr);
    // A reset director is a fresh one: it steps again even after an end.
    ended_ = false;
    animating_ = true;
    AutoreleasePool::getInstance()->clear();
}

}  // namespace engine
