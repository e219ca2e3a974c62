// Opens the program's three windows on a real X server, as the program and
// its menu open them, and reads from the X server where their outer frames
// stand: with or without a window manager, at any scale.
//
// Usage: placement_check stored|inside
//   stored: every frame's top-left corner is at the window's stored position
//           (times the scale);
//   inside: every frame lies wholly on the screen, and a window that had to
//           move stands at the screen's edge, moved no further than needed.
// $DISPLAY names the X server; QT_QPA_PLATFORM=xcb; QT_SCALE_FACTOR may be
// set. With a window manager on the server, the frames are its frames.

#include "../testsupport.h"
#include "checker.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <vector>

namespace {

QString Describe(const QRect& r) {
    return QString("%1x%2 at (%3,%4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

struct Expected {
    QString Title;
    QPoint Stored;
};

// Waits, handling the program's events, until the window titled `title`
// shows and its frame has stood still for half a second; returns the frame.
QRect SettledFrame(XDisplay& x, const QString& title, bool framed) {
    QDeadlineTimer deadline(15000);
    QRect last;
    QElapsedTimer still;
    QString state = "no viewable window has that title";
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        const XDisplay::Window client = x.FindClient(title);
        if (client == 0)
            continue;
        const QRect frame = x.OuterFrame(client);
        if (framed && frame == x.Geometry(client)) {
            state = "the window manager has not framed it";
            continue;
        }
        if (frame != last) {
            last = frame;
            still.start();
            state = "its frame still moves";
        } else if (still.elapsed() >= 500) {
            return frame;
        }
    }
    throw Failure(QString("the window \"%1\": %2").arg(title, state));
}

void Check(const QString& expectation) {
    const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                             : 1.0;
    XDisplay x;
    const QRect screen(QPoint(0, 0), x.ScreenSize());
    // A window manager started beside the test may still be starting.
    bool managed = x.WindowManagerRunning();
    for (int i = 0; i < 50 && !managed && qEnvironmentVariableIsSet("TARVELO_EXPECT_WM"); ++i) {
        QThread::msleep(100);
        managed = x.WindowManagerRunning();
    }
    if (qEnvironmentVariableIsSet("TARVELO_EXPECT_WM") && !managed)
        throw Failure("no window manager runs on the X server");
    std::printf("X server %s: %dx%d, scale %g, %s\n", qPrintable(qEnvironmentVariable("DISPLAY")),
                screen.width(), screen.height(), scale,
                managed ? "under a window manager" : "no window manager");

    TGameDir dir;
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
    Form1->Windows = {Form2, Form3, Form3->Image1};
    if (!HRA1)
        throw Failure("the game could not be made");
    // As the program starts and as its menu opens the other two.
    Form1->show();
    SettledFrame(x, WindowTitle, managed);
    HRA1->NASTAVENIA();
    HRA1->HISTORIA();

    const std::vector<Expected> windows = {
        {WindowTitle, {581, 249}}, {"Nastavenia", {662, 175}}, {"Hist. zápasov", {722, 279}}};
    QStringList faults;
    for (const Expected& window : windows) {
        const QRect frame = SettledFrame(x, window.Title, managed);
        const QPoint stored(qRound(window.Stored.x() * scale), qRound(window.Stored.y() * scale));
        std::printf("%-14s frame %s, stored position (%d,%d)\n", qPrintable(window.Title),
                    qPrintable(Describe(frame)), stored.x(), stored.y());
        if (expectation == "stored") {
            if (frame.topLeft() != stored)
                faults << QString("%1: the frame's corner is at (%2,%3), not at (%4,%5)")
                              .arg(window.Title)
                              .arg(frame.x())
                              .arg(frame.y())
                              .arg(stored.x())
                              .arg(stored.y());
            continue;
        }
        if (!screen.contains(frame)) {
            faults << QString("%1: the frame %2 runs off the screen")
                          .arg(window.Title, Describe(frame));
            continue;
        }
        // A coordinate that moved puts the frame's far edge on the screen's,
        // give or take two logical pixels: the window manager's frame, in
        // device pixels, is known to Qt in logical ones, rounded.
        const int slack = static_cast<int>(2 * scale + 0.5);
        const auto atEdge = [slack](int far, int edge) { return std::abs(far - edge) <= slack; };
        if ((frame.x() != stored.x() && !atEdge(frame.right(), screen.right())) ||
            (frame.y() != stored.y() && !atEdge(frame.bottom(), screen.bottom())))
            faults << QString("%1: the frame %2 moved further than the screen needs")
                          .arg(window.Title, Describe(frame));
    }
    if (!faults.isEmpty())
        throw Failure(faults.join("\n"));
}

} // namespace

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2 || (arguments[1] != "stored" && arguments[1] != "inside")) {
        std::fprintf(stderr, "usage: placement_check stored|inside\n");
        return 2;
    }
    try {
        Check(arguments[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "FAIL: %s\n", error.what());
        return 1;
    }
    std::printf("PASS\n");
    return 0;
}
