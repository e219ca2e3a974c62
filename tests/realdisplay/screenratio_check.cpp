// Runs the installed game on a real X server through Qt's X11 platform at
// scale factors 1, 1.5 and 2 and checks that the screen shows every picture
// at the screen's resolution: the board's stones, the background, both
// players' panels, the turn arrow and the waiting stone equal the
// generator's drawing at that resolution (the 1x files themselves at 1, the
// 2x drawing at 2, and at 1.5 the 2x drawing drawn down), not an enlargement
// of the 1x pictures. At scale 2 the pointer then stands on the second
// physical pixel of the aiming table's edge pixels, which must still aim as
// the window's own pixel does.
//
// Usage: screenratio_check <build dir> <source dir> [<cmake>]
// $DISPLAY must name a 24-bit X server without a window manager (xvfb-run).
// On failure the grabs are saved as screenratio-*.png in the build dir.

#include "checker.h"
#include "engine/hraunit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

namespace {

constexpr QPoint OnMovePanelLeft(PanelXPlayer1, PanelY);
constexpr QPoint WaitingPanelRight(PanelXPlayer2, PanelY);

// Where a picture covering `logical` lands in device pixels at `ratio`:
// its corners rounded to the nearest device pixel.
QRect DeviceArea(const QRect& logical, qreal ratio) {
    const QPoint from(qRound(logical.left() * ratio), qRound(logical.top() * ratio));
    const QPoint to(qRound((logical.left() + logical.width()) * ratio),
                    qRound((logical.top() + logical.height()) * ratio));
    return QRect(from, to - QPoint(1, 1));
}

// The generator's drawings at the resolution of one screen ratio.
class Drawings {
public:
    Drawings(QString assets, qreal ratio)
        : Assets(std::move(assets)), Ratio(ratio),
          Scale(std::min(3, static_cast<int>(std::ceil(ratio - 1e-6)))) {}

    // The picture `name` (or its part `part`, in the file's own pixels) as
    // it shows over `device` device pixels: the drawing at the next whole
    // scale, drawn down smoothly where the sizes differ.
    QImage At(const QString& name, QSize device, QRect part = {}) {
        QImage& whole = Files[name];
        if (whole.isNull()) {
            const QString file =
                Scale == 1 ? name
                           : QString("%1@%2x.png").arg(name.left(name.indexOf('.'))).arg(Scale);
            whole = QImage(Assets + "/" + file);
            if (whole.isNull())
                throw Failure("cannot read the picture " + file);
            whole.setDevicePixelRatio(1);
            whole = whole.convertToFormat(QImage::Format_RGB32);
        }
        if (part.isNull())
            part = QRect(QPoint(0, 0), whole.size() / Scale);
        QImage pixels = whole.copy(QRect(part.topLeft() * Scale, part.size() * Scale));
        if (pixels.size() != device)
            pixels = pixels.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return pixels;
    }

    const QString Assets;
    const qreal Ratio;
    const int Scale;

private:
    std::map<QString, QImage> Files;
};

// The client area in a grab of the window, from its top-left device pixel.
struct Client {
    const QImage& Grab;
    QPoint Origin;

    // Device pixels of `expected` that differ from the grab at `at`
    // (device pixels of the client area).
    int Differences(const QImage& expected, QPoint at, const QRect& part = {}) const {
        const QRect area = part.isNull() ? expected.rect() : part;
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QPoint device = Origin + at + QPoint(x, y);
                if (!Grab.rect().contains(device) ||
                    (Grab.pixel(device) & 0xffffff) != (expected.pixel(x, y) & 0xffffff))
                    ++count;
            }
        return count;
    }
};

class Checker {
public:
    Checker(QString buildDir, QString sourceDir, QString cmake)
        : BuildDir(std::move(buildDir)), SourceDir(std::move(sourceDir)), Cmake(std::move(cmake)) {}

    void Run();
    QStringList SaveGrabs() const { return ::SaveGrabs(Grabs, BuildDir, "screenratio"); }
    QProcess& Process() { return Game; }

private:
    void Install();
    void Start(qreal ratio);
    void Close();
    QImage GrabWindow(const QString& label);
    // Reads the client area: throws when a picture does not show at the
    // screen's resolution.
    void CheckPictures(Drawings& drawings);
    // The slot at which the waiting stone shows, or -1.
    int StoneSlot(Drawings& drawings, const Client& client);
    int TileAt(Drawings& drawings, const Client& client, const QRect& logical);
    void AimAtEdgePixels(Drawings& drawings);

    QString BuildDir;
    QString SourceDir;
    QString Cmake;
    QTemporaryDir Work;
    QString Prefix;
    XDisplay X;
    QProcess Game;
    XDisplay::Window Window = 0;
    QRect WindowArea;
    QPoint ClientOrigin;
    qreal Ratio = 1;
    std::map<QString, QImage> Grabs;
};

void Checker::Run() {
    if (!Work.isValid())
        throw Failure("cannot make a temporary folder");
    RemoveStaleGrabs(BuildDir, "screenratio");
    Install();
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        Drawings drawings(SourceDir + "/assets", ratio);
        Start(ratio);
        CheckPictures(drawings);
        if (ratio == 2.0)
            AimAtEdgePixels(drawings);
        Close();
    }
}

void Checker::Install() {
    Prefix = Work.filePath("prefix");
    InstallGame(Cmake, BuildDir, Prefix);
    Say("installed into " + Prefix);
}

void Checker::Start(qreal ratio) {
    Ratio = ratio;
    ParkPointer(X);
    QProcessEnvironment environment = GameEnvironment();
    environment.insert("XDG_DATA_HOME", Work.filePath("data"));
    environment.insert("HOME", Work.filePath("home"));
    if (ratio != 1)
        environment.insert("QT_SCALE_FACTOR", QString::number(ratio));
    Game.setProcessEnvironment(environment);
    Game.setProcessChannelMode(QProcess::MergedChannels);
    Game.setWorkingDirectory(Work.path());
    Game.start(Prefix + "/bin/tarvelo", {});
    if (!Game.waitForStarted(10000))
        throw Failure("cannot start the launcher: " + Game.errorString());
    Window = WaitForTopLevel(X, Game, 20, "the window to appear");
    WindowArea = X.Geometry(Window);
    Say(QString("scale %1: window %2x%3 device pixels")
            .arg(ratio)
            .arg(WindowArea.width())
            .arg(WindowArea.height()));
}

void Checker::Close() {
    X.RequestClose(Window);
    if (!Game.waitForFinished(10000) || Game.exitCode() != 0)
        throw Failure("the game did not end cleanly after WM_DELETE_WINDOW");
}

QImage Checker::GrabWindow(const QString& label) {
    QImage grab = X.Grab(X.Geometry(Window));
    Grabs[QString("scale%1-%2").arg(Ratio).arg(label)] = grab;
    return grab;
}

int Checker::TileAt(Drawings& drawings, const Client& client, const QRect& logical) {
    const QRect device = DeviceArea(logical, Ratio);
    for (int k = 0; k < 7; ++k) {
        const QImage tile = drawings.At("kamene.bmp", device.size(),
                                        QRect(CellWidth * k, 0, CellWidth, CellHeight));
        if (client.Differences(tile, device.topLeft()) == 0)
            return k;
    }
    return -1;
}

int Checker::StoneSlot(Drawings& drawings, const Client& client) {
    int found = -1;
    for (int slot = 0; slot < 15; ++slot) {
        const TSlotPosition at = SlotPosition(slot);
        // The stone's own control: placed by the window at its device
        // position, its picture at its own device size.
        const QRect device = DeviceArea(QRect(at.Left, at.Top, CellWidth, CellHeight), Ratio);
        const QRect own = DeviceArea(QRect(0, 0, CellWidth, CellHeight), Ratio);
        for (int k = 0; k < 7 && found != slot; ++k) {
            const QImage tile = drawings.At("kamene.bmp", own.size(),
                                            QRect(CellWidth * k, 0, CellWidth, CellHeight));
            if (client.Differences(tile, device.topLeft()) == 0)
                found = found < 0 ? slot : -2;
        }
    }
    return found;
}

void Checker::CheckPictures(Drawings& drawings) {
    const QRect clientDevice = DeviceArea(QRect(QPoint(0, 0), ClientSize), Ratio);
    const QImage background = drawings.At("pozadie.png", clientDevice.size());
    // Rows between the panels and the board that only the background covers.
    const QRect band = DeviceArea(QRect(0, 40, ClientSize.width(), 26), Ratio);
    Poll<bool>(Game, 10, "the pictures at the screen's resolution", [&](QString& problem) {
        const QImage grab = GrabWindow("start");
        int top = -1;
        for (int y = 0; y + clientDevice.height() <= grab.height() && top < 0; ++y)
            if (Client{grab, QPoint(0, y)}.Differences(background, {}, band) == 0)
                top = y;
        if (top < 0) {
            problem = "the background at this resolution shows nowhere in the window";
            return std::optional<bool>();
        }
        const Client client{grab, QPoint(0, top)};
        ClientOrigin = client.Origin;
        // Every cell shows one of the seven tiles at this resolution.
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                if (TileAt(drawings, client,
                           QRect(BoardLeft + CellWidth * j, BoardTop + CellHeight * i, CellWidth,
                                 CellHeight)) < 0) {
                    problem = QString("cell (%1,%2) shows none of the tiles").arg(i).arg(j);
                    return std::optional<bool>();
                }
        // The background below the board, left and right of the clock.
        for (const QRect& logical : {QRect(0, 410, ClientSize.width(), 69), QRect(0, 365, 250, 45),
                                     QRect(382, 365, 258, 45), QRect(14, 46, 170, 18)}) {
            const QRect device = DeviceArea(logical, Ratio);
            if (const int differences = client.Differences(background, {}, device)) {
                problem = QString("%1 device pixels of the background differ at (%2,%3)")
                              .arg(differences)
                              .arg(logical.x())
                              .arg(logical.y());
                return std::optional<bool>();
            }
        }
        // The panels, where no label stands on them: left of the names, and
        // the rows above and below the labels. The on-move panel stands on
        // one side and the waiting one on the other.
        std::map<QString, bool> shows;
        for (const auto& [at, size, name] :
             {std::tuple{OnMovePanelLeft, OnMovePanelSize, "hracnarade.png"},
              std::tuple{WaitingPanelRight, WaitingPanelSize, "hraccakajuci.png"},
              std::tuple{OnMovePanelLeft, WaitingPanelSize, "hraccakajuci.png"},
              std::tuple{WaitingPanelRight, OnMovePanelSize, "hracnarade.png"}}) {
            const QRect panel = DeviceArea(QRect(at, size), Ratio);
            const QImage picture =
                drawings.At(name, DeviceArea(QRect(QPoint(0, 0), size), Ratio).size());
            int differences = 0;
            for (const QRect& part :
                 {QRect(0, 0, 11, 29), QRect(0, 0, size.width(), 2), QRect(0, 27, size.width(), 2)})
                differences +=
                    client.Differences(picture, panel.topLeft(), DeviceArea(part, Ratio));
            shows[QString(name) + (at == OnMovePanelLeft ? " left" : " right")] = differences == 0;
        }
        const bool leftOnMove = shows["hracnarade.png left"] && shows["hraccakajuci.png right"];
        const bool rightOnMove = shows["hraccakajuci.png left"] && shows["hracnarade.png right"];
        if (leftOnMove == rightOnMove) {
            problem = "the players' panels do not show at this resolution";
            return std::optional<bool>();
        }
        // The arrow of the player on move, pointing to that player's side.
        const QSize arrow = DeviceArea(QRect(0, 0, ArrowSide, ArrowSide), Ratio).size();
        const QPoint arrowAt =
            DeviceArea(QRect(leftOnMove ? RedArrowAt : BlueArrowAt, arrow), Ratio).topLeft();
        const QImage arrowPicture =
            drawings.At(leftOnMove ? "sipkacerveny.png" : "sipkamodry.png", arrow);
        if (client.Differences(arrowPicture, arrowAt) != 0) {
            problem = "the arrow of the player on move does not show at this resolution";
            return std::optional<bool>();
        }
        const int slot = StoneSlot(drawings, client);
        if (slot != WaitingSlot) {
            problem =
                QString("the waiting stone shows at slot %1, not %2").arg(slot).arg(WaitingSlot);
            return std::optional<bool>();
        }
        Say(QString("scale %1: board, background, panels (player %2 on move), arrow and waiting "
                    "stone show the %3 drawing%4")
                .arg(Ratio)
                .arg(leftOnMove ? 1 : 2)
                .arg(drawings.Scale == 1 ? QString("1x files'")
                                         : QString("%1x").arg(drawings.Scale))
                .arg(drawings.Scale != Ratio ? " drawn down" : ""));
        return std::optional<bool>(true);
    });
}

void Checker::AimAtEdgePixels(Drawings& drawings) {
    // Logical edge pixel, the slot it aims at (-1: none, the stone stays),
    // and what rounding the second physical pixel up would give instead.
    const struct {
        QPoint At;
        int Slot;
    } steps[] = {{{159, 304}, 1}, {{100, 127}, 4},  {{243, 470}, 5},
                 {{443, 200}, 9}, {{600, 245}, 12}, {{481, 67}, -1}};
    int slot = WaitingSlot;
    for (const auto& step : steps) {
        const QPoint device = WindowArea.topLeft() + ClientOrigin + 2 * step.At;
        // Both physical pixels of the logical pixel, the second last.
        X.MovePointer(device);
        X.MovePointer(device + QPoint(1, 1));
        const int expected = step.Slot < 0 ? slot : step.Slot;
        if (step.Slot < 0)
            QThread::msleep(500);
        Poll<bool>(Game, 5,
                   QString("pointer on device pixel (%1,%2) of the client area to aim at slot %3")
                       .arg(2 * step.At.x() + 1)
                       .arg(2 * step.At.y() + 1)
                       .arg(expected),
                   [&](QString& problem) {
                       const QImage grab = GrabWindow(QString("aim%1").arg(expected));
                       const int shown = StoneSlot(drawings, Client{grab, ClientOrigin});
                       if (shown == expected)
                           return std::optional<bool>(true);
                       problem = QString("the stone stands at slot %1").arg(shown);
                       return std::optional<bool>();
                   });
        Say(QString("scale 2: pointer on device pixel (%1,%2), in client pixel (%3,%4): slot %5")
                .arg(2 * step.At.x() + 1)
                .arg(2 * step.At.y() + 1)
                .arg(step.At.x())
                .arg(step.At.y())
                .arg(expected));
        slot = expected;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3 || arguments.size() > 4) {
        std::fprintf(stderr, "usage: screenratio_check <build dir> <source dir> [<cmake>]\n");
        return 2;
    }
    std::unique_ptr<Checker> checker;
    try {
        checker = std::make_unique<Checker>(QDir(arguments[1]).absolutePath(),
                                            QDir(arguments[2]).absolutePath(),
                                            arguments.size() == 4 ? arguments[3] : "cmake");
        checker->Run();
    } catch (const std::exception& error) {
        ReportFailure(error, checker ? &checker->Process() : nullptr,
                      checker ? checker->SaveGrabs() : QStringList());
        return 1;
    }
    Say("PASS");
    return 0;
}
