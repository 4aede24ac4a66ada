/*
 * Puts one scene file on the screen without the rest of the game. Launching wraps the file's node
 * tree in a layer and a scene and hands that to the director, and the two background hooks stop
 * and restart the director's animation.
 */
#include "SceneShow.h"

#include "UiDump.h"
#include "VantrelApp.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scenefile/ActionTimeline.h"
#include "engine/scenefile/SceneReader.h"
#include "engine/services/FileUtils.h"

bool SceneShow::onLaunch() {
    // The game's own view, so the scene looks as it does in the game.
    VantrelApp::prepareView();
    auto* director = engine::Director::getInstance();
    auto* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(file_)) {
        engine::log("scene: %s: no such scene file", file_.c_str());
        return false;
    }
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* layer = engine::Layer::create();
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so "a/b.x" becomes "b.x" and a
    // bare "b.x" stays whole.
    nameDumpLayer(layer, file_.substr(file_.rfind('/') + 1));
    engine::Node* root = engine::ui::SceneReader::createNode(file_);
    layer->addChild(root);
    engine::ui::ActionTimeline* timeline = engine::ui::SceneReader::createTimeline(file_);
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, false);
    scene->addChild(layer);
    director->runWithScene(scene);
    return true;
}

void SceneShow::onEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
}

void SceneShow::onEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}
