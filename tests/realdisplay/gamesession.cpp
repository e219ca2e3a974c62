/*
 * Runs one installed game for a display check and reads its screen. Install fills the prefix and
 * folder paths that Start needs, and Launch then finds the window and sets Area and ClientTop,
 * which each later client grab depends on. WaitFor and WaitForPause poll through GrabClient, so
 * Last holds a recent picture for SaveLastGrab when a check fails. Errors leave as Failure
 * exceptions.
 */
#include "gamesession.h"

#include "checker.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <utility>

// Both slots must lie in 0 to 14, or the walk never reaches its end; equal slots give no keys.
// From 14 to 3, forward is 4, so step 1 passes 0, 1, 2, 3. From 14 to 10, forward is 11, so step
// 14, one back modulo 15, passes 13, 12, 11, 10.
std::vector<TArrow> KeysFromTo(int from, int to) {
    const int forward = (to - from + 15) % 15;
    const int step = forward <= 15 - forward ? 1 : 14;
    std::vector<TArrow> keys;
    for (int at = from; at != to;) {
        const int next = (at + step) % 15;
        bool found = false;
        // When several arrows lead to the next slot, the first in this order is taken.
        for (const TArrow arrow : {TArrow::Left, TArrow::Right, TArrow::Up, TArrow::Down})
            if (SlotAfterArrow(at, arrow) == next) {
                keys.push_back(arrow);
                found = true;
                break;
            }
        if (!found)
            throw Failure(QString("no arrow leads from slot %1 to slot %2").arg(at).arg(next));
        at = next;
    }
    return keys;
}

std::uint32_t KeysymOf(TArrow arrow) {
    switch (arrow) {
    case TArrow::Left:
        return Keysym::Left;
    case TArrow::Right:
        return Keysym::Right;
    case TArrow::Up:
        return Keysym::Up;
    case TArrow::Down:
        break;
    }
    return Keysym::Down;
}

// Pictures reads the member SourceDir, as the parameter has been moved from; this relies on
// SourceDir being declared before Pictures.
TGameSession::TGameSession(QString buildDir, QString sourceDir, QString cmake, QString lastGrab)
    : BuildDir(std::move(buildDir)), SourceDir(std::move(sourceDir)), Cmake(std::move(cmake)),
      Pictures(SourceDir + "/assets"), LastGrab(std::move(lastGrab)) {}

// A failed save also gives an empty path, so a returned path names a written file.
QString TGameSession::SaveLastGrab() const {
    const QString path = BuildDir + "/" + LastGrab;
    return !Last.isNull() && Last.save(path) ? path : QString();
}

void TGameSession::CheckHome() const {
    const auto entries = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot);
    };
    const QString home = Work.filePath("home");
    QStringList strays;
    for (const QString& name : entries(home))
        if (name != ".cache" && name != ".local")
            strays << name;
    // A missing .local lists as empty and adds no stray.
    for (const QString& name : entries(home + "/.local"))
        if (name != "state")
            strays << ".local/" + name;
    if (!strays.isEmpty())
        throw Failure("the game wrote into its home folder: " + strays.join(", "));
}

void TGameSession::Install() {
    Prefix = Work.filePath("prefix");
    Data = Work.filePath("data");
    QDir().mkpath(Work.filePath("home"));
    QDir().mkpath(Work.filePath("runtime"));
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(Work.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    InstallGame(Cmake, BuildDir, Prefix);
}

void TGameSession::Start(QProcess& process, const QString& data, const QStringList& arguments) {
    QProcessEnvironment environment = GameEnvironment();
    environment.insert("XDG_DATA_HOME", data);
    environment.insert("HOME", Work.filePath("home"));
    environment.insert("XDG_RUNTIME_DIR", Work.filePath("runtime"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(Work.path());
    process.start(Prefix + "/bin/tarvelo", arguments);
    if (!process.waitForStarted(10000))
        throw Failure("cannot start the launcher: " + process.errorString());
}

void TGameSession::Launch(const QStringList& arguments) {
    ParkPointer(X);
    Start(Game, Data, arguments);
    // The order matters: the window gives Area, and Area is needed to find ClientTop.
    Window = WaitForTopLevel(X, Game, 20, "the game's window");
    Area = X.Geometry(Window);
    QDeadlineTimer deadline(20000);
    ClientTop = WaitForClientArea(X, Pictures, Area, Last, deadline);
}

QImage TGameSession::GrabClient() {
    Last = X.Grab(Area).copy(QRect(QPoint(0, ClientTop), ClientSize));
    return Last;
}

TScene TGameSession::WaitFor(int seconds, const QString& what,
                             const std::function<bool(const TScene&, QString&)>& accept) {
    return WaitForScene(
        Pictures, [this] { return GrabClient(); }, Game, seconds, what, accept);
}

void TGameSession::WaitForPause(bool shown, const QString& what) {
    // The note of the pause picture, away from the window's edges and below
    // the open menu "Hra".
    const QRect note(240, 210, 240, 150);
    QDeadlineTimer deadline(5000);
    // Loops while the match differs from the wanted state; with shown false, a picture still
    // matching keeps it waiting.
    while ((GrabClient().copy(note) == Pictures.PausePicture().copy(note)) != shown) {
        if (deadline.hasExpired())
            throw Failure(what +
                          QString(": the pause picture is %1").arg(shown ? "not shown" : "shown"));
        QThread::msleep(20);
    }
}
