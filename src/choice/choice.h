// The computer opponent's choice of a slot, over the rules alone.
#pragma once

#include "choice/level.h"
#include "rules/rules.h"

#include <array>
#include <cstdint>
#include <random>
#include <stop_token>

// How the computer opponent chooses its entry slot, at three levels, all
// over the rules the game plays by.

// The player on move: the board, the waiting stone's type 0..6, the lead over
// the opponent (negative when behind) and the match's winning difference.
struct TPosition {
    TPole Board;
    int Stone;
    int Lead;
    int WinningDifference;
    bool operator==(const TPosition&) const = default;
};

// Normal. What a move at a slot is worth to the player on move, in sevenths
// of a point: the sum, over the seven stones the opponent may get next, of
// the lead left after the opponent's answer that takes the most points at
// once. An answer that wins the match for the opponent leaves the match lost,
// which counts as the lead that just loses it, whatever the opponent's
// margin. A move that itself reaches the winning difference ends the match
// before any answer: it Wins, above every other.
struct TSlotValue {
    std::int64_t Value;
    bool Wins;
};

std::array<TSlotValue, 15> SlotValues(const TPosition& position);

// Normal: the slot of the best value; among equal values one drawn from
// `random`, so that games differ.
int ChooseSlot(const TPosition& position, std::mt19937& random);

// The points of one move: the insertion and every run it sets off.
int MovePoints(TPole& board, int slot, int type);
// The slot of the most points at once; among equal ones one drawn from
// `random`, each with equal chance.
int GreedySlot(const TPole& board, int type, std::mt19937& random);

// The most points a stone of `type` earns at once from any slot.
int BestImmediatePoints(const TPole& board, int type);

// Easy: the slot of the most points at once (ties drawn), except that with
// the chance EasyRandomShare it plays a slot drawn at random.
constexpr double EasyRandomShare = 0.5;
int EasySlot(const TPosition& position, std::mt19937& random);

// What a strong search may take: the processor time of its thread, and a
// request to stop that ends it at once (the move it was for is dropped).
struct TSearchLimits {
    double ProcessorMs = 15.0;
    std::stop_token Stop;
};

// Strong: iterative deepening, two moves deep and then three; when the time
// is up it plays the best slot of the deepest search it finished. Depth says
// how many moves deep that was (0 when a stop came before any finished; the
// slot is then the most points at once).
struct TStrongChoice {
    int Slot;
    int Depth;
};
TStrongChoice StrongSlot(const TPosition& position, std::mt19937& random,
                         const TSearchLimits& limits = {});

// The strong search's value of every slot, looking `depth` moves deep (1 to
// 3), without a time limit: the lead it expects, the winning difference for
// a match won and its negative for one lost, whatever the margin.
std::array<double, 15> StrongValues(const TPosition& position, int depth);

// The slot the level plays.
int ChooseSlot(TLevel level, const TPosition& position, std::mt19937& random,
               const TSearchLimits& limits = {});
