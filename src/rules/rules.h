// The rules of the board as plain functions over a board value: insertion, falls, runs and points.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The rules of the board as plain functions over a board value. The game
// object calls them between its pauses and drawings; the computer opponent
// and the tests call them directly.

// The board: [row][column], row 0 at the top and column 0 at the left. A cell
// holds a stone type 0..6 or EmptyCell.
using TPole = std::array<std::array<std::int32_t, 5>, 5>;

constexpr int EmptyCell = 7;

// Base points of one run of three stones of each type; a longer run earns
// them once more for every further stone.
constexpr std::array<int, 7> StonePoints = {10, 20, 30, 40, 70, 100, 150};

// Points of one run of n stones of the given type at the given chain depth.
int RunPoints(int n, int type, int depth);

// Three equal values next to each other in a row or a column, empty cells
// included (a new board is full, so that is all it needs).
bool HasLineOfThree(const TPole& board);

// Entry slots: 0..4 left of the rows from the bottom up, 5..9 above the
// columns from the left, 10..14 right of the rows from the top down.
constexpr bool IsTopSlot(int slot) {
    return slot >= 5 && slot < 10;
}
// The row that side slot 0..4 or 10..14 feeds.
constexpr int FedRow(int slot) {
    return slot < 5 ? 4 - slot : slot - 10;
}
// The column that top slot 5..9 feeds.
constexpr int FedColumn(int slot) {
    return slot - 5;
}
// The slot at the other end of a side slot's row.
constexpr int OppositeSlot(int slot) {
    return 14 - slot;
}

// A push enters a row at one end and moves its stones towards the other.
enum class TRowEntry { Left, Right };
constexpr TRowEntry RowEntryOf(int sideSlot) {
    return sideSlot < 5 ? TRowEntry::Left : TRowEntry::Right;
}
// The column where the stone enters, and the far end that loses a stone
// when the row is full.
constexpr int EntryColumn(TRowEntry entry) {
    return entry == TRowEntry::Left ? 0 : 4;
}
constexpr int FarColumn(TRowEntry entry) {
    return entry == TRowEntry::Left ? 4 : 0;
}

// The first empty cell of the row counted from the entry, or -1 when the row
// is full.
int FirstGap(const TPole& board, int row, TRowEntry entry);
// Moves the stones from the entry up to column gap one cell away from the
// entry; the cell at gap is overwritten and the entry cell keeps its value.
void PushRow(TPole& board, int row, TRowEntry entry, int gap);
// The cell has an empty cell directly below it.
bool OverEmptyCell(const TPole& board, int row, int column);

// The column's top cell holds a stone; on a settled board, the column is full.
bool ColumnFull(const TPole& board, int column);
// Puts the stone on the column's top stone, or in row 4 of an empty column.
// Precondition: the column is settled and not full.
void DropOntoColumn(TPole& board, int column, int type);
// The bottom stone of a full column leaves the board.
void RemoveBottomStone(TPole& board, int column);
// Moves the whole column down one cell and puts the stone in row 0.
void PushColumnDown(TPole& board, int column, int type);

// The first stage of the drop of a stone of `type` from a top slot into
// `column`: into a column with room the stone lands on its top stone and the
// drop is done; a full column loses its bottom stone, and PushColumnDown
// makes the second stage. Returns the stone pushed out, or EmptyCell when
// the stone has landed. Precondition: the column is settled.
int StartColumnDrop(TPole& board, int column, int type);

// Closes the lowest gap of the column: the stones above it move down by its
// size together, a higher gap with them. A column without a gap is unchanged.
void CloseLowestGap(TPole& board, int column);

// A run: three to five equal stones in one row (IZ == IK) or one column
// (JZ == JK), over rows IZ..IK and columns JZ..JK, inclusive.
struct TRun {
    int IZ;
    int IK;
    int JZ;
    int JK;
    int N;
    bool operator==(const TRun&) const = default;
};

// The run the game removes next: the leftmost in the topmost row that holds
// one; only if no row does, the topmost in the leftmost such column.
std::optional<TRun> FirstRun(const TPole& board);
// The number of cells the run's ranges span.
int RunLength(const TRun& run);
// Empties the run's cells.
void ClearRun(TPole& board, const TRun& run);
// After ClearRun: the stones above the run fall into its cells. Above a
// vertical run the stones fall by its length; above a horizontal one each
// column, empty cells included, moves down one row.
void FallIntoRun(TPole& board, const TRun& run);
// The type of the run's stones.
int RunType(const TPole& board, const TRun& run);
// Removes one run: its cells are emptied, then the stones above fall into
// them. `cleared`, when given, is called between the two with the type of
// the run's stones, read before its cells were emptied; the game scores and
// shows the run there. Returns that type.
int RemoveRun(TPole& board, const TRun& run, const std::function<void(int type)>& cleared = {});

// The stages of a push into a row at which the game shows what has happened;
// the push itself neither draws nor waits.
enum class TRowPushStage {
    // The row's gap is known and nothing has moved yet; a full row's far
    // stone is the one pushed out.
    GapFound,
    // The row has moved up to its gap and the stone stands in the entry cell,
    // while the stone moved into the gap has an empty cell below it: that
    // column falls next.
    RowPushed,
    // The stone stands in the entry cell, after any fall at the gap.
    StoneIn,
    // The stone in the entry cell had an empty cell below it and has fallen.
    StoneFallen,
};

// What the caller of a row push does between its stages. Both may be empty.
struct TRowPushSteps {
    // Called at each stage with the stone pushed out of the row, or
    // EmptyCell when the row had room.
    std::function<void(TRowPushStage stage, int pushedOut)> At;
    // Closes the lowest gap of a column of the board being pushed; the game
    // pauses first. CloseLowestGap when empty.
    std::function<void(int column)> Fall;
};

// The push of a stone of `type` into a row from side slot `slot` (0..4 or
// 10..14): the stones from the entry up to the row's first gap move one cell
// away from the entry, a full row losing its far stone, and the stone takes
// the entry cell. A stone that then has an empty cell below it falls: the
// one moved into the gap, or the stone itself when the entry cell was the
// gap. Returns the stone pushed out, or EmptyCell.
int PushIntoRow(TPole& board, int slot, int type, const TRowPushSteps& steps = {});

// The whole insertion of a stone of `type` at entry slot `slot` (0..14), every fall included, as
// the game makes it; returns the stone pushed out of the board, or EmptyCell.
// The stone pushed out is the far one of a full row or the bottom one of a full column.
int InsertStone(TPole& board, int slot, int type);
// Removes one run found by ResolveRuns, at its chain depth; it must remove
// it as RemoveRun does.
using TRemoveRun = std::function<void(const TRun& run, int depth)>;
// Removes every run in the order the game removes them, letting the stones above fall, and
// returns the points the player on move earns (chain depth included). The first run has chain
// depth `depthSoFar` + 1. `remove`, when given, removes each run in the place of RemoveRun: the
// game scores, draws and pauses there.
int ResolveRuns(TPole& board, int depthSoFar = 0, const TRemoveRun& remove = {});
