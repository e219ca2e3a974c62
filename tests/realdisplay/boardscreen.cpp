/*
 * Recognises what the game shows by exact pixel comparison with its own pictures, and waits until
 * a grab can be relied on. TPictures loads the pictures once; Read then turns a grab of the client
 * area into a TScene, or gives a reason why it cannot. WaitForClientArea finds where the client
 * area begins in a window grab, and WaitForScene repeats Read until two successive scenes agree
 * and the caller accepts them. Waits that run out of time end in a Failure.
 */
#include "boardscreen.h"

#include "checker.h"
#include "rules/boardgeometry.h"
#include "xdisplay.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

QString Describe(const TScene& scene) {
    return QString("board %1, waiting stone %2 at slot %3, %4")
        .arg(BoardText(scene.Board))
        .arg(scene.Stone)
        .arg(scene.StoneSlot)
        .arg(scene.Over              ? "the match over"
             : scene.PlayerOneOnMove ? "player 1 on move"
                                     : "player 2 on move");
}

TPictures::TPictures(const QString& assets) {
    Background = Load(assets + "/pozadie.png");
    const QImage strip = Load(assets + "/kamene.bmp");
    // The strip holds the seven tiles side by side, so type 3 starts at x = 3 * CellWidth.
    for (int k = 0; k < 7; ++k)
        Tiles[k] = strip.copy(k * CellWidth, 0, CellWidth, CellHeight);
    RedArrow = Load(assets + "/sipkacerveny.png");
    BlueArrow = Load(assets + "/sipkamodry.png");
    Pause = Load(assets + "/pauza.bmp");
}

// The background is compared at the same position, since its pixels may differ from place to
// place. A partly drawn or covered cell matches nothing and gives -1.
int TPictures::CellAt(const QImage& client, QPoint at) const {
    const QImage shown = client.copy(QRect(at, QSize(CellWidth, CellHeight)));
    for (int k = 0; k < 7; ++k)
        if (shown == Tiles[k])
            return k;
    return shown == Background.copy(QRect(at, shown.size())) ? EmptyCell : -1;
}

// `problem` is written only when nothing is returned; on success it keeps its earlier text.
std::optional<TScene> TPictures::Read(const QImage& client, QString& problem) const {
    TScene scene;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // i is the row and j the column: cell (2,3) lies three widths right and two heights
            // down.
            const int cell =
                CellAt(client, QPoint(BoardLeft + CellWidth * j, BoardTop + CellHeight * i));
            if (cell < 0) {
                problem =
                    QString("cell (%1,%2) shows neither a tile nor the background").arg(i).arg(j);
                return std::nullopt;
            }
            scene.Board[i][j] = cell;
        }
    for (int slot = 0; slot < 15; ++slot) {
        const TSlotPosition at = SlotPosition(slot);
        const int cell = CellAt(client, QPoint(at.Left, at.Top));
        // Unlike on the board, -1 is passed over here, so a scene may come back with StoneSlot
        // still -1.
        if (cell >= 0 && cell != EmptyCell) {
            if (scene.StoneSlot >= 0) {
                problem = QString("stones at slots %1 and %2").arg(scene.StoneSlot).arg(slot);
                return std::nullopt;
            }
            scene.StoneSlot = slot;
            scene.Stone = cell;
        }
    }
    const bool red = client.copy(QRect(RedArrowAt, RedArrow.size())) == RedArrow;
    const bool blue = client.copy(QRect(BlueArrowAt, BlueArrow.size())) == BlueArrow;
    const auto background = [&](QPoint at, QSize size) {
        return client.copy(QRect(at, size)) == Background.copy(QRect(at, size));
    };
    // Missing arrows alone do not prove the end: something drawn over their places must not count
    // as a finished match.
    if (!red && !blue && background(RedArrowAt, RedArrow.size()) &&
        background(BlueArrowAt, BlueArrow.size())) {
        scene.Over = true;
        return scene;
    }
    if (red == blue) {
        problem = red ? "both arrows stand" : "no arrow stands";
        return std::nullopt;
    }
    scene.PlayerOneOnMove = red;
    return scene;
}

// The first matching row wins. The last row tried still leaves room for 479 rows: a grab 505 high
// is searched from 0 to 26, a shorter one than 479 not at all.
int TPictures::FindClientTop(const QImage& grab) const {
    // The band as a game shows it, or paused.
    const QRect band(0, 40, 80, 26);
    const QImage expected = Background.copy(band);
    const QImage paused = Pause.copy(band);
    for (int top = 0; top + ClientSize.height() <= grab.height(); ++top) {
        const QImage shown = grab.copy(band.translated(0, top));
        if (shown == expected || shown == paused)
            return top;
    }
    return -1;
}

QImage TPictures::Load(const QString& path) {
    QImage image(path);
    if (image.isNull())
        throw Failure("cannot read the picture " + path);
    // QImage counts images of different formats as unequal, so all pictures get one format, which
    // the grabs must share.
    return image.convertToFormat(QImage::Format_RGB32);
}

TScene WaitForScene(const TPictures& pictures, const std::function<QImage()>& grabClient,
                    const QProcess& game, int seconds, const QString& what,
                    const std::function<bool(const TScene&, QString&)>& accept) {
    QDeadlineTimer deadline(seconds * 1000);
    QString problem = "nothing seen yet";
    QString lastSeen = "none";
    std::optional<TScene> previous;
    for (;;) {
        std::optional<TScene> scene = pictures.Read(grabClient(), problem);
        // An unreadable grab also replaces `previous`: after A, unreadable, A, one more A is
        // needed before `accept` is asked.
        if (scene && previous && *scene == *previous) {
            if (accept(*scene, problem))
                return *scene;
            lastSeen = Describe(*scene);
        }
        previous = scene;
        // Checked after the grab, so even an expired wait has looked once.
        if (deadline.hasExpired())
            throw Failure(QString("%1: not within %2 s: %3; the last scene seen: %4")
                              .arg(what)
                              .arg(seconds)
                              .arg(problem, lastSeen));
        if (game.state() == QProcess::NotRunning)
            throw Failure(what + ": the game ended meanwhile");
        QThread::msleep(20);
    }
}

int WaitForClientArea(XDisplay& x, const TPictures& pictures, const QRect& area, QImage& last,
                      const QDeadlineTimer& deadline) {
    for (;;) {
        last = x.Grab(area);
        const int top = pictures.FindClientTop(last);
        // The area must also reach the grab's last row: in a grab 505 high only top 26 will do.
        if (top >= 0 && last.height() - top == ClientSize.height())
            return top;
        if (deadline.hasExpired())
            throw Failure("the window shows no client area of 640 by 479");
        QThread::msleep(50);
    }
}
