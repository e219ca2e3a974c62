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
// area, the window opens moved inside it.
void SetupForm(QWidget* form, QPoint frameAt);

// Where a frame of this size opens: at `stored` when it fits inside
// `available`, else moved by the least distance that brings it inside; a
// frame larger than the area keeps its top or left edge on the area's.
QPoint FitFrame(QPoint stored, QSize frame, const QRect& available);
