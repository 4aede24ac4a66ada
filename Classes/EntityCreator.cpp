/*
 * Turns table rows into board entities: the create methods fill a Spec, and buildEntity makes from
 * it an entity with a fixed set of component kinds. A piece dropping in first tries to take over a
 * parked piece of the same resource type, and a new entity is built only when there is none. The
 * parked ids sit in one shared pool, which noteParked adds to and takeParked takes from. The pool
 * holds good for a single value of the store's renumberings count and is rebuilt from all entities
 * once that count moves.
 */
#include "EntityCreator.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// The eight kinds buildEntity attaches. kTimedAction is not among them, so a new entity starts
// without one.
constexpr uint64_t kAllKinds = Lumo::kRender | Lumo::kPosition | Lumo::kVelocity | Lumo::kHealth |
                               Lumo::kEntityType | Lumo::kState | Lumo::kShape | Lumo::kSkill;

// What differs between the kinds of entity. A field that a create method leaves alone keeps its
// default, so tiles and overlays get resource type 0 and the target -1, -1.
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

// The entity is made first because addComponent aborts on an invalid id. Each component then
// belongs to the store, which deletes it when the entity is removed.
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
    // Each addComponent above has set its own bit where the kind has a registered list. This
    // writes the whole word, so a bit outside kAllKinds would be cleared here.
    em->setEntityFlag(e, kAllKinds);
    return e;
}

// "N" marks a tile or overlay kind without a skeleton.
engine::SkeletonNode* skeletonUnlessN(const ObjRow& row) {
    const std::string& resource = cellOf(row, "resource");
    // The caller still builds the entity, with a null node.
    if (resource == "N") return nullptr;
    return EntityCreator::createSkeleton(resource, cellOf(row, "name"));
}

}  // namespace

engine::SkeletonNode* EntityCreator::createSkeleton(const std::string& resource, const std::string& skin) {
    if (resource.empty()) {
        // A kind from a missing table or a row without a "resource": there is no file to name, and the
        // reader's own line would name only ".json". Said once; the table's own line names the table.
        static bool reported = false;
        // One flag serves every kind, so only the first empty resource of the run is logged.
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
    // An id whose object key is "@" leaves the choice to pickSpawnKey. The swap comes before the
    // table lookup, so skin, sub key and resource type all belong to the same picked piece.
    if (UniqueIdentifier::GetObjKeyByID(id) == "@") id = VariableSystem::getInstance()->pickSpawnKey();
    const ObjRow& data = GameObjData::getInstance()->GetObjDateByKey(UniqueIdentifier::GetObjKeyByID(id));
    Spec s;
    // An empty id gets no skeleton, yet the entity is built and its id returned.
    s.node = id.empty() ? nullptr : createSkeleton(cellOf(data, "resource"), cellOf(data, "name"));
    // The z order does not follow the layer number: tiles on layer 1 get 1000, pieces on layer 0
    // get 2000, overlays on layer 2 get 3000.
    s.zOrder = 2000;
    s.speed = 500;
    s.pos = DBSystem::getInstance()->getPosByRowCol(row, col);
    s.row = row, s.col = col;
    s.layer = 0;
    s.key = UniqueIdentifier::GetSubKeyByID(id);
    // atoi gives 0 for an empty or non-numeric cell, the same as the Spec default.
    s.resourceType = std::atoi(cellOf(data, "resourcetype").c_str());
    return buildEntity(s);
}

int64_t EntityCreator::createSub(const std::string& id, int row, int col) {
    // The sub key serves twice: to find the table row and as the key kept in the state component.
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
    // The row is found by the id's top key, while the state keeps the sub key and transfer id
    // taken from the same id.
    const ObjRow& data = GameObjData::getInstance()->GetTopDateByKey(UniqueIdentifier::GetTopKeyByID(id));
    auto* db = DBSystem::getInstance();
    Spec s;
    s.node = skeletonUnlessN(data);
    s.zOrder = 3000;
    s.speed = 20;
    s.pos = db->getPosByRowCol(row, col);
    const std::string& location = cellOf(data, "location");
    // Moves only the drawn position by half a cell: with a cellSize of 80, "1" adds 40 to y and
    // "2" takes 40 away. The row and col below stay those of the cell.
    if (location == "1") s.pos.y += db->cellSize / 2.0f;
    if (location == "2") s.pos.y -= db->cellSize / 2.0f;
    s.row = row, s.col = col;
    s.layer = 2;
    s.key = UniqueIdentifier::GetSubKeyByID(id);
    s.transferId = std::atoi(UniqueIdentifier::GetTopTransferByID(id).c_str());
    return buildEntity(s);
}

namespace {

// The pieces parked since the store last gave out its ids, ascending: a drop-in takes the first of its
// type, as a walk over every entity would. An entry that left its parking by another way is dropped when
// met; every way into parking goes through noteParked.
struct ParkedPool {
    std::vector<int64_t> entities;
    // With all bits set this differs from the store's count, which starts at 0, so the first
    // syncParked fills the pool.
    uint64_t renumberings = ~uint64_t{0};
};
ParkedPool& parkedPool() {
    static ParkedPool pool;
    return pool;
}

// e must be a valid id, since getEntityFlag aborts on any other.
bool parkedPiece(Lumo::EntityManager* em, int64_t e) {
    if ((em->getEntityFlag(e) & Lumo::kMaskBoard) != Lumo::kMaskBoard) return false;
    auto* st = em->get<Lumo::StateComponent>(Lumo::kState, e);
    return st->layer == kLayerPiece && st->state == kStateParked;
}

// Whether the pool still holds what it did when the ids were last given out; if not it is made again
// from every entity.
void syncParked(Lumo::EntityManager* em) {
    ParkedPool& pool = parkedPool();
    if (pool.renumberings == em->renumberings()) return;
    pool.renumberings = em->renumberings();
    pool.entities.clear();
    const int64_t size = em->getEntitySize();
    // Walking the ids upwards leaves the vector sorted, which takeParked needs to find the lowest
    // id first and noteParked for its binary search.
    for (int64_t e = 0; e < size; ++e)
        if (parkedPiece(em, e)) pool.entities.push_back(e);
}

// The first parked piece of the resource type, taken off the pool; -1 for none.
int64_t takeParked(int type) {
    auto* em = Lumo::EntityManager::getEntityManager();
    syncParked(em);
    std::vector<int64_t>& parked = parkedPool().entities;
    const int64_t size = em->getEntitySize();
    size_t keep = 0;
    int64_t found = -1;
    size_t i = 0;
    for (; i < parked.size() && found < 0; ++i) {
        const int64_t e = parked[i];
        // The lookup below would abort on an id past the end, so such an entry is dropped first.
        if (e >= size) continue;
        auto* st = em->get<Lumo::StateComponent>(Lumo::kState, e);
        if (!st || st->state != kStateParked) continue;  // left its parking: off the pool
        if (parkedPiece(em, e) && st->resourceType == type) {
            found = e;
            continue;
        }
        // Still parked but of no use to this call, so it stays for a later one.
        parked[keep++] = e;
    }
    // Entries behind the match move down unchecked and in order; a later search tests them when it
    // reaches them.
    for (; i < parked.size(); ++i) parked[keep++] = parked[i];
    parked.resize(keep);
    return found;
}

}  // namespace

void EntityCreator::noteParked(int64_t e) {
    auto* em = Lumo::EntityManager::getEntityManager();
    ParkedPool& pool = parkedPool();
    if (pool.renumberings != em->renumberings()) return;  // made again from every entity when next used
    // Inserting at the lower bound keeps the ids ascending: 5 goes between 3 and 8. An id already
    // present is not added again, so one piece cannot be handed out for two cells.
    auto at = std::lower_bound(pool.entities.begin(), pool.entities.end(), e);
    if (at == pool.entities.end() || *at != e) pool.entities.insert(at, e);
}

// The key is picked once, and the reused or the new piece takes its look and type from it. Both
// paths enter the entity in objGrid at the target cell at once, while the piece itself still
// stands at its start above the board.
void EntityCreator::createAndDropObjByPoint(int n, int row, int col) {
    auto* db = DBSystem::getInstance();
    auto* em = Lumo::EntityManager::getEntityManager();
    const std::string key = VariableSystem::getInstance()->pickSpawnKey();
    const ObjRow& data = GameObjData::getInstance()->GetObjDateByKey(key);
    const int type = std::atoi(cellOf(data, "resourcetype").c_str());

    const int64_t reuse = takeParked(type);

    // The start depends on the column and n, not on the target row: with a cellSize of 80 and n =
    // 2 it lies 160 above row 0.
    engine::Vec2 start = db->getPosByRowCol(0, col);
    start.y += static_cast<float>(n * db->cellSize);

    if (reuse >= 0) {
        auto* render = em->get<Lumo::RenderComponent>(Lumo::kRender, reuse);
        auto* pos = em->get<Lumo::PositionComponent>(Lumo::kPosition, reuse);
        auto* st = em->get<Lumo::StateComponent>(Lumo::kState, reuse);
        auto* vel = em->get<Lumo::VelocityComponent>(Lumo::kVelocity, reuse);
        auto* skill = em->get<Lumo::SkillComponent>(Lumo::kSkill, reuse);
        // A piece built without a skeleton has no node to restyle, but its components are still
        // reset below.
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
        // takeParked has already taken the id off the pool, so leaving the parked state needs no
        // further step there. resourceType is not written because the match was made on it.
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
    // The cell is already the target while pos is still the start; the target fields repeat the
    // cell for the velocity component.
    s.row = row, s.col = col;
    s.state = kStateOrderedToMove;
    s.layer = 0;
    s.key = key;
    s.resourceType = type;
    s.targetRow = row, s.targetCol = col;
    db->objGrid.set(row, col, buildEntity(s));
}
