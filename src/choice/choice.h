// The computer opponent's choice of a slot, over the rules alone.
#pragma once

#include "choice/level.h"
#include "rules/rules.h"

#include <array>
#include <cstdint>
#include <optional>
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

// Easy, a beginner: a slot drawn with a chance that grows with what it sees
// in it, by a factor e for every EasyTemperature of value. A slot's value is
// 100 x (p / 100)^2 for the p points it takes at once, so that it seldom
// misses a large score and often a small one; a slot that takes nothing but
// puts the stone beside one of its own type is worth EasyBesideValue, as a
// beginner builds towards a run, not seeing that the opponent moves first.
// Among fourteen slots that take nothing and build nothing, a slot of 100
// points is taken 98 times in 100, one of 40 points 17 times, one of 10
// points 7 times, hardly more often than any other.
constexpr double EasyTemperature = 15.0;
constexpr double EasyBesideValue = 75.0;
int EasySlot(const TPosition& position, std::mt19937& random);

// What a strong or master search may take: the processor time of its thread
// (without it, the level's own below), and a request to stop that ends it at
// once (the move it was for is dropped).
struct TSearchLimits {
    std::optional<double> ProcessorMs;
    std::stop_token Stop;
};
// The levels' own processor time a move. Strong finishes three moves deep in
// a few milliseconds, so that a processor several times slower still does;
// master needs some 50 ms on average four moves deep and rarely more than
// 150, and the game's moment, the search's wall clock, is 500 ms.
constexpr double StrongProcessorMs = 25.0;
constexpr double MasterProcessorMs = 200.0;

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
// Master: the same, on to four moves deep.
TStrongChoice MasterSlot(const TPosition& position, std::mt19937& random,
                         const TSearchLimits& limits = {});

// The search's value of every slot, looking `depth` moves deep (1 to 4),
// without a time limit: the lead it expects, the winning difference for a
// match won and its negative for one lost, whatever the margin.
std::array<double, 15> StrongValues(const TPosition& position, int depth);

// The slot the level plays.
int ChooseSlot(TLevel level, const TPosition& position, std::mt19937& random,
               const TSearchLimits& limits = {});
