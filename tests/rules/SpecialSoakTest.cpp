// Plays shipped levels with obstacles, jelly, locks and transfers for a few thousand frames: swaps that
// make matches or fire combinations, some random swaps, now and then a booster. After every settle the
// board must be consistent: nothing busy, every piece in the grid where it says it is, no piece lost, no
// cell left empty that a piece could reach, and a bounded number of entities.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BoardAccess.h"
#include "BoardDump.h"
#include "DBSystem.h"
#include "EntityManager.h"
#include "GameCodes.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "GameObjData.h"
#include "LogicSystem.h"
#include "MoveFinder.h"
#include "MoveLogic.h"
#include "SystemManager.h"

namespace {

struct Swap {
    int r1, c1, r2, c2;
};

// Swaps worth making, as the move finder sees them: combinations of two specials (or a colour clearer),
// or else swaps that match.
std::vector<Swap> goodSwaps(MoveFinder& finder, bool combinations) {
    std::vector<Swap> out;
    for (const MoveFinder::Move& m : finder.find(false))
        if (combinations ? m.combination != 1 : m.matches()) out.push_back({m.row1, m.col1, m.row2, m.col2});
    return out;
}

std::string gridText() {
    auto* db = DBSystem::getInstance();
    std::ostringstream out;
    for (int r = 0; r < db->rows; ++r) {
        for (int c = 0; c < db->cols; ++c) {
            const int64_t p = db->cell(db->objGrid, r, c);
            out << (p == -1 ? std::string(".") : Board::keyOf(p)) << "/"
                << Board::keyOf(db->cell(db->subGrid, r, c)) << " ";
        }
        out << "\n";
    }
    return out.str();
}

// Problems of a still board; empty when none.
std::vector<std::string> problems(size_t entityBound) {
    std::vector<std::string> out;
    auto* db = DBSystem::getInstance();
    auto* em = Lumo::EntityManager::getEntityManager();
    auto* moves = MoveLogic::getInstance();
    auto at = [](int r, int c) { return "(" + std::to_string(r) + "," + std::to_string(c) + ")"; };
    std::set<int64_t> inGrid;
    for (int r = 0; r < db->rows; ++r) {
        for (int c = 0; c < db->cols; ++c) {
            const int64_t p = db->cell(db->objGrid, r, c);
            if (p == -1) continue;
            if (!inGrid.insert(p).second) out.push_back("entity " + std::to_string(p) + " in two cells");
            auto* pos = Board::position(p);
            if (Board::stateOf(p) != 0)
                out.push_back("piece at " + at(r, c) + " in state " + std::to_string(Board::stateOf(p)));
            if (!pos || pos->row != r || pos->col != c)
                out.push_back("piece at " + at(r, c) + " thinks it is elsewhere");
        }
    }
    for (int64_t e = 0; e < em->getEntitySize(); ++e) {
        if ((em->getEntityFlag(e) & Lumo::kMaskBoard) != Lumo::kMaskBoard) continue;
        auto* st = Board::state(e);
        if (st->state >= 1 && st->state <= 7) out.push_back("entity " + std::to_string(e) + " busy");
        if (st->layer == 0 && st->state == 0 && !inGrid.count(e))
            out.push_back("idle piece " + std::to_string(e) + " (" + st->key.get() + ") lost from the grid");
        if (st->layer == 0 && st->state == 8 && inGrid.count(e)) out.push_back("parked piece in the grid");
    }
    // An empty cell that the game's own movement rules would fill is a cascade that stopped too early.
    for (int r = 0; r < db->rows; ++r)
        for (int c = 0; c < db->cols; ++c)
            if (moves->canFill(r, c)) out.push_back("empty cell " + at(r, c) + " that a piece could reach");
    if (static_cast<size_t>(em->getEntitySize()) > entityBound)
        out.push_back("entity count " + std::to_string(em->getEntitySize()) + " over " +
                      std::to_string(entityBound));
    return out;
}

class SpecialSoakTest : public ::testing::TestWithParam<int> {
protected:
    static std::string root;
    static void SetUpTestSuite() {
        std::map<int, std::string> files;
        for (int n : {25, 27, 30, 33, 41, 46, 55})
            files[n] = std::string(VANTREL_ASSETS) + "/Level/" + std::to_string(n) + ".json";
        root = GameHarness::makeAssetRoot(files);
    }
};
std::string SpecialSoakTest::root;

TEST_P(SpecialSoakTest, BoardStaysConsistentThroughSpecialsAndBoosters) {
    const int n = GetParam();
    GameHarness game(root, static_cast<uint64_t>(n));
    // Every logic pass runs in full, and one that could have been skipped must change nothing; the systems
    // that visit only changed entities walk all of them after, and that walk must change nothing. A write
    // that escapes the board's count of changes or an entity's change lists, from any rule played here,
    // fails the test.
    Lumo::LogicSystem* logic = nullptr;
    const std::vector<Lumo::System*>& systems = Lumo::SystemManager::getSystemManager()->getSystems();
    for (Lumo::System* s : systems) {
        if (auto* l = dynamic_cast<Lumo::LogicSystem*>(s)) logic = l;
        s->checkSweeps = true;
        s->sweepFaults = 0;
    }
    auto sweepFaults = [&systems] {
        uint64_t n = 0;
        for (Lumo::System* s : systems) n += s->sweepFaults;
        return n;
    };
    ASSERT_NE(logic, nullptr);
    logic->checkSkips = true;
    logic->skippable = logic->skipFaults = 0;
    Board::checkStill = true;
    Board::stillFaults = 0;
    game.startLevel(n);
    ASSERT_GT(game.settle(), 0) << "the opening cascade never ends";
    auto* db = DBSystem::getInstance();
    int playable = 0;
    for (int r = 0; r < db->rows; ++r)
        for (int c = 0; c < db->cols; ++c) playable += !MoveLogic::getInstance()->isNullGrid(r, c);
    // A removed piece is parked and reused by a later drop-in of its kind: at most one more piece per cell
    // than the board started with.
    const size_t bound = static_cast<size_t>(Lumo::EntityManager::getEntityManager()->getEntitySize()) +
                         static_cast<size_t>(playable);
    std::mt19937 random(static_cast<unsigned>(n) * 7919u);
    MoveFinder finder;
    int frames = 0, actions = 0, boosters = 0, combinations = 0;
    while (frames < 3000) {
        ++actions;
        if (actions % 5 == 0) {
            GameEvents::postInteger(GameEvents::kUsedSkill,
                                    kBoosterImpactWave + static_cast<int>(random() % 3));
            game.touchDown(static_cast<int>(random() % db->rows), static_cast<int>(random() % db->cols));
            boosters += game.count(GameEvents::kSkillFinished);
            GameEvents::postInteger(GameEvents::kUsedSkill,
                                    kBoosterNone);  // a touch on an obstacle leaves it armed
        } else {
            std::vector<Swap> choice = goodSwaps(finder, true);
            const bool combination = !choice.empty() && random() % 2 == 0;
            if (!combination) choice = goodSwaps(finder, false);
            Swap s;
            if (!choice.empty() && random() % 5 != 0) {
                s = choice[random() % choice.size()];
                combinations += combination;
            } else {
                const int r = static_cast<int>(random() % db->rows),
                          c = static_cast<int>(random() % db->cols);
                const bool right = random() % 2;
                s = {r, c, right ? r : std::min(r + 1, db->rows - 1),
                     right ? std::min(c + 1, db->cols - 1) : c};
            }
            game.swap(s.r1, s.c1, s.r2, s.c2);
        }
        game.clearEvents();
        const int used = game.settle();
        ASSERT_GT(used, 0) << "the board never came to rest after action " << actions << "\n" << gridText();
        // Still means still: more logic passes change nothing.
        const std::string before = gridText();
        game.step(20);
        frames += used + 20;
        ASSERT_TRUE(boardIsStill());
        ASSERT_EQ(gridText(), before);
        const std::vector<std::string> found = problems(bound);
        ASSERT_TRUE(found.empty()) << "after action " << actions << ": " << found.front() << "\n"
                                   << gridText();
        ASSERT_EQ(logic->skipFaults, 0u) << "a skippable pass changed the board, after action " << actions;
        ASSERT_EQ(sweepFaults(), 0u) << "a walk over all entities changed what a sweep left, after action "
                                     << actions;
        ASSERT_EQ(Board::stillFaults, 0u)
            << "a still board was told from a stale count, after action " << actions;
    }
    Board::checkStill = false;
    EXPECT_GT(logic->skippable, 0u);
    logic->checkSkips = false;
    for (Lumo::System* s : systems) s->checkSweeps = false;
    RecordProperty("actions", actions);
    RecordProperty("boosters", boosters);
    RecordProperty("combinations", combinations);
}

INSTANTIATE_TEST_SUITE_P(ObstacleLevels, SpecialSoakTest, ::testing::Values(25, 27, 30, 33, 41, 46, 55),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
