#include "engine/core/Ref.h"

#include <algorithm>
#include <utility>

namespace engine {

Ref::~Ref() = default;

Ref* Ref::autorelease() {
    AutoreleasePool::getInstance()->add(this);
    return this;
}

AutoreleasePool* AutoreleasePool::getInstance() {
    static AutoreleasePool* pool = new AutoreleasePool();  // never destroyed: safe to use during exit
    return pool;
}

void AutoreleasePool::resetForTesting() {
    while (!objects_.empty()) clear();
}

void AutoreleasePool::clear() {
    // The list takes the spare's room and the spare the drained list's, so that neither is allocated
    // again every frame. A drain inside a release (the spare then taken) drains with a list of its own.
    std::vector<Ref*> draining = std::move(spare_);
    spare_.clear();
    draining.clear();
    draining.swap(objects_);
    for (Ref* object : draining) object->release();
    draining.clear();
    if (draining.capacity() > spare_.capacity()) spare_ = std::move(draining);
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(objects_.begin(), objects_.end(), object) != objects_.end();
}

}  // namespace engine
