#include "choice/choice.h"

#include <time.h>

#include <algorithm>
#include <limits>
#include <vector>

int MovePoints(TPole& board, int slot, int type) {
    InsertStone(board, slot, type);
    return ResolveRuns(board);
}

int GreedySlot(const TPole& board, int type, std::mt19937& random) {
    int best = -1;
    int tied = 0;
    int chosen = 0;
    for (int slot = 0; slot < 15; ++slot) {
        TPole after = board;
        const int points = MovePoints(after, slot, type);
        if (points > best) {
            best = points;
            tied = 0;
        }
        if (points == best && std::uniform_int_distribution<int>(0, tied++)(random) == 0)
            chosen = slot;
    }
    return chosen;
}

namespace {

// Of values indexed by slot, the slot of the greatest; among equal ones one
// drawn from `random`, each with equal chance.
template <typename TValue>
int BestSlot(const std::array<TValue, 15>& values, std::mt19937& random) {
    int chosen = 14;
    int tied = 0;
    for (int slot = 0; slot < 15; ++slot) {
        if (values[slot] > values[chosen] || slot == 0) {
            chosen = slot;
            tied = 1;
        } else if (values[slot] == values[chosen] &&
                   std::uniform_int_distribution<int>(0, tied++)(random) == 0) {
            chosen = slot;
        }
    }
    return chosen;
}

double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A value no stone has: the stone put in with it shows where the stone of
// any type comes to rest, because where a stone goes does not depend on its
// type, only the runs it makes do.
constexpr int AnyType = EmptyCell + 1;

// See TSearch::SearcherOnMove. At most 1, so that the searcher's last move
// never lowers the lead it starts from.
constexpr double OpponentShare = 0.5;

// One stone put in at every slot of a board, for all seven types at once.
class TLandings {
public:
    explicit TLandings(const TPole& board) {
        for (int slot = 0; slot < 15; ++slot) {
            TLanding& landing = Landing[slot];
            landing.Board = board;
            InsertStone(landing.Board, slot, AnyType);
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j)
                    if (landing.Board[i][j] == AnyType) {
                        landing.Row = i;
                        landing.Column = j;
                    }
            landing.RunWithoutIt = FirstRun(landing.Board).has_value();
        }
    }

    // The points a stone of `type` earns from `slot`; the board after the
    // move goes to `after` unless it is null.
    int Points(int slot, int type, TPole* after) {
        TLanding& landing = Landing[slot];
        TPole& board = landing.Board;
        board[landing.Row][landing.Column] = type;
        int points = 0;
        if (landing.RunWithoutIt || FirstRun(board)) {
            TPole resolved = board;
            points = ResolveRuns(resolved);
            if (after)
                *after = resolved;
        } else if (after) {
            *after = board;
        }
        board[landing.Row][landing.Column] = AnyType;
        return points;
    }

private:
    struct TLanding {
        TPole Board;
        int Row = 0;
        int Column = 0;
        // A fall that the insertion caused made a run of other stones.
        bool RunWithoutIt = false;
    };
    std::array<TLanding, 15> Landing;
};

// Expectimax over the seven equally likely stones of each turn. Values are
// leads of the searching player in points; a match won counts as the
// winning difference and a match lost as its negative, whatever the margin,
// the limits every lead of a match still on lies between.
class TSearch {
public:
    TSearch(int difference, const TSearchLimits& limits)
        : Difference(difference), Limits(limits), Deadline(ThreadMs() + limits.ProcessorMs) {}

    bool Stopped() const { return Out; }

    // Every slot's value for the searching player's stone, looking `plies`
    // moves deep, its own included.
    std::array<double, 15> Root(const TPosition& position, int plies) {
        std::array<double, 15> values{};
        TLandings landings(position.Board);
        std::array<TPole, 15> boards;
        std::array<int, 15> leads{};
        for (int slot = 0; slot < 15 && !Out; ++slot) {
            const int lead = position.Lead + landings.Points(slot, position.Stone, &boards[slot]);
            leads[slot] = lead;
            if (lead >= Difference) {
                values[slot] = Won();
                continue;
            }
            // Slots that make the same board are worth the same.
            int same = 0;
            while (same < slot && !(leads[same] == lead && boards[same] == boards[slot]))
                ++same;
            values[slot] =
                same < slot ? values[same] : OpponentOnMove(boards[slot], lead, plies - 1);
        }
        return values;
    }

private:
    double Won() const { return Difference; }
    double Lost() const { return -Difference; }
    static double Leaf(int lead) { return lead; }

    bool TimeUp() {
        if (++Calls % 32 == 0 && (Limits.Stop.stop_requested() || ThreadMs() > Deadline))
            Out = true;
        return Out;
    }

    // The opponent on move: for each stone it may get, its answer that leaves
    // the searching player the least.
    double OpponentOnMove(const TPole& board, int lead, int plies) {
        if (plies == 0)
            return Leaf(lead);
        if (TimeUp())
            return 0;
        TLandings landings(board);
        struct TAnswer {
            int Lead;
            TPole Board;
        };
        std::array<TAnswer, 15> answers;
        double sum = 0;
        for (int type = 0; type < 7; ++type) {
            int count = 0;
            bool lost = false;
            for (int slot = 0; slot < 15 && !lost; ++slot) {
                TAnswer& answer = answers[count];
                answer.Lead = lead - landings.Points(slot, type, &answer.Board);
                lost = answer.Lead <= -Difference;
                const auto same = [&](const TAnswer& other) {
                    return other.Lead == answer.Lead && other.Board == answer.Board;
                };
                if (std::none_of(answers.begin(), answers.begin() + count, same))
                    ++count;
            }
            if (lost) {
                sum += Lost();
                continue;
            }
            // The answers that take the most first. Two moves from the end
            // what follows an answer never lowers the lead it leaves, so an
            // answer that leaves no less than the least found so far is
            // passed over.
            std::sort(answers.begin(), answers.begin() + count,
                      [](const TAnswer& a, const TAnswer& b) { return a.Lead < b.Lead; });
            double least = std::numeric_limits<double>::infinity();
            for (int k = 0; k < count; ++k) {
                if (plies <= 2 && answers[k].Lead >= least)
                    break;
                least =
                    std::min(least, SearcherOnMove(answers[k].Board, answers[k].Lead, plies - 1));
            }
            sum += least;
        }
        return sum / 7;
    }

    // The searching player on move: for each stone it may get, its best move.
    // At the last move of the search the board's chances count for both
    // players: what the searcher takes now, the opponent may find the like
    // of on its next move, estimated as OpponentShare of it.
    double SearcherOnMove(const TPole& board, int lead, int plies) {
        if (plies == 0)
            return Leaf(lead);
        if (TimeUp())
            return 0;
        TLandings landings(board);
        double sum = 0;
        TPole after;
        for (int type = 0; type < 7; ++type) {
            double best = -std::numeric_limits<double>::infinity();
            int most = 0;
            bool won = false;
            for (int slot = 0; slot < 15 && !won; ++slot) {
                const int points = landings.Points(slot, type, plies > 1 ? &after : nullptr);
                const int leadAfter = lead + points;
                most = std::max(most, points);
                won = leadAfter >= Difference;
                if (!won && plies > 1)
                    best = std::max(best, OpponentOnMove(after, leadAfter, plies - 1));
            }
            if (won)
                sum += Won();
            else
                sum += plies > 1 ? best : Leaf(lead + most) - OpponentShare * most;
        }
        return sum / 7;
    }

    const int Difference;
    const TSearchLimits& Limits;
    const double Deadline;
    long Calls = 0;
    bool Out = false;
};
} // namespace

int BestImmediatePoints(const TPole& board, int type) {
    int best = 0;
    for (int slot = 0; slot < 15; ++slot) {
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
            values[slot] = {std::numeric_limits<std::int64_t>::max(), true};
            continue;
        }
        std::int64_t value = 0;
        for (int type = 0; type < 7; ++type) {
            std::int64_t leadAfter = lead - BestImmediatePoints(after, type);
            if (leadAfter <= -position.WinningDifference)
                leadAfter = -position.WinningDifference;
            value += leadAfter;
        }
        values[slot] = {value, false};
    }
    return values;
}

int ChooseSlot(const TPosition& position, std::mt19937& random) {
    const std::array<TSlotValue, 15> values = SlotValues(position);
    std::array<std::int64_t, 15> plain{};
    std::transform(values.begin(), values.end(), plain.begin(),
                   [](const TSlotValue& value) { return value.Value; });
    return BestSlot(plain, random);
}

int EasySlot(const TPosition& position, std::mt19937& random) {
    if (std::bernoulli_distribution(EasyRandomShare)(random))
        return std::uniform_int_distribution<int>(0, 14)(random);
    return GreedySlot(position.Board, position.Stone, random);
}

TStrongChoice StrongSlot(const TPosition& position, std::mt19937& random,
                         const TSearchLimits& limits) {
    TSearch search(position.WinningDifference, limits);
    TStrongChoice choice{-1, 0};
    for (const int depth : {2, 3}) {
        if (limits.Stop.stop_requested())
            break;
        const std::array<double, 15> values = search.Root(position, depth);
        if (search.Stopped())
            break;
        choice = {BestSlot(values, random), depth};
    }
    if (choice.Depth == 0)
        choice.Slot = GreedySlot(position.Board, position.Stone, random);
    return choice;
}

std::array<double, 15> StrongValues(const TPosition& position, int depth) {
    const TSearchLimits unlimited{std::numeric_limits<double>::infinity(), {}};
    return TSearch(position.WinningDifference, unlimited).Root(position, depth);
}

int ChooseSlot(TLevel level, const TPosition& position, std::mt19937& random,
               const TSearchLimits& limits) {
    switch (level) {
    case TLevel::Easy:
        return EasySlot(position, random);
    case TLevel::Normal:
        return ChooseSlot(position, random);
    case TLevel::Strong:
        return StrongSlot(position, random, limits).Slot;
    }
    return ChooseSlot(position, random);
}
