/*
 * Turns boards into short strings and back, so that a test can state a whole position in one
 * literal. Malformed length ends the test through qFatal rather than giving a partial board.
 */
#include "boardtext.h"

#include <QtGlobal>

TBoard ParseBoard(const std::string& text) {
    TBoard board{};
    int n = 0;
    for (char c : text) {
        if (c == ' ' || c == '/' || c == '\n')
            continue;
        if (n >= 25)
            qFatal("board text has more than 25 cells: %s", text.c_str());
        // Cells fill row by row: the eighth cell has n = 7 and lands in row 1, column 2.
        board[n / 5][n % 5] = c == '.' ? EmptyCell : c - '0';
        ++n;
    }
    if (n != 25)
        qFatal("board text has %d cells: %s", n, text.c_str());
    return board;
}

std::string FormatBoard(const TBoard& board) {
    std::string text;
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            text += '/';
        for (int j = 0; j < 5; ++j)
            text += board[i][j] == EmptyCell ? '.' : static_cast<char>('0' + board[i][j]);
    }
    return text;
}

TBoard WithColumn(int column, const std::string& cells) {
    // Each row is the one above shifted by one, so no two neighbours are equal.
    TBoard board = ParseBoard("01234 12340 23401 34012 40123");
    for (int i = 0; i < 5; ++i)
        board[i][column] = cells.at(i) == '.' ? EmptyCell : cells.at(i) - '0';
    return board;
}

QString BoardText(const TBoard& board) {
    return QString::fromStdString(FormatBoard(board));
}
