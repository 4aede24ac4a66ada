#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "RemoveSystem.h"

// Lists the swaps the player could make on the board as it stands, with what each would match: for a bot
// and for the idle hint. The touch input's own test says which pieces may be swapped. The board is read
// once into flat tables, and each swap is tried there, the board untouched: the runs and shapes through
// the two pieces are walked on the match search's own conditions and in its order, and the special is
// chosen as the rules choose it. findByRules() asks the match search itself, on the board, for every
// swap; a test holds find() to it. The board is left exactly as it was.
class MoveFinder {
public:
    // The match the search would find through one of the two swapped pieces in its new cell.
    struct Run {
        int64_t through = -1;  // the swapped piece the search ran through
        EntityList line;       // the straight run that decides the match
        EntityList group;      // every piece it would mark: the line or a larger crossing shape
        int64_t place = -1;    // the piece that earns a special; -1 for none
        int special = kSkillNone;
    };
    // At most two runs, one through each swapped piece; kept with their storage from one search to the next.
    class Runs {
    public:
        const Run* begin() const { return items_; }
        const Run* end() const { return items_ + count_; }
        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        const Run& operator[](size_t i) const { return items_[i]; }

    private:
        friend class MoveFinder;
        Run items_[2];
        size_t count_ = 0;
    };
    struct Move {
        int row1 = 0, col1 = 0;  // the dragged piece: the upper or left one of the pair
        int row2 = 0, col2 = 0;
        int64_t first = -1, second = -1;
        int combination = 1;  // the combination code the swap sets; 1 for none
        Runs runs;
        bool matches() const { return !runs.empty(); }
        // The best special the swap earns: colour over area over the line clearers; kSkillNone for none.
        int special() const;
    };
    // How much a special is worth to a player: colour 4, area 3, a line clearer 2, none 0.
    static int specialRank(int special);
    // The moves of the last search; valid until the next.
    class Moves {
    public:
        const Move* begin() const { return data_; }
        const Move* end() const { return data_ + size_; }
        size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        const Move& operator[](size_t i) const { return data_[i]; }

    private:
        friend class MoveFinder;
        const Move* data_ = nullptr;
        size_t size_ = 0;
    };

    // Every pair of neighbouring pieces that the touch input would swap, in row order, then column order,
    // the right neighbour before the lower one. Swaps that neither match nor fire a combination are listed
    // only with `all`.
    Moves find(bool all = true);
    // The same list, found the plain way: every pair tried by swapping it on the board and asking the
    // match search and the special's rule themselves, without the tables' walk or any short cut. Slower;
    // for tests, which hold find() to it.
    Moves findByRules(bool all = true);

private:
    Moves search(bool all, bool byRules);
    // The runs through the swapped pieces for which the flag is set, from the tables.
    void evaluate(Move& move, size_t i, size_t j, bool searchFirst, bool searchSecond);
    // The same from the match search on the board itself, through both pieces.
    void evaluateByRules(Move& move);
    // Whether a run found for the move already holds the piece: a run through both is one match.
    static bool inRuns(const Move& move, int64_t p);
    // The cell's place in the tables below, which have a border of two empty cells on every side.
    size_t index(int row, int col) const {
        return static_cast<size_t>(row + 2) * stride_ + static_cast<size_t>(col + 2);
    }
    // The tables' pieces of two cells put in each other's cell (and back, called again).
    void exchange(size_t i, size_t j);
    // The run through the piece in cell x along a row (step 1) or a column (step stride_), appended to
    // `out`, as the match search walks it on the board.
    void walk(size_t x, size_t step, EntityList& out) const;
    // The line the match search takes through the piece in cell x: the longer of its two runs, the one
    // along the column on a tie. False when it is shorter than three.
    bool findLine(size_t x, EntityList& line);
    // Whether a run of three could cross the line at one of its pieces. Without one, every shape the
    // search could find through the line is the line itself.
    bool crossed(const EntityList& line) const;
    // The match search's shape through a piece, and the largest through a piece of a line.
    void shapeThrough(int64_t m, EntityList& shape, int64_t& cross);
    bool grow(const EntityList& run, size_t across, EntityList& shape, int64_t& cross);
    void largestShape(const EntityList& line, EntityList& group);
    // The piece that earns a special from the line and its kind, as the rules choose them (-1 and
    // kSkillNone for none); `mayCross` is crossed(line).
    std::pair<int64_t, int> planSkill(const EntityList& line, int64_t first, int64_t second, bool mayCross);

    size_t stride_ = 0;
    Move& next();
    std::vector<Move> moves_;  // grows, never shrinks: the runs' lists keep their storage
    size_t count_ = 0;
    std::vector<int64_t> cells_;                // the piece grid, flat; -1 where no piece stands
    std::vector<size_t> cellOf_;                // per entity standing on the board: its index in cells_
    std::vector<char> swappable_;               // per cell: the touch input accepts its piece in a swap
    std::vector<int> kinds_;                    // per cell: its piece's key as a number from 1, 0 for none
    std::vector<const std::string*> kindKeys_;  // the key of each number
    std::vector<char> kindRemovable_;           // per number: its key's kind matches
    std::vector<int> skills_;  // per cell: its piece's special kind, 0 without a skill component
    // What the search asks of a piece and of its cell, per cell (with kindRemovable_ of its kind): the
    // piece is idle; no overlay over the cell is still reacting to a hit.
    std::vector<char> idle_, calm_;
    EntityList line_, group_;
    EntityList h_, v_, rh_, rv_, run_, other_, shape_;  // scratch, reused
};
