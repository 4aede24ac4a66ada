#include "RemoveLogic.h"

#include "BoardAccess.h"
#include "DBSystem.h"
#include "GameCodes.h"
#include "GameObjData.h"
#include "RemoveSystem.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

// Plays "remove" once on a tile or overlay and finishes it at the end; a kind without a skeleton
// cannot play it and finishes at once.
void playRemoveThenFinish(int64_t e) {
    auto* st = Board::state(e);
    auto* node = Board::skeleton(e);
    if (!node || !node->setAnimation(0, "remove", false)) {
        st->state = kStateRemoveFinished;
        return;
    }
    st->state = kStateBusy;
    node->onComplete = [e](const std::string& animation) {
        if (animation != "remove") return;
        if (auto* s = Board::state(e)) s->state = kStateRemoveFinished;
    };
}

}  // namespace

RemoveLogic* RemoveLogic::getInstance() {
    static RemoveLogic* instance = new RemoveLogic();
    return instance;
}

bool RemoveLogic::findMatch(int64_t p, EntityList& line, EntityList& group) {
    return findMatch(p, RemoveSystem::getInstance()->runStart(p), line, group);
}

bool RemoveLogic::findMatch(int64_t p, bool start, EntityList& line, EntityList& group, bool hold) {
    auto* rs = RemoveSystem::getInstance();
    // Reused: this runs for every idle piece in every logic pass.
    static EntityList h, v;
    h.clear(), v.clear();
    rs->getBothChains(p, start, h, v);
    // Most searches find nothing: no run is copied for them.
    if (h.size() < 3 && v.size() < 3) return false;
    line = v.size() < h.size() ? h : v;
    group = line;
    RemoveSystem::HeldShapes& held = rs->holdShapes();
    held.held = hold;
    if (hold) {
        held.line = line;
        held.shapes.resize(line.size());
        held.crosses.assign(line.size(), -1);
    }
    static EntityList shape;  // reused
    for (size_t i = 0; i < line.size(); ++i) {
        shape.clear();
        int64_t cross = -1;
        rs->getColAndRowChain(line[i], shape, cross);
        if (shape.size() > group.size()) group = shape;
        if (hold) held.shapes[i] = shape, held.crosses[i] = cross;
    }
    return true;
}

bool RemoveLogic::UpEntity(int64_t p) {
    // Most pieces a pass looks at are moving or busy: such a piece stands alone in both lines, and the
    // walks and copies of the search would only say so.
    auto* rs = RemoveSystem::getInstance();
    if (!rs->runStart(p)) {
        rs->reachOwnCellOnly();
        return false;
    }
    static EntityList line, group;
    // The shapes the search walks are handed on to the plan of the special it earns.
    if (!findMatch(p, true, line, group, true)) return false;
    rs->CreateSkill(line, {}, {});
    int i = 0;
    for (int64_t piece : group) {
        if (piece == -1) continue;
        markRemove(piece, i++);
    }
    return true;
}

void RemoveLogic::markRemove(int64_t p, int index) {
    RemoveSystem::getInstance()->RemoveEntity(p, index, false);
}

void RemoveLogic::freeCellAtFall(int64_t e) {
    auto* st = Board::state(e);
    auto* pos = Board::position(e);
    auto* sk = Board::skill(e);
    if (!st || !pos) return;
    auto* db = DBSystem::getInstance();
    if (db->cell(db->objGrid, pos->row, pos->col) != -1 && (!sk || sk->pendingSkill == kSkillNone) &&
        !GameObjData::getInstance()->objFlags(st->key).nextlevel) {
        db->objGrid.set(pos->row, pos->col, -1);
    }
    st->state = kStateCellFreed;
}

bool RemoveLogic::CheckEntity(int64_t p) {
    auto* st = Board::state(p);
    if (!st || st->state != kStateMarked) return true;
    if (!CheckTopEntity(p)) {
        st->state = kStateIdle;
        return true;
    }
    auto* pos = Board::position(p);
    auto* sk = Board::skill(p);
    if (pos)
        Board::playOneOff("FX/pop/pop", "add", DBSystem::getInstance()->getPosByRowCol(pos->row, pos->col));
    if (!sk || sk->pendingSkill == kSkillNone) {
        st->state = kStateBusy;
        auto* node = Board::skeleton(p);
        if (node && node->setAnimation(0, "remove", false)) {
            node->onEvent = [p](const std::string&, const std::string& value) {
                if (value != "fall") return;
                if (auto* s = Board::state(p); s && s->state == kStateBusy) s->state = kStateFallReached;
            };
            node->onComplete = [p](const std::string& animation) {
                if (animation != "remove") return;
                auto* s = Board::state(p);
                if (!s) return;
                // A long frame can pass "fall" and the end at once, before the settling pass freed the
                // cell: free it here so the piece is not left in the grid for ever.
                if (s->state == kStateFallReached) freeCellAtFall(p);
                if (s->state == kStateCellFreed) s->state = kStateRemoveFinished;
            };
        } else {
            // Nothing to play: the removal is over at once.
            freeCellAtFall(p);
            st->state = kStateRemoveFinished;
        }
    } else {
        st->state = kStateRemoveFinished;
    }
    if (st->layer == kLayerPiece) {
        auto* rs = RemoveSystem::getInstance();
        rs->checkSkill(p);
        rs->checkRound(p);
        rs->checkSub(p);
    }
    return true;
}

bool RemoveLogic::CheckTopEntity(int64_t p) {
    auto* st = Board::state(p);
    if (p == -1 || !st || st->layer != kLayerPiece) return true;
    auto* objects = GameObjData::getInstance();
    if (!objects->objFlags(st->key).effecttop) return true;
    auto* pos = Board::position(p);
    auto* db = DBSystem::getInstance();
    const int64_t o = pos ? db->cell(db->topGrid, pos->row, pos->col) : -1;
    if (o == -1) return true;
    const GameObjData::KindFlags& top = objects->topFlags(Board::keyOf(o));
    if (!top.iseffect) return true;
    // An overlay already playing its "remove" is not started again: a run of locked pieces is matched
    // again every logic pass, and restarting would keep the overlay from ever finishing.
    if (Board::stateOf(o) != kStateBusy) playRemoveThenFinish(o);
    return top.downremove;
}

void RemoveLogic::CheckSubEntity(int64_t t) {
    auto* st = Board::state(t);
    if (st && st->state == kStateMarked) playRemoveThenFinish(t);
}
