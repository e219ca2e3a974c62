// Where the generator draws the pictures' parts, from the game's own geometry.
#pragma once

#include <QPoint>
#include <QRect>

#include <array>

#include "rules/boardgeometry.h"
#include "rules/screenlayout.h"

// Window geometry the pictures are drawn for. The game places its controls at
// these fixed positions, so the background leaves room for them.
namespace layout {

constexpr int windowWidth = 640;
constexpr int windowHeight = 479;

constexpr int boardLeft = BoardLeft;
constexpr int boardTop = BoardTop;
constexpr int cellWidth = CellWidth;
constexpr int cellHeight = CellHeight;
constexpr int boardSize = 5;
constexpr int stoneTypes = 7;

inline QRect cellRect(int row, int column) {
    return QRect(boardLeft + cellWidth * column, boardTop + cellHeight * row, cellWidth,
                 cellHeight);
}

inline QRect boardRect() {
    return QRect(boardLeft, boardTop, cellWidth * boardSize, cellHeight * boardSize);
}

// Top-left corners of the waiting stone at each entry slot: 0..4 on the left
// (feeding rows 4..0), 5..9 on top (columns 0..4), 10..14 on the right (rows 0..4).
constexpr std::array<QPoint, 15> slotTopLeft = [] {
    std::array<QPoint, 15> corners{};
    for (int slot = 0; slot < 15; ++slot)
        corners[static_cast<std::size_t>(slot)] =
            QPoint(SlotPosition(slot).Left, SlotPosition(slot).Top);
    return corners;
}();

enum class Side { Left, Top, Right };

inline Side slotSide(int slot) {
    if (slot < 5) {
        return Side::Left;
    }
    return slot < 10 ? Side::Top : Side::Right;
}

inline QRect slotRect(int slot) {
    return QRect(slotTopLeft[static_cast<std::size_t>(slot)], QSize(cellWidth, cellHeight));
}

constexpr std::array<int, 2> panelX = {PanelXPlayer1, PanelXPlayer2};
constexpr int panelY = 8;
constexpr QSize onMovePanelSize(170, 29);
constexpr QSize waitingPanelSize(171, 29);

constexpr int arrowSize = 29;
constexpr int arrowY = 370;
constexpr int redArrowX = ArrowXPlayer1;
constexpr int blueArrowX = ArrowXPlayer2;

constexpr QPoint clockPos(312, 370);

constexpr QPoint name1Pos(20, 11);
constexpr QPoint points1Pos(120, 10);
constexpr QPoint name2Pos(475, 11);
constexpr QPoint points2Pos(576, 10);

// Areas where controls without a background of their own stand; the
// background must be one plain colour there.
inline std::array<QRect, 5> flatGroundAreas() {
    return {
        // Either panel stands at either place: the wider one's size.
        QRect(QPoint(panelX[0], panelY), waitingPanelSize),
        QRect(QPoint(panelX[1], panelY), waitingPanelSize),
        QRect(redArrowX, arrowY, arrowSize, arrowSize),
        QRect(blueArrowX, arrowY, arrowSize, arrowSize),
        QRect(QPoint(300, 365), QPoint(340, 400)),
    };
}

constexpr QSize historySize(245, 269);
constexpr std::array<int, 3> historyColumnX = HistoryColumnX;
constexpr int historyFirstRowY = HistoryFirstRowY;
constexpr int historyRowHeight = HistoryRowHeight;
constexpr int historyRows = HistoryRows;

constexpr QSize pauseSize(640, 480);

} // namespace layout
