/*
 * Connects board entities to the skeleton nodes that draw them, and puts short-lived effect nodes
 * on the game scene. An entity without a render component or node simply plays nothing.
 */
#include "BoardAccess.h"

#include "DBSystem.h"
#include "engine/actions/Action.h"
#include "engine/skeleton/SkeletonNode.h"

namespace Board {

engine::SkeletonNode* skeleton(int64_t e) {
    // The cast is not checked, so the render node of an entity passed here must be a skeleton
    // node.
    auto* r = render(e);
    return r ? static_cast<engine::SkeletonNode*>(r->node) : nullptr;
}

void play(int64_t e, const std::string& animation, bool loop) {
    if (auto* node = skeleton(e)) node->setAnimation(0, animation, loop);
}

void playOneOff(const std::string& resource, const char* animation, const engine::Vec2& at) {
    auto* db = DBSystem::getInstance();
    if (!db->gameScene) return;
    auto* node = engine::SkeletonNode::createWithFiles(resource + ".json", resource + ".atlas", 1.0f);
    node->setPosition(at);
    db->gameScene->addChild(node, 4000);
    // Removal runs as a delayed action, so the node does not leave the scene from inside its own
    // completion callback.
    auto removeLater = [node] {
        node->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.1f), engine::CallFunc::create([node] { node->removeFromParent(); })));
    };
    if (!node->setAnimation(0, animation, false)) {
        removeLater();  // nothing to play: do not leave the node behind
        return;
    }
    node->onComplete = [removeLater](const std::string&) { removeLater(); };
}

}  // namespace Board
