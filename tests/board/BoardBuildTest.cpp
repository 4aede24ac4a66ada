// The board build of a level, the drop-in of new pieces, the tear-down, and how the render system draws
// board entities.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityCreator.h"
#include "EntityManager.h"
#include "GUISystem.h"
#include "GameEvents.h"
#include "GameHarness.h"
#include "GameLayer.h"
#include "GameRunner.h"
#include "RecordingRenderer.h"
#include "RemoveSystem.h"
#include "TestSupport.h"
#include "TimedActionComponent.h"
#include "engine/actions/Action.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

constexpr int kSmall = 1;  // board_small: 4 x 5 with two holes, a jelly tile and four overlays; spawns "B"
constexpr int kDrop = 2;   // board_drop: 9 x 9, one ice piece at (0, 8); spawns only ice "Q"

std::string fixture(const char* name) {
    return std::string(VANTREL_FIXTURES) + "/levels/" + name + ".json";
}

GameLayer* gameLayer() {
    return runningGUISystem()->getGameLayer();
}
Lumo::EntityManager* store() {
    return Lumo::EntityManager::getEntityManager();
}

// Takes a piece off the board the way a finished plain removal does: cell freed, then parked.
void park(GameHarness& h, int64_t e) {
    Board::state(e)->state = 3;
    h.step();
    Board::state(e)->state = 4;
    h.step();
    ASSERT_EQ(Board::stateOf(e), 8);
}

bool near(const engine::Vec2& a, const engine::Vec2& b) {
    return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f;
}

class BoardBuildTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = GameHarness::makeAssetRoot({{kSmall, fixture("board_small")}, {kDrop, fixture("board_drop")}});
    }
    static std::string root;
};
std::string BoardBuildTest::root;

TEST_F(BoardBuildTest, BuildsTileThenPieceThenOverlayCellByCell) {
    GameHarness h(root);
    h.buildStill(kSmall);
    ASSERT_EQ(db()->rows, 4);
    ASSERT_EQ(db()->cols, 5);
    // The fixture's layers. '.' is a hole, where no piece is made; (0, 1) is "@", drawn from the only
    // spawn key "B".
    const char* tiles[] = {"SSSSS", "SDSSS", "SSXSS", "XSSSS"};
    const char* pieces[] = {"ABCEA", "CEABC", "AB.EA", ".EABC"};
    const float half = db()->cellSize / 2.0f;
    struct Top {
        int row, col;
        const char* key;
        float dy;  // "location" 1 sits half a cell higher, 2 half a cell lower
        int transfer;
    };
    // The lock L2 lies on a hole: overlays are made there too.
    const Top tops[] = {{0, 4, "P2", half, 1}, {1, 2, "L", 0, 0}, {2, 2, "L2", 0, 0}, {3, 1, "P1", -half, 1}};

    auto expectEntity = [](int64_t e, int layer, const std::string& key, int r, int c, engine::Vec2 at,
                           float z) {
        ASSERT_NE(Board::state(e), nullptr);
        EXPECT_EQ(store()->getEntityFlag(e), 0x75eu);
        EXPECT_EQ(Board::stateOf(e), 0);
        EXPECT_EQ(Board::state(e)->layer, layer);
        EXPECT_EQ(Board::keyOf(e), key);
        auto* pos = Board::position(e);
        EXPECT_EQ(pos->row, r);
        EXPECT_EQ(pos->col, c);
        EXPECT_TRUE(near({pos->x, pos->y}, at)) << pos->x << "," << pos->y;
        EXPECT_EQ(Board::render(e)->zOrder, z);
        EXPECT_EQ(Board::velocity(e)->targetRow, -1);
    };

    int64_t next = 0;  // entities are made cell by cell: tile, piece, overlay
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 5; ++c) {
            SCOPED_TRACE("cell " + std::to_string(r) + "," + std::to_string(c));
            const engine::Vec2 at = db()->getPosByRowCol(r, c);
            const int64_t tile = db()->cell(db()->subGrid, r, c);
            EXPECT_EQ(tile, next++);
            expectEntity(tile, 1, std::string(1, tiles[r][c]), r, c, at, 1000);
            EXPECT_EQ(Board::render(tile)->node != nullptr,
                      tiles[r][c] == 'D');  // "S" and "X" have no skeleton

            const int64_t piece = db()->cell(db()->objGrid, r, c);
            if (pieces[r][c] == '.') {
                EXPECT_EQ(piece, -1);
            } else {
                EXPECT_EQ(piece, next++);
                expectEntity(piece, 0, std::string(1, pieces[r][c]), r, c, at, 2000);
                EXPECT_NE(Board::render(piece)->node, nullptr);
            }

            const Top* top = nullptr;
            for (const Top& t : tops)
                if (t.row == r && t.col == c) top = &t;
            const int64_t overlay = db()->cell(db()->topGrid, r, c);
            if (!top) {
                EXPECT_EQ(overlay, -1);
            } else {
                EXPECT_EQ(overlay, next++);
                expectEntity(overlay, 2, top->key, r, c, {at.x, at.y + top->dy}, 3000);
                EXPECT_EQ(Board::state(overlay)->transferId, top->transfer);
            }
        }
    }
    EXPECT_EQ(store()->getEntitySize(), next);
}

TEST_F(BoardBuildTest, PlayableCellsGetCheckerboardBackgrounds) {
    // An asset root without the second background: a background node that loaded is "SUB/grid_1", one
    // that did not is "SUB/grid_2".
    std::string oneGrid = GameHarness::makeAssetRoot({{kSmall, fixture("board_small")}});
    const std::string sub = oneGrid + "/SUB", shipped = std::string(VANTREL_ASSETS) + "/SUB";
    std::filesystem::remove(sub);
    std::filesystem::create_directory(sub);
    for (const char* name : {"grid_1", "board"})
        std::filesystem::create_symlink(shipped + "/" + name, sub + "/" + name);
    engine::SkeletonData::purgeCache();  // skeletons are read once per process and name
    {
        GameHarness h(oneGrid);
        h.buildStill(kSmall);
        engine::Node* container = gameLayer()->getChildByTag(GameLayer::kBackgroundContainerTag);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getChildrenCount(), 18u);  // 20 cells, 2 holes
        std::set<std::pair<int, int>> seen;
        for (engine::Node* child : container->getChildren()) {
            auto* bg = dynamic_cast<engine::SkeletonNode*>(child);
            ASSERT_NE(bg, nullptr);
            bool placed = false;
            for (int r = 0; r < 4 && !placed; ++r) {
                for (int c = 0; c < 5 && !placed; ++c) {
                    if (!near(bg->getPosition(), db()->getPosByRowCol(r, c))) continue;
                    placed = true;
                    seen.insert({r, c});
                    EXPECT_EQ(bg->isValid(), (r + c) % 2 == 0) << "cell " << r << "," << c;
                    EXPECT_FLOAT_EQ(bg->getScale(), db()->pieceScale);
                }
            }
            EXPECT_TRUE(placed) << "a background off every cell";
        }
        EXPECT_EQ(seen.size(), 18u);
        EXPECT_EQ(seen.count({2, 2}) + seen.count({3, 0}), 0u);  // the holes
    }
    engine::SkeletonData::purgeCache();
}

TEST_F(BoardBuildTest, ExitLeavesNothingAndTheNextBuildStartsAtEntityZero) {
    GameHarness h(root);
    const size_t layerChildren = runningGUISystem()->getChildrenCount();
    h.startLevel(kSmall);
    h.step(2);  // the entity nodes join the screen-flow layer
    ASSERT_GT(runningGUISystem()->getChildrenCount(), layerChildren);

    h.swap(0, 0, 0, 1);  // leaves swap records that name entities of this board
    ASSERT_NE(db()->firstSwapped, -1);
    db()->running = false;
    gameLayer()->exitGameLayer();
    EXPECT_EQ(store()->getEntitySize(), 0u);
    EXPECT_EQ(db()->firstSwapped, -1);  // the next board gives the same ids to other pieces
    EXPECT_EQ(db()->secondSwapped, -1);
    for (const GridMap* grid : {&db()->objGrid, &db()->subGrid, &db()->topGrid})
        for (const auto& [r, row] : *grid)
            for (const auto& [c, e] : row) EXPECT_EQ(e, -1) << r << "," << c;
    EXPECT_EQ(gameLayer()->getChildByTag(GameLayer::kBackgroundContainerTag), nullptr);
    EXPECT_EQ(runningGUISystem()->getChildrenCount(), layerChildren);  // every entity node detached

    gameLayer()->initGameLayer(kDrop);
    EXPECT_EQ(db()->cell(db()->subGrid, 0, 0), 0);
    EXPECT_EQ(db()->cell(db()->objGrid, 0, 0), 1);
    EXPECT_EQ(store()->getEntitySize(), 162u);
    EXPECT_NE(gameLayer()->getChildByTag(GameLayer::kBackgroundContainerTag), nullptr);
}

TEST_F(BoardBuildTest, DropInsStartOneCellHigherForEachPieceOfTheColumn) {
    GameHarness h(root);
    h.startLevel(kDrop);
    std::vector<int64_t> above;  // what stands over the three cells that the swap empties
    for (int r = 0; r < 6; ++r) above.push_back(h.piece(r, 0));
    const uint32_t before = store()->getEntitySize();
    h.swap(8, 0, 8, 1);  // A A A down column 0, rows 6 to 8

    for (int i = 0; i < 300 && store()->getEntitySize() == before; ++i) h.step();
    ASSERT_EQ(store()->getEntitySize(), before + 3)
        << "ice is of another resource type than the parked pieces";
    const engine::Vec2 top = db()->getPosByRowCol(0, 0);
    std::set<int> rows;
    for (int64_t e = before; e < before + 3; ++e) {
        auto* pos = Board::position(e);
        auto* vel = Board::velocity(e);
        EXPECT_EQ(Board::keyOf(e), "Q");
        EXPECT_EQ(Board::stateOf(e), 1);  // ordered and already moving in the same frame
        EXPECT_EQ(vel->targetCol, 0);
        EXPECT_EQ(h.piece(vel->targetRow, 0), e);
        const int n = 3 - vel->targetRow;  // row 2 gets the first piece, row 0 the third
        EXPECT_FLOAT_EQ(pos->x, top.x);
        EXPECT_FLOAT_EQ(pos->y, top.y + n * db()->cellSize) << "piece for row " << vel->targetRow;
        rows.insert(vel->targetRow);
    }
    EXPECT_EQ(rows, (std::set<int>{0, 1, 2}));
    // Above the board's top edge they are not drawn over the HUD; they show as they enter the board.
    const float boardTop = top.y + db()->cellSize / 2.0f;
    for (int64_t e = before; e < before + 3; ++e) {
        auto* node = Board::render(e)->node;
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->isVisible(), node->getPositionY() <= boardTop) << "entity " << e;
    }

    ASSERT_TRUE(h.runUntilStill());
    for (int64_t e = before; e < before + 3; ++e) EXPECT_TRUE(Board::render(e)->node->isVisible());
    for (int r = 0; r < 3; ++r) EXPECT_EQ(h.keyAt(r, 0), "Q");
    for (int r = 3; r < 9; ++r) EXPECT_EQ(h.piece(r, 0), above[r - 3]);
}

TEST_F(BoardBuildTest, DropInReusesAParkedPieceOfTheSameResourceTypeOnly) {
    GameHarness h(root);
    h.buildStill(kDrop);
    const int64_t red = h.piece(6, 0);  // "A", resource type 1, earlier in the store
    const int64_t ice = h.piece(0, 8);  // "Q", resource type 2
    ASSERT_EQ(Board::keyOf(ice), "Q");
    park(h, red);
    park(h, ice);
    const uint32_t size = store()->getEntitySize();

    EntityCreator::createAndDropObjByPoint(1, 6, 0);
    EXPECT_EQ(h.piece(6, 0), ice);
    EXPECT_EQ(store()->getEntitySize(), size);
    engine::Vec2 start = db()->getPosByRowCol(0, 0);
    start.y += db()->cellSize;
    EXPECT_EQ(Board::stateOf(ice), 6);
    EXPECT_EQ(Board::keyOf(ice), "Q");
    EXPECT_EQ(Board::velocity(ice)->targetRow, 6);
    EXPECT_EQ(Board::velocity(ice)->targetCol, 0);
    EXPECT_EQ(Board::position(ice)->row, 6);
    EXPECT_EQ(Board::position(ice)->col, 0);
    EXPECT_TRUE(near({Board::position(ice)->x, Board::position(ice)->y}, start));
    auto* node = Board::skeleton(ice);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(near(node->getPosition(), start));
    EXPECT_EQ(node->getSkin(), "ice");

    EntityCreator::createAndDropObjByPoint(2, 0, 8);  // no parked ice left: a new entity
    EXPECT_EQ(h.piece(0, 8), static_cast<int64_t>(size));
    EXPECT_EQ(store()->getEntitySize(), size + 1);
    EXPECT_EQ(Board::stateOf(red), 8);

    db()->running = true;
    ASSERT_TRUE(h.runUntilStill());
    EXPECT_EQ(Board::stateOf(ice), 0);
    EXPECT_EQ(Board::position(ice)->row, 6);
    EXPECT_EQ(Board::stateOf(h.piece(0, 8)), 0);
}

TEST_F(BoardBuildTest, RenderAddsNodesOnlyInPlayAndLowersBusyPieces) {
    GameHarness h(root);
    h.buildStill(kSmall);
    h.step(3);
    const int64_t size = store()->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if (auto* node = Board::render(e)->node) {
            EXPECT_EQ(node->getParent(), nullptr) << "entity " << e;
        }
    }

    db()->running = true;
    GameEvents::post(GameEvents::kObjTouchTrue);
    h.step();
    for (int64_t e = 0; e < size; ++e) {
        auto* node = Board::render(e)->node;
        if (!node) continue;  // tiles without a skeleton are skipped
        EXPECT_EQ(node->getParent(), runningGUISystem()) << "entity " << e;
        EXPECT_EQ(node->getLocalZOrder(), static_cast<int>(Board::render(e)->zOrder)) << "entity " << e;
    }

    const int64_t a = h.piece(0, 3), b = h.piece(0, 4), idle = h.piece(0, 0);
    h.swap(0, 3, 0, 4);  // no match
    h.step();
    for (int64_t e : {a, b}) {
        EXPECT_EQ(Board::stateOf(e), 1);
        EXPECT_EQ(Board::render(e)->node->getLocalZOrder(), 1999);
    }
    EXPECT_EQ(Board::render(idle)->node->getLocalZOrder(), 2000);
    ASSERT_TRUE(h.runUntilStill());
    EXPECT_EQ(h.piece(0, 3), b);
    for (int64_t e : {a, b}) {
        EXPECT_EQ(Board::render(e)->node->getLocalZOrder(), 2000);
        auto* pos = Board::position(e);
        EXPECT_TRUE(near(Board::render(e)->node->getPosition(), db()->getPosByRowCol(pos->row, pos->col)));
    }
}

// The animate system starts a timed action on the entity's node, runs it for its frames, then stops it and
// takes the component away; it visits only entities that changed, so one that keeps the component must
// stay visited every frame.
TEST_F(BoardBuildTest, ATimedActionRunsOnItsNodeForItsFramesThenGoes) {
    GameHarness h(root);
    h.buildStill(kSmall);
    h.step(3);  // nothing changes any more: the systems' change lists are empty
    const int64_t e = h.piece(0, 0);
    engine::Node* node = Board::render(e)->node;
    ASSERT_NE(node, nullptr);
    auto* timed = new Lumo::TimedActionComponent();
    timed->setAction(engine::RepeatForever::create(engine::DelayTime::create(1.0f)));
    timed->framesLeft = 3;
    store()->addComponent(timed, Lumo::kTimedAction, e);
    std::vector<size_t> running;
    for (int i = 0; i < 4; ++i) {
        h.step();
        running.push_back(node->getNumberOfRunningActions());
    }
    EXPECT_EQ(running, (std::vector<size_t>{1, 1, 0, 0}));
    EXPECT_EQ(store()->getComponent(Lumo::kTimedAction, e), nullptr);
}

TEST_F(BoardBuildTest, DropInTakesTheFirstPieceInTheStoreThatIsStillParked) {
    GameHarness h(root);
    h.buildStill(kDrop);
    const int64_t ice = h.piece(0, 8), low = h.piece(6, 0), high = h.piece(7, 0);
    ASSERT_LT(low, high);
    park(h, ice);
    EntityCreator::createAndDropObjByPoint(1, 0, 8);
    ASSERT_EQ(h.piece(0, 8), ice);
    park(h, high);  // parked in the other order than their ids, after a drop-in looked for one
    park(h, low);
    // Of the type that drops in here.
    Board::state(low)->resourceType = Board::state(high)->resourceType = Board::state(ice)->resourceType;
    const uint32_t size = store()->getEntitySize();

    EntityCreator::createAndDropObjByPoint(1, 6, 0);
    EXPECT_EQ(h.piece(6, 0), low);
    Board::state(high)->state = 0;  // out of its parking by another way than a drop-in
    EntityCreator::createAndDropObjByPoint(1, 7, 0);
    EXPECT_EQ(h.piece(7, 0), static_cast<int64_t>(size)) << "a piece no longer parked is not taken";
    EXPECT_EQ(Board::stateOf(high), 0);
}

TEST_F(BoardBuildTest, ParkedPiecesAreLeftWhereTheyVanished) {
    GameHarness h(root);
    h.startLevel(kDrop);
    // The three red pieces of the match and the cells they vanish from.
    const std::pair<int64_t, engine::Vec2> red[] = {{h.piece(6, 0), db()->getPosByRowCol(6, 0)},
                                                    {h.piece(7, 0), db()->getPosByRowCol(7, 0)},
                                                    {h.piece(8, 1), db()->getPosByRowCol(8, 0)}};
    h.swap(8, 0, 8, 1);
    ASSERT_TRUE(h.runUntilStill());
    for (const auto& [e, at] : red) Board::render(e)->zOrder = 2500;  // not applied to parked pieces either
    h.step(10);
    for (const auto& [e, at] : red) {
        SCOPED_TRACE("entity " + std::to_string(e));
        EXPECT_EQ(Board::stateOf(e), 8);
        auto* pos = Board::position(e);
        EXPECT_EQ(pos->x, -100);
        EXPECT_EQ(pos->y, -100);
        EXPECT_EQ(pos->row, -1);
        EXPECT_EQ(pos->col, -1);
        auto* node = Board::render(e)->node;
        EXPECT_TRUE(near(node->getPosition(), at));
        EXPECT_EQ(node->getLocalZOrder(), 1999);  // as last drawn while disappearing
    }
}

TEST_F(BoardBuildTest, ASpecialPiecesCoverIsDrawnOverItsSkin) {
    GameHarness h(root);
    h.startLevel(kSmall);
    const int64_t piece = h.piece(0, 0);
    RemoveSystem::getInstance()->CheckObj(piece, kSkillRow);
    h.step();  // the render pass puts the cover on the piece's node
    engine::Node* node = Board::render(piece)->node;
    engine::Node* cover = Board::skill(piece)->effectNode;
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(cover->getParent(), node);
    RecordingRenderer all, coverOnly;
    node->visit(&all, engine::Affine::identity(), 1.0f);
    cover->visit(&coverOnly, node->nodeToParentTransform(), 1.0f);
    ASSERT_FALSE(coverOnly.quads.empty());
    ASSERT_GT(all.quads.size(), coverOnly.quads.size()) << "the skin draws nothing";
    // The skin first, then the cover: the last quads drawn are the cover's.
    const size_t skin = all.quads.size() - coverOnly.quads.size();
    for (size_t i = 0; i < coverOnly.quads.size(); ++i) {
        EXPECT_EQ(all.quads[skin + i].texture, coverOnly.quads[i].texture);
        EXPECT_EQ(all.quads[skin + i].src.origin, coverOnly.quads[i].src.origin);
    }
}

}  // namespace

// The transfers skip their walk on a board whose overlay grid holds nothing: a count that drifts from the
// cells would stop transfers, or leave the walk in place, without a rule failing at once.
TEST(GridMapCount, FollowsTheCellsThatHoldAnEntity) {
    GridMap g;
    auto cells = [&g] {
        size_t n = 0;
        for (const auto& [r, row] : g)
            for (const auto& [c, e] : row) n += e >= 0;
        return n;
    };
    struct Op {
        const char* what;
        int r, c;
        int64_t e;
        size_t occupied;
    };
    const Op ops[] = {
        {"an entity in a new cell", 0, 0, 5, 1},
        {"the same entity again", 0, 0, 5, 1},
        {"another entity in that cell", 0, 0, 7, 1},
        {"an empty cell written", 0, 1, -1, 1},
        {"the empty cell filled", 0, 1, 0, 2},
        {"a cell beyond the flat table", GridMap::kFlat + 4, 3, 9, 3},
        {"a cell emptied", 0, 0, -1, 2},
        {"the far cell emptied", GridMap::kFlat + 4, 3, -1, 1},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.what);
        g.set(op.r, op.c, op.e);
        EXPECT_EQ(g.occupied(), op.occupied);
        EXPECT_EQ(g.occupied(), cells());
    }
    g.set(2, 2, 4);
    g.swapUncounted(0, 1, 2, 2);
    EXPECT_EQ(g.occupied(), 2u);
    GridMap copy;
    copy.set(5, 5, 1);
    copy = g;
    EXPECT_EQ(copy.occupied(), 2u);
    g.clear();
    EXPECT_EQ(g.occupied(), 0u);
    g.set(1, 1, 3);
    EXPECT_EQ(g.occupied(), 1u);
}
