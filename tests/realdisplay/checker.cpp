/*
 * Drives the installed game as a child process and turns what goes wrong into text for the person
 * running the check. InstallGame and WaitForTopLevel throw Failure, which a checker catches and
 * hands to ReportFailure; that kills the game before it prints the game's output and the saved
 * paths. No state is kept here: the caller owns the process and the display and passes them in.
 */
#include "checker.h"

#include <QDir>
#include <QFile>

#include <cstdio>

void Say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    // Standard output into a pipe or file is buffered in blocks, so without the flush progress
    // would show up late, out of step with the error output.
    std::fflush(stdout);
}

QString Point(QPoint p) {
    return QString("(%1,%2)").arg(p.x()).arg(p.y());
}

void InstallGame(const QString& cmake, const QString& buildDir, const QString& prefix) {
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // CMake puts DESTDIR in front of the prefix, so a value left in the environment would send the
    // files elsewhere than where the game is started from.
    environment.remove("DESTDIR");
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(cmake, {"--install", buildDir, "--prefix", prefix});
    // A cmake that never started fails here too, and then only errorString tells why. The exit
    // code means something only after a normal exit, so that is tested first.
    if (!install.waitForFinished(60000) || install.exitStatus() != QProcess::NormalExit ||
        install.exitCode() != 0)
        throw Failure(QString("%1 --install %2 --prefix %3 failed: %4\n%5")
                          .arg(cmake, buildDir, prefix, install.errorString(),
                               QString::fromLocal8Bit(install.readAll())));
}

QProcessEnvironment GameEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "QT_SCALE_FACTOR",
          "QT_SCREEN_SCALE_FACTORS", "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY",
          "QT_FONT_DPI", "QT_STYLE_OVERRIDE"})
        environment.remove(name);
    environment.insert("QT_QPA_PLATFORM", "xcb");
    return environment;
}

void ParkPointer(XDisplay& x) {
    const QSize screen = x.ScreenSize();
    x.MovePointer(QPoint(screen.width() - 1, screen.height() - 1));
}

XDisplay::Window WaitForTopLevel(XDisplay& x, QProcess& game, int seconds, const QString& what) {
    return Poll<XDisplay::Window>(
        game, seconds, what, [&x](QString& problem) -> std::optional<XDisplay::Window> {
            // A window of 0 counts as not found, and Poll tries again until its time is up.
            if (const XDisplay::Window found = x.FindTopLevel(WindowTitle))
                return found;
            problem = "no viewable window is titled \"" + WindowTitle + "\"";
            return std::nullopt;
        });
}

void StopGame(QProcess& game) {
    if (game.state() == QProcess::NotRunning)
        return;
    game.kill();
    game.waitForFinished(10000);
}

QString GameOutput(QProcess& game) {
    return game.isOpen() ? QString::fromLocal8Bit(game.readAll()).trimmed() : QString();
}

QStringList SaveGrabs(const std::map<QString, QImage>& grabs, const QString& buildDir,
                      const QString& prefix) {
    QStringList saved;
    for (const auto& [label, grab] : grabs) {
        const QString path = buildDir + "/" + prefix + "-" + label + ".png";
        // A grab that cannot be written is left out, so the report names only files that were
        // saved.
        if (grab.save(path))
            saved << path;
    }
    return saved;
}

void RemoveStaleGrabs(const QString& buildDir, const QString& prefix) {
    for (const QString& stale : QDir(buildDir).entryList({prefix + "-*.png"}, QDir::Files))
        QFile::remove(buildDir + "/" + stale);
}

void ReportFailure(const std::exception& error, QProcess* game, const QStringList& saved) {
    std::fprintf(stderr, "FAIL: %s\n", error.what());
    if (!game)
        return;
    // The game has to end first, so that the read below gets all it wrote and not just the part
    // that had arrived.
    StopGame(*game);
    const QString output = GameOutput(*game);
    if (!output.isEmpty())
        std::fprintf(stderr, "the game wrote:\n%s\n", qPrintable(output));
    for (const QString& path : saved)
        std::fprintf(stderr, "saved %s\n", qPrintable(path));
}
