// Aiming with the arrow keys: the ring of entry slots round the board.
#pragma once

// The fifteen entry slots form a ring round the
// board: up the left side (slots 0..4), along the top (5..9), down the right
// side (10..14) and back along the bottom, which has no slots of its own.
// Along the sides Up and Down step to the next slot, along the top Left and
// Right; at a top corner both keys that point round it take the stone round
// it (Up or Right at the top of the left side go on along the top), and along
// the bottom Left and Right cross between the sides' bottom slots. A key that
// points off the ring leaves the stone where it is. The opposite key always
// takes the stone back.

enum class TArrow { Left, Right, Up, Down };

// The slot that the arrow moves the waiting stone to from `slot` (0..14):
// a neighbour on the ring, or `slot` itself.
int SlotAfterArrow(int slot, TArrow arrow);
