#include "EntityCreator.h"

#include <cstdlib>

#include "DBSystem.h"
#include "EntityManager.h"
#include "EntityTypeComponent.h"
#include "GameObjData.h"
#include "HealthComponent.h"
#include "PositionComponent.h"
#include "RenderComponent.h"
#include "ShapeComponent.h"
#include "SkillComponent.h"
#include "StateComponent.h"
#include "UniqueIdentifier.h"
#include "VariableSystem.h"
#include "VelocityComponent.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

constexpr uint64_t kAllKinds = Lumo::kRender | Lumo::kPosition | Lumo::kVelocity | Lumo::kHealth |
                               Lumo::kEntityType | Lumo::kState | Lumo::kShape | Lumo::kSkill;

struct Spec {
    engine::SkeletonNode* node = nullptr;
    float zOrder = 0;
    float speed = 0;
    engine::Vec2 pos;
    int row = 0, col = 0;
    int state = kStateIdle;
    int layer = 0;
    std::string key;
    int resourceType = 0;
    int transferId = 0;
    int targetRow = -1, targetCol = -1;
};

int64_t buildEntity(const Spec& s) {
    auto* em = Lumo::EntityManager::getEntityManager();
    int64_t e = em->createEntity();

    auto* render = new Lumo::RenderComponent();
    render->setNode(s.node);
    render->rotation = 0;
    render->scale = DBSystem::getInstance()->pieceScale;
    render->zOrder = s.zOrder;
    em->addComponent(render, Lumo::kRender, e);

    em->addComponent(new Lumo::HealthComponent(), Lumo::kHealth, e);

    auto* velocity = new Lumo::VelocityComponent();
    velocity->speed = s.speed;
    velocity->targetRow = s.targetRow;
    velocity->targetCol = s.targetCol;
    em->addComponent(velocity, Lumo::kVelocity, e);

    auto* position = new Lumo::PositionComponent();
    position->x = s.pos.x;
    position->y = s.pos.y;
    position->width = 77;
    position->height = 77;
    position->row = s.row;
    position->col = s.col;
    em->addComponent(position, Lumo::kPosition, e);

    auto* state = new Lumo::StateComponent();
    state->state = s.state;
    state->layer = s.layer;
    state->key = s.key;
    state->resourceType = s.resourceType;
    state->transferId = s.transferId;
    em->addComponent(state, Lumo::kState, e);

    em->addComponent(new Lumo::ShapeComponent(), Lumo::kShape, e);
    em->addComponent(new Lumo::SkillComponent(), Lumo::kSkill, e);
    em->addComponent(new Lumo::EntityTypeComponent(), Lumo::kEntityType, e);
    em->setEntityFlag(e, kAllKinds);
    return e;
}

// "N" marks a tile or overlay kind without a skeleton.
engine::SkeletonNode* skeletonUnlessN(const ObjRow& row) {
    const std::string& resource = cellOf(row, "resource");
    if (resource == "N") return nullptr;
    return EntityCreator::createSkeleton(resource, cellOf(row, "name"));
}

}  // namespace

engine::SkeletonNode* EntityCreator::createSkeleton(const std::string& resource, const std::string& skin) {
    if (resource.empty()) {
        // A kind from a missing table or a row without a "resource": there is no file to name, and the
        // reader's own line would name only ".json". Said once; the table's own line names the table.
        static bool reported = false;
        if (!reported)
            engine::log(
                "skeleton: a kind (skin \"%s\") has no \"resource\" in its table and is drawn as nothing",
                skin.c_str());
        reported = true;
        return nullptr;
    }
    auto* node = engine::SkeletonNode::createWithFiles(resource + ".json", resource + ".atlas", 1.0f);
    node->setSkin(skin);
    node->setAnimation(0, "static", true);
    return node;
}

int64_t EntityCreator::createVantrel(const std::string& idIn, int row, int col) {
    std::string id = idIn;
    if (UniqueIdentifier::GetObjKeyByID(id) == "@") id = VariableSystem::getInstance()->pickSpawnKey();
    const ObjRow& data = GameObjData::getInstance()->GetObjDateByKey(UniqueIdentifier::GetObjKeyByID(id));
    Spec s;
    s.node = id.empty() ? nullptr : createSkeleton(cellOf(data, "resource"), cellOf(data, "name"));
    s.zOrder = 2000;
    s.speed = 500;
    s.pos = DBSystem::getInstance()->getPosByRowCol(row, col);
    s.row = row, s.col = col;
    s.layer = 0;
    s.key = UniqueIdentifier::GetSubKeyByID(id);
    s.resourceType = std::atoi(cellOf(data, "resourcetype").c_str());
    return buildEntity(s);
}

int64_t EntityCreator::createSub(const std::string& id, int row, int col) {
    const std::string key = UniqueIdentifier::GetSubKeyByID(id);
    const ObjRow& data = GameObjData::getInstance()->GetSubDateByKey(key);
    Spec s;
    s.node = skeletonUnlessN(data);
    s.zOrder = 1000;
    s.speed = 20;
    s.pos = DBSystem::getInstance()->getPosByRowCol(row, col);
    s.row = row, s.col = col;
    s.layer = 1;
    s.key = key;
    return buildEntity(s);
}

int64_t EntityCreator::createTop(const std::string& id, int row, int col) {
    const ObjRow& data = GameObjData::getInstance()->GetTopDateByKey(UniqueIdentifier::GetTopKeyByID(id));
    auto* db = DBSystem::getInstance();
    Spec s;
    s.node = skeletonUnlessN(data);
    s.zOrder = 3000;
    s.speed = 20;
    s.pos = db->getPosByRowCol(row, col);
    const std::string& location = cellOf(data, "location");
    if (location == "1") s.pos.y += db->cellSize / 2.0f;
    if (location == "2") s.pos.y -= db->cellSize / 2.0f;
    s.row = row, s.col = col;
    s.layer = 2;
    s.key = UniqueIdentifier::GetSubKeyByID(id);
    s.transferId = std::atoi(UniqueIdentifier::GetTopTransferByID(id).c_str());
    return buildEntity(s);
}

void EntityCreator::createAndDropObjByPoint(int n, int row, int col) {
    auto* db = DBSystem::getInstance();
    auto* em = Lumo::EntityManager::getEntityManager();
    const std::string key = VariableSystem::getInstance()->pickSpawnKey();
    const ObjRow& data = GameObjData::getInstance()->GetObjDateByKey(key);
    const int type = std::atoi(cellOf(data, "resourcetype").c_str());

    int64_t reuse = -1;
    const int64_t size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if ((em->getEntityFlag(e) & Lumo::kMaskBoard) != Lumo::kMaskBoard) continue;
        auto* st = em->get<Lumo::StateComponent>(Lumo::kState, e);
        if (st->layer == kLayerPiece && st->state == kStateParked && st->resourceType == type) {
            reuse = e;
            break;
        }
    }

    engine::Vec2 start = db->getPosByRowCol(0, col);
    start.y += static_cast<float>(n * db->cellSize);

    if (reuse >= 0) {
        auto* render = em->get<Lumo::RenderComponent>(Lumo::kRender, reuse);
        auto* pos = em->get<Lumo::PositionComponent>(Lumo::kPosition, reuse);
        auto* st = em->get<Lumo::StateComponent>(Lumo::kState, reuse);
        auto* vel = em->get<Lumo::VelocityComponent>(Lumo::kVelocity, reuse);
        auto* skill = em->get<Lumo::SkillComponent>(Lumo::kSkill, reuse);
        if (auto* node = static_cast<engine::SkeletonNode*>(render->node)) {
            node->setSkin(cellOf(data, "name"));
            node->setVisible(true);
            node->setAnimation(0, "static", true);
            node->setPosition(start);
        }
        render->rotation = 0;
        render->scale = db->pieceScale;
        render->zOrder = 2000;
        pos->x = start.x, pos->y = start.y;
        pos->row = row, pos->col = col;
        st->state = kStateOrderedToMove;
        st->layer = 0;
        st->reserved = 0;
        st->key = key;
        if (skill) skill->skillType = kSkillNone;
        vel->speed = 500;
        vel->targetRow = row, vel->targetCol = col;
        db->objGrid.set(row, col, reuse);
        return;
    }

    Spec s;
    s.node = key.empty() ? nullptr : createSkeleton(cellOf(data, "resource"), cellOf(data, "name"));
    if (s.node) s.node->setPosition(start);
    s.zOrder = 2000;
    s.speed = 500;
    s.pos = start;
    s.row = row, s.col = col;
    s.state = kStateOrderedToMove;
    s.layer = 0;
    s.key = key;
    s.resourceType = type;
    s.targetRow = row, s.targetCol = col;
    db->objGrid.set(row, col, buildEntity(s));
}
