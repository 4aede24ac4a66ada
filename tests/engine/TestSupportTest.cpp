// resetAll(): what one test leaves in the engine's singletons is gone for the next one in the process.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/FileUtils.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/Scheduler.h"

// The first half leaves state in the singletons, resetAll() runs once, and the second half asks
// for that state and then tries to set off the call-backs that were registered.
TEST(ResetAll, LeavesNoSceneActionCallBackTouchOrSearchPathBehind) {
    auto* director = engine::Director::getInstance();
    auto* touch = engine::TouchDispatcher::getInstance();
    auto* files = engine::FileUtils::getInstance();
    auto* center = engine::NotificationCenter::getInstance();
    // Shared by the four call-backs below; its address is also what schedule() and addObserver()
    // are given to tell their entries apart. It is not set back to zero after the reset, so a call
    // made during the reset would fail the last check too.
    int calls = 0;

    director->setView(engine::View::createWithRect("t", engine::Rect(0, 0, 720, 1280), 1));
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    // Holds a reference of its own, so the node outlives the scene and its running actions can
    // still be counted after the reset.
    engine::RefPtr<engine::Node> node(engine::Node::create());
    scene->addChild(node.get());
    node->runAction(engine::DelayTime::create(10));
    engine::Scheduler::getInstance()->schedule([&calls](float) { ++calls; }, &calls, 0,
                                               engine::Scheduler::kRepeatForever, 0, false, "t");
    center->addObserver(&calls, "t", [&calls](const engine::Payload&) { ++calls; });
    center->setMonitor([&calls](const std::string&, const engine::Payload&) { ++calls; });
    engine::setLogSink([&calls](const std::string&) { ++calls; });
    // No touchEnded follows, so the touch is still open when the reset comes.
    touch->touchBegan(engine::Vec2(10, 10));
    files->setAssetRoot("/nowhere");
    files->addSearchPath("CSBFILE");
    engine::Node::create();  // waits in the pool

    testsupport::resetAll();

    EXPECT_EQ(director->getRunningScene(), nullptr);
    EXPECT_EQ(director->getView(), nullptr);
    EXPECT_EQ(engine::ActionManager::getInstance()->getNumberOfRunningActionsInTarget(node.get()), 0u);
    EXPECT_FALSE(touch->isTouching());
    EXPECT_EQ(touch->listenerCount(), 0u);
    EXPECT_EQ(files->getAssetRoot(), ".");
    EXPECT_TRUE(files->getSearchPaths().empty());
    EXPECT_EQ(engine::AutoreleasePool::getInstance()->size(), 0u);
    EXPECT_FALSE(center->isObserving(&calls, "t"));
    // Nothing that was set up calls back any more.
    engine::Scheduler::getInstance()->update(1);
    center->postNotification("t");
    // Keeps the test's own line out of the error output; logging there is switched on again
    // straight after.
    engine::setLogToStderr(false);
    engine::log("after the reset");
    engine::setLogToStderr(true);
    EXPECT_EQ(calls, 0);
}
