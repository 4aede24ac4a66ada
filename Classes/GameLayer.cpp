/*
 * Puts a level's board together from the loaded level data and takes it away again, over a
 * background picture that covers the window. A build resets the three grids in DBSystem, lays a
 * checkerboard under the playable cells, then stores an entity id or -1 in every grid cell. The
 * tear-down walks the same rows and columns, so it relies on the size kept by the last build, and
 * it finds the checkerboard again by its tag.
 */
#include "GameLayer.h"

#include "DBSystem.h"
#include "EntityCreator.h"
#include "EntityManager.h"
#include "GameObjData.h"
#include "UniqueIdentifier.h"
#include "VariableSystem.h"
#include "engine/core/Log.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/skeleton/SkeletonNode.h"

GameLayer* GameLayer::create() {
    return engine::createAndInit<GameLayer>();
}

bool GameLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::Size win = engine::Director::getInstance()->getVisibleSize();
    auto* background = engine::Sprite::create("start_page_interface_images/mainBMGByAll.png");
    background->setPosition(win.width / 2, win.height / 2);
    // Cover the window, keeping the picture's proportions.
    float scale = (win.height / win.width >= 1280.0f / 720.0f) ? win.height / 1280.0f : win.width / 720.0f;
    // The code takes the picture as 720 by 1280: a 1080 by 2400 window has the ratio 2.22, above
    // 1.78, so the scale is 2400 / 1280 = 1.875 and the picture, 1350 wide, overhangs the sides.
    background->setScale(scale);
    addChild(background);
    setVisible(false);
    return true;
}

void GameLayer::initGameLayer(int level) {
    setVisible(true);
    auto* vars = VariableSystem::getInstance();
    vars->InitLevelData(level);
    auto* db = DBSystem::getInstance();
    rows = db->rows;
    cols = db->cols;
    db->objGrid.clear();
    db->subGrid.clear();
    db->topGrid.clear();
    db->getPosByRowCol(0, 0);

    const std::vector<std::string> pieces = vars->GetGameObj();
    const std::vector<std::string> tiles = vars->GetGameSub();
    const std::vector<std::string> overlays = vars->GetGameTop();
    // A negative size counts as zero here; cast straight to size_t it would become a huge number.
    const size_t cells = static_cast<size_t>(rows > 0 ? rows : 0) * static_cast<size_t>(cols > 0 ? cols : 0);
    // Only when no level was ever read: the layers then do not cover the board.
    const bool complete = pieces.size() >= cells && tiles.size() >= cells && overlays.size() >= cells;
    if (!complete) engine::log("board: level %d has no complete board; the board stays empty", level);

    auto* container = engine::Sprite::create();
    addChild(container, 0, kBackgroundContainerTag);

    auto* objects = GameObjData::getInstance();
    // A tile whose row or "isnull" cell is absent counts as playable; only an exact "Y" makes a
    // hole.
    auto playable = [&](size_t i) {
        return cellOf(objects->GetSubDateByKey(UniqueIdentifier::GetSubKeyByID(tiles[i])), "isnull") != "Y";
    };

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const size_t i = static_cast<size_t>(r) * cols + c;
            // `complete` is tested first, so playable() never indexes past the end of a short tile
            // list.
            if (!complete || !playable(i)) continue;
            const char* grid = (r + c) % 2 == 0 ? "SUB/grid_1/grid_1" : "SUB/grid_2/grid_2";
            auto* bg = EntityCreator::createSkeleton(grid, "default");
            bg->setPosition(db->getPosByRowCol(r, c));
            bg->setScale(db->pieceScale);
            container->addChild(bg);
        }
    }

    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const size_t i = static_cast<size_t>(r) * cols + c;
            if (!complete) {
                db->subGrid.set(r, c, -1);
                db->objGrid.set(r, c, -1);
                db->topGrid.set(r, c, -1);
                continue;
            }
            db->subGrid.set(r, c, EntityCreator::createSub(tiles[i], r, c));
            // Holes still get their tile entity, but no piece.
            db->objGrid.set(r, c, playable(i) ? EntityCreator::createVantrel(pieces[i], r, c) : -1);
            // The key "@" stands for no overlay on the cell.
            db->topGrid.set(r, c,
                            UniqueIdentifier::GetTopKeyByID(overlays[i]) != "@"
                                ? EntityCreator::createTop(overlays[i], r, c)
                                : -1);
        }
    }
}

void GameLayer::exitGameLayer() {
    setVisible(false);
    auto* db = DBSystem::getInstance();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            db->subGrid.set(r, c, -1);
            db->objGrid.set(r, c, -1);
            db->topGrid.set(r, c, -1);
        }
    }
    // The swap records name entities of this board, whose ids the next board gives out again.
    db->firstSwapped = db->secondSwapped = -1;
    if (engine::Node* container = getChildByTag(kBackgroundContainerTag))
        container->removeFromParentAndCleanup(true);
    // Runs until the manager counts no entity, so those that no grid cell names go as well.
    auto* em = Lumo::EntityManager::getEntityManager();
    while (em->getEntitySize() > 0) em->removeEntity(0);
}
