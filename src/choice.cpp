/*
 * Looks one move and one answer ahead: SlotValues plays the waiting stone at each slot and takes
 * off, for each of the seven types, the reply BestImmediatePoints finds; ChooseSlot draws among
 * the slots of greatest value.
 */
#include "choice.h"

#include <algorithm>
#include <limits>

namespace {
// The points of one move: the insertion and every run it sets off.
int MovePoints(TPole& board, int slot, int type) {
    InsertStone(board, slot, type);
    return ResolveRuns(board);
}
} // namespace

int BestImmediatePoints(const TPole& board, int type) {
    int best = 0;
    for (int slot = 0; slot < 15; ++slot) {
        // MovePoints changes the board it is given, so each slot needs a fresh copy.
        TPole after = board;
        best = std::max(best, MovePoints(after, slot, type));
    }
    return best;
}

std::array<TSlotValue, 15> SlotValues(const TPosition& position) {
    std::array<TSlotValue, 15> values{};
    for (int slot = 0; slot < 15; ++slot) {
        TPole after = position.Board;
        const std::int64_t lead =
            std::int64_t{position.Lead} + MovePoints(after, slot, position.Stone);
        if (lead >= position.WinningDifference) {
            // Winning slots all tie at this value, whatever their margin, so ChooseSlot draws
            // among them.
            values[slot] = {std::numeric_limits<std::int64_t>::max(), true};
            continue;
        }
        std::int64_t value = 0;
        for (int type = 0; type < 7; ++type) {
            std::int64_t leadAfter = lead - BestImmediatePoints(after, type);
            // With a difference of 100, a lead of -90 and an answer of 20 points give -110,
            // counted as -210.
            if (leadAfter <= -position.WinningDifference)
                leadAfter -= position.WinningDifference;
            value += leadAfter;
        }
        values[slot] = {value, false};
    }
    return values;
}

int ChooseSlot(const TPosition& position, std::mt19937& random) {
    const std::array<TSlotValue, 15> values = SlotValues(position);
    std::int64_t best = std::numeric_limits<std::int64_t>::min();
    int tied = 0;
    int chosen = 14;
    for (int slot = 0; slot < 15; ++slot) {
        if (values[slot].Value > best) {
            best = values[slot].Value;
            tied = 0;
        }
        if (values[slot].Value == best) {
            // Keeps each of the slots tied so far with equal chance.
            ++tied;
            // A third tied slot takes over with chance 1/3, leaving the first two 1/2 * 2/3 = 1/3
            // each.
            if (std::uniform_int_distribution<int>(0, tied - 1)(random) == 0)
                chosen = slot;
        }
    }
    return chosen;
}
