#include "visibleskip.h"

#include "toolkit/random.h"
#include "toolkit/tpicture.h"
#include "toolkit/ttimer.h"

#include <QElapsedTimer>
#include <QTest>

// Small parts of the toolkit whose rule a caller relies on.
class TestToolkit : public QObject {
    Q_OBJECT

private slots:
    // Enabling an enabled timer changes nothing: its interval runs on. Were
    // it started again, enabling it more often than its interval would keep
    // it from ever ticking.
    void enablingAnEnabledTimerDoesNotRestartIt() {
        TTimer timer;
        timer.SetInterval(100);
        int ticks = 0;
        connect(&timer, &TTimer::OnTimer, [&] { ++ticks; });
        timer.SetEnabled(true);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000 && ticks < 2) {
            QTest::qWait(20);
            timer.SetEnabled(true);
        }
        QVERIFY(timer.Enabled());
        QVERIFY2(ticks >= 2, qPrintable(QString("%1 ticks").arg(ticks)));
        timer.SetEnabled(false);
        timer.SetEnabled(false);
        QVERIFY(!timer.Enabled());
    }

    // The pictures of a screen ratio: 1 up to 1, the whole number above
    // beyond it, at most 3; a ratio a hair above a whole number, as
    // arithmetic on ratios gives, is that number.
    // A generator restored from its state draws what it would have drawn
    // next; a state that is not one is refused and changes nothing.
    void randomStateRestores() {
        TRandom played;
        played.Seed(4000000000u);
        for (int k = 0; k < 1000; ++k)
            played.Next(k % 2 == 0 ? 7 : 2);
        const std::string state = played.State();
        TRandom resumed;
        QVERIFY(resumed.Restore(state));
        QCOMPARE(resumed.State(), state);
        for (int k = 0; k < 100; ++k)
            QCOMPARE(resumed.Next(7), played.Next(7));
        for (const char* bad : {"", "1", "1 2 3", "-1 2", "4294967296 0", "1 100000001", "1 x",
                                " 1 2", "99999999999999999999999 1"}) {
            TRandom untouched;
            untouched.Seed(5);
            QVERIFY2(!untouched.Restore(bad), bad);
            QCOMPARE(untouched.State(), std::string("5 0"));
        }
    }

    void scaleForRatio_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("scale");
        QTest::newRow("0.5") << 0.5 << 1;
        QTest::newRow("1") << 1.0 << 1;
        QTest::newRow("a hair above 1") << 1.0000001 << 1;
        QTest::newRow("1.25") << 1.25 << 2;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("2") << 2.0 << 2;
        QTest::newRow("a hair above 2") << 2.0000001 << 2;
        QTest::newRow("0.1 added twenty times") << [] {
            qreal ratio = 0;
            for (int n = 0; n < 20; ++n)
                ratio += 0.1;
            return ratio;
        }() << 2;
        QTest::newRow("2.01") << 2.01 << 3;
        QTest::newRow("3") << 3.0 << 3;
        QTest::newRow("a hair above 3") << 3.0000001 << 3;
        QTest::newRow("4") << 4.0 << 3;
    }
    void scaleForRatio() {
        QFETCH(qreal, ratio);
        QFETCH(int, scale);
        QCOMPARE(TPicture::ScaleFor(ratio), scale);
    }
};

TARVELO_GUILESS_TEST_MAIN(TestToolkit)
#include "tst_toolkit.moc"
