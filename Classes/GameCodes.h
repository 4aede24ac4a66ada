#pragma once

#include <cstdint>

// The game's per-kind codes, each named once here and used by name everywhere else. The values are
// fixed: the tables, the dumps and the tests carry them as numbers.

// State of a board entity (its state component).
enum StateCode : int {
    kStateIdle = 0,
    kStateBusy = 1,
    kStateMarked = 2,          // marked for removal
    kStateFallReached = 3,     // its "remove" animation reached the "fall" event
    kStateRemoveFinished = 4,  // its removal is over
    kStateCellFreed = 5,       // its cell was freed while its removal plays
    kStateOrderedToMove = 6,   // the movement system starts its move next
    kStateOrderedToTransfer = 7,
    kStateParked = 8,  // off the board, waiting to be dropped in again
};

// Which grid a board entity lives in.
enum LayerCode : int { kLayerPiece = 0, kLayerTile = 1, kLayerOverlay = 2 };

// Special kind of a piece.
enum SkillType : int { kSkillNone = 1, kSkillRow = 2, kSkillCol = 4, kSkillColour = 7, kSkillArea = 12 };

// What a swap of two pieces fires when it lands (none for a plain swap).
enum CombinationCode : int {
    kComboNone = 1,
    kComboAreaRow = 3,        // area clearer with a row clearer
    kComboAreaCol = 5,        // area clearer with a column clearer
    kComboLineLine = 6,       // two line clearers
    kComboColourPiece = 7,    // colour clearer with a plain piece
    kComboColourRow = 8,      // colour clearer with a row clearer
    kComboColourCol = 9,      // colour clearer with a column clearer
    kComboColourArea = 10,    // colour clearer with an area clearer
    kComboColourColour = 11,  // two colour clearers
    kComboAreaArea = 13,      // two area clearers
};

// Records of the score table (CSV/ScoreSettlement.csv) whose field 1 the game reads.
enum ScoreRecord : int {
    kScoreThree = 3,        // per piece of a line of three
    kScoreFour = 4,         // per piece of a line of four
    kScoreFive = 5,         // per piece of a line of five or more, or of a crossing
    kScoreLineClear = 6,    // a row or column cleared by a line clearer
    kScoreAreaClear = 7,    // an area cleared by an area clearer
    kScoreColourClear = 8,  // the pieces of one colour cleared
};

// Kind of goal of a level (its "Objective"."targetType").
enum TargetType : int {
    kTargetScore = 1,       // a score to reach
    kTargetCollection = 2,  // numbers of pieces and obstacles to clear
    kTargetTile = 3,        // numbers of board tiles to clear
};

// Kind of limit of a level (its "Objective"."levelTpye"; also the payload of "enterLoseLayer").
enum LevelType : int { kLevelMoves = 1, kLevelTimed = 2 };

// Booster that the next touch applies: the payload of "USEDSKILL" and the booster bar's selection.
enum BoosterKind : int { kBoosterNone = 0, kBoosterImpactWave = 1, kBoosterBomb = 2, kBoosterColourBall = 3 };

// The campaign's levels are numbered 1 to kLevelCount.
constexpr int kLevelCount = 55;

// Frames of stillness in a row before a script's wait-idle or the simulator's bot takes the board as idle;
// the logic pass runs every second frame, so three still frames mean a pass looked at the still board.
constexpr int kStillFrames = 3;

namespace Lumo {
// Component masks: drawable and moving entities (render, position, velocity); board entities (the same
// with a state).
constexpr uint64_t kMaskDrawable = 0xe;
constexpr uint64_t kMaskBoard = 0x10e;
}  // namespace Lumo
