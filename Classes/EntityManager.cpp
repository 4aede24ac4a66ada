/*
 * Keeps the store's parallel vectors in step: an id is an index into the flag words, each kind's
 * component list and the change bits, so making or removing an entity touches them all. Component
 * lists must be registered before addComponent can store anything. An edit of an entity's
 * component set also puts the entity on the change lists in use, where sweepChanges later finds
 * it. Removing an entity shifts the ids above it, so the change lists are refilled from all
 * entities.
 */
#include "EntityManager.h"

#include <cstdlib>

#include "LumoAssert.h"

namespace Lumo {

// Halves the range until the set bit has been shifted down to the value 1, when start is its
// index. For 8 the last call has value 1 and start 3. A width of 1 with any other value is a miss.
int64_t getbitone64(uint64_t value, int width, int start) {
    if (value == 1) return start;
    if (width == 1) return -1;
    const int half = width / 2;
    const int cut = start + half;
    // Shifting a 64-bit one by 64 or more is undefined, so a cut that high skips the mask.
    const uint64_t lower = cut >= 64 ? value : value & ((uint64_t{1} << cut) - 1);
    int64_t found = getbitone64(lower, half, start);
    if (found != -1) return found;
    return getbitone64(value >> half, half, start + half);
}

EntityManager::~EntityManager() {
    _destroy();
}

void EntityManager::registComponents(int n) {
    // A null slot per existing entity lets kinds be registered after entities were made.
    for (int i = 0; i < n; ++i) lists_.emplace_back(flags_.size(), nullptr);
}

int64_t EntityManager::createEntity() {
    BoardChanges::bump();
    flags_.push_back(0);
    for (auto& list : lists_) list.push_back(nullptr);
    changeBits_.push_back(0);
    const int64_t e = static_cast<int64_t>(flags_.size()) - 1;
    // Comes after changeBits_ has grown, because noteChanged ignores an id beyond its end.
    noteChanged(e);
    return e;
}

void noteComponentChanged(const MyComponent* component) {
    if (component->entity >= 0) EntityManager::getEntityManager()->noteChanged(component->entity);
}

int EntityManager::registChangeList() {
    size_t i = 0;
    while (i < changes_.size() && changes_[i].used) ++i;
    LUMO_ASSERT(i < 32, "at most 32 change lists at once");
    if (i == changes_.size()) changes_.emplace_back();
    changes_[i].used = true;
    usedLists_ |= 1u << i;
    // The owner's first sweep thus also visits entities made before it registered.
    markAll(static_cast<int>(i));
    return static_cast<int>(i);
}

void EntityManager::releaseChangeList(int list) {
    ChangeList& l = changes_[static_cast<size_t>(list)];
    // A bit left set would make keepChanged skip the entity for the slot's next owner.
    for (int64_t e : l.entities) changeBits_[static_cast<size_t>(e)] &= ~(1u << list);
    l.entities.clear();
    l.used = false;
    usedLists_ &= ~(1u << list);
    // Tells a sweep in progress that its position in the list is void.
    ++listClears_;
}

void EntityManager::putOnLists(int64_t entity, uint32_t lists) {
    changeBits_[static_cast<size_t>(entity)] |= lists;
    // Each step drops the lowest set bit: 0b1010 means list 1, then list 3. The caller passes only
    // lists the entity is not on, or it would be entered twice.
    for (; lists; lists &= lists - 1)
        changes_[static_cast<size_t>(__builtin_ctz(lists))].entities.push_back(entity);
}

void EntityManager::keepChanged(int list, int64_t entity) {
    if (entity < 0 || entity >= static_cast<int64_t>(changeBits_.size())) return;
    const uint32_t bit = 1u << list;
    uint32_t& bits = changeBits_[static_cast<size_t>(entity)];
    if (bits & bit) return;
    bits |= bit;
    changes_[static_cast<size_t>(list)].entities.push_back(entity);
}

void EntityManager::markAll(int list) {
    for (int64_t e = 0; e < static_cast<int64_t>(changeBits_.size()); ++e) keepChanged(list, e);
}

// The slot position is the true id, so a single pass is enough after several removals.
void EntityManager::reindexComponents() {
    reindex_ = false;
    for (auto& list : lists_)
        for (size_t e = 0; e < list.size(); ++e)
            if (list[e]) list[e]->entity = static_cast<int64_t>(e);
}

void EntityManager::failEntity(int64_t entity) const {
    LUMO_ASSERT(entity >= 0, "Entity must be bigger or equal than 0");
    LUMO_ASSERT(entity < static_cast<int64_t>(flags_.size()),
                "Entity must be smaller than the size, so that we can remove the entity");
    // Keeps the [[noreturn]] promise even if an assertion lets control continue.
    std::abort();
}

void EntityManager::removeEntity(int64_t entity) {
    checkEntity(entity);
    BoardChanges::bump();
    for (auto& list : lists_) {
        delete list[static_cast<size_t>(entity)];
        list.erase(list.begin() + entity);
    }
    flags_.erase(flags_.begin() + entity);
    // Every id above it names another entity now: every list starts again from all entities.
    reindex_ = true;
    // The bits must be zeroed along with emptying the lists, or markAll would pass over entities
    // still marked.
    changeBits_.assign(flags_.size(), 0);
    ++listClears_;
    ++renumberings_;
    for (size_t i = 0; i < changes_.size(); ++i) {
        changes_[i].entities.clear();
        if (changes_[i].used) markAll(static_cast<int>(i));
    }
}

void EntityManager::addComponent(MyComponent* component, int64_t kind, int64_t entity) {
    checkEntity(entity);
    uint64_t& flag = flags_[static_cast<size_t>(entity)];
    const uint64_t bits = static_cast<uint64_t>(kind);
    // The entity keeps the component it has, and the one passed in is not taken over.
    if ((flag & bits) == bits) return;
    const int64_t index = listIndex(kind);
    if (index < 0 || index >= static_cast<int64_t>(lists_.size())) return;
    flag |= bits;
    BoardChanges::bump();
    MyComponent*& slot = lists_[static_cast<size_t>(index)][static_cast<size_t>(entity)];
    // A slot can only be filled while its bit was clear, e.g. after setEntityFlag cleared it.
    delete slot;
    slot = component;
    if (component) component->entity = entity;
    noteChanged(entity);
}

void EntityManager::removeComponent(int64_t kind, int64_t entity) {
    checkEntity(entity);
    uint64_t& flag = flags_[static_cast<size_t>(entity)];
    const uint64_t bits = static_cast<uint64_t>(kind);
    if ((flag & bits) == 0) return;
    flag &= ~bits;
    BoardChanges::bump();
    const int64_t index = listIndex(kind);
    if (index < 0 || index >= static_cast<int64_t>(lists_.size())) return;
    MyComponent*& slot = lists_[static_cast<size_t>(index)][static_cast<size_t>(entity)];
    delete slot;
    slot = nullptr;
    noteChanged(entity);
}

std::vector<MyComponent*>& EntityManager::getComponentList(int64_t kind) {
    static std::vector<MyComponent*> none;
    const int64_t index = listIndex(kind);
    if (index < 0 || index >= static_cast<int64_t>(lists_.size())) {
        // Callers get a mutable reference to this shared list, so anything an earlier one added is
        // cleared.
        none.clear();
        return none;
    }
    return lists_[static_cast<size_t>(index)];
}

// Changes the flag word alone: clearing a bit hides the component from getComponent but leaves it
// in its slot.
void EntityManager::setEntityFlag(int64_t entity, uint64_t flag) {
    checkEntity(entity);
    BoardChanges::bump();
    flags_[static_cast<size_t>(entity)] = flag;
    noteChanged(entity);
}

void EntityManager::_destroy() {
    BoardChanges::bump();
    for (auto& list : lists_)
        for (MyComponent* c : list) delete c;
    // The component kinds go too, so registComponents must run again before components can be
    // stored.
    lists_.clear();
    flags_.clear();
    changeBits_.clear();
    for (ChangeList& l : changes_) l.entities.clear();
    ++listClears_;
    ++renumberings_;
    reindex_ = false;
}

}  // namespace Lumo
