/*
 * Changes a board value in place by the rules: a stone goes in, unsupported stones fall, and runs
 * are removed for points. InsertStone sends a side slot to PushIntoRow and a top slot to
 * StartColumnDrop, followed by PushColumnDown when the column was full. ResolveRuns then repeats
 * FirstRun and a removal until no run is left. The column functions rely on settled columns, with
 * no gap below a stone, and the pushes and removals close the gaps they make.
 */
#include "rules/rules.h"

// The type indexes StonePoints, so it must be 0..6. Five stones of type 3 at depth 2 earn 40 * 3 *
// 2 = 240.
int RunPoints(int n, int type, int depth) {
    return StonePoints[type] * (n - 2) * depth;
}

bool HasLineOfThree(const TPole& board) {
    for (int i = 0; i < 5; ++i)
        for (int j = 1; j <= 3; ++j)
            if (board[i][j - 1] == board[i][j] && board[i][j] == board[i][j + 1])
                return true;
    for (int j = 0; j < 5; ++j)
        for (int i = 1; i <= 3; ++i)
            if (board[i - 1][j] == board[i][j] && board[i][j] == board[i + 1][j])
                return true;
    return false;
}

int FirstGap(const TPole& board, int row, TRowEntry entry) {
    const int step = entry == TRowEntry::Left ? 1 : -1;
    // For the row 3 7 2 7 5 the left entry finds column 1 and the right entry column 3.
    for (int c = EntryColumn(entry); c >= 0 && c <= 4; c += step)
        if (board[row][c] == EmptyCell)
            return c;
    return -1;
}

void PushRow(TPole& board, int row, TRowEntry entry, int gap) {
    // Copying starts at the gap and works back to the entry, so each stone is read before its cell
    // is overwritten. From the left with gap 3, 1 2 3 7 5 becomes 1 1 2 3 5.
    if (entry == TRowEntry::Left)
        for (int c = gap; c >= 1; --c)
            board[row][c] = board[row][c - 1];
    else
        for (int c = gap; c <= 3; ++c)
            board[row][c] = board[row][c + 1];
}

bool OverEmptyCell(const TPole& board, int row, int column) {
    return row < 4 && board[row + 1][column] == EmptyCell;
}

bool ColumnFull(const TPole& board, int column) {
    return board[0][column] != EmptyCell;
}

void DropOntoColumn(TPole& board, int column, int type) {
    // The search stops at the top stone or at 5 in an empty column, so the stone lands one row
    // above that, in row 4 at the lowest.
    int i = 1;
    while (i <= 4 && board[i][column] == EmptyCell)
        ++i;
    board[i - 1][column] = type;
}

void RemoveBottomStone(TPole& board, int column) {
    board[4][column] = EmptyCell;
}

void PushColumnDown(TPole& board, int column, int type) {
    // Goes from the bottom up to keep each value until it is copied. What row 4 held is lost, so
    // the caller reads it first.
    for (int i = 4; i >= 1; --i)
        board[i][column] = board[i - 1][column];
    board[0][column] = type;
}

void CloseLowestGap(TPole& board, int column) {
    int i = 4;
    while (i >= 0 && board[i][column] != EmptyCell)
        --i;
    if (i < 0)
        return;
    int gap = 0;
    for (int k = i; k >= 0 && board[k][column] == EmptyCell; --k)
        ++gap;
    // From the bottom up, each target cell is already empty. With gap 1, the column 1 7 2 7 3 from
    // the top becomes 7 1 7 2 3: the higher gap stays open.
    for (int row = i - gap; row >= 0; --row)
        if (board[row][column] != EmptyCell) {
            board[row + gap][column] = board[row][column];
            board[row][column] = EmptyCell;
        }
}

std::optional<TRun> FirstRun(const TPole& board) {
    // A centre cell with equal neighbours on both sides starts a run; the
    // first such centre is the second cell of its run, and the run goes on
    // as long as the equal stones do.
    for (int i = 0; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j)
            if (board[i][j - 1] == board[i][j] && board[i][j] == board[i][j + 1] &&
                board[i][j] != EmptyCell) {
                // Comparing with the previous cell as well keeps a stone beyond a break out of the
                // count. For 2 2 2 2 5 the centre is column 1, N becomes 4 and the run ends at 1 +
                // 4 - 2 = 3.
                int N = 3;
                for (int k = j + 2; k <= 4; ++k)
                    if (board[i][k] == board[i][j] && board[i][k - 1] == board[i][k])
                        ++N;
                return TRun{i, i, j - 1, j + N - 2, N};
            }
    for (int j = 0; j <= 4; ++j)
        for (int i = 1; i <= 3; ++i)
            if (board[i - 1][j] == board[i][j] && board[i][j] == board[i + 1][j] &&
                board[i][j] != EmptyCell) {
                int N = 3;
                for (int k = i + 2; k <= 4; ++k)
                    if (board[k][j] == board[i][j] && board[k - 1][j] == board[k][j])
                        ++N;
                return TRun{i - 1, i + N - 2, j, j, N};
            }
    return std::nullopt;
}

int RunLength(const TRun& run) {
    // A run has at least three cells, so differing row bounds mean a vertical one.
    return run.IZ != run.IK ? run.IK - run.IZ + 1 : run.JK - run.JZ + 1;
}

void ClearRun(TPole& board, const TRun& run) {
    for (int i = run.IZ; i <= run.IK; ++i)
        for (int j = run.JZ; j <= run.JK; ++j)
            board[i][j] = EmptyCell;
}

void FallIntoRun(TPole& board, const TRun& run) {
    if (run.IZ != run.IK) {
        const int c = run.JZ;
        // With a run in rows 2..4, the stone in row 1 lands in row 4 and the one in row 0 in row
        // 3.
        for (int i = run.IZ - 1; i >= 0; --i)
            if (board[i][c] != EmptyCell) {
                board[i + run.N][c] = board[i][c];
                board[i][c] = EmptyCell;
            }
    } else {
        const int r = run.IZ;
        for (int j = run.JZ; j <= run.JK; ++j) {
            for (int k = r; k >= 1; --k)
                board[k][j] = board[k - 1][j];
            board[0][j] = EmptyCell;
        }
    }
}

int RunType(const TPole& board, const TRun& run) {
    return board[run.IZ][run.JZ];
}

int RemoveRun(TPole& board, const TRun& run, const std::function<void(int type)>& cleared) {
    // Read first, because ClearRun overwrites the cell that RunType looks at.
    const int type = RunType(board, run);
    ClearRun(board, run);
    if (cleared)
        cleared(type);
    FallIntoRun(board, run);
    return type;
}

int StartColumnDrop(TPole& board, int column, int type) {
    if (!ColumnFull(board, column)) {
        DropOntoColumn(board, column, type);
        return EmptyCell;
    }
    const int out = board[4][column];
    RemoveBottomStone(board, column);
    return out;
}

int PushIntoRow(TPole& board, int slot, int type, const TRowPushSteps& steps) {
    const auto at = [&](TRowPushStage stage, int pushedOut) {
        if (steps.At)
            steps.At(stage, pushedOut);
    };
    const auto fall = [&](int column) {
        if (steps.Fall)
            steps.Fall(column);
        else
            CloseLowestGap(board, column);
    };
    const int r = FedRow(slot);
    const TRowEntry entry = RowEntryOf(slot);
    const int entryColumn = EntryColumn(entry);
    int out = EmptyCell;
    int gap = FirstGap(board, r, entry);
    // In a full row the far cell serves as the gap, so its stone is saved before PushRow
    // overwrites it.
    if (gap < 0) {
        out = board[r][FarColumn(entry)];
        gap = FarColumn(entry);
    }
    at(TRowPushStage::GapFound, out);
    if (gap != entryColumn) {
        PushRow(board, r, entry, gap);
        if (OverEmptyCell(board, r, gap)) {
            // The stone goes in before the fall, so that the row is complete when RowPushed is
            // reported.
            board[r][entryColumn] = type;
            at(TRowPushStage::RowPushed, out);
            fall(gap);
        }
    }
    // Replaces the old value PushRow leaves in the entry cell; after a fall at the gap it writes
    // the same stone again.
    board[r][entryColumn] = type;
    at(TRowPushStage::StoneIn, out);
    if (OverEmptyCell(board, r, entryColumn)) {
        fall(entryColumn);
        at(TRowPushStage::StoneFallen, out);
    }
    return out;
}

int InsertStone(TPole& board, int slot, int type) {
    if (!IsTopSlot(slot))
        return PushIntoRow(board, slot, type);
    const int column = FedColumn(slot);
    const int out = StartColumnDrop(board, column, type);
    // The bottom stone is already out here, so the shift down loses nothing more.
    if (out != EmptyCell)
        PushColumnDown(board, column, type);
    return out;
}

int ResolveRuns(TPole& board, int depthSoFar, const TRemoveRun& remove) {
    int points = 0;
    // Depth grows with each run removed, even for runs that stood together from the start: three
    // stones of type 0, then three of type 1, earn 10 * 1 + 20 * 2 = 50.
    for (int depth = depthSoFar + 1;; ++depth) {
        const std::optional<TRun> run = FirstRun(board);
        if (!run)
            return points;
        // The type must be read before the removal; the length comes from the run's bounds and
        // stays valid after it.
        const int type = RunType(board, *run);
        if (remove)
            remove(*run, depth);
        else
            RemoveRun(board, *run);
        points += RunPoints(RunLength(*run), type, depth);
    }
}
