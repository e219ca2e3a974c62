#include "gamesession.h"

#include "checker.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <utility>

TGameSession::TGameSession(QString buildDir, QString sourceDir, QString cmake, QString lastGrab)
    : BuildDir(std::move(buildDir)), SourceDir(std::move(sourceDir)), Cmake(std::move(cmake)),
      Pictures(SourceDir + "/assets"), LastGrab(std::move(lastGrab)) {}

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
    QFile::setPermissions(Work.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    InstallGame(Cmake, BuildDir, Prefix);
}

void TGameSession::Launch(const QStringList& arguments) {
    ParkPointer(X);
    QProcessEnvironment environment = GameEnvironment();
    environment.insert("XDG_DATA_HOME", Data);
    environment.insert("HOME", Work.filePath("home"));
    environment.insert("XDG_RUNTIME_DIR", Work.filePath("runtime"));
    Game.setProcessEnvironment(environment);
    Game.setProcessChannelMode(QProcess::MergedChannels);
    Game.setWorkingDirectory(Work.path());
    Game.start(Prefix + "/bin/tarvelo", arguments);
    if (!Game.waitForStarted(10000))
        throw Failure("cannot start the launcher: " + Game.errorString());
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
