#include "rules/keyboardaim.h"

#include <array>

namespace {
constexpr int Stay = -1;
// For each slot, where Left, Right, Up and Down take the stone.
constexpr std::array<std::array<int, 4>, 15> Ring = {{
    {Stay, 14, 1, Stay}, // 0: left of the bottom row
    {Stay, Stay, 2, 0},
    {Stay, Stay, 3, 1},
    {Stay, Stay, 4, 2},
    {Stay, 5, 5, 3}, // 4: left of the top row
    {4, 6, Stay, 4}, // 5: above the left column
    {5, 7, Stay, Stay},
    {6, 8, Stay, Stay},
    {7, 9, Stay, Stay},
    {8, 10, Stay, 10}, // 9: above the right column
    {9, Stay, 9, 11},  // 10: right of the top row
    {Stay, Stay, 10, 12},
    {Stay, Stay, 11, 13},
    {Stay, Stay, 12, 14},
    {0, Stay, 13, Stay}, // 14: right of the bottom row
}};
} // namespace

int SlotAfterArrow(int slot, TArrow arrow) {
    const int to = Ring[slot][static_cast<int>(arrow)];
    return to == Stay ? slot : to;
}
