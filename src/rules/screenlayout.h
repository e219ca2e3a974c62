// Where the game places the controls it moves and the history table it draws.
#pragma once

#include <array>
#include <cstdint>

// Where the game places the controls it moves and draws the texts it writes,
// in pixels of their window's client area. The picture generator draws the
// pictures for the same places.

// The turn change puts the on-move panel behind the name of the player on
// move and the waiting panel behind the other name: player 1's name stands
// on the left, player 2's on the right.
constexpr int PanelXPlayer1 = 8;
constexpr int PanelXPlayer2 = 464;
// The turn arrow stands left of the move clock, red, while player 1 is on
// move, and right of it, blue, while player 2 is.
constexpr int ArrowXPlayer1 = 264;
constexpr int ArrowXPlayer2 = 340;

// The history window's table: ten rows, each with the first player's name,
// the score and the second player's name at these x positions.
constexpr std::array<int, 3> HistoryColumnX = {15, 100, 175};
constexpr int HistoryFirstRowY = 29;
constexpr int HistoryRowHeight = 24;
constexpr int HistoryRows = 10;
// The backgrounds of the texts of even (first, third, ...) and odd rows, as
// 0xRRGGBB.
constexpr std::uint32_t HistoryEvenRowRgb = 0xFCD5B4;
constexpr std::uint32_t HistoryOddRowRgb = 0xFDE9D9;

// The picture files the game reads from its working directory, and the size
// each is drawn at, in pixels of its window; their high-resolution versions
// ("<stem>@2x.png", "<stem>@3x.png") are as many times as large.
struct TPictureFile {
    const char* Name;
    int Width;
    int Height;
};
constexpr std::array<TPictureFile, 9> PictureFiles = {{{"pozadie.png", 640, 479},
                                                       {"hracnarade.png", 170, 29},
                                                       {"hraccakajuci.png", 171, 29},
                                                       {"sipkacerveny.png", 29, 29},
                                                       {"sipkamodry.png", 29, 29},
                                                       {"kamene.bmp", 350, 59},
                                                       {"zapasy.png", 245, 269},
                                                       {"pozadie-en.png", 640, 479},
                                                       {"zapasy-en.png", 245, 269}}};
