/*
 * Runs FitFrame over a table of stored positions, frame sizes and screen areas, and compares the
 * corner it returns with the expected one; each row stands alone.
 */
#include "toolkit/tform.h"

#include <QTest>

// Where a window's frame opens on a screen's available area.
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
};

// Only points, sizes and rectangles are used, so no application object is needed.
QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
