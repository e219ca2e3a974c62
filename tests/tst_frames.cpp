// What reaches the screen at each pause of a move: the window as it stands,
// the board image with every control over it. A pause paints only the parts
// that changed since the last frame, so these tests compare the window on
// screen (the platform's copy of it) with the window drawn afresh.
#include "testsupport.h"

#include <QScreen>
#include <QWindow>

namespace {

// What the platform shows of the main window.
QImage OnScreen() {
    return Form1->screen()
        ->grabWindow(Form1->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The main window drawn from scratch in its present state.
QImage AsItStands() {
    return Form1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Where two pictures of the window differ, for the failure message.
QString Difference(const QImage& shown, const QImage& expected) {
    if (shown.size() != expected.size())
        return QString("sizes %1x%2 and %3x%4")
            .arg(shown.width())
            .arg(shown.height())
            .arg(expected.width())
            .arg(expected.height());
    QRect differs;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y))
                differs |= QRect(x, y, 1, 1);
    return differs.isNull() ? QString("none")
                            : QString("pixels differ within %1,%2 %3x%4")
                                  .arg(differs.x())
                                  .arg(differs.y())
                                  .arg(differs.width())
                                  .arg(differs.height());
}

} // namespace

class TestFrames : public QObject {
    Q_OBJECT

private slots:
    void eachPauseShowsTheWindowAsItStands_data();
    void eachPauseShowsTheWindowAsItStands();
    void aNewGameIsShownWhole();
};

void TestFrames::eachPauseShowsTheWindowAsItStands_data() {
    QTest::addColumn<QString>("board");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("stone");
    QTest::addColumn<int>("pauses");

    // A drop into a full column sets off four runs one from the fall of the
    // other: cells, points and the hidden waiting stone change between pauses.
    QTest::newRow("chain of four runs") << "52036/21612/56500/34131/11030" << 7 << 1 << 8;
    // The pushed stone is shown over the gap, then falls.
    QTest::newRow("push with a fall") << "...../...../3...0/25.13/40.62" << 1 << 6 << 1;
    // The stone pushed out of a full row stands in the waiting-stone image
    // at the other end of the row; the runs it makes vanish.
    QTest::newRow("full row, runs") << "...../...../31244/35126/02651" << 12 << 4 << 2;
}

void TestFrames::eachPauseShowsTheWindowAsItStands() {
    QFETCH(QString, board);
    QFETCH(int, slot);
    QFETCH(int, stone);
    QFETCH(int, pauses);

    TGameDir dir;
    TForms forms;
    if (Form1->devicePixelRatioF() != 1)
        TARVELO_SKIP("the offscreen platform grabs a window at one pixel per pixel only");
    THra& game = *HRA1;
    THraTestAccess::SetBoard(game, ParseBoard(board.toStdString()));
    THraTestAccess::SetStoneType(game, stone);
    game.VYKRESLIPOLE();
    game.NASTAVKAMEN(slot);
    QCoreApplication::processEvents();
    QCOMPARE(Difference(OnScreen(), AsItStands()), QString("none"));

    QStringList seen;
    forms.OnPause = [&](int) {
        seen << QString("pause %1: %2")
                    .arg(seen.size() + 1)
                    .arg(Difference(OnScreen(), AsItStands()));
    };
    Form1->Image1Click();
    // Each tick returns to the event loop, which shows what it drew.
    while (Form1->Timer1->Enabled()) {
        Form1->Timer1Timer();
        QCoreApplication::processEvents();
        QCOMPARE(Difference(OnScreen(), AsItStands()), QString("none"));
    }
    QCOMPARE(seen.size(), pauses);
    for (const QString& pause : seen)
        QVERIFY2(pause.endsWith(": none"), qPrintable(pause));
}

void TestFrames::aNewGameIsShownWhole() {
    TGameDir dir;
    TForms forms;
    if (Form1->devicePixelRatioF() != 1)
        TARVELO_SKIP("the offscreen platform grabs a window at one pixel per pixel only");
    // The first drawing of a new game covers the previous game's board, even
    // where cells happen to hold the same stones.
    THraTestAccess::SetBoard(*HRA1, ParseBoard("...../...../...../...../....."));
    HRA1->VYKRESLIPOLE();
    QCoreApplication::processEvents();
    Form1->Novahra();
    QCoreApplication::processEvents();
    QCOMPARE(Difference(OnScreen(), AsItStands()), QString("none"));
    // So does a drawing after someone else drew on the board image.
    Form1->Image1->Canvas().FillRect(QRect(0, 0, 640, 479));
    HRA1->VYKRESLIPOLE();
    forms.OnPause = [](int) {};
    HRA1->WAIT(0);
    QCOMPARE(Difference(OnScreen(), AsItStands()), QString("none"));
}

TARVELO_TEST_MAIN(TestFrames)

#include "tst_frames.moc"
