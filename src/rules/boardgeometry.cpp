#include "rules/boardgeometry.h"

int SlotAtPointer(int x, int y) {
    // The side bands, from the bottom band up; slot numbers left and right.
    int left = -1;
    int right = -1;
    if (y > 304) {
        left = 0;
        right = 14;
    } else if (y > 245) {
        left = 1;
        right = 13;
    } else if (y > 186) {
        left = 2;
        right = 12;
    } else if (y > 127) {
        left = 3;
        right = 11;
    } else if (y > 67) {
        left = 4;
        right = 10;
    }
    int slot = -1;
    if (left >= 0) {
        if (x < 160)
            slot = left;
        if (x > 480)
            slot = right;
    }
    // The top strips depend on x alone.
    if (x > 192) {
        if (x < 244)
            slot = 5;
        else if (x < 294)
            slot = 6;
        else if (x < 344)
            slot = 7;
        else if (x < 394)
            slot = 8;
        else if (x < 444)
            slot = 9;
    }
    return slot;
}
