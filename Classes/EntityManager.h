#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BoardChanges.h"
#include "GameCodes.h"
#include "MyComponent.h"

namespace Lumo {

// Component kinds: one bit each.
enum ComponentKind : int64_t {
    kRender = 2,
    kPosition = 4,
    kVelocity = 8,
    kHealth = 16,
    kEntityType = 64,
    kTimedAction = 128,
    kState = 256,
    kShape = 512,
    kSkill = 1024,
};

// The index of the set bit of a one-bit value, -1 for 0, found by halving.
int64_t getbitone64(uint64_t value, int width, int start);

// The process-wide entity store: per entity a flag word of the component kinds it carries, per kind a
// list of components indexed by entity. The store owns every component. Every change of its entities or
// their component sets counts as a change of the board (BoardChanges).
class EntityManager {
public:
    // Inline: every component lookup of the rules starts here.
    static EntityManager* getEntityManager() {
        static EntityManager* manager = new EntityManager();  // never destroyed: safe to use during exit
        return manager;
    }
    ~EntityManager();

    void registComponents(int n);
    int64_t createEntity();
    void removeEntity(int64_t entity);
    void addComponent(MyComponent* component, int64_t kind, int64_t entity);
    void removeComponent(int64_t kind, int64_t entity);
    // Inline: the systems and rules look components up many times per frame.
    MyComponent* getComponent(int64_t kind, int64_t entity) {
        checkEntity(entity);
        const uint64_t bits = static_cast<uint64_t>(kind);
        if ((flags_[static_cast<size_t>(entity)] & bits) != bits) return nullptr;
        const int64_t index = listIndex(kind);
        if (index < 0 || index >= static_cast<int64_t>(lists_.size())) return nullptr;
        return lists_[static_cast<size_t>(index)][static_cast<size_t>(entity)];
    }
    template <class T>
    T* get(int64_t kind, int64_t entity) {
        return static_cast<T*>(getComponent(kind, entity));
    }
    std::vector<MyComponent*>& getComponentList(int64_t kind);
    uint64_t getEntityFlag(int64_t entity) {
        checkEntity(entity);
        return flags_[static_cast<size_t>(entity)];
    }
    void setEntityFlag(int64_t entity, uint64_t flag);
    uint32_t getEntitySize() const { return static_cast<uint32_t>(flags_.size()); }

    // Change lists, for systems that visit only the entities that changed: an entity is on every list
    // from its making, the adding or removing of a component and any change of a tracked field of its
    // components (Tracked), until the list's owner visits it. Registrations outlive _destroy().
    int registChangeList();
    // The list's owner is gone; its slot may be given out again.
    void releaseChangeList(int list);
    // Puts the entity on every list (a change the fields do not show, such as its node hidden). Inline:
    // an entity is noted many times a frame, and mostly it is on every list already.
    void noteChanged(int64_t entity) {
        if (reindex_) reindexComponents();
        if (entity < 0 || entity >= static_cast<int64_t>(changeBits_.size())) return;
        const uint32_t add = usedLists_ & ~changeBits_[static_cast<size_t>(entity)];
        if (add) putOnLists(entity, add);
    }
    // Puts the entity back on one list: its owner must visit it again.
    void keepChanged(int list, int64_t entity);
    // Every entity on one list.
    void markAll(int list);
    // Whether a sweep of the list would visit or redo anything.
    bool hasChanges(int list) const {
        return reindex_ || !changes_[static_cast<size_t>(list)].entities.empty();
    }
    // Whether the entity is on the list (tests).
    bool isKeptChanged(int list, int64_t entity) const {
        return entity >= 0 && entity < static_cast<int64_t>(changeBits_.size()) &&
               (changeBits_[static_cast<size_t>(entity)] & (1u << list));
    }
    // Visits, in ascending order, each entity of the list, taking it off just before the visit. An
    // entity put on the list meanwhile is visited in the same sweep when it comes after the one being
    // visited, and left for the next sweep otherwise: as a walk over all entities in order would see it.
    template <class Visit>
    void sweepChanges(int list, Visit visit) {
        if (reindex_) reindexComponents();
        // Most sweeps of most frames find nothing: no buffer is moved for them.
        if (changes_[static_cast<size_t>(list)].entities.empty()) return;
        // The list's entities are taken out (its buffer with them, given back after), so that sweeps of
        // other lists may run inside this one.
        std::vector<int64_t> sweep;
        sweep.swap(changes_[static_cast<size_t>(list)].entities);
        // What is put back meanwhile goes into the spare buffer: no growing from nothing every frame.
        changes_[static_cast<size_t>(list)].entities.swap(changes_[static_cast<size_t>(list)].spare);
        std::sort(sweep.begin(), sweep.end());
        const uint32_t bit = 1u << list;
        size_t next = 0;
        int64_t current = -1;
        // The entries at the front of the list that were put back behind the sweep: they stay there, so
        // each is looked at once, not again after every visit (a list cleared meanwhile starts afresh).
        size_t behind = 0;
        uint64_t clears = listClears_;
        for (;;) {
            // Entities put on the list during the sweep: those still ahead join it.
            std::vector<int64_t>& live = changes_[static_cast<size_t>(list)].entities;
            if (clears != listClears_) clears = listClears_, behind = 0;
            if (live.size() > behind) {
                size_t keep = behind;
                bool joined = false;
                for (size_t i = behind; i < live.size(); ++i) {
                    const int64_t e = live[i];
                    if (e > current && std::find(sweep.begin() + static_cast<std::ptrdiff_t>(next),
                                                 sweep.end(), e) == sweep.end()) {
                        sweep.push_back(e), joined = true;
                    } else if (e <= current) {
                        live[keep++] = e;
                    }
                }
                live.resize(keep);
                behind = keep;
                if (joined) std::sort(sweep.begin() + static_cast<std::ptrdiff_t>(next), sweep.end());
            }
            if (next == sweep.size()) break;
            current = sweep[next++];
            if (current >= static_cast<int64_t>(changeBits_.size())) continue;  // gone meanwhile
            changeBits_[static_cast<size_t>(current)] &= ~bit;
            visit(current);
        }
        ChangeList& after = changes_[static_cast<size_t>(list)];
        sweep.clear();
        if (after.entities.empty()) after.entities.swap(sweep);
        after.spare.swap(sweep);
        after.spare.clear();
    }
    // Times the ids were given out anew (an entity removed, the store destroyed): what a system keeps by
    // id beside the change lists is void once this moves.
    uint64_t renumberings() const { return renumberings_; }
    void _destroy();
    // _destroy() (tests).
    void resetForTesting() { _destroy(); }

private:
    void checkEntity(int64_t entity) const {
        if (entity < 0 || entity >= static_cast<int64_t>(flags_.size())) failEntity(entity);
    }
    [[noreturn]] void failEntity(int64_t entity) const;
    // The list of a kind sits at its bit index minus one. Every lookup goes through here, so one-bit kinds
    // take the direct bit scan, which gives the same index as getbitone64.
    static int64_t listIndex(int64_t kind) {
        const uint64_t v = static_cast<uint64_t>(kind);
        if (v != 0 && (v & (v - 1)) == 0) return __builtin_ctzll(v) - 1;
        return getbitone64(v, 64, 0) - 1;
    }

    std::vector<uint64_t> flags_;
    std::vector<std::vector<MyComponent*>> lists_;

    struct ChangeList {
        std::vector<int64_t> entities;  // each once: its bit in changeBits_ is set
        std::vector<int64_t> spare;     // an empty buffer, given to `entities` during a sweep
        bool used = false;
    };
    // After an entity is removed the ids above it shift: the components learn their new ids before the
    // next change is noted.
    void reindexComponents();
    // Puts the entity on the lists of the bits in `lists`, in the lists' order.
    void putOnLists(int64_t entity, uint32_t lists);
    std::vector<ChangeList> changes_;
    uint32_t usedLists_ = 0;            // a bit per list in use
    std::vector<uint32_t> changeBits_;  // per entity: a bit per change list it is on
    uint64_t listClears_ = 0;           // times the lists were emptied other than by a sweep
    uint64_t renumberings_ = 0;
    bool reindex_ = false;
};

}  // namespace Lumo
