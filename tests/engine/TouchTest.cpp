/*
 * Checks which listeners a touch reaches, and in what order, by having them write to one shared
 * string that is compared with the expected sequence. Each test hangs nodes under a running scene,
 * attaches listeners to them and drives the dispatcher by hand with began, moved, ended or
 * cancelled. A listener's answer to began decides whether it hears the rest of that touch.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

using engine::Node;
using engine::TouchDispatcher;
using engine::TouchListener;

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A plain pointer that takes no reference; the director is given the scene to run, and the
        // tests use it until TearDown resets the engine.
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
    }
    void TearDown() override {
        testsupport::resetAll();  // nodes go, and their listeners with them
        EXPECT_EQ(TouchDispatcher::getInstance()->listenerCount(), 0u);
    }

    // A listener on `node` that writes "<name>:b", ":m", ":e", ":c" into the log.
    TouchListener* listen(Node* node, const std::string& name, bool claim, bool swallow = false) {
        TouchListener* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        // Logs before it answers, so ":b" shows that a listener was asked even when it turns the
        // touch down. The name is captured by copy because the call-back outlives the argument.
        l->onTouchBegan = [this, name, claim](engine::Touch*) {
            log_ += name + ":b ";
            return claim;
        };
        l->onTouchMoved = [this, name](engine::Touch*) { log_ += name + ":m "; };
        l->onTouchEnded = [this, name](engine::Touch*) { log_ += name + ":e "; };
        l->onTouchCancelled = [this, name](engine::Touch*) { log_ += name + ":c "; };
        TouchDispatcher::getInstance()->addListener(l, node);
        return l;
    }
    // The z-order ranks the node among its siblings only. The returned pointer is not an owning
    // one: it relies on the parent keeping the node.
    Node* child(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }
    void tap() {
        auto* d = TouchDispatcher::getInstance();
        d->touchBegan({10, 10});
        d->touchMoved({12, 10});
        d->touchEnded({12, 10});
    }

    engine::Scene* scene_ = nullptr;
    std::string log_;
};

TEST_F(TouchTest, OnlyAClaimingListenerGetsMovesAndTheEnd) {
    listen(child(scene_, 1), "front", false);
    listen(child(scene_, 0), "back", true);
    tap();
    EXPECT_EQ(log_, "front:b back:b back:m back:e ");
    EXPECT_FALSE(TouchDispatcher::getInstance()->isTouching());
}

// Asking order is drawing order reversed. Children with a negative z are drawn before their
// parent, so the scene is drawn as low, scene, underMid, mid, overMid, top. No listener claims, so
// the touch passes through them all.
TEST_F(TouchTest, FrontMostNodeIsAskedFirst) {
    Node* low = child(scene_, -1);
    Node* mid = child(scene_, 0);
    Node* top = child(scene_, 1);
    Node* overMid = child(mid, 5);    // in front of mid, still behind top
    Node* underMid = child(mid, -2);  // drawn before mid itself
    Node* hidden = child(scene_, 9);
    hidden->setVisible(false);
    // Has no parent to keep it alive, hence the reference here. Like the hidden node, whose z of 9
    // would otherwise put it first, it must not be asked.
    engine::RefPtr<Node> detached(Node::create());
    for (auto [node, name] : {std::pair<Node*, const char*>{low, "low"},
                              {mid, "mid"},
                              {top, "top"},
                              {overMid, "overMid"},
                              {underMid, "underMid"},
                              {scene_, "scene"},
                              {hidden, "hidden"},
                              {detached.get(), "detached"}})
        listen(node, name, false);

    TouchDispatcher::getInstance()->touchBegan({0, 0});
    TouchDispatcher::getInstance()->touchEnded({0, 0});
    EXPECT_EQ(log_, "top:b overMid:b mid:b underMid:b scene:b low:b ");

    // The order follows a z-order changed after adding.
    log_.clear();
    // From -1 to 3, which is past top's 1, so low moves from last to first without its listener
    // being added again.
    low->setLocalZOrder(3);
    TouchDispatcher::getInstance()->touchBegan({0, 0});
    EXPECT_EQ(log_.substr(0, 6), "low:b ");
    TouchDispatcher::getInstance()->touchCancelled();
    detached.reset(nullptr);
}

TEST_F(TouchTest, SwallowingStopsTheTouchOnlyWhenClaimed) {
    struct Case {
        const char* label;
        bool claim, swallow;
        const char* expected;
    };
    // The back listener claims whatever it is offered, so its entries show whether the front one
    // let the touch through. The last case shows that the swallow flag counts for nothing without
    // a claim.
    const Case cases[] = {
        {"claimed and swallowed", true, true, "front:b front:m front:e "},
        {"claimed, not swallowed", true, false, "front:b back:b front:m back:m front:e back:e "},
        {"swallowing but not claimed", false, true, "front:b back:b back:m back:e "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Node* back = child(scene_, 0);
        Node* front = child(scene_, 1);
        listen(front, "front", c.claim, c.swallow);
        listen(back, "back", true);
        log_.clear();
        tap();
        EXPECT_EQ(log_, c.expected);
        // Both nodes must go, or their listeners would also answer the tap of the next case.
        front->removeFromParent();
        back->removeFromParent();
    }
}

// All four claim the touch, then three drop out in different ways before the move: listener
// removed, node detached, parent hidden. Only the fourth hears the rest.
TEST_F(TouchTest, ListenersThatLeaveMidTouchGetNothingMore) {
    TouchListener* removed = listen(child(scene_, 4), "removed", true);
    Node* detached = child(scene_, 3);
    listen(detached, "detached", true);
    // The listener sits on a child of this node, so hiding the parent has to silence listeners
    // further down.
    Node* hiddenParent = child(scene_, 2);
    listen(child(hiddenParent, 0), "hidden", true);
    listen(child(scene_, 1), "stays", true);
    auto* d = TouchDispatcher::getInstance();
    d->touchBegan({0, 0});
    d->removeListener(removed);
    detached->removeFromParent();
    hiddenParent->setVisible(false);
    d->touchMoved({1, 1});
    d->touchEnded({1, 1});
    EXPECT_EQ(log_, "removed:b detached:b hidden:b stays:b stays:m stays:e ");
}

TEST_F(TouchTest, NewTouchCancelsTheUnfinishedOne) {
    listen(child(scene_, 0), "n", true);
    auto* d = TouchDispatcher::getInstance();
    d->touchBegan({0, 0});
    // Begins again with the first touch still open: the claiming listener gets ":c" for the old
    // touch before ":b" for the new one.
    d->touchBegan({5, 5});
    d->touchEnded({5, 5});
    EXPECT_EQ(log_, "n:b n:c n:b n:e ");
}

}  // namespace
