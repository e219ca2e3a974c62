// One installed game on a checker's X server, started from its launcher as
// a player starts it, and its client area read off the screen.
#pragma once

#include "boardscreen.h"
#include "rules/keyboardaim.h"
#include "xdisplay.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <vector>

// The arrow keys that take the waiting stone from slot `from` to slot `to`
// the shorter way round the ring of slots.
std::vector<TArrow> KeysFromTo(int from, int to);
// The keysym of the arrow's key.
std::uint32_t KeysymOf(TArrow arrow);

// The game installed into a temporary folder of its own, with its data
// folder, a home and a runtime folder there too; the checkers derive their
// matches from it.
class TGameSession {
public:
    // `lastGrab` names the file in the build dir that SaveLastGrab writes.
    TGameSession(QString buildDir, QString sourceDir, QString cmake, QString lastGrab);

    QProcess& Process() { return Game; }
    // Saves the last grab for a failure's report; empty when there is none.
    QString SaveLastGrab() const;
    // Fails when the game's home holds anything but libraries' caches and
    // the game's state folder (.local/state): the game keeps its files
    // there and in the data folder, and with the session bus it is given,
    // libdbus launches none of its own (which would write .dbus).
    void CheckHome() const;

protected:
    // Installs the build as the README does.
    void Install();
    // Starts the installed launcher with `arguments`, the pointer parked
    // away from the window, and waits for the window and its client area.
    void Launch(const QStringList& arguments);
    // Starts the installed launcher in `process` with the data folder `data`
    // and the session's home and runtime folder; does not wait for a window.
    void Start(QProcess& process, const QString& data, const QStringList& arguments);
    QImage GrabClient();
    // Waits for a scene that two grabs in a row show and `accept` takes.
    TScene WaitFor(int seconds, const QString& what,
                   const std::function<bool(const TScene&, QString&)>& accept);
    // Waits up to five seconds for the pause picture to be shown or gone.
    void WaitForPause(bool shown, const QString& what);

    QString BuildDir;
    QString SourceDir;
    QString Cmake;
    TPictures Pictures;
    QTemporaryDir Work;
    QString Prefix;
    QString Data;
    XDisplay X;
    QProcess Game;
    XDisplay::Window Window = 0;
    QRect Area;
    int ClientTop = 0;
    QImage Last;

private:
    QString LastGrab;
};
