/*
 * Finds runs of equal pieces on the board, decides what a match earns, and marks pieces for
 * removal. The searches all end in walkFrom, which reads the grid outwards from one piece;
 * planSkill turns the resulting shapes into marks and scores, and CreateSkill applies them.
 * Explosions, neighbour hits and tile hits go through RemoveEntity, which moves an idle entity to
 * the marked state and leaves the rest of the removal to later steps. Board contents live in
 * DBSystem and the entity components, while this object keeps the reach of the last walks, the
 * held shapes and the score-table status. The score table must be open before scoreValue reads it.
 */
#include "RemoveSystem.h"

#include <algorithm>
#include <cstdlib>

#include "BoardAccess.h"
#include "DBSystem.h"
#include "EntityCreator.h"
#include "GameEvents.h"
#include "GameObjData.h"
#include "HCSVFile.h"
#include "engine/actions/Action.h"
#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/skeleton/SkeletonNode.h"

namespace {

const char* kScoreFile = "CSV/ScoreSettlement.csv";

// An empty cell reads as -1, so the sign test lets callers pass a grid entry without checking it
// first.
bool idle(int64_t e) {
    return e >= 0 && Board::stateOf(e) == kStateIdle;
}

const GameObjData::KindFlags& objFlags(int64_t e) {
    return GameObjData::getInstance()->objFlags(Board::keyOf(e));
}

// The overlay over the piece's cell is still reacting to a hit ("remove" playing or not yet settled).
bool overlayReacting(int64_t piece) {
    // A piece without a position, or with no overlay on its cell, counts as not reacting, so it
    // can still match.
    auto* pos = Board::position(piece);
    auto* db = DBSystem::getInstance();
    const int64_t o = pos ? db->cell(db->topGrid, pos->row, pos->col) : -1;
    return o != -1 && Board::stateOf(o) != kStateIdle;
}

}  // namespace

RemoveSystem* RemoveSystem::getInstance() {
    static RemoveSystem* instance = new RemoveSystem();
    return instance;
}

void RemoveSystem::resetForTesting() {
    held_.held = false;
    scoreFileReported_ = false;
    scoresRoot_.clear();
    clampReported_.clear();
}

// ---------------------------------------------------------------- matches

bool RemoveSystem::isCanRemoveByEqual(int64_t a, int64_t b) {
    // The two arguments are not interchangeable: the full test, with the table's remove flag, is
    // made on a, while b is compared by key, state and overlay. Whether the two are neighbours is
    // not checked here.
    return runStart(a) && joinsRun(a, Board::keyOf(a), b);
}

bool RemoveSystem::runStart(int64_t p) {
    auto* sp = Board::state(p);
    if (p == -1 || !sp || sp->state != kStateIdle) return false;
    // A piece whose overlay took the hit stays idle in its run; matched again in every pass, it would hit
    // the overlay again before the overlay could ever finish. It sits out until the overlay has settled.
    if (overlayReacting(p)) return false;
    // The remove flag is tested only here. joinsRun and walkFrom rely on it, since a piece with
    // the same key shares the table row, so a run must not be walked from a piece that has not
    // passed this test.
    return GameObjData::getInstance()->objFlags(sp->key).remove;
}

bool RemoveSystem::joinsRun(int64_t p, const std::string& key, int64_t q) {
    // A piece never pairs with itself: for the few frames between the two landings of a swap whose
    // combination waits, one piece stands in two cells of the grid.
    if (q == -1 || q == p) return false;
    auto* sq = Board::state(q);
    // Same key as an idle, matchable p: q's table row is p's, so only q's own state and overlay remain.
    return sq && sq->state == kStateIdle && Board::sameKey(sq->key, key) && !overlayReacting(q);
}

void RemoveSystem::getBothChains(int64_t p, bool start, EntityList& horizontal, EntityList& vertical) {
    // Both lists are appended to, not cleared, so the caller passes them empty. The two walks also
    // refresh both entries of reach_, one per direction.
    walkRun(p, true, start, horizontal);
    walkRun(p, false, start, vertical);
}

void RemoveSystem::walkRun(int64_t p, bool alongRow, EntityList& list) {
    walkRun(p, alongRow, runStart(p), list);
}

void RemoveSystem::walkRun(int64_t p, bool alongRow, bool start, EntityList& list) {
    auto* pos = Board::position(p);
    if (!pos) return;
    if (start) {
        walkFrom(p, pos->row, pos->col, alongRow, list);
    } else {
        list.push_back(p);  // p cannot be in a run: it stands alone
        // Only p's own cell decided this result, so the reach is zero both ways; leaving the old
        // value would report cells that belong to an earlier walk.
        reach_[alongRow] = Reach{};
    }
}

void RemoveSystem::walkFrom(int64_t p, int row, int col, bool alongRow, EntityList& list) {
    auto* db = DBSystem::getInstance();
    const std::string& key = Board::keyOf(p);
    // One walk serves both directions: along a row the column varies up to cols, along a column
    // the row varies up to rows, and `at` is p's own index on that axis.
    const int limit = alongRow ? db->cols : db->rows;
    const int at = alongRow ? col : row;
    // Whether the entry q at step i joins p's run: it stands there (a stale entry counts as an empty cell,
    // or the piece would be counted once for each cell it names), and joinsRun holds, with the overlay of
    // that cell. The key, which ends most walks, is read first.
    auto joins = [&](int i) -> int64_t {
        const int r = alongRow ? row : i, c = alongRow ? i : col;
        const int64_t q = db->cell(db->objGrid, r, c);
        if (q < 0 || q == p) return -1;
        auto* sq = Board::state(q);
        if (!sq || sq->state != kStateIdle || !Board::sameKey(sq->key, key)) return -1;
        if (Board::standingAt(q, r, c) == -1) return -1;
        const int64_t o = db->cell(db->topGrid, r, c);
        return o == -1 || Board::stateOf(o) == kStateIdle ? q : -1;
    };
    // Example on a row of 8 with p at column 4, equal pieces at 2, 3 and 5, and others at 1 and 6:
    // the list becomes the pieces at 3, 2, 4, 5. The walk stops at columns 1 and 6, so before is 4
    // - 1 = 3 and after is 6 - 4 = 2.
    int i = at - 1;
    for (; i >= 0; --i) {
        const int64_t q = joins(i);
        if (q == -1) break;
        list.push_back(q);
    }
    // The cell that stopped the walk is counted, because a change there could lengthen the run.
    // When the walk ran off the board, i is -1 and is clamped to 0, so only real cells count.
    reach_[alongRow].before = at - std::max(i, 0);
    list.push_back(p);
    for (i = at + 1; i < limit; ++i) {
        const int64_t q = joins(i);
        if (q == -1) break;
        list.push_back(q);
    }
    // With no stopping cell i equals limit, and the clamp brings it back to the last cell of the
    // board.
    reach_[alongRow].after = std::min(i, limit - 1) - at;
}

void RemoveSystem::getColChain(int64_t p, EntityList& list) {
    walkRun(p, true, list);
}

void RemoveSystem::getRowChain(int64_t p, EntityList& list) {
    walkRun(p, false, list);
}

// Tries the column through p first and the row second. A column run of three or more with a
// crossing is the answer at once; without one it stays in the list unless the row also has three.
// If neither run reaches three, nothing is appended. `cross` is written only when a crossing is
// found, so the caller sets it to -1 beforehand.
void RemoveSystem::getColAndRowChain(int64_t p, EntityList& list, int64_t& cross) {
    // Reused: the search runs for every piece of every line in every logic pass.
    static EntityList vertical, horizontal;
    vertical.clear(), horizontal.clear();
    getRowChain(p, vertical);
    if (vertical.size() >= 3 && appendShape(vertical, false, list, cross)) return;
    getColChain(p, horizontal);
    if (horizontal.size() < 3) return;
    // Only the horizontal shape is kept when the vertical run had no crossing.
    list.clear();
    appendShape(horizontal, true, list, cross);
}

// Example: a run a, b, c where b is also in a crossing run x, b, y gives a, b, x, y, c with cross
// = b, five pieces with b counted once. Only the first crossing is followed; the later pieces of
// the run are still appended. Without a crossing the list gains just the run and `cross` is left
// alone.
bool RemoveSystem::appendShape(const EntityList& run, bool runAlongRow, EntityList& list, int64_t& cross) {
    bool found = false;
    for (int64_t m : run) {
        list.push_back(m);
        if (found) continue;
        static EntityList other;  // reused
        other.clear();
        walkRun(m, !runAlongRow, other);
        if (other.size() < 3) continue;
        for (int64_t x : other)
            if (x != m) list.push_back(x);
        cross = m;
        found = true;
    }
    return found;
}

int RemoveSystem::ScoreValueOf(const std::string& text, bool& clamped) {
    // strtoll saturates where atoi would overflow; anything not a number still reads as 0.
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    // "-5" gives 0 and "2000000" gives 1000000, both flagged as clamped; text that is not a number
    // gives 0 without the flag, so it is not logged.
    clamped = v < 0 || v > kMaxScoreValue;
    return static_cast<int>(v < 0 ? 0 : v > kMaxScoreValue ? kMaxScoreValue : v);
}

// Reads whatever table the shared reader holds, so openScores must have succeeded just before. The
// log is kept to one line per record and text: the same bad cell is reported once, but a changed
// text in that record is reported again.
int RemoveSystem::scoreValue(int record) {
    const std::string text = HCSVFile::getInstance()->getData(static_cast<unsigned>(record), 1);
    bool clamped = false;
    const int value = ScoreValueOf(text, clamped);
    if (clamped && clampReported_.insert(std::to_string(record) + ":" + text).second)
        engine::log("score: %s: record %d is %s, beyond 0 to %d; read as %d", kScoreFile, record,
                    text.c_str(), kMaxScoreValue, value);
    return value;
}

bool RemoveSystem::openScores() {
    // Read once, not once per score (a cascade posts dozens): the shared reader still holds the table
    // until another file is read there or the asset root changes.
    auto* reader = HCSVFile::getInstance();
    const std::string& root = engine::FileUtils::getInstance()->getAssetRoot();
    // Both checks are needed: the reader's file name changes when other code opens another table,
    // and the asset root can change while the name stays the same.
    if (reader->openedName() == kScoreFile && scoresRoot_ == root) return true;
    if (reader->openFile(kScoreFile)) {
        scoresRoot_ = root;
        scoreFileReported_ = false;
        return true;
    }
    if (!scoreFileReported_) engine::log("score: %s: missing or empty; no score is posted", kScoreFile);
    scoreFileReported_ = true;
    return false;
}

void RemoveSystem::postScore(int record, int multiplier, int extra) {
    if (!openScores()) return;
    GameEvents::postInteger(GameEvents::kRemoveObjectAddScore, scoreValue(record) * multiplier + extra);
}

// Decides in order of worth. A crossing shape earns a colour clearer if a run through its crossing
// has five or more pieces, else an area clearer, and scores kScoreFive times 5. A straight line of
// four earns a line clearer, five or more a colour clearer. Anything without a mark scores
// kScoreThree times 3. It changes no component, so it can be asked without consequences for the
// board.
RemoveSystem::SkillPlan RemoveSystem::planSkill(const EntityList& line, int64_t first, int64_t second) {
    SkillPlan plan;
    auto mark = [&plan](int64_t p, int kind) {
        plan.place = p;
        plan.marks[plan.markCount++] = kind;
    };
    auto score = [&plan](int record, int multiplier) {
        plan.scores[plan.scoreCount][0] = record;
        plan.scores[plan.scoreCount][1] = multiplier;
        ++plan.scoreCount;
    };
    int64_t cross = -1;
    size_t best = line.size();
    static EntityList rh, rv, shape;  // reused
    rh.clear(), rv.clear();
    // Held shapes are used only when they were made for exactly this line, in the same order,
    // since shapes and crosses are read by the line's index. Any other line is walked afresh.
    const bool held = held_.held && held_.line == line;
    for (size_t i = 0; i < line.size(); ++i) {
        if (cross != -1) break;
        shape.clear();
        if (held) {
            shape = held_.shapes[i];
            cross = held_.crosses[i];
        } else {
            getColAndRowChain(line[i], shape, cross);
        }
        // When a shape outgrows the line, the row and column runs through its crossing piece are
        // measured; their lengths choose between colour and area below.
        if (shape.size() > best) {
            rh.clear(), rv.clear();
            getColChain(cross, rh);
            getRowChain(cross, rv);
            best = shape.size();
        }
    }
    plan.cross = cross;
    if (cross != -1) {
        mark(cross, (rv.size() >= 5 || rh.size() >= 5) ? kSkillColour : kSkillArea);
        score(kScoreFive, 5);
    } else if (line.size() >= 4) {
        // The special appears on a swapped piece of the line whose flag is not set; if both
        // qualify, the later one in the line wins. With no such piece, as in a match made by
        // falling pieces, the line's first entry takes it.
        int64_t place = -1;
        if (first != -1 || second != -1) {
            for (int64_t m : line) {
                auto* st = Board::state(m);
                if ((m == first || m == second) && st && !st->flag) place = m;
            }
        }
        if (place == -1) place = line.front();
        rh.clear(), rv.clear();
        getColChain(place, rh);
        getRowChain(place, rv);
        // The kinds run across the match: four in a row earn kSkillCol, which clears a column, and
        // four in a column earn kSkillRow. Each direction can add one mark and one score, which is
        // why the plan's arrays hold two.
        if (rh.size() >= 4) {
            mark(place, rh.size() == 4 ? kSkillCol : kSkillColour);
            rh.size() == 4 ? score(kScoreFour, 4) : score(kScoreFive, 5);
        }
        if (rv.size() >= 4) {
            mark(place, rv.size() == 4 ? kSkillRow : kSkillColour);
            rv.size() == 4 ? score(kScoreFour, 4) : score(kScoreFive, 5);
        }
    }
    if (plan.markCount == 0) score(kScoreThree, 3);
    return plan;
}

// The plan is made before anything is changed, because it reads the swapped pieces and the held
// shapes that are let go right after. The table is opened once, ahead of the score loop; if that
// fails, the specials are still marked and just the scores are dropped. The two unnamed lists are
// not used.
void RemoveSystem::CreateSkill(const EntityList& line, const EntityList&, const EntityList&) {
    auto* db = DBSystem::getInstance();
    const bool scores = openScores();
    const SkillPlan plan = planSkill(line, db->firstSwapped, db->secondSwapped);
    held_.held = false;
    if (plan.cross != -1) {
        // The crossing piece has taken its special, so it is no longer remembered as a swapped
        // piece and cannot be picked as the place of a second match from the same swap.
        if (db->firstSwapped == plan.cross) db->firstSwapped = -1;
        if (db->secondSwapped == plan.cross) db->secondSwapped = -1;
    }
    for (int i = 0; i < plan.markCount; ++i) MarkSkill(plan.place, plan.marks[i]);
    for (int i = 0; scores && i < plan.scoreCount; ++i)
        GameEvents::postInteger(GameEvents::kRemoveObjectAddScore,
                                scoreValue(plan.scores[i][0]) * plan.scores[i][1]);
}

// Only notes the kind to come: the piece gets its skillType when CheckObj runs, which also clears
// the note. A second mark on the same piece overwrites the first.
void RemoveSystem::MarkSkill(int64_t p, int kind) {
    if (auto* sk = Board::skill(p)) sk->pendingSkill = kind;
}

// The idle test makes repeated hits harmless: a piece reached by several explosions is marked and
// announced once. A hit by a skill also needs the table's removebyskill flag, so a kind without it
// survives explosions. The index is not used.
void RemoveSystem::RemoveEntity(int64_t p, int, bool bySkill) {
    if (p == -1) return;
    auto* st = Board::state(p);
    if (!st) return;
    if (bySkill && !GameObjData::getInstance()->objFlags(st->key).removebyskill) return;
    if (st->state != kStateIdle) return;
    st->state = kStateMarked;
    GameEvents::postText(GameEvents::kRemoveSingleObject, st->key.c_str());
}

// ---------------------------------------------------------------- special pieces

void RemoveSystem::CheckObj(int64_t piece, int kind) {
    auto* st = Board::state(piece);
    auto* sk = Board::skill(piece);
    if (!st || !sk) return;
    auto* objects = GameObjData::getInstance();
    const std::string name = cellOf(objects->GetObjDateByKey(st->key), "name");
    std::string skin;
    switch (kind) {
        case kSkillRow:
            skin = "h_" + name;
            break;
        case kSkillCol:
            skin = "v_" + name;
            break;
        case kSkillArea:
            skin = "aoe_" + name;
            break;
        // A colour clearer gives up its own colour: its key becomes "G", so later key comparisons
        // no longer see the old kind. The name for the skin was copied before this change.
        case kSkillColour: {
            skin = "cai";
            const ObjRow& g = objects->GetObjDateByKey("G");
            if (auto* node = Board::skeleton(piece)) {
                node->setSkin(cellOf(g, "name"));
                node->setVisible(true);
                node->setAnimation(0, "static", true);
            }
            st->key = "G";
            break;
        }
        default:
            break;
    }
    // The cover node is created once per piece and reused when the piece gets another kind.
    if (!sk->effectNode) {
        sk->setEffectNode(
            engine::SkeletonNode::createWithFiles("OBJ/cover/cover.json", "OBJ/cover/cover.atlas", 1.0f));
    }
    auto* cover = static_cast<engine::SkeletonNode*>(sk->effectNode);
    cover->setSkin(skin);
    cover->setAnimation(0, "static", true);
    sk->skillType = kind;
    sk->pendingSkill = kSkillNone;
    // Back to idle, since a piece in another state can neither join a run nor be marked by
    // RemoveEntity.
    st->state = kStateIdle;
    Board::play(piece, "static", true);
}

void RemoveSystem::RemoveSkill(int64_t piece) {
    auto* sk = Board::skill(piece);
    if (!sk) return;
    if (sk->skillType != kSkillNone && sk->effectNode)
        static_cast<engine::SkeletonNode*>(sk->effectNode)->setAnimation(0, "remove", false);
    sk->skillType = kSkillNone;
    sk->pendingSkill = kSkillNone;
}

// Sets off a piece's own row, column or area clear. The skill type stays in place here;
// RemoveSkill is what clears it. A colour clearer has no case, because it needs a colour to clear
// and goes off through ExplodeObjC.
void RemoveSystem::checkSkill(int64_t piece) {
    auto* sk = Board::skill(piece);
    auto* pos = Board::position(piece);
    if (!sk || !pos) return;
    if (sk->skillType != kSkillNone && sk->effectNode)
        static_cast<engine::SkeletonNode*>(sk->effectNode)->setAnimation(0, "remove", false);
    switch (sk->skillType) {
        case kSkillRow:
            ExplodeObjH(pos->row, pos->col);
            break;
        case kSkillCol:
            ExplodeObjV(pos->row, pos->col);
            break;
        case kSkillArea:
            ExplodeObjO(pos->row, pos->col, 1);
            break;
        default:
            break;
    }
}

void RemoveSystem::CheckSwapSkill(int64_t piece) {
    auto* sk = Board::skill(piece);
    auto* pos = Board::position(piece);
    if (!sk || !pos || sk->swapSkill == kComboNone) return;
    // Cell and key are copied first, since the explosions may change the components that pos and
    // sk point to.
    const int row = pos->row, col = pos->col;
    const std::string key = sk->swapKey;
    switch (sk->swapSkill) {
        // An area and a row clearer together clear three rows. At the board's edge the row outside
        // is dropped by explodeLine's range check: from row 0, the call for row -1 shows no effect
        // and posts no score, leaving two rows. The column case works the same way.
        case kComboAreaRow:
            ExplodeObjH(row, col);
            ExplodeObjH(row - 1, col);
            ExplodeObjH(row + 1, col);
            break;
        case kComboAreaCol:
            ExplodeObjV(row, col);
            ExplodeObjV(row, col - 1);
            ExplodeObjV(row, col + 1);
            break;
        case kComboLineLine:
            ExplodeObjH(row, col);
            ExplodeObjV(row, col);
            break;
        case kComboColourPiece:
            ExplodeObjC(piece, kSkillNone, key);
            break;
        case kComboColourRow:
            ExplodeObjC(piece, kSkillRow, key);
            break;
        case kComboColourCol:
            ExplodeObjC(piece, kSkillCol, key);
            break;
        case kComboColourArea:
            ExplodeObjC(piece, kSkillArea, key);
            break;
        case kComboColourColour:
            ExplodeObjALL(piece);
            break;
        case kComboAreaArea:
            ExplodeObjO(row, col, 2);
            break;
        default:
            break;
    }
    // The explosions above may have changed the components; look the skill up again.
    if (auto* again = Board::skill(piece)) again->swapSkill = kComboNone;
}

void RemoveSystem::playEffect(const char* animation, int row, int col) {
    Board::playOneOff("FX/impulse/impulse", animation, DBSystem::getInstance()->getPosByRowCol(row, col));
}

void RemoveSystem::ExplodeObjH(int row, int col) {
    explodeLine(row, col, true);
}

void RemoveSystem::ExplodeObjV(int row, int col) {
    explodeLine(row, col, false);
}

// Marks the piece in the centre, then walks from it to each edge, and posts one line score however
// many pieces were hit. A cell outside the board ends the call before any effect.
void RemoveSystem::explodeLine(int row, int col, bool horizontal) {
    auto* db = DBSystem::getInstance();
    if (col < 0 || col >= db->cols || row < 0 || row >= db->rows) return;
    playEffect(horizontal ? "h" : "v", row, col);
    const int64_t centre = db->cell(db->objGrid, row, col);
    if (idle(centre)) removeBySkill(centre);
    // A line clearer of the clear's own direction caught in it goes off across it.
    const int along = horizontal ? kSkillRow : kSkillCol;
    const int across = horizontal ? kSkillCol : kSkillRow;
    auto hit = [&](int r, int c) {
        int64_t p = db->cell(db->objGrid, r, c);
        if (!idle(p)) return;  // busy pieces are passed over; the walk goes on
        auto* sk = Board::skill(p);
        if (sk && sk->skillType == kSkillColour) {
            // The colour cleared is that of the centre piece. With an empty centre this call does
            // nothing, and the removal below still marks the clearer itself.
            ExplodeObjC(p, centre);
        } else if (sk && sk->skillType == along) {
            // Turned before it is marked, so that its later checkSkill clears the other direction
            // instead of repeating this line.
            sk->skillType = across;
        }
        removeBySkill(p);
    };
    if (horizontal) {
        for (int c = col + 1; c < db->cols; ++c) hit(row, c);
        for (int c = col - 1; c >= 0; --c) hit(row, c);
    } else {
        for (int r = row + 1; r < db->rows; ++r) hit(r, col);
        for (int r = row - 1; r >= 0; --r) hit(r, col);
    }
    postScore(kScoreLineClear, 1);
}

// The radius counts cells on each side: 1 covers 3 by 3 cells, 2 covers 5 by 5. Only board cells
// are visited, so at a corner with radius 1 four cells remain.
void RemoveSystem::ExplodeObjO(int row, int col, int radius) {
    auto* db = DBSystem::getInstance();
    playEffect("aoe", row, col);
    const int64_t centre = db->cell(db->objGrid, row, col);
    for (int r = 0; r < db->rows; ++r) {
        if (r < row - radius || r > row + radius) continue;
        for (int c = 0; c < db->cols; ++c) {
            if (c < col - radius || c > col + radius) continue;
            int64_t p = db->cell(db->objGrid, r, c);
            if (p == -1) continue;
            auto* sk = Board::skill(p);
            // Colour clearers inside go off whatever their state.
            if (sk && sk->skillType == kSkillColour) {
                ExplodeObjC(p, centre);
            } else {
                removeBySkill(p);
            }
        }
    }
    postScore(kScoreAreaClear, 1);
}

void RemoveSystem::ExplodeObjC(int64_t bomb, int64_t colourPiece) {
    // Without a colour to copy nothing happens at all: the bomb is not marked and no score is
    // posted.
    if (colourPiece == -1) return;
    auto* db = DBSystem::getInstance();
    const std::string key = Board::keyOf(colourPiece);
    for (int r = 0; r < db->rows; ++r) {
        for (int c = 0; c < db->cols; ++c) {
            int64_t p = db->cell(db->objGrid, r, c);
            if (p != -1 && Board::keyOf(p) == key) removeBySkill(p);
        }
    }
    // The bomb usually has a different key from the colour it clears, so the sweep above would
    // miss it and it is marked separately.
    if (bomb != -1) {
        removeBySkill(bomb);
        postScore(kScoreColourClear, 1);
    }
}

void RemoveSystem::ExplodeObjC(int64_t bomb, int kind, const std::string& key) {
    auto* db = DBSystem::getInstance();
    for (int r = 0; r < db->rows; ++r) {
        for (int c = 0; c < db->cols; ++c) {
            int64_t p = db->cell(db->objGrid, r, c);
            if (p == -1 || Board::keyOf(p) != key) continue;
            // The kind is written before the piece is marked, so each piece of the colour carries
            // its own clear when checkSkill reaches it. With kSkillNone, pieces that are already
            // special keep theirs.
            if (kind != kSkillNone)
                if (auto* sk = Board::skill(p)) sk->skillType = kind;
            removeBySkill(p);
        }
    }
    if (bomb != -1) {
        removeBySkill(bomb);
        postScore(kScoreColourClear, 1);
    }
}

void RemoveSystem::ExplodeObjALL(int64_t bomb) {
    auto* db = DBSystem::getInstance();
    // Empty cells are passed on as they are, since RemoveEntity returns on -1.
    for (int r = 0; r < db->rows; ++r)
        for (int c = 0; c < db->cols; ++c) removeBySkill(db->cell(db->objGrid, r, c));
    if (bomb != -1) {
        removeBySkill(bomb);
        // The board clear pays 300 on top of the colour score, as a flat sum that the multiplier
        // does not touch.
        postScore(kScoreColourClear, 1, 300);
    }
}

// ---------------------------------------------------------------- tiles, overlays, neighbours

void RemoveSystem::checkRound(int64_t piece) {
    // Both sides must agree: the piece needs effectround and the neighbour removebyeffect.
    // RemoveEntity then applies its own tests, so a neighbour of two vanishing pieces is marked
    // once.
    if (!objFlags(piece).effectround) return;
    auto* pos = Board::position(piece);
    if (!pos) return;
    auto* db = DBSystem::getInstance();
    // The four neighbours in board order: above, left, right, below.
    const int row = pos->row, col = pos->col;
    const int around[4][2] = {{row - 1, col}, {row, col - 1}, {row, col + 1}, {row + 1, col}};
    for (const auto& at : around) {
        const int64_t q = db->cell(db->objGrid, at[0], at[1]);
        if (q != -1 && objFlags(q).removebyeffect) removeBySkill(q);
    }
}

void RemoveSystem::checkSub(int64_t piece) {
    if (!objFlags(piece).effectsub) return;
    auto* pos = Board::position(piece);
    if (!pos) return;
    auto* db = DBSystem::getInstance();
    int64_t tile = db->cell(db->subGrid, pos->row, pos->col);
    if (tile == -1) return;  // no tile under the piece: nothing to hit
    // The piece's effectsub flag lets it hit what lies below, and the tile's own iseffect flag
    // decides whether it reacts.
    if (GameObjData::getInstance()->subFlags(Board::keyOf(tile)).iseffect) removeBySkill(tile);
}

namespace {
// Moves an entity one kind along its table's chain; returns the new kind's row, or null when the kind has
// no next kind.
const ObjRow* advanceKind(int64_t e, ObjRow& (GameObjData::*rowOf)(const std::string&)) {
    // The caller's member pointer picks the table, so pieces, tiles and overlays share these
    // steps. The key is written only once a next kind is known: at the end of a chain the entity
    // keeps its key, and the null result tells the caller to leave its look alone.
    auto* st = Board::state(e);
    if (!st) return nullptr;
    auto* objects = GameObjData::getInstance();
    const std::string next = cellOf((objects->*rowOf)(st->key), "nextlevel");
    if (next.empty()) return nullptr;
    st->key = next;
    return &(objects->*rowOf)(next);
}

void showKind(int64_t e, const ObjRow& row) {
    if (auto* node = Board::skeleton(e)) {
        node->setSkin(cellOf(row, "name"));
        node->setVisible(true);
        node->setAnimation(0, "static", true);
    }
}
}  // namespace

void RemoveSystem::ObjNextLevel(int64_t e) {
    if (const ObjRow* row = advanceKind(e, &GameObjData::GetObjDateByKey)) showKind(e, *row);
}

void RemoveSystem::SubNextLevel(int64_t e) {
    const ObjRow* row = advanceKind(e, &GameObjData::GetSubDateByKey);
    if (!row) return;
    // A tile kind whose resource is "N" has nothing to draw: the entity and its new key remain,
    // and only its node is hidden. A later kind with a resource becomes visible again through
    // showKind.
    if (cellOf(*row, "resource") != "N") {
        showKind(e, *row);
    } else if (auto* node = Board::skeleton(e)) {
        node->setVisible(false);
        Lumo::EntityManager::getEntityManager()->noteChanged(e);  // a hidden node is a change to show
    }
}

void RemoveSystem::TopNextLevel(int64_t e) {
    if (const ObjRow* row = advanceKind(e, &GameObjData::GetTopDateByKey)) showKind(e, *row);
}
