/*
 * Connects the application's callbacks to the engine: a launch prepares the view and then runs the
 * game scene, while going to the background and coming back stop and restart the director's
 * animation together with the audio.
 */
#include "VantrelApp.h"

#include "AudioSystem.h"
#include "GameScene.h"
#include "engine/runtime/Director.h"
#include "engine/services/FileUtils.h"

void VantrelApp::prepareView() {
    auto* director = engine::Director::getInstance();
    engine::View* view = director->getView();
    // A view that the director already has is kept and only configured again, so a second call
    // creates no second view.
    if (!view) {
        view = engine::View::createWithRect("Vantrel", engine::Rect(0, 0, 720, 1280), 1.0f);
        director->setView(view);
    }
    view->setDesignResolutionSize(720, 1280, engine::ResolutionPolicy::ExactFit);
    view->setFrameZoomFactor(0.6f);
    view->setIconFile("icons/vantrel-64.png");
    // The night sky of the screens, around the game where a fullscreen window is wider than it.
    director->setClearColor(engine::Color(36, 26, 62));
    engine::FileUtils::getInstance()->addSearchPath("CSBFILE");
}

bool VantrelApp::onLaunch() {
    prepareView();
    engine::Director::getInstance()->runWithScene(GameScene::createScene());
    return true;
}

void VantrelApp::onEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    AudioSystem::getInstance()->enterBackground();
}

void VantrelApp::onEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    AudioSystem::getInstance()->enterForeground();
}
