#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "GameCodes.h"

using EntityList = std::vector<int64_t>;

// Line finding, scoring and marking of matches; special pieces, combinations and explosions; the
// reactions of neighbours, tiles and next-level kinds.
class RemoveSystem {
public:
    static RemoveSystem* getInstance();

    // --- matches (MoveFinder's table search mirrors these walks, shapes and plans cell for cell: a change
    // to a rule here is a change there, and MoveFinderTables' test compares the two on every level)
    bool isCanRemoveByEqual(int64_t a, int64_t b);
    void getColChain(int64_t p, EntityList& list);  // the run along p's row
    void getRowChain(int64_t p, EntityList& list);  // the run along p's column
    void getColAndRowChain(int64_t p, EntityList& list, int64_t& cross);
    // getColChain and getRowChain at once, with runStart(p) already known.
    void getBothChains(int64_t p, bool start, EntityList& horizontal, EntityList& vertical);
    void CreateSkill(const EntityList& line, const EntityList& horizontal, const EntityList& vertical);
    // What CreateSkill decides for a line, given the two swapped pieces, without acting on it: the piece
    // that earns a special and its kind (the last of up to two marks), and the scores to post.
    struct SkillPlan {
        int64_t cross = -1;  // the crossing piece of a crossing shape, else -1
        int64_t place = -1;  // the piece marked; -1 when the match earns nothing
        int marks[2] = {0, 0};
        int markCount = 0;
        int scores[2][2] = {{0, 0}, {0, 0}};  // {record, multiplier}
        int scoreCount = 0;
        int kind() const { return markCount ? marks[markCount - 1] : kSkillNone; }
    };
    SkillPlan planSkill(const EntityList& line, int64_t firstSwapped, int64_t secondSwapped);
    void MarkSkill(int64_t p, int kind);
    void RemoveEntity(int64_t p, int index, bool bySkill);

    // --- special pieces
    void CheckObj(int64_t piece, int kind);
    void RemoveSkill(int64_t piece);
    void checkSkill(int64_t piece);
    void CheckSwapSkill(int64_t piece);
    void ExplodeObjH(int row, int col);
    void ExplodeObjV(int row, int col);
    void ExplodeObjO(int row, int col, int radius);
    void ExplodeObjC(int64_t bomb, int64_t colourPiece);
    void ExplodeObjC(int64_t bomb, int kind, const std::string& key);
    void ExplodeObjALL(int64_t bomb);

    // --- tiles, overlays, neighbours
    void checkRound(int64_t piece);
    void checkSub(int64_t piece);
    void ObjNextLevel(int64_t e);
    void SubNextLevel(int64_t e);
    void TopNextLevel(int64_t e);

    // Posts S(record) * multiplier + extra as a score, when the score table can be read.
    void postScore(int record, int multiplier, int extra = 0);

    // Score-table values are kept within 0 to kMaxScoreValue, so that a value times the largest
    // multiplier (5) plus the board-clear extra stays far inside an int. The value of a cell's text as
    // the game reads it; `clamped` tells whether the text was beyond the range.
    static constexpr int kMaxScoreValue = 1000000;
    static int ScoreValueOf(const std::string& text, bool& clamped);

public:
    // isCanRemoveByEqual in two halves: what p alone must be, and what q must be next to such a p.
    bool runStart(int64_t p);

    // How far the last walk along a row (or a column) read: the cells before and after its piece's own.
    // A search that finds nothing read only those cells and its piece's own.
    struct Reach {
        int before = 0, after = 0;
    };
    const Reach& lastReach(bool alongRow) const { return reach_[alongRow]; }
    void reachOwnCellOnly() { reach_[0] = reach_[1] = Reach{}; }

    // The shapes through each piece of a line just searched (getColAndRowChain's list and crossing, in the
    // line's order), handed by the match search to the CreateSkill that follows on the same board, so
    // that planSkill does not walk them again. CreateSkill lets them go.
    struct HeldShapes {
        bool held = false;
        EntityList line;
        std::vector<EntityList> shapes;
        std::vector<int64_t> crosses;
    };
    HeldShapes& holdShapes() { return held_; }

    // Back to the state of first use (tests).
    void resetForTesting();

private:
    bool joinsRun(int64_t p, const std::string& key, int64_t q);
    Reach reach_[2];
    HeldShapes held_;
    // The run through p along its row (or its column): the pieces before p nearest first, p, the pieces
    // after p nearest first.
    void walkRun(int64_t p, bool alongRow, EntityList& list);
    // `start`: whether p can be in a run at all, the same for both directions.
    void walkRun(int64_t p, bool alongRow, bool start, EntityList& list);
    // The run through p, standing at (row, col) and able to start one.
    void walkFrom(int64_t p, int row, int col, bool alongRow, EntityList& list);
    // Appends a run and, at its first piece that another run crosses, that run without the shared piece;
    // true when a crossing was found (its piece written to `cross`).
    bool appendShape(const EntityList& run, bool runAlongRow, EntityList& list, int64_t& cross);
    // The row (horizontal) or column clear through a cell.
    void explodeLine(int row, int col, bool horizontal);
    void playEffect(const char* animation, int row, int col);
    int scoreValue(int record);
    // Opens the score table for a read; a missing or empty one is reported once until it reads again.
    bool openScores();
    bool scoreFileReported_ = false;
    std::string scoresRoot_;  // the asset root the held table was read from
    std::set<std::string> clampReported_;

    void removeBySkill(int64_t p) { RemoveEntity(p, 0, true); }
};
