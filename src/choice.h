// The computer opponent's choice of a slot, over the rules alone.
#pragma once

#include "rules.h"

#include <array>
#include <cstdint>
#include <random>

// How the computer opponent chooses its entry slot. It tries every one of the
// fifteen slots with the rules the game plays by, and for each the
// opponent's best answer with each of the seven stones that may come next.

// What a move at a slot is worth to the player on move, in sevenths of a
// point: the sum, over the seven stones the opponent may get next, of the lead
// left after the opponent's answer that takes the most points at once. An
// answer that wins the match for the opponent counts the winning difference
// once more against the move. A move that itself reaches the winning
// difference ends the match before any answer: it Wins, above every other.
struct TSlotValue {
    std::int64_t Value;
    bool Wins;
};

// The player on move: the board, the waiting stone's type 0..6, the lead over
// the opponent (negative when behind) and the match's winning difference.
struct TPosition {
    TPole Board;
    int Stone;
    int Lead;
    int WinningDifference;
};

std::array<TSlotValue, 15> SlotValues(const TPosition& position);

// The slot of the best value; among equal values one drawn from `random`, so
// that games differ.
int ChooseSlot(const TPosition& position, std::mt19937& random);

// The most points a stone of `type` earns at once from any slot.
int BestImmediatePoints(const TPole& board, int type);
