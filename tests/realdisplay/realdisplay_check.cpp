// Installs the game the ways a player does and starts it from its launcher
// on a real X server through Qt's X11 platform, checking what the screen
// shows: the window at its place, the client area, the board and the
// controls on it, the waiting stone following the pointer, a move played with
// a click up to the other player's turn, closing the window the way a window
// manager does, and what the game left in its data folder; at twice the scale
// the pictures show at the screen's resolution.
//
// - installed with --prefix $HOME/.local and XDG_DATA_HOME unset, so that
//   the data folder is the install's own share folder; at scale 1 and 2;
// - the Debian package's tree (from <build dir>/package), with a data folder
//   of its own;
// - that data folder made read-only, its links in place: the game starts,
//   saying in a box that no match is kept;
// - a read-only data folder without the links, and one that cannot be made:
//   the launcher shows the player why in a window and ends.
// As root, the runs on read-only folders run as the user nobody.
//
// Usage: realdisplay_check [--screenshot <png>] <build dir> <source dir> [<cmake>]
// With --screenshot it only installs the game as the README does, starts it,
// aims the waiting stone from above and saves the window as the screen shows
// it, for the README.
// $DISPLAY must name a 24-bit X server without a window manager (xvfb-run).
// On failure the grabs are saved as realdisplay-*.png in the build dir.

#include "checker.h"
#include "engine/hraunit.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int ClientWidth = ClientSize.width();
constexpr int ClientHeight = ClientSize.height();
constexpr QPoint WaitingStoneAt(498, 304);

// Rows of the client area that only the background covers while the waiting
// stone stands at a side slot: between the players' panels and the board.
constexpr int ClearBandTop = 40;
constexpr int ClearBandBottom = 65;

// Where the players' panels, names and points stand; the test does not look
// at their pixels.
const QRect LeftPanelBand(0, 0, 180, 45);
const QRect RightPanelBand(460, 0, 180, 45);
const QRect BoardArea(BoardLeft, BoardTop, 5 * CellWidth, 5 * CellHeight);
// The folder of the installed catalogues, in share/tarvelo.
const QString TranslationsFolder = "translations";
const QString MatchStoreFile = "Zapasy.sqlite";
const QString InstanceLockFile = ".tarvelo.instance";
const QString FolderLockFile = ".tarvelo.lock";

struct Pictures {
    QImage Background;
    std::array<QImage, 7> Tiles;
    QImage RedArrow;
    QImage BlueArrow;
};

QImage Load(const QString& path, QSize size) {
    QImage image(path);
    if (image.isNull())
        throw Failure("cannot read the picture " + path);
    if (image.size() != size)
        throw Failure(QString("%1 is %2x%3, not %4x%5")
                          .arg(path)
                          .arg(image.width())
                          .arg(image.height())
                          .arg(size.width())
                          .arg(size.height()));
    return image.convertToFormat(QImage::Format_RGB32);
}

// The pictures as the game shows them at `scale`: the 1x files, or their
// "@2x" variants.
Pictures LoadPictures(const QString& assets, int scale) {
    const auto file = [&](const QString& name) {
        return scale == 1
                   ? assets + "/" + name
                   : QString("%1/%2@%3x.png").arg(assets, name.left(name.indexOf('.'))).arg(scale);
    };
    Pictures pictures;
    pictures.Background = Load(file("pozadie.png"), scale * QSize(ClientWidth, ClientHeight));
    const QImage strip = Load(file("kamene.bmp"), scale * QSize(7 * CellWidth, CellHeight));
    for (int k = 0; k < 7; ++k)
        pictures.Tiles[k] =
            strip.copy(scale * k * CellWidth, 0, scale * CellWidth, scale * CellHeight);
    for (int a = 0; a < 7; ++a)
        for (int b = a + 1; b < 7; ++b)
            if (pictures.Tiles[a] == pictures.Tiles[b])
                throw Failure(QString("tiles %1 and %2 of kamene.bmp are equal").arg(a).arg(b));
    pictures.RedArrow = Load(file("sipkacerveny.png"), scale * QSize(ArrowSide, ArrowSide));
    pictures.BlueArrow = Load(file("sipkamodry.png"), scale * QSize(ArrowSide, ArrowSide));
    return pictures;
}

// The client area as a grab of the window shows it: logical pixel (x, y) of
// the central widget covers the Scale x Scale device pixels from
// Origin + Scale * (x, y). The pictures are opaque and drawn at the screen's
// resolution, pixel (x, y) of a picture covering the same device pixels of
// its Scale-times larger variant, so a picture that stands shows exactly.
struct ClientView {
    const QImage& Grab;
    QPoint Origin;
    int Scale;

    // Whether logical pixel `at` shows pixel `from` of the picture.
    bool Shows(QPoint at, const QImage& picture, QPoint from) const {
        for (int dy = 0; dy < Scale; ++dy)
            for (int dx = 0; dx < Scale; ++dx) {
                const QPoint device = Origin + Scale * at + QPoint(dx, dy);
                if (!Grab.rect().contains(device) ||
                    (Grab.pixel(device) & 0xffffff) !=
                        (picture.pixel(Scale * from + QPoint(dx, dy)) & 0xffffff))
                    return false;
            }
        return true;
    }

    // How many pixels of the part `source` (in logical pixels) of the
    // picture differ from what the client area shows with that part's
    // top-left corner at `at`.
    int Differences(const QImage& picture, QPoint at, const QRect& source) const {
        int count = 0;
        for (int y = source.top(); y <= source.bottom(); ++y)
            for (int x = source.left(); x <= source.right(); ++x)
                if (!Shows(at + QPoint(x, y) - source.topLeft(), picture, QPoint(x, y)))
                    ++count;
        return count;
    }
    int Differences(const QImage& picture, QPoint at) const {
        return Differences(picture, at, QRect(QPoint(0, 0), picture.size() / Scale));
    }
    bool Matches(const QImage& picture, QPoint at) const { return Differences(picture, at) == 0; }
};

// What the client area shows: the tile of each cell, the waiting stone's
// tile and which arrow stands.
struct Scene {
    std::array<int, 25> Cells{};
    int Stone = -1;
    bool RedArrow = false;

    bool operator==(const Scene&) const = default;
};

QString Describe(const Scene& scene) {
    QString text = "board";
    for (int i = 0; i < 5; ++i) {
        text += i == 0 ? " " : "/";
        for (int j = 0; j < 5; ++j)
            text += QString::number(scene.Cells[5 * i + j]);
    }
    return text + QString(", waiting stone %1, arrow %2")
                      .arg(scene.Stone)
                      .arg(scene.RedArrow ? "red at 264" : "blue at 340");
}

// The tile shown at `at`, or -1 with the reason in `problem`.
int IdentifyTile(const ClientView& view, const Pictures& pictures, QPoint at, const QString& what,
                 QString& problem) {
    int best = -1;
    int bestDifferences = 0;
    for (int k = 0; k < 7; ++k) {
        const int differences = view.Differences(pictures.Tiles[k], at);
        if (best < 0 || differences < bestDifferences) {
            best = k;
            bestDifferences = differences;
        }
    }
    if (bestDifferences == 0)
        return best;
    problem = QString("%1 at %2 shows none of the seven tiles (closest: tile %3, %4 of %5 "
                      "pixels differ)")
                  .arg(what, Point(at))
                  .arg(best)
                  .arg(bestDifferences)
                  .arg(CellWidth * CellHeight);
    return -1;
}

// Reads the scene with the waiting stone expected at `slot`; empty, with the
// reason in `problem`, when the client area does not show a valid one.
std::optional<Scene> ReadScene(const ClientView& view, const Pictures& pictures, int slot,
                               QString& problem) {
    Scene scene;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const QPoint at(BoardLeft + CellWidth * j, BoardTop + CellHeight * i);
            const int tile =
                IdentifyTile(view, pictures, at, QString("cell (%1,%2)").arg(i).arg(j), problem);
            if (tile < 0)
                return std::nullopt;
            scene.Cells[5 * i + j] = tile;
        }
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const int t = scene.Cells[5 * i + j];
            if ((j >= 2 && scene.Cells[5 * i + j - 1] == t && scene.Cells[5 * i + j - 2] == t) ||
                (i >= 2 && scene.Cells[5 * (i - 1) + j] == t &&
                 scene.Cells[5 * (i - 2) + j] == t)) {
                problem = QString("three equal tiles in a line ending at cell (%1,%2): %3")
                              .arg(i)
                              .arg(j)
                              .arg(Describe(scene));
                return std::nullopt;
            }
        }

    const TSlotPosition position = SlotPosition(slot);
    const QPoint stoneAt(position.Left, position.Top);
    scene.Stone = IdentifyTile(view, pictures, stoneAt,
                               QString("the waiting stone's slot %1").arg(slot), problem);
    if (scene.Stone < 0)
        return std::nullopt;

    const bool red = view.Matches(pictures.RedArrow, RedArrowAt);
    const bool blue = view.Matches(pictures.BlueArrow, BlueArrowAt);
    if (red == blue) {
        problem = red ? "both arrows stand"
                      : QString("no arrow stands: %1 pixels differ from the red one at 264, %2 "
                                "from the blue one at 340")
                            .arg(view.Differences(pictures.RedArrow, RedArrowAt))
                            .arg(view.Differences(pictures.BlueArrow, BlueArrowAt));
        return std::nullopt;
    }
    scene.RedArrow = red;

    // Everywhere else the background picture.
    const std::vector<QRect> controls = {
        LeftPanelBand, RightPanelBand, BoardArea, QRect(stoneAt, QSize(CellWidth, CellHeight)),
        QRect(red ? RedArrowAt : BlueArrowAt, QSize(ArrowSide, ArrowSide))};
    int differences = 0;
    QPoint first;
    for (int y = 0; y < ClientHeight; ++y)
        for (int x = 0; x < ClientWidth; ++x) {
            const QPoint at(x, y);
            bool covered = false;
            for (const QRect& control : controls)
                covered = covered || control.contains(at);
            if (!covered && !view.Shows(at, pictures.Background, at)) {
                if (differences == 0)
                    first = at;
                ++differences;
            }
        }
    if (differences > 0) {
        problem = QString("%1 pixels where no control stands differ from pozadie.png, the "
                          "first at client %2")
                      .arg(differences)
                      .arg(Point(first));
        return std::nullopt;
    }
    return scene;
}

// The first device row of the grab where the background's clear band
// matches, or -1.
int FindClientTop(const QImage& grab, const Pictures& pictures, int scale) {
    const QRect band(0, ClearBandTop, ClientWidth, ClearBandBottom - ClearBandTop + 1);
    for (int top = 0; top + scale * ClearBandBottom < grab.height(); ++top) {
        const ClientView view{grab, QPoint(0, top), scale};
        if (view.Differences(pictures.Background, band.topLeft(), band) == 0)
            return top;
    }
    return -1;
}

QString ListTree(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    entries.sort();
    return entries.isEmpty() ? "(empty)" : entries.join(", ");
}

// A pointer position in the window's own (logical) coordinates, the slot it
// aims at and where the waiting stone then stands.
struct PointerStep {
    QPoint Client;
    int Slot;
    QPoint Stone;
};

// The slot whose area shows a tile, or -1 when none or several do.
int FindStone(const ClientView& view, const Pictures& pictures) {
    int found = -1;
    for (int slot = 0; slot < 15; ++slot) {
        const TSlotPosition position = SlotPosition(slot);
        QString ignored;
        if (IdentifyTile(view, pictures, QPoint(position.Left, position.Top), {}, ignored) >= 0) {
            if (found >= 0)
                return -1;
            found = slot;
        }
    }
    return found;
}

class Checker {
public:
    Checker(QString buildDir, QString sourceDir, QString cmake)
        : BuildDir(std::move(buildDir)), SourceDir(std::move(sourceDir)), Cmake(std::move(cmake)) {}
    // The read-only folders become writable again, so that the temporary
    // folder can be removed.
    ~Checker() {
        for (const QString& folder : ReadOnly)
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    }

    void Run();
    void Screenshot(const QString& path);
    // Saves the grabs taken so far into the build dir; returns their paths.
    QStringList SaveGrabs() const { return ::SaveGrabs(Grabs, BuildDir, "realdisplay"); }
    QProcess& Process() { return Game; }

private:
    void Install();
    void UnpackDebianPackage();
    // Starts the game, aims along the steps and, with `play`, clicks at the
    // last one: the move runs and the turn passes to the other player. With
    // `notKept`, a box says first that no match is kept, and Return closes
    // it.
    void RunGame(int scale, const std::vector<PointerStep>& steps, bool play = false,
                 bool notKept = false);
    void CloseNotKeptBox();
    void PlayMove(const Scene& before);
    void StartGame(int scale);
    void ExpectNotice(const QString& what);
    void MakeReadOnly(const QString& folder);
    void WaitForWindow(int scale);
    Scene WaitForFirstScene(int scale);
    void MoveStone(const PointerStep& step, const Scene& before, int previousSlot);
    void CloseGame();
    void CheckDataFolder(bool links);
    void CheckHome();
    QImage GrabWindow(const QString& label);

    QString BuildDir;
    QString SourceDir;
    QString Cmake;
    QTemporaryDir Work;
    // Where the game under test is installed and where its launcher keeps
    // the data folder: XDG_DATA_HOME, or none for the default under Home.
    QString Prefix;
    QString Launcher;
    QString Data;
    QString Home;
    bool Unprivileged = false;
    QStringList ReadOnly;
    Pictures Images;
    XDisplay X;
    QProcess Game;
    XDisplay::Window Window = 0;
    QRect WindowArea;
    QPoint ClientOrigin; // device pixels, relative to the window
    int Scale = 1;
    std::map<QString, QImage> Grabs;
};

void Checker::Run() {
    if (!Work.isValid())
        throw Failure("cannot make a temporary folder");
    // The user nobody reaches the installs and the X server's key here.
    QFile::setPermissions(Work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup);
    RemoveStaleGrabs(BuildDir, "realdisplay");
    const QSize screen = X.ScreenSize();
    Say(QString("X server %1: %2x%3")
            .arg(qEnvironmentVariable("DISPLAY"))
            .arg(screen.width())
            .arg(screen.height()));

    // As the README installs it: the data folder is the share folder.
    Install();
    RunGame(1,
            {{{50, 280}, 1, {94, 245}},
             {{320, 40}, 7, {293, 7}},
             {{600, 100}, 10, {478, 68}},
             {{560, 330}, 14, {498, 304}},
             {{320, 40}, 7, {293, 7}}},
            true);
    CheckDataFolder(false);
    // A new match: the first run's would come back, paused.
    QFile::remove((Data.isEmpty() ? Home + "/.local/share" : Data) + "/tarvelo/" + MatchStoreFile);
    RunGame(2, {{{50, 280}, 1, {94, 245}}, {{600, 100}, 10, {478, 68}}});
    CheckDataFolder(false);
    CheckHome();

    // The Debian package's tree, with a data folder of its own.
    UnpackDebianPackage();
    Data = Work.filePath("data");
    RunGame(1, {{{600, 100}, 10, {478, 68}}}, true);
    CheckDataFolder(true);

    // The same folder read-only, with its links in place. The launcher made
    // the folder above it private to root; opened to others, as an
    // administrator sharing it would, the user nobody reaches it.
    MakeReadOnly(Data);
    MakeReadOnly(Data + "/tarvelo");
    Unprivileged = true;
    RunGame(1, {{{50, 280}, 1, {94, 245}}}, false, true);
    CheckDataFolder(true);

    // A read-only folder still without the links, and a folder that cannot
    // be made because a file stands in its path.
    Data = Work.filePath("empty");
    if (!QDir().mkpath(Data + "/tarvelo"))
        throw Failure("cannot make " + Data);
    MakeReadOnly(Data + "/tarvelo");
    ExpectNotice("a read-only data folder without the pictures' links");
    if (!QDir(Data + "/tarvelo").isEmpty())
        throw Failure("the launcher left entries in the read-only folder: " + ListTree(Data));
    Unprivileged = false;
    Data = Work.filePath("afile");
    QFile file(Data);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure("cannot make " + Data);
    file.close();
    ExpectNotice("a data folder under a file");
}

void Checker::Screenshot(const QString& path) {
    if (!Work.isValid())
        throw Failure("cannot make a temporary folder");
    Images = LoadPictures(SourceDir + "/assets", 1);
    Install();
    StartGame(1);
    WaitForWindow(1);
    const Scene first = WaitForFirstScene(1);
    MoveStone({{320, 40}, 7, {293, 7}}, first, WaitingSlot);
    const QImage grab = GrabWindow("screenshot");
    if (!grab.save(path, "PNG"))
        throw Failure("cannot write " + path);
    CloseGame();
    Say(QString("saved the window, %1x%2, as %3").arg(grab.width()).arg(grab.height()).arg(path));
}

void Checker::Install() {
    Home = Work.filePath("home");
    Prefix = Home + "/.local";
    Launcher = Prefix + "/bin/tarvelo";
    Data.clear();
    if (!QDir().mkpath(Home) || !QDir().mkpath(Work.filePath("runtime")))
        throw Failure("cannot make the home folders");
    QFile::setPermissions(Work.filePath("runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    InstallGame(Cmake, BuildDir, Prefix);
    if (!QFileInfo(Launcher).isExecutable())
        throw Failure("the install has no launcher bin/tarvelo");
    Say("installed into " + Prefix + ", XDG_DATA_HOME unset");
}

void Checker::UnpackDebianPackage() {
    const QStringList packages =
        QDir(BuildDir + "/package").entryList({"tarvelo_*.deb"}, QDir::Files);
    if (packages.size() != 1)
        throw Failure("expected one Debian package in " + BuildDir + "/package, found [" +
                      packages.join(", ") + "]");
    const QString root = Work.filePath("root");
    QProcess unpack;
    unpack.setProcessChannelMode(QProcess::MergedChannels);
    unpack.start("dpkg-deb", {"-x", BuildDir + "/package/" + packages.front(), root});
    if (!unpack.waitForFinished(60000) || unpack.exitStatus() != QProcess::NormalExit ||
        unpack.exitCode() != 0)
        throw Failure("dpkg-deb -x failed: " + QString::fromLocal8Bit(unpack.readAll()));
    Prefix = root + "/usr";
    Launcher = Prefix + "/games/tarvelo";
    if (!QFileInfo(Launcher).isExecutable())
        throw Failure("the package has no launcher usr/games/tarvelo");
    Say("unpacked " + packages.front() + " into " + root);
}

void Checker::MakeReadOnly(const QString& folder) {
    ReadOnly << folder;
    if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                           QFileDevice::ReadOther | QFileDevice::ExeOther))
        throw Failure("cannot make " + folder + " read-only");
}

void Checker::StartGame(int scale) {
    Scale = scale;
    Window = 0;
    // The pointer waits in the screen's corner, away from the window that
    // opens, so that nothing moves the waiting stone before the test does.
    ParkPointer(X);

    QProcessEnvironment environment = GameEnvironment();
    if (Data.isEmpty())
        environment.remove("XDG_DATA_HOME");
    else
        environment.insert("XDG_DATA_HOME", Data);
    environment.insert("HOME", Home);
    environment.insert("XDG_RUNTIME_DIR", Work.filePath("runtime"));
    if (scale != 1)
        environment.insert("QT_SCALE_FACTOR", QString::number(scale));
    QString program = Launcher;
    QStringList arguments;
    // Root writes into read-only folders; the user nobody cannot.
    if (Unprivileged && ::geteuid() == 0) {
        const QString key = Work.filePath("xauthority");
        QFile::remove(key);
        if (!QFile::copy(qEnvironmentVariable("XAUTHORITY"), key) ||
            !QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::ReadOther))
            throw Failure("cannot share the X server's key with the user nobody");
        environment.insert("XAUTHORITY", key);
        environment.remove("XDG_RUNTIME_DIR");
        program = "setpriv";
        arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", Launcher};
    }
    Game.setProcessEnvironment(environment);
    Game.setProcessChannelMode(QProcess::MergedChannels);
    Game.setWorkingDirectory(Work.path());
    Game.start(program, arguments);
    if (!Game.waitForStarted(10000))
        throw Failure("cannot start the launcher: " + Game.errorString());
    Say(QString("scale %1: started %2%3, data folder %4%5")
            .arg(scale)
            .arg(Launcher)
            .arg(program == Launcher ? QString() : QString(" as the user nobody"))
            .arg(Data.isEmpty() ? QString("by default") : Data + "/tarvelo")
            .arg(scale != 1 ? QString(" with QT_SCALE_FACTOR=%1").arg(scale) : QString()));
}

void Checker::WaitForWindow(int scale) {
    Window = WaitForTopLevel(X, Game, 20, "the window \"" + WindowTitle + "\" to appear");
    WindowArea = X.Geometry(Window);
    Say(QString("window 0x%1 at %2, %3x%4 device pixels")
            .arg(Window, 0, 16)
            .arg(Point(WindowArea.topLeft()))
            .arg(WindowArea.width())
            .arg(WindowArea.height()));
    if (WindowArea.width() != scale * ClientWidth)
        throw Failure(QString("the window is %1 device pixels wide, not %2")
                          .arg(WindowArea.width())
                          .arg(scale * ClientWidth));
    if (!QRect(QPoint(0, 0), X.ScreenSize()).contains(WindowArea))
        throw Failure("the window does not fit on the screen");
    if (scale == 1 && WindowArea.topLeft() != QPoint(581, 249))
        throw Failure("the window opened at " + Point(WindowArea.topLeft()) +
                      ", not at its place (581,249)");
    if (WindowArea.contains(X.PointerPosition()))
        throw Failure("the window opened under the parked pointer");
    // The icon comes after the first frame, with its four sizes up to 64 (in
    // device pixels, so doubled at scale 2 as far as the pictures go).
    const QString sizes = Poll<QString>(
        Game, 10, "the window's icon", [&](QString& problem) -> std::optional<QString> {
            QStringList found;
            bool square = true;
            for (const QSize size : X.IconSizes(Window)) {
                found << QString("%1x%2").arg(size.width()).arg(size.height());
                square = square && size.width() == size.height();
            }
            problem = found.isEmpty() ? "no _NET_WM_ICON" : "sizes " + found.join(' ');
            if (found.size() != 4 || !square || !found.contains("64x64") ||
                !found.contains(QString("%1x%1").arg(16 * scale)))
                return std::nullopt;
            return found.join(' ');
        });
    Say("icon sizes " + sizes);
}

QImage Checker::GrabWindow(const QString& label) {
    const QRect now = X.Geometry(Window);
    if (now != WindowArea)
        throw Failure(QString("the window moved or changed size: now %1 %2x%3")
                          .arg(Point(now.topLeft()))
                          .arg(now.width())
                          .arg(now.height()));
    QImage grab = X.Grab(WindowArea);
    Grabs[QString("scale%1-%2").arg(Scale).arg(label)] = grab;
    return grab;
}

Scene Checker::WaitForFirstScene(int scale) {
    const TSlotPosition start = SlotPosition(WaitingSlot);
    if (QPoint(start.Left, start.Top) != WaitingStoneAt)
        throw Failure(QString("the game's table puts slot %1 at %2, the test expects %3")
                          .arg(WaitingSlot)
                          .arg(Point({start.Left, start.Top}), Point(WaitingStoneAt)));
    const Scene scene = Poll<Scene>(
        Game, 10, "the first board", [this, scale](QString& problem) -> std::optional<Scene> {
            const QImage grab = GrabWindow("start");
            const int top = FindClientTop(grab, Images, scale);
            if (top < 0) {
                problem = "the background pozadie.png shows nowhere in the window";
                return std::nullopt;
            }
            if (grab.height() - top != scale * ClientHeight) {
                problem = QString("the background starts at device row %1, leaving %2 rows "
                                  "below it instead of %3")
                              .arg(top)
                              .arg(grab.height() - top)
                              .arg(scale * ClientHeight);
                return std::nullopt;
            }
            ClientOrigin = QPoint(0, top);
            return ReadScene(ClientView{grab, ClientOrigin, scale}, Images, WaitingSlot, problem);
        });
    Say(QString("menu bar %1 device rows, central area %2x%3 (logical) from device row %1")
            .arg(ClientOrigin.y())
            .arg(WindowArea.width() / scale)
            .arg((WindowArea.height() - ClientOrigin.y()) / scale));
    Say("first board: " + Describe(scene) + ", the stone at slot 14");
    return scene;
}

void Checker::MoveStone(const PointerStep& step, const Scene& before, int previousSlot) {
    const TSlotPosition position = SlotPosition(step.Slot);
    if (SlotAtPointer(step.Client.x(), step.Client.y()) != step.Slot ||
        QPoint(position.Left, position.Top) != step.Stone)
        throw Failure(QString("the game's tables aim client %1 at slot %2 at %3, the test "
                              "expects slot %4 at %5")
                          .arg(Point(step.Client))
                          .arg(SlotAtPointer(step.Client.x(), step.Client.y()))
                          .arg(Point({position.Left, position.Top}))
                          .arg(step.Slot)
                          .arg(Point(step.Stone)));
    const QPoint device = WindowArea.topLeft() + ClientOrigin + Scale * step.Client;
    // A move next to the target first, so that the game sees motion inside
    // the window even if entering it is not reported as a move.
    X.MovePointer(device + QPoint(Scale, Scale));
    X.MovePointer(device);
    const QString label = QString("slot%1").arg(step.Slot);
    Poll<Scene>(Game, 5,
                QString("the waiting stone to stand at slot %1 %2 with the pointer at client %3")
                    .arg(step.Slot)
                    .arg(Point({position.Left, position.Top}))
                    .arg(Point(step.Client)),
                [&](QString& problem) -> std::optional<Scene> {
                    const QImage grab = GrabWindow(label);
                    const ClientView view{grab, ClientOrigin, Scale};
                    std::optional<Scene> scene = ReadScene(view, Images, step.Slot, problem);
                    if (!scene) {
                        const int at = FindStone(view, Images);
                        if (at >= 0)
                            problem += QString("; the waiting stone stands at slot %1").arg(at);
                    }
                    if (scene && *scene != before) {
                        problem = "the board changed: " + Describe(*scene);
                        return std::nullopt;
                    }
                    return scene;
                });
    Say(QString("pointer at client %1 (device %2): the stone moved from slot %3 to slot %4 %5")
            .arg(Point(step.Client), Point(device))
            .arg(previousSlot)
            .arg(step.Slot)
            .arg(Point({position.Left, position.Top})));
}

void Checker::CloseGame() {
    // Closing writes what the game keeps and waits for the disk, which a
    // machine busy writing may keep for seconds.
    X.RequestClose(Window);
    if (!Game.waitForFinished(30000))
        throw Failure("the game did not end within 30 s of WM_DELETE_WINDOW");
    if (Game.exitStatus() != QProcess::NormalExit)
        throw Failure("the game crashed after WM_DELETE_WINDOW");
    if (Game.exitCode() != 0)
        throw Failure(QString("the game ended with exit code %1 after WM_DELETE_WINDOW")
                          .arg(Game.exitCode()));
    Say("closed with WM_DELETE_WINDOW: the game ended with exit code 0");
}

void Checker::RunGame(int scale, const std::vector<PointerStep>& steps, bool play, bool notKept) {
    Images = LoadPictures(SourceDir + "/assets", scale);
    StartGame(scale);
    if (notKept)
        CloseNotKeptBox();
    WaitForWindow(scale);
    const Scene first = WaitForFirstScene(scale);
    int slot = WaitingSlot;
    for (const PointerStep& step : steps) {
        MoveStone(step, first, slot);
        slot = step.Slot;
    }
    if (play)
        PlayMove(first);
    CloseGame();
    const QString output = GameOutput(Game);
    if (!output.isEmpty())
        Say("the game wrote:\n" + output);
}

// The box after the first frame, titled as the game and narrower than its
// window; closed with Return once it has the focus.
void Checker::CloseNotKeptBox() {
    const XDisplay::Window box = Poll<XDisplay::Window>(
        Game, 20, "the box saying that no match is kept",
        [this](QString& problem) -> std::optional<XDisplay::Window> {
            const std::vector<XDisplay::Window> windows = X.TopLevels(WindowTitle);
            problem = QString("%1 windows titled \"%2\"").arg(windows.size()).arg(WindowTitle);
            if (windows.size() != 2)
                return std::nullopt;
            const bool firstIsBox = X.Geometry(windows[0]).width() < X.Geometry(windows[1]).width();
            return windows[firstIsBox ? 0 : 1];
        });
    X.Focus(box);
    Poll<bool>(Game, 10, "Return to close the box", [&](QString& problem) -> std::optional<bool> {
        if (X.TopLevels(WindowTitle).size() == 1)
            return true;
        X.Key(Keysym::Return);
        problem = "the box is still open";
        QThread::msleep(200);
        return std::nullopt;
    });
    Say("a box said that no match is kept in the read-only folder; Return closed it");
}

// A click where the pointer stands, over the aimed waiting stone: the stone
// goes in, runs vanish, and the arrow turns to the other player.
void Checker::PlayMove(const Scene& before) {
    X.Click(X.PointerPosition());
    const QString other = before.RedArrow ? "blue" : "red";
    Poll<bool>(Game, 20, "the move to end with the " + other + " arrow standing",
               [&](QString& problem) -> std::optional<bool> {
                   const QImage grab = GrabWindow("move");
                   const ClientView view{grab, ClientOrigin, Scale};
                   const bool red = view.Matches(Images.RedArrow, RedArrowAt);
                   const bool blue = view.Matches(Images.BlueArrow, BlueArrowAt);
                   if (red != blue && red != before.RedArrow)
                       return true;
                   problem = red == blue ? "no single arrow stands"
                                         : "the arrow of the player who moved still stands";
                   return std::nullopt;
               });
    Say("clicked: the move ran and the " + other + " arrow stands for the other player's turn");
}

// With `links`, the data folder holds links to the installed pictures;
// without, it is the install's own share folder, which holds the pictures.
// Either way it holds the empty history file the launcher made.
void Checker::CheckDataFolder(bool links) {
    const QString folder = (Data.isEmpty() ? Home + "/.local/share" : Data) + "/tarvelo";
    const QString installed = Prefix + "/share/tarvelo";
    if (links ==
        (QFileInfo(folder).canonicalFilePath() == QFileInfo(installed).canonicalFilePath()))
        throw Failure(QString("the data folder %1 is %2the install's folder %3")
                          .arg(folder, links ? "" : "not ", installed));
    QStringList expected;
    for (const QString& picture : QDir(SourceDir + "/assets").entryList(QDir::Files, QDir::Name))
        if (QFileInfo::exists(installed + "/" + picture))
            expected << picture;
    expected << HistoryFile;
    // The game kept its match in the database, held its instance's lock, and
    // the data folder's lock as it wrote the database.
    expected << MatchStoreFile << InstanceLockFile << FolderLockFile;
    // The install's own folder also holds the install's catalogues.
    if (!links)
        expected << TranslationsFolder;
    expected.sort();
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QStringList names;
    for (const QFileInfo& entry : entries)
        names << entry.fileName();
    if (names != expected)
        throw Failure(QString("the data folder %1 holds [%2], expected [%3]")
                          .arg(folder, names.join(", "), expected.join(", ")));
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == TranslationsFolder) {
            if (!entry.isDir() || entry.isSymLink())
                throw Failure("the install's catalogues are not in their folder");
        } else if (entry.fileName() == HistoryFile) {
            if (entry.isSymLink() || !entry.isFile() || entry.size() != 0)
                throw Failure("the history file is no longer an empty file");
        } else if (entry.fileName() == MatchStoreFile || entry.fileName() == InstanceLockFile ||
                   entry.fileName() == FolderLockFile) {
            if (entry.isSymLink() || !entry.isFile() ||
                entry.permissions() & QFileDevice::ReadOther)
                throw Failure(entry.fileName() + " is not a file of the player's own");
        } else if (links ? !entry.isSymLink() ||
                               entry.canonicalFilePath() !=
                                   QFileInfo(installed + "/" + entry.fileName()).canonicalFilePath()
                         : entry.isSymLink() || !entry.isFile()) {
            throw Failure(entry.fileName() + (links ? " in the data folder is not a link to the "
                                                      "installed picture"
                                                    : " in the share folder is no longer the "
                                                      "installed file"));
        }
    }
    Say(QString("data folder %1: the empty history file, the kept matches and %2 %3")
            .arg(folder)
            .arg(entries.size() - 3)
            .arg(links ? "links to the pictures" : "installed pictures"));
}

// The game keeps nothing outside its data folder; libraries may keep caches.
// The home holds the install under .local.
void Checker::CheckHome() {
    QStringList strays;
    for (const QString& name : QDir(Home).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                    QDir::NoDotAndDotDot))
        if (name != ".cache" && name != ".local")
            strays << name;
    for (const QString& name :
         QDir(Home + "/.local")
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name != "bin" && name != "libexec" && name != "share")
            strays << ".local/" + name;
    if (!strays.isEmpty())
        throw Failure("the game wrote into its home folder: " + strays.join(", "));
    Say("home folder after both runs: the install and nothing else of the game's");
}

// The launcher cannot prepare the data folder: instead of the game, a window
// tells why, and closing it ends the launcher with a failure.
void Checker::ExpectNotice(const QString& what) {
    StartGame(1);
    Window = WaitForTopLevel(X, Game, 20, "a window telling the player of " + what);
    const QRect area = X.Geometry(Window);
    if (area.width() == ClientWidth)
        throw Failure("with " + what + " the game's window opened");
    // Drawn: more than one colour shows in it.
    const QString label = "notice-" + QString(what).replace(' ', '-').remove('\'');
    Poll<bool>(Game, 10, "the notice to be drawn", [&](QString& problem) -> std::optional<bool> {
        const QImage grab = X.Grab(area);
        Grabs[label] = grab;
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x)
                if (grab.pixel(x, y) != grab.pixel(0, 0))
                    return true;
        problem = "the window shows one colour only";
        return std::nullopt;
    });
    X.RequestClose(Window);
    if (!Game.waitForFinished(10000))
        throw Failure("the launcher did not end within 10 s of closing its notice");
    const QString output = GameOutput(Game);
    if (Game.exitStatus() != QProcess::NormalExit || Game.exitCode() == 0)
        throw Failure("the launcher did not end with a failure after its notice");
    if (!output.contains(QString::fromUtf8("nedá sa pripraviť jeho priečinok s údajmi")))
        throw Failure("the launcher did not say why on its error output: " + output);
    Say(QString("%1: a %2x%3 window told the player; the launcher ended with %4 and wrote: %5")
            .arg(what)
            .arg(area.width())
            .arg(area.height())
            .arg(Game.exitCode())
            .arg(QString(output).replace('\n', " / ")));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    QString screenshot;
    if (arguments.size() > 2 && arguments[1] == "--screenshot") {
        screenshot = QFileInfo(arguments[2]).absoluteFilePath();
        arguments.remove(1, 2);
    }
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: realdisplay_check [--screenshot <png>] <build dir> <source "
                             "dir> [<cmake>]\n");
        return 2;
    }
    std::unique_ptr<Checker> checker;
    try {
        checker = std::make_unique<Checker>(QDir(arguments[1]).absolutePath(),
                                            QDir(arguments[2]).absolutePath(),
                                            arguments.size() == 4 ? arguments[3] : "cmake");
        if (screenshot.isEmpty())
            checker->Run();
        else
            checker->Screenshot(screenshot);
    } catch (const std::exception& error) {
        ReportFailure(error, checker ? &checker->Process() : nullptr,
                      checker ? checker->SaveGrabs() : QStringList());
        return 1;
    }
    Say("PASS");
    return 0;
}
