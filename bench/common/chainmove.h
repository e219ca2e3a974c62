// The move both benchmarks play: a chain of four runs from one drop.
#pragma once

// The move both benchmarks play: on this full, settled board without a run,
// a stone of type 1 dropped into the full column 2 (slot 7) pushes the
// column down by one, and four runs follow one from the fall of the other:
// 1 1 1 in row 4, then 0 0 0 in row 2 at columns 2 to 4, then 1 1 1 in row 2
// at columns 1 to 3, then 3 3 3 in column 3 at rows 2 to 4. At chain depths 1
// to 4 they earn 20 + 20 + 60 + 160 points, and each pauses twice.
constexpr const char* ChainBoard = "52036/21612/56500/34131/11030";
constexpr int ChainSlot = 7;
constexpr int ChainStone = 1;
constexpr const char* ChainResult = "...../5...6/22..2/566.1/345.0";
constexpr int ChainPoints = 260;
constexpr int ChainRuns = 4;
