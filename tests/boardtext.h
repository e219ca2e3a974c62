// Boards written as short strings, for the tests of the rules and of the game.
#pragma once

#include "rules/rules.h"

#include <QString>

#include <string>

using TBoard = TPole;

// A board written as five rows of five characters, top row first: a digit is
// a stone type, '.' an empty cell; spaces and '/' between cells are ignored.
TBoard ParseBoard(const std::string& text);
// The board in the "...../....." form, rows joined by '/'.
std::string FormatBoard(const TBoard& board);
QString BoardText(const TBoard& board);
// A board whose column `column` reads `cells` from row 0 down ('.' for an
// empty cell), the other columns holding stones that form no run.
TBoard WithColumn(int column, const std::string& cells);
