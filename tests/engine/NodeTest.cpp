#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RecordingRenderer.h"
#include "TestSupport.h"
#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Ref.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/services/Scheduler.h"

namespace {

using engine::Node;

class CountedNode : public Node {
public:
    explicit CountedNode(int* deaths) : deaths_(deaths) {}
    ~CountedNode() override { ++*deaths_; }

private:
    int* deaths_;
};

Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

std::string childNames(const Node* parent) {
    std::string out;
    for (const Node* c : parent->getChildren()) out += (out.empty() ? "" : " ") + c->getName();
    return out;
}

using NodeTest = testsupport::Test;

struct OrderCase {
    const char* label;
    std::vector<std::pair<const char*, int>> added;    // name, z, in order of arrival
    std::vector<std::pair<const char*, int>> changed;  // setLocalZOrder after adding
    const char* expected;
};

TEST_F(NodeTest, ChildrenAreOrderedByLocalZOrderThenArrival) {
    const OrderCase cases[] = {
        {"arrival among equals", {{"a", 0}, {"b", 0}, {"c", 0}}, {}, "a b c"},
        {"z first", {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 1}, {"e", -1}}, {}, "b e a c d"},
        {"raised after adding", {{"a", 0}, {"b", 0}, {"c", 0}}, {{"a", 2}}, "b c a"},
        {"lowered after adding", {{"a", 0}, {"b", 0}, {"c", 0}}, {{"c", -5}}, "c a b"},
        // A changed z-order keeps the child's arrival: among equals it goes where it arrived.
        {"joins equals by arrival", {{"a", 0}, {"b", 1}, {"c", 1}}, {{"a", 1}}, "a b c"},
        {"changed back", {{"a", 0}, {"b", 0}, {"c", 0}}, {{"a", 3}, {"a", 0}}, "a b c"},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.label);
        engine::RefPtr<Node> parent(Node::create());
        for (auto& [name, z] : c.added) parent->addChild(named(name), z);
        // Read once before the change so that a stale sorted list would show.
        parent->getChildren();
        for (auto& [name, z] : c.changed) parent->getChildByName(name)->setLocalZOrder(z);
        EXPECT_EQ(childNames(parent.get()), c.expected);
    }
}

TEST_F(NodeTest, RemoveFromParentCleansUpActionsAndCallbacksOfTheSubtree) {
    int deaths = 0;
    engine::RefPtr<Node> parent(Node::create());
    auto* child = new CountedNode(&deaths);
    auto* grandchild = new CountedNode(&deaths);
    child->addChild(grandchild);
    grandchild->release();
    parent->addChild(child);
    child->release();  // the parent's reference is the only one now
    child->runAction(engine::MoveTo::create(1, {10, 0}));
    grandchild->runAction(engine::MoveTo::create(1, {10, 0}));
    int calls = 0;
    child->schedule([&](float) { ++calls; }, 0.1f, "tick");

    child->removeFromParent();

    EXPECT_EQ(parent->getChildrenCount(), 0u);
    // Without other holders, stopping the actions and leaving the parent deletes both nodes.
    EXPECT_EQ(deaths, 2);
    engine::Scheduler::getInstance()->update(1);
    engine::ActionManager::getInstance()->update(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(NodeTest, RemoveWithoutCleanupKeepsActionsRunning) {
    engine::RefPtr<Node> parent(Node::create());
    engine::RefPtr<Node> child(Node::create());
    parent->addChild(child.get());
    child->runAction(engine::MoveTo::create(1, {10, 0}));

    child->removeFromParentAndCleanup(false);

    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getNumberOfRunningActions(), 1u);
    engine::ActionManager::getInstance()->update(1);
    EXPECT_EQ(child->getPosition(), engine::Vec2(10, 0));
}

TEST_F(NodeTest, RemovingItselfFromAnActionCallbackIsSafe) {
    int deaths = 0;
    engine::RefPtr<Node> parent(Node::create());
    auto* child = new CountedNode(&deaths);
    parent->addChild(child);
    child->release();
    child->runAction(
        engine::Sequence::create(engine::MoveTo::create(0.5f, {1, 1}),
                                 engine::CallFunc::create([child] { child->removeFromParent(); })));

    engine::ActionManager::getInstance()->update(1);

    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(deaths, 1);
}

TEST_F(NodeTest, LookupsByNameAndTag) {
    engine::RefPtr<Node> root(Node::create());
    Node* a = named("a");
    Node* b = named("b");
    Node* deep = named("deep");
    root->addChild(a, 0, 7);
    root->addChild(b, 0, 8);
    b->addChild(deep);

    EXPECT_EQ(root->getChildByName("b"), b);
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByName("deep"), nullptr) << "direct children only";
    EXPECT_EQ(root->getChildByName("missing"), nullptr);
    EXPECT_EQ(root->getChildByTag(99), nullptr);
    root->removeChildByTag(7);
    EXPECT_EQ(root->getChildByTag(7), nullptr);
    EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST_F(NodeTest, RecursiveFindSearchesDepthFirstInChildOrder) {
    engine::RefPtr<Node> root(Node::create());
    root->setName("target");
    Node* front = named("front");
    Node* back = named("back");
    root->addChild(front, 1);
    root->addChild(back, 0);
    Node* underBack = named("target");
    Node* underFront = named("target");
    back->addChild(underBack);
    front->addChild(underFront);
    Node* deepest = named("leaf");
    underFront->addChild(deepest);

    // The node itself is not a match; the back child's subtree comes first in child order.
    EXPECT_EQ(root->findDescendantByName("target"), underBack);
    EXPECT_EQ(root->findDescendantByName("leaf"), deepest);
    EXPECT_EQ(root->findDescendantByName("none"), nullptr);
}

// The scene graph learns the view's size from the director, which it does not include.
TEST_F(NodeTest, FullScreenNodesTakeTheSizeOfTheCurrentView) {
    auto* director = engine::Director::getInstance();
    engine::RefPtr<engine::View> previous = director->getView();
    engine::View* view = engine::View::createWithRect("test", engine::Rect(0, 0, 720, 1280), 1.0f);
    director->setView(view);
    view->setDesignResolutionSize(360, 640, engine::ResolutionPolicy::ExactFit);  // after setView
    const engine::Size expected(360, 640);
    EXPECT_EQ(engine::Scene::create()->getContentSize(), expected);
    EXPECT_EQ(engine::Layer::create()->getContentSize(), expected);
    EXPECT_EQ(engine::LayerColor::create(engine::Color(1, 2, 3, 255))->getContentSize(), expected);
    director->setView(previous.get());
}

}  // namespace

namespace {

// A child at local z-order 0 or above is drawn over its parent, one below 0 behind it; equal z-orders in
// order of arrival. The cover of a special piece (a child at 0) shows over the piece's skin because of it.
TEST_F(NodeTest, ChildrenBelowZeroAreDrawnBehindTheParentTheRestOverIt) {
    // Each layer is told apart in the recording by its red channel.
    auto layer = [](uint8_t id) { return engine::LayerColor::create(engine::Color(id, 0, 0), 10, 10); };
    engine::RefPtr<engine::LayerColor> parent = layer(100);
    parent->addChild(layer(3), 1);
    parent->addChild(layer(1), -1);
    parent->addChild(layer(2), 0);
    parent->addChild(layer(0), -2);
    parent->addChild(layer(4), 1);  // after the first child at 1
    RecordingRenderer r;
    parent->visit(&r, engine::Affine::identity(), 1.0f);
    std::vector<int> order;
    for (const auto& f : r.fills) order.push_back(f.color.r);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 100, 2, 3, 4}));
}

}  // namespace
