/*
 * Checks the entity store through its public calls: ids, component ownership, flags, change lists
 * and its index checks. An id is an index into the store, so removing an entity renumbers those
 * behind it, and flags, components and change lists have to follow. The fixture gives each test
 * its own store with component lists registered. Components that count their deletions show when
 * the store gives up what it owns. Change lists are read through a helper that records the
 * visiting order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "EntityManager.h"
#include "HealthComponent.h"
#include "MyComponent.h"
#include "StateComponent.h"

namespace {

using Lumo::EntityManager;

// Counts deletions, so that ownership by the store shows.
class Counted : public Lumo::MyComponent {
public:
    // The id only tells instances apart in the tests. Each deletion raises the shared counter by
    // one, whoever does the deleting.
    explicit Counted(int* deaths, int id = 0) : id(id), deaths_(deaths) {}
    ~Counted() override { ++*deaths_; }
    int id;

private:
    int* deaths_;
};

class EntityStoreTest : public ::testing::Test {
protected:
    // The component lists are set up before a test adds its first component.
    void SetUp() override { store_.registComponents(10); }
    EntityManager store_;  // a fresh store per test, not the process-wide one
    int deaths_ = 0;
};

// Ids start at 0 and equal the store's size before the call: the first entity gets 0, the second
// 1. A new entity has a zero flag word and a null slot in the component list.
TEST_F(EntityStoreTest, NewStoreIsEmptyAndIdsCountUp) {
    EntityManager bare;
    EXPECT_EQ(bare.getEntitySize(), 0u);
    EXPECT_EQ(store_.getEntitySize(), 0u);
    EXPECT_EQ(store_.createEntity(), 0);
    EXPECT_EQ(store_.createEntity(), 1);
    EXPECT_EQ(store_.getEntitySize(), 2u);
    EXPECT_EQ(store_.getEntityFlag(1), 0u);
    EXPECT_EQ(store_.getComponentList(Lumo::kState).size(), 2u) << "every list grows with the store";
    EXPECT_EQ(store_.getComponentList(Lumo::kState)[1], nullptr);
}

TEST_F(EntityStoreTest, GetAndRemoveComponent) {
    int64_t e = store_.createEntity();
    auto* state = new Lumo::StateComponent();
    store_.addComponent(state, Lumo::kState, e);
    EXPECT_EQ(store_.getComponent(Lumo::kState, e), state);
    EXPECT_EQ(store_.get<Lumo::StateComponent>(Lumo::kState, e), state);
    EXPECT_EQ(store_.getComponent(Lumo::kHealth, e), nullptr) << "a kind it lacks";
    // The mask asks for two kinds while the entity carries only kState, so the lookup gives null
    // and not the state component.
    EXPECT_EQ(store_.getComponent(Lumo::kState | Lumo::kHealth, e), nullptr) << "every bit must be carried";
    EXPECT_EQ(store_.getEntityFlag(e), uint64_t(Lumo::kState));

    // The slot is picked by the kind passed in, not by the class, so a counting component can
    // stand in under kHealth.
    auto* counted = new Counted(&deaths_);
    store_.addComponent(counted, Lumo::kHealth, e);
    store_.removeComponent(Lumo::kHealth, e);
    EXPECT_EQ(deaths_, 1) << "the store deletes what it removes";
    EXPECT_EQ(store_.getComponent(Lumo::kHealth, e), nullptr);
    EXPECT_EQ(store_.getEntityFlag(e), uint64_t(Lumo::kState)) << "the bit is cleared";
    EXPECT_EQ(store_.getComponentList(Lumo::kHealth)[0], nullptr);

    store_.removeComponent(Lumo::kHealth, e);  // again: nothing happens
    EXPECT_EQ(deaths_, 1);
    EXPECT_EQ(store_.getComponent(Lumo::kState, e), state);
}

TEST_F(EntityStoreTest, AddingAKindTwiceKeepsTheFirst) {
    int64_t e = store_.createEntity();
    auto* first = new Counted(&deaths_, 1);
    auto* second = new Counted(&deaths_, 2);
    store_.addComponent(first, Lumo::kHealth, e);
    store_.addComponent(second, Lumo::kHealth, e);
    EXPECT_EQ(store_.getComponent(Lumo::kHealth, e), first);
    EXPECT_EQ(deaths_, 0) << "the store neither keeps nor deletes the second";
    delete second;  // still the caller's
    EXPECT_EQ(deaths_, 1);
}

// Entities 0, 1 and 2 carry marks at bits 20, 21 and 22. After entity 0 goes, index 0 must hold
// component 1 with bit 21, and index 1 component 2 with bit 22. A list or flag that failed to
// shift would pair an entity with its neighbour's data.
TEST_F(EntityStoreTest, RemovingEntityZeroShiftsTheOthersDown) {
    Counted* comps[3];
    for (int i = 0; i < 3; ++i) {
        int64_t e = store_.createEntity();
        comps[i] = new Counted(&deaths_, i);
        store_.addComponent(comps[i], Lumo::kHealth, e);
        store_.addComponent(new Lumo::StateComponent(), Lumo::kState, e);
        // The old flag is read and extended, because writing the mark alone would drop the kHealth
        // and kState bits that say what the entity carries.
        store_.setEntityFlag(e, store_.getEntityFlag(e) | (uint64_t{1} << (20 + i)));  // a mark per entity
    }

    store_.removeEntity(0);

    EXPECT_EQ(deaths_, 1) << "entity 0's components are deleted";
    ASSERT_EQ(store_.getEntitySize(), 2u);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(store_.getComponent(Lumo::kHealth, i), comps[i + 1]);
        EXPECT_EQ(store_.getEntityFlag(i), Lumo::kHealth | Lumo::kState | (uint64_t{1} << (21 + i)));
        EXPECT_NE(store_.getComponent(Lumo::kState, i), nullptr);
    }
    EXPECT_EQ(store_.getComponentList(Lumo::kHealth).size(), 2u);
    EXPECT_EQ(store_.getComponentList(Lumo::kState).size(), 2u);
    // The next id is again the current size, so 2 is handed out a second time. An id kept from
    // before a removal may therefore name another entity.
    EXPECT_EQ(store_.createEntity(), 2);

    // Emptying the store as a level exit does.
    while (store_.getEntitySize() > 0) store_.removeEntity(0);
    // One deletion came from the first removal and two from the loop. The entity created last has
    // no counted component and adds nothing.
    EXPECT_EQ(deaths_, 3);
}

TEST_F(EntityStoreTest, DestructionDeletesEveryComponent) {
    {
        EntityManager local;
        local.registComponents(10);
        for (int i = 0; i < 3; ++i) {
            int64_t e = local.createEntity();
            local.addComponent(new Counted(&deaths_), Lumo::kHealth, e);
            local.addComponent(new Counted(&deaths_), Lumo::kSkill, e);
        }
        // Three entities with two counted components each make six deletions. The store can be
        // used again afterwards, here once the components have been registered anew.
        local._destroy();
        EXPECT_EQ(deaths_, 6);
        EXPECT_EQ(local.getEntitySize(), 0u);
        local.registComponents(10);
        local.addComponent(new Counted(&deaths_), Lumo::kHealth, local.createEntity());
    }
    EXPECT_EQ(deaths_, 7) << "the destructor deletes what is left";
}

// What a sweep of the list visits, in order.
std::vector<int64_t> swept(EntityManager& store, int list) {
    std::vector<int64_t> seen;
    // Sweeping also empties the list, so a second sweep with no change in between returns nothing.
    store.sweepChanges(list, [&seen](int64_t e) { seen.push_back(e); });
    return seen;
}

TEST_F(EntityStoreTest, ChangeListsHoldEachChangedEntityOnceAndOnlyWhileRegistered) {
    using V = std::vector<int64_t>;
    for (int i = 0; i < 3; ++i) store_.createEntity();
    // Both lists are registered after the three entities exist, so each begins with 0, 1 and 2.
    // They are then swept at different times to show that one list's sweep leaves the other alone.
    const int a = store_.registChangeList(), b = store_.registChangeList();
    EXPECT_EQ(swept(store_, a), (V{0, 1, 2})) << "a new list starts with every entity";
    EXPECT_EQ(swept(store_, a), V{});
    store_.noteChanged(1);
    store_.noteChanged(1);
    EXPECT_EQ(swept(store_, a), V{1});
    EXPECT_EQ(swept(store_, b), (V{0, 1, 2})) << "an entity already on a list is not put on it twice";

    // A released list takes no more notes; the slot given out again starts with every entity.
    store_.releaseChangeList(a);
    store_.noteChanged(2);
    // List b was emptied by its last sweep, so it holds just the new note.
    EXPECT_EQ(swept(store_, b), V{2});
    const int c = store_.registChangeList();
    EXPECT_EQ(c, a);
    EXPECT_EQ(swept(store_, c), (V{0, 1, 2}));
    store_.releaseChangeList(b);
    store_.noteChanged(0);
    store_.noteChanged(7);  // no such entity
    // Entity 0 is reported and 7 is ignored, since the store holds ids 0 to 2.
    EXPECT_EQ(swept(store_, c), V{0});

    // Removing an entity gives ids out anew: what is kept by id beside the lists learns it.
    const uint64_t renumbered = store_.renumberings();
    store_.noteChanged(2);
    EXPECT_EQ(store_.renumberings(), renumbered);
    store_.removeEntity(0);
    EXPECT_EQ(store_.renumberings(), renumbered + 1);
    // Entity 2 was noted before the removal and has since become 1. The sweep gives the two
    // remaining ids, 0 and 1, and no longer the stale 2.
    EXPECT_EQ(swept(store_, c), (V{0, 1}));
    store_._destroy();
    // Clearing the store counts as one renumbering, although two entities were left in it.
    EXPECT_EQ(store_.renumberings(), renumbered + 2);
    store_.releaseChangeList(c);
}

TEST(EntityStoreBits, Getbitone64FindsTheSetBit) {
    EXPECT_EQ(Lumo::getbitone64(2, 64, 0), 1);
    EXPECT_EQ(Lumo::getbitone64(1024, 64, 0), 10);
    EXPECT_EQ(Lumo::getbitone64(0, 64, 0), -1);
    EXPECT_EQ(Lumo::getbitone64(1, 64, 0), 0);
    // Bit 0 is checked above, so the loop starts at 1 and reaches the top bit, 63.
    for (int bit = 1; bit < 64; ++bit) EXPECT_EQ(Lumo::getbitone64(uint64_t{1} << bit, 64, 0), bit) << bit;
}

// With two entities the valid indices are 0 and 1. Each call is tried with -1, with 2 as the first
// index past the end, and with the largest 64-bit value. Each death check runs in a child process,
// so the store here keeps its two entities for the next case.
TEST_F(EntityStoreTest, BadEntityIndicesStopTheProgram) {
    store_.createEntity();
    store_.createEntity();
    const char* below = "Entity must be bigger or equal than 0";
    const char* above = "Entity must be smaller than the size, so that we can remove the entity";
    struct Case {
        const char* label;
        std::function<void(int64_t)> call;
    };
    const Case cases[] = {
        {"removeEntity", [this](int64_t e) { store_.removeEntity(e); }},
        {"addComponent",
         [this](int64_t e) { store_.addComponent(new Lumo::HealthComponent(), Lumo::kHealth, e); }},
        {"removeComponent", [this](int64_t e) { store_.removeComponent(Lumo::kHealth, e); }},
        {"getComponent", [this](int64_t e) { store_.getComponent(Lumo::kHealth, e); }},
        {"getEntityFlag", [this](int64_t e) { store_.getEntityFlag(e); }},
        {"setEntityFlag", [this](int64_t e) { store_.setEntityFlag(e, 0); }},
    };
#if !GTEST_HAS_DEATH_TEST
    // Skipping reports the test as not run; the macros below would otherwise check nothing and let
    // it pass.
    GTEST_SKIP() << "no death tests here: they need a child process";
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_DEATH_IF_SUPPORTED(c.call(-1), below);
        EXPECT_DEATH_IF_SUPPORTED(c.call(2), above);
        EXPECT_DEATH_IF_SUPPORTED(c.call(INT64_MAX), above);
    }
}

}  // namespace
