// The seven stones, drawn into a cell.
#pragma once

#include <QPainter>

namespace stones {

// Draws stone `type` (0..6) centred in a 50x59 cell whose top-left corner is
// the painter's origin. Only the stone and its shadow are drawn; the cell
// ground comes from shading::cellGround.
void drawStone(QPainter& p, int type);

} // namespace stones
