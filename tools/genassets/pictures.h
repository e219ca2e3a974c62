#pragma once

#include <QImage>
#include <QString>

// One function per picture of the game. All pictures except the icons are
// fully opaque.
namespace pictures {

QImage background();
QImage onMovePanel();
QImage waitingPanel();
QImage redArrow();
QImage blueArrow();
QImage stoneTile(int type);
QImage stoneStrip(); // Format_RGB888, seven tiles side by side
QImage history();
QImage pause(); // Format_RGB888
QImage icon(int size);

// The main window as the game shows it mid-match, for reviewing the set.
QImage preview();

// Empty string when the background is one plain colour wherever controls
// without a background of their own stand.
QString flatGroundProblem(const QImage& background);

} // namespace pictures
