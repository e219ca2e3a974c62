// Installs the game as the README does and starts it from its launcher on a
// Wayland compositor (Qt's Wayland platform, chosen by WAYLAND_DISPLAY
// alone), reading what the compositor shows from its screenshots: the main
// window wherever the compositor placed it, every cell of the board one of
// the seven tiles to the pixel, the waiting stone at its slot, the turn arrow
// and the background between the panels and the board; then the history
// window, chosen from the menu through the accessibility bus as a screen
// reader's user would, showing its picture to the pixel, and the settings
// dialog opening beside them.
//
// Usage: wayland_check <build dir> <source dir> <cmake> <reader.py>
// Runs inside with-weston.sh (WAYLAND_DISPLAY, a screenshooter) on a session
// bus of its own (tests/session-bus.sh). On failure the screenshots are saved as
// wayland-*.png in the build dir.

#include "checker.h"
#include "rules/rules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <array>
#include <map>
#include <optional>

namespace {

constexpr int ClientWidth = ClientSize.width();
// Rows of the client area that only the background covers while the waiting
// stone stands at a side slot: between the players' panels and the board.
constexpr int ClearBandTop = 40;
constexpr int ClearBandBottom = 65;
constexpr QSize HistorySize(245, 269);

QImage Load(const QString& path) {
    QImage image(path);
    if (image.isNull())
        throw Failure("cannot read the picture " + path);
    return image.convertToFormat(QImage::Format_RGB32);
}

// The compositor's whole output, as its screenshooter saves it.
QImage Screenshot(const QString& folder) {
    QDir dir(folder);
    for (const QString& old : dir.entryList({"wayland-screenshot*.png"}))
        dir.remove(old);
    QProcess shooter;
    shooter.setWorkingDirectory(folder);
    shooter.setProcessChannelMode(QProcess::MergedChannels);
    shooter.start("weston-screenshooter", {});
    if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0)
        throw Failure("weston-screenshooter failed: " + QString::fromLocal8Bit(shooter.readAll()));
    const QStringList shots = dir.entryList({"wayland-screenshot*.png"});
    if (shots.size() != 1)
        throw Failure("weston-screenshooter left no screenshot");
    return Load(dir.filePath(shots.first()));
}

bool Same(const QImage& grab, QPoint at, const QImage& picture, const QRect& part) {
    if (!grab.rect().contains(QRect(at + part.topLeft(), part.size())))
        return false;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const auto* shown = reinterpret_cast<const QRgb*>(grab.constScanLine(at.y() + y));
        const auto* drawn = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = part.left(); x <= part.right(); ++x)
            if ((shown[at.x() + x] & 0xffffff) != (drawn[x] & 0xffffff))
                return false;
    }
    return true;
}

// Every place of the screenshot where `part` of the picture shows exactly,
// given as where the picture's top-left corner stands.
std::vector<QPoint> Places(const QImage& grab, const QImage& picture, const QRect& part) {
    std::vector<QPoint> found;
    const QRgb first = picture.pixel(part.topLeft()) & 0xffffff;
    for (int y = 0; y + part.bottom() < grab.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(grab.constScanLine(y + part.top()));
        for (int x = 0; x + part.right() < grab.width(); ++x)
            if ((row[x + part.left()] & 0xffffff) == first &&
                Same(grab, QPoint(x, y), picture, part))
                found.emplace_back(x, y);
    }
    return found;
}

struct Pictures {
    QImage Background;
    std::array<QImage, 7> Tiles;
    QImage RedArrow;
    QImage BlueArrow;
    QImage History;
};

Pictures LoadPictures(const QString& assets) {
    Pictures pictures;
    pictures.Background = Load(assets + "/pozadie.png");
    const QImage strip = Load(assets + "/kamene.bmp");
    for (int k = 0; k < 7; ++k)
        pictures.Tiles[k] = strip.copy(k * CellWidth, 0, CellWidth, CellHeight);
    pictures.RedArrow = Load(assets + "/sipkacerveny.png");
    pictures.BlueArrow = Load(assets + "/sipkamodry.png");
    pictures.History = Load(assets + "/zapasy.png");
    if (pictures.Background.size() != ClientSize || pictures.History.size() != HistorySize)
        throw Failure("the pictures in " + assets + " are not the game's 1x pictures");
    return pictures;
}

// The board as the main window shows it at `client`, or the reason it does
// not show a board drawn exactly in `problem`.
std::optional<TPole> ReadBoard(const QImage& grab, QPoint client, const Pictures& pictures,
                               QString& problem) {
    const QRect tile(0, 0, CellWidth, CellHeight);
    const auto tileAt = [&](QPoint at) {
        for (int k = 0; k < 7; ++k)
            if (Same(grab, client + at, pictures.Tiles[k], tile))
                return k;
        return -1;
    };
    TPole board{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const QPoint at(BoardLeft + CellWidth * j, BoardTop + CellHeight * i);
            board[i][j] = tileAt(at);
            if (board[i][j] < 0) {
                problem = QString("cell (%1,%2) shows none of the seven tiles").arg(i).arg(j);
                return std::nullopt;
            }
        }
    const TSlotPosition slot = SlotPosition(WaitingSlot);
    if (tileAt(QPoint(slot.Left, slot.Top)) < 0) {
        problem = "the waiting stone does not show at slot 14";
        return std::nullopt;
    }
    const QRect arrow(0, 0, ArrowSide, ArrowSide);
    if (!Same(grab, client + RedArrowAt, pictures.RedArrow, arrow) &&
        !Same(grab, client + BlueArrowAt, pictures.BlueArrow, arrow)) {
        problem = "neither turn arrow shows at its place";
        return std::nullopt;
    }
    return board;
}

class Check {
public:
    Check(QString buildDir, QString sourceDir, QString cmake, QString reader)
        : BuildDir(std::move(buildDir)), SourceDir(std::move(sourceDir)), Cmake(std::move(cmake)),
          Reader(std::move(reader)) {}

    void Run();
    QProcess Game;
    std::map<QString, QImage> Shots;

private:
    void Read(const QStringList& arguments);
    QImage Shoot(const QString& label) {
        QImage shot = Screenshot(Scratch.path());
        Shots[label] = shot;
        return shot;
    }

    QString BuildDir, SourceDir, Cmake, Reader;
    QTemporaryDir Scratch;
};

// Runs the screen reader's helper; it fails the check when it fails.
void Check::Read(const QStringList& arguments) {
    QProcess reader;
    reader.setProcessChannelMode(QProcess::MergedChannels);
    reader.start("/usr/bin/python3", QStringList{Reader} + arguments);
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        throw Failure(QString("reader.py %1 failed: %2")
                          .arg(arguments.join(' '), QString::fromLocal8Bit(reader.readAll())));
}

void Check::Run() {
    if (!Scratch.isValid())
        throw Failure("cannot make a scratch folder");
    const Pictures pictures = LoadPictures(SourceDir + "/assets");
    const QString home = Scratch.filePath("home");
    QDir().mkpath(home);
    InstallGame(Cmake, BuildDir, home + "/.local");
    Say("installed into " + home + "/.local");

    // A screen reader's switch, read by Qt when the game starts.
    Read({"enable"});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                             "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                             "QT_STYLE_OVERRIDE", "QT_WAYLAND_DISABLE_WINDOWDECORATION"})
        environment.remove(name);
    // The game in Slovak, whose menu items the screen reader chooses.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(name);
    environment.insert("LANG", "C.UTF-8");
    environment.insert("HOME", home);
    Game.setProcessEnvironment(environment);
    Game.setProcessChannelMode(QProcess::MergedChannels);
    Game.start(home + "/.local/bin/tarvelo", {});

    // The background between the panels and the board finds the window's
    // client area wherever the compositor put it.
    const QRect band(0, ClearBandTop, ClientWidth, ClearBandBottom - ClearBandTop + 1);
    const QPoint client = Poll<QPoint>(
        Game, 20, "the main window's board", [&](QString& problem) -> std::optional<QPoint> {
            const QImage shot = Shoot("main");
            const std::vector<QPoint> places = Places(shot, pictures.Background, band);
            if (places.size() != 1) {
                problem = QString("the background shows at %1 places").arg(places.size());
                return std::nullopt;
            }
            const std::optional<TPole> board = ReadBoard(shot, places[0], pictures, problem);
            if (!board)
                return std::nullopt;
            if (HasLineOfThree(*board))
                throw Failure("the new board shows three equal stones in a line");
            return places[0];
        });
    Say(QString("the board is drawn exactly, its client area at %1").arg(Point(client)));

    Read({"press", "História zápasov"});
    const QPoint history = Poll<QPoint>(
        Game, 10, "the history window", [&](QString& problem) -> std::optional<QPoint> {
            const QImage shot = Shoot("history");
            const std::vector<QPoint> places =
                Places(shot, pictures.History, pictures.History.rect());
            if (places.size() == 1)
                return places[0];
            problem = QString("the history picture shows at %1 places").arg(places.size());
            return std::nullopt;
        });
    Say(QString("the history window shows its picture exactly at %1").arg(Point(history)));

    // The settings dialog draws with the style's own look: it shows as a
    // window of at least its size where there was none.
    const QImage before = Shots["history"];
    Read({"press", "Nastavenia"});
    Poll<bool>(Game, 10, "the settings dialog", [&](QString& problem) -> std::optional<bool> {
        const QImage shot = Shoot("settings");
        int changed = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixel(x, y) != before.pixel(x, y))
                    ++changed;
        // The panel's clock may tick meanwhile; the dialog is 228 by 426.
        if (changed >= 228 * 426)
            return true;
        problem = QString("%1 pixels changed").arg(changed);
        return std::nullopt;
    });
    Say("the settings dialog opened");
    StopGame(Game);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 5) {
        std::fprintf(stderr, "usage: wayland_check <build dir> <source dir> <cmake> <reader.py>\n");
        return 2;
    }
    Check check(arguments[1], arguments[2], arguments[3], arguments[4]);
    RemoveStaleGrabs(arguments[1], "wayland");
    try {
        check.Run();
    } catch (const std::exception& error) {
        ReportFailure(error, &check.Game, SaveGrabs(check.Shots, arguments[1], "wayland"));
        return 1;
    }
    Say("wayland ok");
    return 0;
}
