// The levels the computer opponent plays at.
#pragma once

enum class TLevel {
    // The most points at once, but often a slot drawn at random: a beginner
    // beats it.
    Easy,
    // Each slot weighed against the opponent's best answer with each stone
    // that may come next.
    Normal,
    // Three moves deep: its move, the opponent's answer with each stone that
    // may come next, its own next move with each stone it may get then.
    Strong,
    // Four moves deep: one more answer of the opponent's with each stone.
    Master
};
