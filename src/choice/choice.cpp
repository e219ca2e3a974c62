#include "choice/choice.h"

#include <time.h>

#include <algorithm>
#include <cmath>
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
// Another such value, for a stone already on the board whose type is given
// later (TLandings::Mark): the searcher's last stone, so that the opponent's
// answers to all seven of its types share one set of landings.
constexpr int Marked = EmptyCell + 2;

// See TSearch::SearcherOnMove. At most 1, so that the searcher's last move
// never lowers the lead it starts from.
constexpr double OpponentShare = 0.5;
// See TSearch::OpponentOnMove. At most 1, so that the opponent's last move
// never raises the lead it starts from.
constexpr double LastAnswerShare = 0.5;

// Three or more stones of `type` in a line through cell (i, j), that cell
// counted as one of them.
bool RunAt(const TPole& board, int i, int j, int type) {
    int left = j;
    int right = j;
    while (left > 0 && board[i][left - 1] == type)
        --left;
    while (right < 4 && board[i][right + 1] == type)
        ++right;
    if (right - left >= 2)
        return true;
    int top = i;
    int bottom = i;
    while (top > 0 && board[top - 1][j] == type)
        --top;
    while (bottom < 4 && board[bottom + 1][j] == type)
        ++bottom;
    return bottom - top >= 2;
}

// One stone put in at every slot of a board, for all seven types at once.
// The board has no run, as every board between moves.
class TLandings {
public:
    explicit TLandings(const TPole& board) {
        int markRow = -1;
        int markColumn = -1;
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                if (board[i][j] == Marked) {
                    markRow = i;
                    markColumn = j;
                }
        for (int slot = 0; slot < 15; ++slot) {
            TLanding& landing = Landing[slot];
            landing.Board = board;
            InsertStone(landing.Board, slot, AnyType);
            // A run that the insertion made without the stone goes through
            // a stone that moved. Most rows have not changed at all.
            for (int i = 0; i < 5; ++i) {
                if (landing.Board[i] == board[i]) {
                    if (i == markRow) {
                        landing.MarkRow = markRow;
                        landing.MarkColumn = markColumn;
                    }
                    continue;
                }
                for (int j = 0; j < 5; ++j) {
                    const int cell = landing.Board[i][j];
                    if (cell == board[i][j] && cell != Marked)
                        continue;
                    if (cell == AnyType) {
                        landing.Row = i;
                        landing.Column = j;
                    } else if (cell == Marked) {
                        landing.MarkRow = i;
                        landing.MarkColumn = j;
                    } else if (cell != EmptyCell && !landing.RunWithoutIt) {
                        landing.RunWithoutIt = RunAt(landing.Board, i, j, cell);
                    }
                }
            }
        }
    }

    // Gives the stone marked Marked on the board type `type`, on every
    // landing where it is still on the board.
    void Mark(int type) {
        for (TLanding& landing : Landing) {
            if (landing.MarkRow < 0)
                continue;
            landing.Board[landing.MarkRow][landing.MarkColumn] = type;
            landing.RunWithMark = RunAt(landing.Board, landing.MarkRow, landing.MarkColumn, type);
        }
    }

    // The points a stone of `type` earns from `slot`; the board after the
    // move goes to `after` unless it is null.
    int Points(int slot, int type, TPole* after) {
        TLanding& landing = Landing[slot];
        TPole& board = landing.Board;
        if (!landing.Runs() && !RunAt(board, landing.Row, landing.Column, type)) {
            if (after) {
                *after = board;
                (*after)[landing.Row][landing.Column] = type;
            }
            return 0;
        }
        board[landing.Row][landing.Column] = type;
        TPole resolved = board;
        board[landing.Row][landing.Column] = AnyType;
        const int points = ResolveRuns(resolved);
        if (after)
            *after = resolved;
        return points;
    }

    // The board with the marked stone where the stone from `slot` comes to
    // rest, when no type of it makes a run there.
    TPole MarkedBoard(int slot) const {
        TPole board = Landing[slot].Board;
        board[Landing[slot].Row][Landing[slot].Column] = Marked;
        return board;
    }

    // The most points a stone of each type earns from any slot. After a slot
    // that raised any of them, `enough` is asked with them whether to look
    // no further.
    template <typename TEnough> std::array<int, 7> Most(const TEnough& enough) {
        std::array<int, 7> most{};
        for (int slot = 0; slot < 15; ++slot) {
            const TLanding& landing = Landing[slot];
            bool raised = false;
            const auto raise = [&](int type, int points) {
                if (points > most[type]) {
                    most[type] = points;
                    raised = true;
                }
            };
            if (landing.Runs()) {
                for (int type = 0; type < 7; ++type)
                    raise(type, Points(slot, type, nullptr));
                if (enough(most))
                    break;
                continue;
            }
            // A run through the stone has two stones of its type beside it
            // on one side, or one on each side, in its row or its column.
            const TPole& board = landing.Board;
            const int i = landing.Row;
            const int j = landing.Column;
            std::array<int, 4> types{};
            int count = 0;
            const auto candidate = [&](int type) {
                if (type < 7 &&
                    std::find(types.begin(), types.begin() + count, type) == types.begin() + count)
                    types[count++] = type;
            };
            const int left = j > 0 ? board[i][j - 1] : EmptyCell;
            const int right = j < 4 ? board[i][j + 1] : EmptyCell;
            const int up = i > 0 ? board[i - 1][j] : EmptyCell;
            const int down = i < 4 ? board[i + 1][j] : EmptyCell;
            if (left == right || (j > 1 && board[i][j - 2] == left))
                candidate(left);
            if (j < 3 && board[i][j + 2] == right)
                candidate(right);
            if (up == down || (i > 1 && board[i - 2][j] == up))
                candidate(up);
            if (i < 3 && board[i + 2][j] == down)
                candidate(down);
            for (int k = 0; k < count; ++k)
                raise(types[k], Points(slot, types[k], nullptr));
            if (raised && enough(most))
                break;
        }
        return most;
    }
    std::array<int, 7> Most() {
        return Most([](const std::array<int, 7>&) { return false; });
    }

    // The stones of `type` directly beside where the stone from `slot` comes
    // to rest.
    int Beside(int slot, int type) const {
        const TLanding& landing = Landing[slot];
        const TPole& board = landing.Board;
        const int i = landing.Row;
        const int j = landing.Column;
        return (j > 0 && board[i][j - 1] == type) + (j < 4 && board[i][j + 1] == type) +
               (i > 0 && board[i - 1][j] == type) + (i < 4 && board[i + 1][j] == type);
    }

    // The first slot whose stone comes to rest on the same board as the one
    // from `slot`: for every type both make the same move.
    int Same(int slot) const {
        const TLanding& landing = Landing[slot];
        for (int other = 0; other < slot; ++other) {
            const TLanding& earlier = Landing[other];
            if (earlier.Row == landing.Row && earlier.Column == landing.Column &&
                earlier.Board == landing.Board)
                return other;
        }
        return slot;
    }

private:
    struct TLanding {
        TPole Board;
        int Row = 0;
        int Column = 0;
        // Where the marked stone is, or -1 when there is none or it was
        // pushed out.
        int MarkRow = -1;
        int MarkColumn = -1;
        // A fall or a push that the insertion caused made a run of other
        // stones, without the marked one or with it given its type.
        bool RunWithoutIt = false;
        bool RunWithMark = false;
        bool Runs() const { return RunWithoutIt || RunWithMark; }
    };

    std::array<TLanding, 15> Landing;
};

// Expectimax over the seven equally likely stones of each turn. Values are
// leads of the searching player in points; a match won counts as the
// winning difference and a match lost as its negative, whatever the margin,
// the limits every lead of a match still on lies between.
class TSearch {
public:
    TSearch(int difference, double processorMs, std::stop_token stop)
        : Difference(difference), Stop(std::move(stop)), Deadline(ThreadMs() + processorMs) {}

    bool Stopped() const { return Out; }

    // Every slot's value for the searching player's stone, looking `plies`
    // moves deep, its own included.
    std::array<double, 15> Root(const TPosition& position, int plies) {
        AnswerShare = plies >= 4 ? LastAnswerShare : 0;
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
        if (++Calls % 32 == 0 && (Stop.stop_requested() || ThreadMs() > Deadline))
            Out = true;
        return Out;
    }

    // The opponent on move: for each stone it may get, its answer that leaves
    // the searching player the least. At the last move of a search four moves
    // deep, AnswerShare of the opponent's points is given back: what it takes
    // then, the searcher may find the like of on its next move.
    double OpponentOnMove(const TPole& board, int lead, int plies) {
        if (plies == 0)
            return Leaf(lead);
        if (TimeUp())
            return 0;
        TLandings landings(board);
        if (plies == 1)
            return LastAnswer(landings, lead);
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
                if (landings.Same(slot) != slot)
                    continue;
                TAnswer& answer = answers[count++];
                answer.Lead = lead - landings.Points(slot, type, &answer.Board);
                lost = answer.Lead <= -Difference;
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

    // The opponent's last move of the search on the landings of a board.
    // Once it is sure to come to no more than `bound`, what it has come to
    // so far, that being enough for the searcher's choice.
    double LastAnswer(TLandings& landings, int lead,
                      double bound = -std::numeric_limits<double>::infinity()) {
        const auto value = [&](const std::array<int, 7>& most) {
            double sum = 0;
            for (int type = 0; type < 7; ++type)
                sum += lead - most[type] <= -Difference
                           ? Lost()
                           : Leaf(lead - most[type]) + AnswerShare * most[type];
            return sum / 7;
        };
        return value(
            landings.Most([&](const std::array<int, 7>& most) { return value(most) <= bound; }));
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
        if (plies == 1) {
            const std::array<int, 7> most = landings.Most();
            for (int type = 0; type < 7; ++type)
                sum += lead + most[type] >= Difference
                           ? Won()
                           : Leaf(lead + most[type]) - OpponentShare * most[type];
            return sum / 7;
        }
        struct TMove {
            int Points;
            int Slot;
        };
        std::array<TMove, 15> moves;
        TPole after;
        // Two moves from the end, the landings of the opponent's last move
        // after each slot that scores nothing, shared by the seven types.
        std::array<std::optional<TLandings>, 15> marked;
        int bestSlot = -1;
        for (int type = 0; type < 7; ++type) {
            int count = 0;
            bool won = false;
            for (int slot = 0; slot < 15 && !won; ++slot) {
                if (landings.Same(slot) != slot)
                    continue;
                moves[count++] = {landings.Points(slot, type, nullptr), slot};
                won = lead + moves[count - 1].Points >= Difference;
            }
            if (won) {
                sum += Won();
                continue;
            }
            // The moves that take the most first. Two moves from the end the
            // opponent's answer never raises the lead, so a move that takes
            // no more than the best found so far leaves is passed over.
            // Among equal points the best slot of the type before first,
            // which is often the best again and lets the others be cut
            // short.
            std::stable_sort(
                moves.begin(), moves.begin() + count, [&](const TMove& a, const TMove& b) {
                    return a.Points != b.Points ? a.Points > b.Points : a.Slot == bestSlot;
                });
            double best = -std::numeric_limits<double>::infinity();
            for (int k = 0; k < count; ++k) {
                const int leadAfter = lead + moves[k].Points;
                if (plies <= 2 && leadAfter <= best)
                    break;
                const int slot = moves[k].Slot;
                double value = 0;
                if (plies == 2 && moves[k].Points == 0) {
                    if (TimeUp())
                        return 0;
                    if (!marked[slot])
                        marked[slot].emplace(landings.MarkedBoard(slot));
                    marked[slot]->Mark(type);
                    value = LastAnswer(*marked[slot], leadAfter, best);
                } else {
                    landings.Points(slot, type, &after);
                    value = OpponentOnMove(after, leadAfter, plies - 1);
                }
                if (value > best) {
                    best = value;
                    bestSlot = slot;
                }
            }
            sum += best;
        }
        return sum / 7;
    }

    const int Difference;
    const std::stop_token Stop;
    const double Deadline;
    double AnswerShare = 0;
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
    TLandings landings(position.Board);
    std::array<double, 15> values{};
    for (int slot = 0; slot < 15; ++slot) {
        TPole after = position.Board;
        const double points = MovePoints(after, slot, position.Stone);
        values[slot] = points > 0
                           ? 100 * (points / 100) * (points / 100)
                           : std::min(1, landings.Beside(slot, position.Stone)) * EasyBesideValue;
    }
    const double best = *std::max_element(values.begin(), values.end());
    std::array<double, 15> weights{};
    for (int slot = 0; slot < 15; ++slot)
        weights[slot] = std::exp((values[slot] - best) / EasyTemperature);
    return std::discrete_distribution<int>(weights.begin(), weights.end())(random);
}

namespace {
// Iterative deepening from two moves deep to `deepest`.
TStrongChoice DeepestSlot(const TPosition& position, std::mt19937& random,
                          const TSearchLimits& limits, double processorMs, int deepest) {
    TSearch search(position.WinningDifference, limits.ProcessorMs.value_or(processorMs),
                   limits.Stop);
    TStrongChoice choice{-1, 0};
    for (int depth = 2; depth <= deepest; ++depth) {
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
} // namespace

TStrongChoice StrongSlot(const TPosition& position, std::mt19937& random,
                         const TSearchLimits& limits) {
    return DeepestSlot(position, random, limits, StrongProcessorMs, 3);
}

TStrongChoice MasterSlot(const TPosition& position, std::mt19937& random,
                         const TSearchLimits& limits) {
    return DeepestSlot(position, random, limits, MasterProcessorMs, 4);
}

std::array<double, 15> StrongValues(const TPosition& position, int depth) {
    return TSearch(position.WinningDifference, std::numeric_limits<double>::infinity(), {})
        .Root(position, depth);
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
    case TLevel::Master:
        return MasterSlot(position, random, limits).Slot;
    }
    return ChooseSlot(position, random);
}
