#pragma once

#include <cstdint>
#include <vector>

#include "RemoveSystem.h"

// Lists the swaps the player could make on the board as it stands, with what each would match: for a bot
// and for the idle hint. It asks the touch input and the match search themselves, so it cannot drift from
// them; the board is left exactly as it was.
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

private:
    // Asks the match search through the swapped pieces for which the flag is set.
    void evaluate(Move& move, bool searchFirst, bool searchSecond);
    // The cell's place in the tables below, which have a border of two empty cells on every side.
    size_t index(int row, int col) const {
        return static_cast<size_t>(row + 2) * stride_ + static_cast<size_t>(col + 2);
    }
    // Whether a line of the trial board may be crossed: some piece of it has two more of its kind next
    // to it in a line across it (the search itself then says whether they join).
    class Crossing : public RemoveSystem::CrossHint {
    public:
        explicit Crossing(const MoveFinder& finder) : finder_(finder) {}
        bool mayCross(const EntityList& line) const override;

    private:
        const MoveFinder& finder_;
    };
    size_t stride_ = 0;
    Move& next();
    std::vector<Move> moves_;  // grows, never shrinks: the runs' lists keep their storage
    size_t count_ = 0;
    std::vector<int64_t> cells_;                // the piece grid, flat
    std::vector<size_t> cellOf_;                // per entity standing on the board: its index in cells_
    std::vector<char> swappable_;               // per cell: the touch input accepts its piece in a swap
    std::vector<int> kinds_;                    // per cell: its piece's key as a number from 1, 0 for none
    std::vector<const std::string*> kindKeys_;  // the key of each number
    std::vector<int> skills_;  // per cell: its piece's special kind, 0 without a skill component
    EntityList line_, group_;
};
