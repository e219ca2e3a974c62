#include "keeper/matchkeeper.h"
#include "testsupport.h"
#include "toolkit/tform.h"
#include "windows/replaywindow.h"
#include "windows/unit4.h"
#include "windows/unit5.h"
#include "windows/unit6.h"

#include <QAbstractButton>
#include <QCursor>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QWindow>

#include <cmath>

namespace {

// Set in the game that tst_placement starts on faked screens: the index of
// the screen to move the main window to before the other windows open.
constexpr char ScreenVariable[] = "TARVELO_PLACEMENT_MAIN_SCREEN";

// Where each window's frame is stored, as its form gives it.
struct TStoredPlace {
    const char* Name;
    QPoint At;
};
constexpr TStoredPlace Places[] = {{"main", {581, 249}},      {"settings", {662, 175}},
                                   {"history", {722, 279}},   {"rules", {560, 150}},
                                   {"about", {640, 300}},     {"replay", {420, 200}},
                                   {"statistics", {600, 200}}};

QPoint StoredPlace(const QString& name) {
    for (const TStoredPlace& place : Places)
        if (name == QLatin1String(place.Name))
            return place.At;
    return {};
}

// The stored place on `screen`, counted from its corner where it does not
// hold the place.
QPoint StoredOn(QPoint stored, const QScreen* screen) {
    if (screen->geometry().contains(stored))
        return stored;
    return stored - QGuiApplication::primaryScreen()->geometry().topLeft() +
           screen->geometry().topLeft();
}

QString Text(const QRect& rect) {
    return QString("%1x%2 at %3,%4")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

} // namespace

// The windows of a game started on faked screens of one size and scale:
// each lies wholly on the screen the main window is on, at its stored place
// where it fits there, else moved inside; every button of a window that fits
// is on the screen. Run only by TestPlacement::everyWindowOnTheScreen, in a
// process of its own for each screen.
class TestWindowsOnScreen : public QObject {
    Q_OBJECT

public:
    explicit TestWindowsOnScreen(QStringList tooLarge) : TooLarge(std::move(tooLarge)) {}

private slots:
    void everyWindowOnTheMainWindowsScreen() {
        TGameDir dir;
        TForms forms;
        const int index = qEnvironmentVariableIntValue(ScreenVariable);
        Screen = QGuiApplication::screens().value(index);
        QVERIFY(Screen);
        if (Form1->screen() != Screen) {
            Form1->move(Screen->availableGeometry().topLeft() + QPoint(20, 20));
            QTRY_COMPARE(Form1->screen(), Screen);
            Moved = true;
        }
        // The pointer over the main window, as a player's is.
        QCursor::setPos(Form1->geometry().center());
        Available = Screen->availableGeometry();
        CheckWindow("main", Form1);

        // The settings with the computer chosen, its levels among the
        // buttons that must be on the screen.
        Form1->MenuItem2->trigger();
        Form2->RadioButton13->setChecked(true);
        QVERIFY(Form2->RadioGroup3->isEnabled());
        QVERIFY(Form2->RadioButton11->isVisibleTo(Form2));
        CheckWindow("settings", Form2);
        Form2->close();
        Form1->MenuItem5->trigger();
        CheckWindow("history", Form3);
        Form3->close();
        Form1->MenuItem7->trigger();
        TForm4* rules = Form1->Form4.get();
        CheckWindow("rules", rules);
        // Lower than the screen: the text scrolls within the window.
        if (rules->height() < rules->maximumHeight()) {
            QVERIFY(rules->Memo1->verticalScrollBar()->maximum() > 0);
            QCOMPARE(rules->frameGeometry().height(), Available.height());
        }
        rules->close();
        Form1->MenuItem8->trigger();
        CheckWindow("about", Form1->Form5.get());
        Form1->Form5->close();
        // A replay, of the match on the board.
        TStoredMatch match;
        match.Start.Name1 = "Hráč1";
        match.Start.Name2 = "Hráč2";
        match.Start.Board = HRA1->PLOCHA();
        TReplayWindow replay(match, "zapas.tarvelo", Form1->Platform);
        replay.show();
        CheckWindow("replay", &replay);
        replay.close();
        {
            TMatchKeeper keeper(*Form1, MatchStoreFileName, [] { return -1; });
            keeper.RecordCurrentGame();
            Form1->MenuItem11->trigger();
            CheckWindow("statistics", keeper.Statistics());
            keeper.Close();
        }

        // The boxes: a message over the main window, as the winner's is, and
        // the error box, which has no parent.
        TModalCatcher catcher;
        QStringList boxes;
        catcher.OnBox = [&](QMessageBox* box) {
            boxes << Text(box->frameGeometry());
            const qreal ratio = box->devicePixelRatioF();
            const int slack = ratio == std::floor(ratio) ? 0 : 1;
            if (!Available.adjusted(-slack, -slack, slack, slack).contains(box->frameGeometry()))
                Failures << QString("box %1 not inside %2")
                                .arg(Text(box->frameGeometry()), Text(Available));
            return true;
        };
        ShowMessage(Form1, QString::fromUtf8("Vyhral Hráč1 !!!\n300 : 0"));
        Application->ShowError(QString::fromUtf8("Súbor sa nedá otvoriť. ").repeated(8));
        QCOMPARE(boxes.size(), 2);
        QVERIFY2(Failures.isEmpty(), qPrintable(Failures.join("; ")));
    }

private:
    void CheckWindow(const QString& name, QWidget* window) {
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        // At a fractional ratio the window's place in the game's pixels is
        // rounded from the screen's pixels.
        const qreal ratio = window->devicePixelRatioF();
        const int slack = ratio == std::floor(ratio) ? 0 : 1;
        const QRect area = Available.adjusted(-slack, -slack, slack, slack);
        const bool tooWide = frame.width() > Available.width();
        const bool tooTall = frame.height() > Available.height();
        if (TooLarge.contains(name) != (tooWide || tooTall)) {
            Failures << QString("%1 (%2) %3 %4")
                            .arg(name, Text(frame),
                                 tooWide || tooTall ? "larger than"
                                                    : "fits, though said not to fit, inside",
                                 Text(Available));
            return;
        }
        if (tooWide || tooTall) {
            // Larger than the screen: its corner, with the title bar, on the
            // screen's, and the other way inside.
            const QRect kept(tooWide ? Available.left() : frame.left(),
                             tooTall ? Available.top() : frame.top(), frame.width(),
                             frame.height());
            if (frame.topLeft() != kept.topLeft() ||
                (!tooWide && !(frame.left() >= area.left() && frame.right() <= area.right())))
                Failures << QString("%1 (%2) does not keep its corner on %3")
                                .arg(name, Text(frame), Text(Available));
            return;
        }
        if (!area.contains(frame)) {
            Failures << QString("%1 (%2) not inside %3").arg(name, Text(frame), Text(Available));
            return;
        }
        if (name != QLatin1String("main") || !Moved) {
            const QPoint expected =
                FitFrame(StoredOn(StoredPlace(name), Screen), frame.size(), Available);
            if ((frame.topLeft() - expected).manhattanLength() > 2 * slack)
                Failures << QString("%1 (%2) not at %3,%4")
                                .arg(name, Text(frame))
                                .arg(expected.x())
                                .arg(expected.y());
        }
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(window) &&
                !area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                Failures << QString("%1's button %2 off the screen").arg(name, button->text());
    }

    QStringList TooLarge;
    QScreen* Screen = nullptr;
    bool Moved = false; // the main window was moved to another screen
    QRect Available;
    QStringList Failures;
};

// Where a window's frame opens on a screen's available area, and every
// window of the game on screens of several sizes and scales.
class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void fitFrame_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        const QRect large(0, 0, 2560, 1600);
        const QRect small(0, 0, 800, 600);
        QTest::newRow("fits") << QPoint(581, 249) << QSize(640, 504) << large << QPoint(581, 249);
        // 160 + 640 = 800 and 96 + 504 = 600: touching both edges still counts as fitting.
        QTest::newRow("fits exactly")
            << QPoint(160, 96) << QSize(640, 504) << small << QPoint(160, 96);
        // Both axes move here: 800 - 232 = 568, and 600 - 449 = 151.
        QTest::newRow("past the right edge")
            << QPoint(662, 175) << QSize(232, 449) << small << QPoint(568, 151);
        QTest::newRow("past the bottom only")
            << QPoint(10, 300) << QSize(640, 504) << small << QPoint(10, 96);
        // 800 - 1280 is negative, so the area's top left corner wins and the excess hangs over
        // right and bottom.
        QTest::newRow("larger than the area")
            << QPoint(581, 249) << QSize(1280, 1008) << small << QPoint(0, 0);
        QTest::newRow("above a panel at the top")
            << QPoint(100, 10) << QSize(200, 200) << QRect(0, 32, 800, 568) << QPoint(100, 32);
        // Only x changes, up to the area's left edge at 1920.
        QTest::newRow("on a second screen") << QPoint(722, 279) << QSize(245, 269)
                                            << QRect(1920, 0, 1024, 768) << QPoint(1920, 279);
    }
    void fitFrame() {
        QFETCH(QPoint, stored);
        QFETCH(QSize, frame);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QCOMPARE(FitFrame(stored, frame, available), expected);
    }

    // Each row starts the game on faked screens (Qt's offscreen platform
    // with a configuration of screens in device pixels) at a scale: the
    // screens, the one the main window is moved to, and the windows larger
    // than that screen, which can only keep their corner on it.
    void everyWindowOnTheScreen_data() {
        QTest::addColumn<QString>("screens");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<int>("mainScreen");
        QTest::addColumn<QStringList>("tooLarge");
        const auto one = [](int width, int height) {
            return QString("[{\"name\": \"s\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2}]")
                .arg(width)
                .arg(height);
        };
        QTest::newRow("1024x768 at 1") << one(1024, 768) << "1" << 0 << QStringList();
        QTest::newRow("1366x768 at 1") << one(1366, 768) << "1" << 0 << QStringList();
        QTest::newRow("1920x1080 at 1") << one(1920, 1080) << "1" << 0 << QStringList();
        QTest::newRow("1920x1080 at 1.5") << one(1920, 1080) << "1.5" << 0 << QStringList();
        QTest::newRow("1600x900 at 1.5") << one(1600, 900) << "1.5" << 0 << QStringList();
        QTest::newRow("1920x1080 at 2") << one(1920, 1080) << "2" << 0 << QStringList();
        QTest::newRow("2560x1440 at 2") << one(2560, 1440) << "2" << 0 << QStringList();
        QTest::newRow("3840x2160 at 2") << one(3840, 2160) << "2" << 0 << QStringList();
        QTest::newRow("2880x1620 at 3") << one(2880, 1620) << "3" << 0 << QStringList();
        QTest::newRow("3840x2160 at 3") << one(3840, 2160) << "3" << 0 << QStringList();
        // 640x360 of the game's pixels: the main window (640x504 with its
        // menu bar), the settings and a replay are larger than that.
        QTest::newRow("1920x1080 at 3")
            << one(1920, 1080) << "3" << 0 << QStringList{"main", "settings", "replay"};
        // The main window moved to a second screen of another ratio: the
        // windows open on that one, counted from its corner.
        QTest::newRow("second screen at ratio 2")
            << QString("[{\"name\": \"a\", \"x\": 0, \"y\": 0, \"width\": 1920, \"height\": 1080},"
                       " {\"name\": \"b\", \"x\": 1920, \"y\": 0, \"width\": 1920, \"height\": "
                       "1080, \"dpr\": 2}]")
            << "1" << 1 << QStringList();
    }
    void everyWindowOnTheScreen() {
        QFETCH(QString, screens);
        QFETCH(QString, scale);
        QFETCH(int, mainScreen);
        QFETCH(QStringList, tooLarge);
        QTemporaryDir dir;
        QFile configuration(dir.filePath("screens.json"));
        QVERIFY(configuration.open(QIODevice::WriteOnly));
        configuration.write(QString("{\"screens\": %1}").arg(screens).toUtf8());
        configuration.close();
        QProcess game;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + configuration.fileName());
        environment.insert("QT_SCALE_FACTOR", scale);
        environment.insert(ScreenVariable, QString::number(mainScreen));
        environment.insert("TARVELO_PLACEMENT_TOO_LARGE", tooLarge.join(','));
        game.setProcessEnvironment(environment);
        game.setProcessChannelMode(QProcess::MergedChannels);
        game.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(game.waitForFinished(60000));
        // What failed, without the platform's warnings.
        QStringList failed;
        for (const QString& line : QString::fromUtf8(game.readAll()).split('\n'))
            if (line.startsWith("FAIL") || line.contains("Loc:") || line.contains("Actual") ||
                line.contains("Expected"))
                failed << line.trimmed();
        QVERIFY2(game.exitStatus() == QProcess::NormalExit && game.exitCode() == 0,
                 qPrintable(failed.join('\n')));
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.setApplicationName("Tarvelo");
    if (qEnvironmentVariableIsSet(ScreenVariable)) {
        TestWindowsOnScreen test(
            qEnvironmentVariable("TARVELO_PLACEMENT_TOO_LARGE").split(',', Qt::SkipEmptyParts));
        return QTest::qExec(&test, {argv[0]});
    }
    TestPlacement test;
    return TestExitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_placement.moc"
