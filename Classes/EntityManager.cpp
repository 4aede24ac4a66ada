#include "EntityManager.h"

#include <cstdlib>

#include "LumoAssert.h"

namespace Lumo {

int64_t getbitone64(uint64_t value, int width, int start) {
    if (value == 1) return start;
    if (width == 1) return -1;
    const int half = width / 2;
    const int cut = start + half;
    const uint64_t lower = cut >= 64 ? value : value & ((uint64_t{1} << cut) - 1);
    int64_t found = getbitone64(lower, half, start);
    if (found != -1) return found;
    return getbitone64(value >> half, half, start + half);
}

EntityManager::~EntityManager() {
    _destroy();
}

void EntityManager::registComponents(int n) {
    for (int i = 0; i < n; ++i) lists_.emplace_back(flags_.size(), nullptr);
}

int64_t EntityManager::createEntity() {
    BoardChanges::bump();
    flags_.push_back(0);
    for (auto& list : lists_) list.push_back(nullptr);
    return static_cast<int64_t>(flags_.size()) - 1;
}

void EntityManager::failEntity(int64_t entity) const {
    LUMO_ASSERT(entity >= 0, "Entity must be bigger or equal than 0");
    LUMO_ASSERT(entity < static_cast<int64_t>(flags_.size()),
                "Entity must be smaller than the size, so that we can remove the entity");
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
}

void EntityManager::addComponent(MyComponent* component, int64_t kind, int64_t entity) {
    checkEntity(entity);
    uint64_t& flag = flags_[static_cast<size_t>(entity)];
    const uint64_t bits = static_cast<uint64_t>(kind);
    if ((flag & bits) == bits) return;
    const int64_t index = listIndex(kind);
    if (index < 0 || index >= static_cast<int64_t>(lists_.size())) return;
    flag |= bits;
    BoardChanges::bump();
    MyComponent*& slot = lists_[static_cast<size_t>(index)][static_cast<size_t>(entity)];
    // A slot can only be filled while its bit was clear, e.g. after setEntityFlag cleared it.
    delete slot;
    slot = component;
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
}

std::vector<MyComponent*>& EntityManager::getComponentList(int64_t kind) {
    static std::vector<MyComponent*> none;
    const int64_t index = listIndex(kind);
    if (index < 0 || index >= static_cast<int64_t>(lists_.size())) {
        none.clear();
        return none;
    }
    return lists_[static_cast<size_t>(index)];
}

void EntityManager::setEntityFlag(int64_t entity, uint64_t flag) {
    checkEntity(entity);
    BoardChanges::bump();
    flags_[static_cast<size_t>(entity)] = flag;
}

void EntityManager::_destroy() {
    BoardChanges::bump();
    for (auto& list : lists_)
        for (MyComponent* c : list) delete c;
    lists_.clear();
    flags_.clear();
}

}  // namespace Lumo
