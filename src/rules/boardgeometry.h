// Where the board and the entry slots stand in the main window, and which slot a pointer aims at.
#pragma once

// Where the board and the entry slots stand, in pixels of the main window's
// client area. The game draws and aims by these, and the picture generator
// draws the background for them.
constexpr int BoardLeft = 193;
constexpr int BoardTop = 66;
constexpr int CellWidth = 50;
constexpr int CellHeight = 59;

struct TSlotPosition {
    int Left;
    int Top;
    bool operator==(const TSlotPosition&) const = default;
};

// Top-left corner of the waiting-stone image standing at entry slot 0..14:
// 0..4 left of the rows from the bottom up, 5..9 above the columns, 10..14
// right of the rows from the top down.
constexpr TSlotPosition SlotPosition(int slot) {
    if (slot < 5)
        return {90 + 4 * slot, 304 - 59 * slot};
    if (slot < 10)
        return {193 + 50 * (slot - 5), 7};
    return {478 + 5 * (slot - 10), 68 + 59 * (slot - 10)};
}

// The entry slot that a pointer position aims at, or -1 where none does. The
// bands are bounds of their own, not computed from the cells.
int SlotAtPointer(int x, int y);
