// What every move of the rules keeps on a settled board: the insertion, its stages and the
// resolution of the runs, checked for fuzz_rules and tst_properties alike. Needs no Qt.
#pragma once

#include "rules/rules.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace RuleProperties {

// The board as "...../....." (top row first, '.' an empty cell, '?' anything else).
inline std::string BoardLine(const TPole& board) {
    std::string text;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            text += '/';
        for (int j = 0; j < 5; ++j) {
            const int cell = board[i][j];
            text += cell == EmptyCell               ? '.'
                    : cell >= 0 && cell < EmptyCell ? static_cast<char>('0' + cell)
                                                    : '?';
        }
    }
    return text;
}

// Every cell holds a stone type or EmptyCell.
inline bool Valid(const TPole& board) {
    for (const auto& row : board)
        for (int cell : row)
            if (cell < 0 || cell > EmptyCell)
                return false;
    return true;
}

// No stone has an empty cell directly below it.
inline bool Settled(const TPole& board) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j)
            if (board[i][j] != EmptyCell && board[i + 1][j] == EmptyCell)
                return false;
    return true;
}

// The stones of each type on a valid board.
using TCount = std::array<int, 7>;
inline TCount Stones(const TPole& board) {
    TCount count{};
    for (const auto& row : board)
        for (int cell : row)
            if (cell >= 0 && cell < EmptyCell)
                ++count[std::size_t(cell)];
    return count;
}
inline int Total(const TCount& count) {
    int total = 0;
    for (int n : count)
        total += n;
    return total;
}
inline std::string CountLine(const TCount& count) {
    std::string text;
    for (std::size_t t = 0; t < count.size(); ++t)
        text += (t ? " " : "") + std::to_string(count[t]);
    return text;
}

// The stones of a column from the top down, empty cells left out.
inline std::vector<int> ColumnStones(const TPole& board, int column) {
    std::vector<int> stones;
    for (int i = 0; i < 5; ++i)
        if (board[i][column] != EmptyCell)
            stones.push_back(board[i][column]);
    return stones;
}

// The points of a run as the rules of the game state them: the stone's value for three, twice
// for four, three times for five, times the chain depth.
inline int StatedPoints(int n, int type, int depth) {
    return StonePoints[std::size_t(type)] * (n - 2) * depth;
}

// The insertion of `stone` at `slot` into the settled `board`, made by InsertStone, which leaves
// its result in `board` and the stone pushed out in `pushedOut`. It keeps the board's stones
// (the one put in joins them, the one pushed out leaves), pushes out the far stone of a full
// row or the bottom stone of a full column and nothing otherwise, and leaves the board settled;
// a drop changes nothing but its column, which takes the stone on top. The stages give the same
// board and stone: PushIntoRow without steps and with steps whose falls close the lowest gap,
// reported in their order with the same stone pushed out; StartColumnDrop, then PushColumnDown
// when a stone was pushed out. Returns what is wrong, empty when nothing is.
inline std::string CheckInsertion(TPole& board, int slot, int stone, int& pushedOut) {
    const TPole before = board;
    pushedOut = InsertStone(board, slot, stone);
    const int out = pushedOut;
    if (out != EmptyCell && (out < 0 || out >= EmptyCell))
        return "InsertStone pushed out " + std::to_string(out) + ", no stone type";
    if (!Valid(board))
        return "InsertStone left " + BoardLine(board) + ", not stones and empty cells";
    if (!Settled(board))
        return "InsertStone left " + BoardLine(board) + ", a stone over an empty cell";
    TCount expected = Stones(before);
    ++expected[std::size_t(stone)];
    TCount after = Stones(board);
    if (out != EmptyCell)
        ++after[std::size_t(out)];
    if (expected != after)
        return "InsertStone made " + BoardLine(board) + ", pushing out " + std::to_string(out) +
               ": stones of each type " + CountLine(Stones(before)) + " before and " +
               CountLine(Stones(board)) + " after";

    const auto same = [&](const char* how, const TPole& staged, int stagedOut) -> std::string {
        if (staged == board && stagedOut == out)
            return {};
        return std::string(how) + " made " + BoardLine(staged) + ", pushing out " +
               std::to_string(stagedOut) + "; InsertStone " + BoardLine(board) + ", pushing out " +
               std::to_string(out);
    };

    if (IsTopSlot(slot)) {
        const int column = FedColumn(slot);
        const bool full = ColumnFull(before, column);
        if (full != (out != EmptyCell) || (full && out != before[4][column]))
            return "a drop into a column " + std::string(full ? "full" : "with room") +
                   " pushed out " + std::to_string(out);
        std::vector<int> stones = ColumnStones(before, column);
        stones.insert(stones.begin(), stone);
        if (full)
            stones.pop_back();
        if (ColumnStones(board, column) != stones)
            return "the drop made column " + std::to_string(column) + " of " + BoardLine(board) +
                   " other than the stone on top of its stones";
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
                if (j != column && board[i][j] != before[i][j])
                    return "the drop into column " + std::to_string(column) + " changed column " +
                           std::to_string(j) + ": " + BoardLine(board);

        TPole staged = before;
        const int started = StartColumnDrop(staged, column, stone);
        if (started != EmptyCell) {
            if (staged[4][column] != EmptyCell)
                return "StartColumnDrop kept the bottom stone of a full column: " +
                       BoardLine(staged);
            PushColumnDown(staged, column, stone);
        }
        return same("StartColumnDrop and PushColumnDown", staged, started);
    }

    const int row = FedRow(slot);
    const TRowEntry entry = RowEntryOf(slot);
    const int gap = FirstGap(before, row, entry);
    if ((gap < 0) != (out != EmptyCell) || (gap < 0 && out != before[row][FarColumn(entry)]))
        return "a push into a row " + std::string(gap < 0 ? "without" : "with") +
               " a gap pushed out " + std::to_string(out);

    TPole plain = before;
    const int plainOut = PushIntoRow(plain, slot, stone);
    if (std::string wrong = same("PushIntoRow without steps", plain, plainOut); !wrong.empty())
        return wrong;

    TPole staged = before;
    std::vector<TRowPushStage> stages;
    std::string wrong;
    int falls = 0;
    TRowPushSteps steps;
    steps.At = [&](TRowPushStage stage, int stageOut) {
        stages.push_back(stage);
        if (stageOut != out && wrong.empty())
            wrong = "a stage of PushIntoRow told of " + std::to_string(stageOut) +
                    " pushed out, the push returned " + std::to_string(out);
        if ((stage == TRowPushStage::RowPushed || stage == TRowPushStage::StoneIn) &&
            staged[row][EntryColumn(entry)] != stone && wrong.empty())
            wrong = "at a stage of PushIntoRow the stone was not in its entry cell: " +
                    BoardLine(staged);
    };
    steps.Fall = [&](int column) {
        ++falls;
        bool over = false;
        for (int i = 0; i < 4; ++i)
            over = over || (staged[i][column] != EmptyCell && staged[i + 1][column] == EmptyCell);
        if (!over && wrong.empty())
            wrong = "PushIntoRow let column " + std::to_string(column) +
                    " fall without a stone over an empty cell: " + BoardLine(staged);
        CloseLowestGap(staged, column);
    };
    const int stagedOut = PushIntoRow(staged, slot, stone, steps);
    if (!wrong.empty())
        return wrong;
    if (std::string differs = same("PushIntoRow with falls", staged, stagedOut); !differs.empty())
        return differs;
    // GapFound, RowPushed (only before a fall), StoneIn, StoneFallen (only after one).
    std::size_t k = 0;
    bool inOrder = k < stages.size() && stages[k++] == TRowPushStage::GapFound;
    int expectedFalls = 0;
    if (inOrder && k < stages.size() && stages[k] == TRowPushStage::RowPushed) {
        ++k;
        ++expectedFalls;
    }
    inOrder = inOrder && k < stages.size() && stages[k++] == TRowPushStage::StoneIn;
    if (inOrder && k < stages.size() && stages[k] == TRowPushStage::StoneFallen) {
        ++k;
        ++expectedFalls;
    }
    if (!inOrder || k != stages.size() || falls != expectedFalls)
        return "PushIntoRow reported " + std::to_string(stages.size()) + " stages and made " +
               std::to_string(falls) + " falls, not in the order of the stages";
    return {};
}

// A run as ResolveRuns removed it: the stones' type, read before the removal, and its chain depth.
struct TRemovedRun {
    TRun Run;
    int Type;
    int Depth;
};

// Checks one run that ResolveRuns hands to be removed from `board`: it is the board's first
// run, a row or column of three to five equal stones that goes on no further.
inline std::string CheckRun(const TPole& board, const TRun& run) {
    const auto where = [&] {
        return "run rows " + std::to_string(run.IZ) + ".." + std::to_string(run.IK) + ", columns " +
               std::to_string(run.JZ) + ".." + std::to_string(run.JK) + ", N " +
               std::to_string(run.N) + " on " + BoardLine(board);
    };
    const std::optional<TRun> first = FirstRun(board);
    if (!first || !(*first == run))
        return "ResolveRuns removes the " + where() + ", not the board's first run";
    const bool across = run.IZ == run.IK;
    const bool down = run.JZ == run.JK;
    if (across == down || run.IZ < 0 || run.JZ < 0 || run.IK > 4 || run.JK > 4 || run.IZ > run.IK ||
        run.JZ > run.JK || run.N != RunLength(run) || run.N < 3)
        return "the " + where() + " is no row or column of three to five cells";
    const int type = board[run.IZ][run.JZ];
    if (type == EmptyCell || RunType(board, run) != type)
        return "the " + where() + " starts on an empty cell";
    for (int i = run.IZ; i <= run.IK; ++i)
        for (int j = run.JZ; j <= run.JK; ++j)
            if (board[i][j] != type)
                return "the " + where() + " holds other stones";
    const bool longer = across ? (run.JZ > 0 && board[run.IZ][run.JZ - 1] == type) ||
                                     (run.JK < 4 && board[run.IZ][run.JK + 1] == type)
                               : (run.IZ > 0 && board[run.IZ - 1][run.JZ] == type) ||
                                     (run.IK < 4 && board[run.IK + 1][run.JZ] == type);
    if (longer)
        return "the " + where() + " goes on further";
    return {};
}

// The resolution of the runs on the settled `board` by ResolveRuns, observed through its remove
// callback, which removes each run with RemoveRun; leaves the result in `board`, the points in
// `points` and the runs in `removed`. Each run is the board's first and depths count 1,
// 2, 3...; each removal takes exactly its run's stones out of their columns, the rest falling,
// and leaves the board settled; once done no run is left, and the points are the runs' points
// at their depths. ResolveRuns without the callback makes the same board and points. Returns
// what is wrong, empty when nothing is.
inline std::string CheckResolution(TPole& board, int& points, std::vector<TRemovedRun>& removed) {
    const TPole before = board;
    removed.clear();
    // Every run takes at least three of the 25 cells' stones.
    constexpr std::size_t MostRuns = 25 / 3;
    struct TWrong {
        std::string What;
    };
    try {
        points = ResolveRuns(board, 0, [&](const TRun& run, int depth) {
            if (removed.size() == MostRuns)
                throw TWrong{"ResolveRuns goes on past " + std::to_string(MostRuns) + " runs, at " +
                             BoardLine(board)};
            if (depth != int(removed.size()) + 1)
                throw TWrong{"run " + std::to_string(removed.size() + 1) +
                             " of the move at depth " + std::to_string(depth)};
            if (std::string wrong = CheckRun(board, run); !wrong.empty())
                throw TWrong{wrong};
            const TPole at = board;
            const int type = at[run.IZ][run.JZ];
            bool cleared = false;
            const int removedType = RemoveRun(board, run, [&](int clearedType) {
                cleared = true;
                if (clearedType != type)
                    throw TWrong{"RemoveRun told type " + std::to_string(clearedType) +
                                 " for a run of " + std::to_string(type)};
                for (int i = run.IZ; i <= run.IK; ++i)
                    for (int j = run.JZ; j <= run.JK; ++j)
                        if (board[i][j] != EmptyCell)
                            throw TWrong{"the run's cells were not empty when RemoveRun told of "
                                         "them: " +
                                         BoardLine(board)};
            });
            if (!cleared || removedType != type)
                throw TWrong{"RemoveRun returned " + std::to_string(removedType) +
                             " for a run of " + std::to_string(type) +
                             (cleared ? "" : ", telling nothing")};
            if (!Valid(board) || !Settled(board))
                throw TWrong{"removing a run of " + BoardLine(at) + " left " + BoardLine(board) +
                             ", not settled"};
            for (int j = 0; j < 5; ++j) {
                std::vector<int> rest;
                for (int i = 0; i < 5; ++i)
                    if (at[i][j] != EmptyCell &&
                        !(i >= run.IZ && i <= run.IK && j >= run.JZ && j <= run.JK))
                        rest.push_back(at[i][j]);
                if (ColumnStones(board, j) != rest)
                    throw TWrong{"removing a run of " + BoardLine(at) + " left " +
                                 BoardLine(board) + ": column " + std::to_string(j) +
                                 " is not its stones but the run's"};
            }
            removed.push_back({run, type, depth});
        });
    } catch (const TWrong& wrong) {
        return wrong.What;
    }
    if (FirstRun(board))
        return "ResolveRuns left a run standing: " + BoardLine(board);
    if (!Settled(board))
        return "ResolveRuns left " + BoardLine(board) + ", not settled";
    int expected = 0;
    TCount runStones{};
    for (const TRemovedRun& r : removed) {
        const int n = RunLength(r.Run);
        const int runPoints = RunPoints(n, r.Type, r.Depth);
        if (runPoints != StatedPoints(n, r.Type, r.Depth))
            return "RunPoints(" + std::to_string(n) + ", " + std::to_string(r.Type) + ", " +
                   std::to_string(r.Depth) + ") is " + std::to_string(runPoints);
        expected += runPoints;
        runStones[std::size_t(r.Type)] += n;
    }
    if (points != expected)
        return "ResolveRuns earned " + std::to_string(points) + " for runs worth " +
               std::to_string(expected) + " on " + BoardLine(before);
    TCount left = Stones(board);
    for (std::size_t t = 0; t < left.size(); ++t)
        left[t] += runStones[t];
    if (left != Stones(before))
        return "ResolveRuns made " + BoardLine(board) + " of " + BoardLine(before) +
               ", not removing just the runs' stones";
    TPole plain = before;
    const int plainPoints = ResolveRuns(plain);
    if (plain != board || plainPoints != points)
        return "ResolveRuns without a callback made " + BoardLine(plain) + " for " +
               std::to_string(plainPoints) + ", with one " + BoardLine(board) + " for " +
               std::to_string(points);
    return {};
}

} // namespace RuleProperties
