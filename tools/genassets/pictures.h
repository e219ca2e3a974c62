// One function per picture of the game, drawn at a given scale.
#pragma once

#include <QImage>
#include <QString>

// One function per picture of the game, drawn at `scale` device pixels per
// pixel of the window (1, 2 or 3). All pictures except the icons are fully
// opaque.
namespace pictures {

// The pictures with words of their own come in Slovak and, for the English
// game, in English.
QImage background(int scale = 1, bool english = false);
QImage onMovePanel(int scale = 1);
QImage waitingPanel(int scale = 1);
QImage redArrow(int scale = 1);
QImage blueArrow(int scale = 1);
QImage stoneTile(int type, int scale = 1);
QImage stoneStrip(int scale = 1); // Format_RGB888, seven tiles side by side
QImage history(int scale = 1, bool english = false);
// The word and the hint how to go on in Slovak, or in English for the English
// game's picture.
QImage pause(int scale = 1, bool english = false); // Format_RGB888
QImage icon(int size);

// The main window as the game shows it mid-match, for reviewing the set.
QImage preview();

// Empty string when the background is one plain colour wherever controls
// without a background of their own stand.
QString flatGroundProblem(const QImage& background);

} // namespace pictures
