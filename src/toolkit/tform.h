// Fixed-size forms at their stored places on the screen.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Makes a window of fixed size, as the game's windows are: a title bar with
// the system menu, close and minimise buttons and no maximise button, opened
// with its outer frame's top-left corner at the stored position `frameAt` of
// the screen. Where the frame would not fit there on the screen's available
// area, the window opens moved inside it. After each frame the event loop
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
