// The board grid: cell geometry from the visible size and the hit test on pieces.
#include <gtest/gtest.h>

#include "DBSystem.h"
#include "EntityManager.h"
#include "PositionComponent.h"
#include "RenderComponent.h"
#include "StateComponent.h"
#include "TestSupport.h"
#include "VelocityComponent.h"
#include "engine/runtime/Director.h"

namespace {

// Sets the visible size and the board size for one test, and puts both back afterwards.
class BoardGrid : public testsupport::Test {
protected:
    void useScreen(float w, float h) {
        engine::Director::getInstance()->setView(
            engine::View::createWithRect("test", engine::Rect(0, 0, w, h), 1));
    }
    DBSystem* db = DBSystem::getInstance();
};

TEST_F(BoardGrid, Geometry) {
    struct Case {
        float w, h;
        int rows, cols, row, col;
        int cellSize;
        float x, y;
    };
    const Case cases[] = {
        {720, 1280, 9, 9, 0, 0, 75, 60, 865},   {720, 1280, 9, 9, 8, 8, 75, 660, 265},
        {720, 1280, 9, 7, 0, 0, 75, 135, 865},   // fewer columns: same cells, centred
        {1280, 720, 9, 9, 0, 0, 25, 540, 385},   // wide: the board area height decides
        {720, 1280, 9, 9, -1, 9, 75, 735, 940},  // outside the board: outside its area
    };
    for (const Case& c : cases) {
        useScreen(c.w, c.h);
        db->rows = c.rows;
        db->cols = c.cols;
        const engine::Vec2 p = db->getPosByRowCol(c.row, c.col);
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " board " << c.rows << "x" << c.cols
                                        << " cell (" << c.row << "," << c.col << ")");
        EXPECT_EQ(db->cellSize, c.cellSize);
        EXPECT_FLOAT_EQ(db->pieceScale, c.cellSize / 77.0f);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
}

TEST_F(BoardGrid, CellReadsOnlyInsideTheBoard) {
    db->rows = 2;
    db->cols = 2;
    db->objGrid.set(0, 1, 7);
    db->objGrid.set(2, 0, 8);  // outside the board: never read
    EXPECT_EQ(db->cell(db->objGrid, 0, 1), 7);
    EXPECT_EQ(db->cell(db->objGrid, 1, 1), -1);  // no entry
    EXPECT_EQ(db->cell(db->objGrid, 2, 0), -1);
    EXPECT_EQ(db->cell(db->objGrid, -1, 0), -1);
    EXPECT_EQ(db->cell(db->objGrid, 0, 2), -1);
}

// A board entity with a 77 x 77 box, as the entity creation makes pieces.
int64_t addEntity(float x, float y, int layer, int state, bool withVelocity = true) {
    auto* em = Lumo::EntityManager::getEntityManager();
    const int64_t e = em->createEntity();
    em->addComponent(new Lumo::RenderComponent(), Lumo::kRender, e);
    auto* pos = new Lumo::PositionComponent();
    pos->x = x;
    pos->y = y;
    em->addComponent(pos, Lumo::kPosition, e);
    if (withVelocity) em->addComponent(new Lumo::VelocityComponent(), Lumo::kVelocity, e);
    auto* st = new Lumo::StateComponent();
    st->layer = layer;
    st->state = state;
    em->addComponent(st, Lumo::kState, e);
    return e;
}

TEST_F(BoardGrid, HitTestFindsTheIdlePieceWithTheLowestId) {
    auto* em = Lumo::EntityManager::getEntityManager();
    em->_destroy();
    em->registComponents(10);
    useScreen(720, 1280);
    const engine::Vec2 a = db->getPosByRowCol(0, 0), b = db->getPosByRowCol(0, 1);  // 75 apart
    const int64_t left = addEntity(a.x, a.y, 0, 0);
    const int64_t right = addEntity(b.x, b.y, 0, 0);
    const int64_t falling = addEntity(a.x, a.y - 200, 0, 6);
    const int64_t tile = addEntity(a.x, a.y - 400, 1, 0);
    const int64_t overlay = addEntity(a.x, a.y - 600, 2, 0);
    const int64_t noVelocity = addEntity(a.x, a.y - 800, 0, 0, false);
    (void)falling, (void)tile, (void)overlay, (void)noVelocity;

    struct Case {
        const char* what;
        engine::Vec2 point;
        int64_t entity;
    };
    const Case cases[] = {
        {"centre", a, left},
        {"right border, included", {a.x + 38.5f, a.y}, left},
        {"overlap of two boxes", {a.x + 37.5f, a.y}, left},
        {"right piece alone", {b.x + 10, b.y}, right},
        {"above both boxes", {a.x, a.y + 39}, -1},
        {"a piece that is moving", {a.x, a.y - 200}, -1},
        {"a tile alone", {a.x, a.y - 400}, -1},
        {"an overlay alone", {a.x, a.y - 600}, -1},
        {"no velocity component", {a.x, a.y - 800}, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(db->ObjOfPoint(c.point), c.entity) << c.what;

    // Between two boxes that do not touch, neither is hit.
    em->get<Lumo::PositionComponent>(Lumo::kPosition, right)->x = a.x + 100;
    EXPECT_EQ(db->ObjOfPoint({a.x + 50, a.y}), -1);
}

}  // namespace
