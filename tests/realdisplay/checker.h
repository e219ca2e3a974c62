// What the checkers that run the installed game on an X server share.
#pragma once

// What the standalone checkers that run the installed game on an X server
// share: how they fail and report, where the game's client area places what
// they read, and how they install, start and stop the game.

#include "rules/boardgeometry.h"
#include "rules/screenlayout.h"
#include "xdisplay.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

// A check that did not hold, with what was seen instead.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// One line of progress on the standard output, flushed at once.
void Say(const QString& line);
QString Point(QPoint p);

// The main window's client area, in its logical pixels, as the game's form
// fixes it and the background picture covers it.
constexpr QSize ClientSize(640, 479);
// The turn arrows, left and right of the move clock.
constexpr int ArrowSide = 29;
constexpr int ArrowY = 370;
constexpr QPoint RedArrowAt(ArrowXPlayer1, ArrowY);
constexpr QPoint BlueArrowAt(ArrowXPlayer2, ArrowY);
// The players' panels behind their names: the on-move one is 170 pixels
// wide, the waiting one 171.
constexpr int PanelY = 8;
constexpr QSize OnMovePanelSize(170, 29);
constexpr QSize WaitingPanelSize(171, 29);
// The slot where the waiting stone stands when a turn begins.
constexpr int WaitingSlot = 14;

inline const QString WindowTitle = "Tarvelo";
inline const QString HistoryFile = "Historiazapasov.txt";

// Installs the build as the README does: `cmake --install <build dir>
// --prefix <prefix>`, with DESTDIR unset.
void InstallGame(const QString& cmake, const QString& buildDir, const QString& prefix);

// This process's environment without what would change how Qt scales and
// draws the game or where the game keeps its settings, on Qt's X11 platform.
// The caller sets HOME and the data folder.
QProcessEnvironment GameEnvironment();

// Moves the pointer to the screen's bottom-right corner, away from where
// the game's window opens, so that nothing aims before the checker does.
void ParkPointer(XDisplay& x);

// Calls `attempt` until it gives a value, for at most `seconds`; fails with
// the last reason it gave, or as soon as the game ends.
template <class T>
T Poll(QProcess& game, int seconds, const QString& what,
       const std::function<std::optional<T>(QString&)>& attempt) {
    QDeadlineTimer deadline(seconds * 1000);
    QString problem = "nothing seen yet";
    for (;;) {
        if (std::optional<T> value = attempt(problem))
            return *value;
        if (deadline.hasExpired())
            throw Failure(QString("%1: not within %2 s: %3").arg(what).arg(seconds).arg(problem));
        if (game.waitForFinished(50) || game.state() == QProcess::NotRunning)
            throw Failure(QString("%1: the game ended (exit code %2) meanwhile; last seen: %3")
                              .arg(what)
                              .arg(game.exitCode())
                              .arg(problem));
    }
}

// Waits up to `seconds` for the viewable top-level window titled
// WindowTitle while the game runs.
XDisplay::Window WaitForTopLevel(XDisplay& x, QProcess& game, int seconds, const QString& what);

// Kills the game if it still runs.
void StopGame(QProcess& game);
// What the game wrote on its merged output channels so far, trimmed.
QString GameOutput(QProcess& game);
// Saves the grabs as <build dir>/<prefix>-<label>.png; returns their paths.
QStringList SaveGrabs(const std::map<QString, QImage>& grabs, const QString& buildDir,
                      const QString& prefix);
// Removes the grabs an earlier failed run left, which would pass for this
// run's.
void RemoveStaleGrabs(const QString& buildDir, const QString& prefix);
// Tells on the error output why the check failed: after stopping the game,
// what it wrote and where the grabs were saved.
void ReportFailure(const std::exception& error, QProcess* game, const QStringList& saved);
