/*
 * Checks the order in which a system manager keeps, runs and destroys its systems. Probe systems
 * append each call they receive to a log owned by the test, and the tests compare that log or the
 * ids in the manager's list with what they expect. Higher priorities come first, both in updates
 * and in destruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "System.h"
#include "SystemManager.h"

namespace {

// Writes what happens to it as "<event><id>" into a shared log.
class Probe : public Lumo::System {
public:
    Probe(int priority, int id, std::vector<std::string>* log) : System(priority), id(id), log_(log) {}
    ~Probe() override { log_->push_back("delete" + std::to_string(id)); }
    void enter() override { log_->push_back("enter" + std::to_string(id)); }
    // std::to_string prints six decimals, so a step of 0.5 is logged as "0.500000".
    void excute(float dt) override { log_->push_back("run" + std::to_string(id) + "@" + std::to_string(dt)); }
    void exit() override { log_->push_back("exit" + std::to_string(id)); }
    int id;

private:
    std::vector<std::string>* log_;
};

std::vector<int> idsOf(const Lumo::SystemManager& manager) {
    std::vector<int> ids;
    // The cast holds because the tests here add nothing but probes.
    for (const Lumo::System* s : manager.getSystems()) ids.push_back(static_cast<const Probe*>(s)->id);
    return ids;
}

// Ties depend on where the equal system sits. With 5, 3, 5 the last one equals the first and goes
// in front, giving ids 2, 0, 1; with 5, 3, 3 it equals the last and goes behind, giving 0, 1, 2.
TEST(SystemManagerTest, InsertionKeepsFallingPriorityWithItsTieBreaks) {
    struct Case {
        const char* label;
        std::vector<int> priorities;  // added in this order; system i has id i
        std::vector<int> expectedIds;
    };
    const Case cases[] = {
        {"rising, as the game adds its five", {1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},
        {"equal in the middle", {5, 3, 1, 3}, {0, 1, 3, 2}},
        {"search stops at the middle 3", {5, 3, 3, 3, 1, 3}, {0, 1, 2, 5, 3, 4}},
        {"equal to the only one", {5, 5}, {0, 1}},
        {"equal to the first goes in front", {5, 3, 5}, {2, 0, 1}},
        {"equal to the last goes after it", {5, 3, 3}, {0, 1, 2}},
        {"all equal", {2, 2, 2, 2}, {3, 2, 0, 1}},
        {"falling priorities", {9, 7, 5}, {0, 1, 2}},
        {"between, by halving",
         {20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 3, 19, 11, 15},
         {0, 11, 1, 2, 13, 3, 4, 12, 5, 6, 7, 8, 10, 9}},
        {"signed comparison", {0, -5, -2, -7, 1}, {4, 0, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared before the manager so that it is destroyed after it: the probes still write to
        // the log when the manager's destructor deletes them.
        std::vector<std::string> log;
        Lumo::SystemManager manager;
        for (size_t i = 0; i < c.priorities.size(); ++i)
            manager.addSystem(new Probe(c.priorities[i], static_cast<int>(i), &log));
        EXPECT_EQ(idsOf(manager), c.expectedIds);
        ASSERT_EQ(log.size(), c.priorities.size());
        EXPECT_EQ(log.front(), "enter0") << "each system is entered as it is added";
    }
}

TEST(SystemManagerTest, UpdateRunsInOrderUnlessPaused) {
    std::vector<std::string> log;
    Lumo::SystemManager manager;
    for (int p = 1; p <= 3; ++p) manager.addSystem(new Probe(p, p, &log));
    log.clear();

    manager.update(0.5f);
    EXPECT_EQ(log, std::vector<std::string>({"run3@0.500000", "run2@0.500000", "run1@0.500000"}));

    log.clear();
    manager.pause();
    manager.update(0.5f);
    EXPECT_TRUE(log.empty());
    manager.resume();
    // The update made during the pause is dropped, not caught up: just the 0.25 step shows.
    manager.update(0.25f);
    EXPECT_EQ(log, std::vector<std::string>({"run3@0.250000", "run2@0.250000", "run1@0.250000"}));
}

// Each system is exited and deleted before the next one is touched, starting with the highest
// priority. The manager accepts new systems afterwards.
TEST(SystemManagerTest, DestroyExitsThenDeletesEachInOrder) {
    std::vector<std::string> log;
    {
        Lumo::SystemManager manager;
        manager.addSystem(new Probe(1, 1, &log));
        manager.addSystem(new Probe(2, 2, &log));
        log.clear();
        manager._destroy();
        EXPECT_EQ(log, std::vector<std::string>({"exit2", "delete2", "exit1", "delete1"}));
        EXPECT_TRUE(manager.getSystems().empty());
        log.clear();
        manager.addSystem(new Probe(7, 7, &log));
    }
    EXPECT_EQ(log, std::vector<std::string>({"enter7", "exit7", "delete7"}))
        << "the destructor destroys the rest";
}

}  // namespace
