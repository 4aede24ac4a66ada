/*
 * Converts between board cells and the screen. A cell's centre is calculated from the current
 * visible size and board size, while a touched piece is found from the position and size stored in
 * its component. A new layout therefore reaches the touch test only once those components are
 * updated.
 */
#include "DBSystem.h"

#include "EntityManager.h"
#include "PositionComponent.h"
#include "StateComponent.h"
#include "engine/runtime/Director.h"

DBSystem* DBSystem::getInstance() {
    static DBSystem* db = new DBSystem();  // never destroyed: safe to use during exit
    return db;
}

void DBSystem::InitData() {
    if (initialised_) return;
    initialised_ = true;
    for (int x = 0; x < 32; ++x) {
        for (int y = 0; y < 18; ++y) pathCells_[x][y] = PathCell{x, y, -1};
    }
}

// Rows count downwards while y grows upwards. For a 720 x 1280 view and a 9 x 9 board, area is
// 830, side 720 and the cell size 680 / 9, cut to 75. The margins are 22.5 and 77.5, so cell (0,
// 0) is centred at (60, 865).
engine::Vec2 DBSystem::getPosByRowCol(int row, int col) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const float w = visible.width;
    const float h = visible.height;
    // 300 points above the board for the HUD, 150 below it for the booster bar.
    const float area = h - 300 - 150;
    const float side = w >= area ? area : w;
    // Always sized for nine cells, so smaller boards keep the same cells and are centred.
    cellSize = static_cast<int>((side - 20 - 20) / 9);
    pieceScale = static_cast<float>(cellSize / 77.0);
    const float left = (w - static_cast<float>(cols * cellSize)) / 2;
    const float top = (area - static_cast<float>(rows * cellSize)) / 2;
    const float half = static_cast<float>(cellSize) / 2;
    const float x = (static_cast<float>(col * cellSize) + left) + half;
    const float y = (h - 300) - ((static_cast<float>(row * cellSize) + top) + half);
    return {x, y};
}

int64_t DBSystem::ObjOfPoint(const engine::Vec2& point) {
    auto* em = Lumo::EntityManager::getEntityManager();
    const int64_t size = em->getEntitySize();
    for (int64_t e = 0; e < size; ++e) {
        if ((em->getEntityFlag(e) & Lumo::kMaskBoard) != Lumo::kMaskBoard) continue;
        auto* state = em->get<Lumo::StateComponent>(Lumo::kState, e);
        auto* pos = em->get<Lumo::PositionComponent>(Lumo::kPosition, e);
        // Pieces that are not idle cannot be picked, even under the point.
        if (!state || !pos || state->layer != kLayerPiece || state->state != kStateIdle) continue;
        const engine::Rect box(pos->x - pos->width / 2, pos->y - pos->height / 2, pos->width, pos->height);
        if (box.containsPoint(point)) return e;
    }
    return -1;
}
