// Fixed-size forms at their stored places on the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Makes a window of fixed size, as the game's windows are: a title bar with
// the system menu, close and minimise buttons and no maximise button, opened
// with its outer frame's top-left corner at the stored position `frameAt` of
// the screen. The main window (a QMainWindow) opens on the screen holding
// that position; every other window on the screen the shown main window is
// on, at the position counted from that screen's corner where the screen
// does not hold it. Where the frame would not fit there on the screen's
// available area, the window opens moved inside it; a window that may be
// lower than it is (its minimum height below its maximum) is first made as
// low as the area needs, down to its minimum. After each frame the event loop
// paints, the window waits for the window system to take it soon after,
// while idle (WaitForWindowSystem), so that the next frame need not.
void SetupForm(QWidget* form, QPoint frameAt);

// Where a frame of this size opens: at `stored` when it fits inside
// `available`, else moved by the least distance that brings it inside; a
// frame larger than the area keeps its top or left edge on the area's.
QPoint FitFrame(QPoint stored, QSize frame, const QRect& available);

// Waits until the window system has taken the pixels that the window's last
// repaints sent. Qt's X11 backing store shares its pixels with the X server
// and, before it paints over pixels sent since it last waited, waits for the
// server to have read them; waited for here, where the wait costs nothing,
// the next repaint goes without it. Nothing is painted and the screen does
// not change. Elsewhere than on X11 it does nothing.
void WaitForWindowSystem(QWidget* window);
