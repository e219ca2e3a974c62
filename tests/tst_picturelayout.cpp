#include "testsupport.h"

#include "layout.h"

// The picture generator draws for the game: the pictures leave room for the
// controls where the windows put them.
class TestPictureLayout : public QObject {
    Q_OBJECT

private slots:
    void controlsStandWhereThePicturesExpectThem() {
        TGameDir dir;
        TForms forms;
        QCOMPARE(Form1->Image1->size(), QSize(layout::windowWidth, layout::windowHeight));
        QCOMPARE(Form1->Image3->size(), layout::onMovePanelSize);
        QCOMPARE(Form1->Image4->size(), layout::waitingPanelSize);
        QCOMPARE(Form1->Image3->y(), layout::panelY);
        QCOMPARE(Form1->Image4->y(), layout::panelY);
        QCOMPARE(Form1->Image5->size(), QSize(layout::arrowSize, layout::arrowSize));
        QCOMPARE(Form1->Image5->y(), layout::arrowY);
        QCOMPARE(Form1->Label5->pos(), layout::clockPos);
        QCOMPARE(Form1->Label3->pos(), layout::name1Pos);
        QCOMPARE(Form1->Label1->pos(), layout::points1Pos);
        QCOMPARE(Form1->Label4->pos(), layout::name2Pos);
        QCOMPARE(Form1->Label2->pos(), layout::points2Pos);
        QCOMPARE(Form3->Image1->size(), layout::historySize);
        QCOMPARE(QImage(":/pauza.bmp").size(), layout::pauseSize);
    }

    // The panels and the arrow have no background of their own where their
    // pictures are transparent: every place the turn change puts them lies
    // on plain ground.
    void turnChangesKeepThePanelsAndTheArrowOnPlainGround() {
        TGameDir dir;
        TForms forms;
        const auto areas = layout::flatGroundAreas();
        const auto onPlainGround = [&](const QWidget* control) {
            for (const QRect& area : areas)
                if (area.contains(control->geometry()))
                    return true;
            return false;
        };
        for (int turn = 0; turn < 2; ++turn) {
            for (const QWidget* control :
                 {static_cast<QWidget*>(Form1->Image3), static_cast<QWidget*>(Form1->Image4),
                  static_cast<QWidget*>(Form1->Image5)})
                QVERIFY2(onPlainGround(control), qPrintable(control->objectName()));
            HRA1->NOVYTAH();
        }
        QVERIFY(onPlainGround(Form1->Label5));
    }
};

TARVELO_TEST_MAIN(TestPictureLayout)
#include "tst_picturelayout.moc"
