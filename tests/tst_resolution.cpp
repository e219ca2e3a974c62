#include "samplemoves.h"
#include "testsupport.h"

#include "toolkit/tlabel.h"

#include <QStringList>

namespace {
// Points both players hold before the resolution, so that a total that is
// replaced instead of raised shows.
constexpr int StartPoints1 = 40;
constexpr int StartPoints2 = 25;

} // namespace

// Finding, removing and scoring the runs of a move: which run goes first,
// its extent, the fall after it, the pauses that show it, and the points
// with their chain depth.
class TestResolution : public QObject {
    Q_OBJECT

private slots:
    // "stages" holds, for each run in the order of removal, the board with
    // the run's cells emptied and the board after the fall. Each run pauses
    // twice: first on the board as it was, then on the emptied cells, by
    // which time the fall has already been made in the board but not drawn.
    void resolution_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<bool>("playerOne");
        QTest::addColumn<QStringList>("stages");
        QTest::addColumn<int>("points1");
        QTest::addColumn<int>("points2");

        QTest::newRow("empty cells in a line are no run")
            << "...../...../12345/23451/34512" << true << QStringList{} << StartPoints1
            << StartPoints2;
        QTest::newRow("five of type 6 in a row")
            << "...../...../12345/23451/66666" << true
            << QStringList{"...../...../12345/23451/.....", "...../...../...../12345/23451"}
            << StartPoints1 + 450 << StartPoints2;
        QTest::newRow("four at columns 1 to 4")
            << "...../...../41536/15364/32222" << false
            << QStringList{"...../...../41536/15364/3....", "...../...../4..../11536/35364"}
            << StartPoints1 << StartPoints2 + 60;
        QTest::newRow("three not extended across a break")
            << "...../...../52634/36053/11141" << true
            << QStringList{"...../...../52634/36053/...41", "...../...../...34/52653/36041"}
            << StartPoints1 + 20 << StartPoints2;
        // The column run in rows 0 to 2 goes second and only empties its
        // cells; at chain depth 2 it earns 2 x 100.
        QTest::newRow("row 4 before column 0")
            << "51236/52361/56123/13652/01444" << true
            << QStringList{"51236/52361/56123/13652/01...", "51.../52236/56361/13123/01652",
                           ".1.../.2236/.6361/13123/01652", ".1.../.2236/.6361/13123/01652"}
            << StartPoints1 + 70 + 200 << StartPoints2;
        QTest::newRow("row 1 before row 3")
            << "12345/66602/23456/04333/45610" << false
            << QStringList{"12345/...02/23456/04333/45610", "...45/12302/23456/04333/45610",
                           "...45/12302/23456/04.../45610", "...../12.45/23302/04456/45610"}
            << StartPoints1 << StartPoints2 + 150 + 80;
        // Column 0 holds 2 2 2 in rows 2 to 4 too, sharing (4, 0) with the
        // row run; after the fall two of them are left, which is no run.
        QTest::newRow("shared stone, column broken")
            << "41356/35461/26134/23510/22245" << true
            << QStringList{"41356/35461/26134/23510/...45", "...56/41361/35434/26110/23545"}
            << StartPoints1 + 30 << StartPoints2;
        // Here column 0 holds four 2s: three still stand after the fall and
        // are removed at the next chain depth, the 4 above them falling by 3.
        QTest::newRow("shared stone, column still three")
            << "41356/25461/26134/23510/22245" << true
            << QStringList{"41356/25461/26134/23510/...45", "...56/41361/25434/26110/23545",
                           "...56/41361/.5434/.6110/.3545", "...56/.1361/.5434/.6110/43545"}
            << StartPoints1 + 30 + 60 << StartPoints2;
        QTest::newRow("row 0 only empties")
            << "333../124.5/56120/04261/21534" << false
            << QStringList{"...../124.5/56120/04261/21534", "...../124.5/56120/04261/21534"}
            << StartPoints1 << StartPoints2 + 40;
        QTest::newRow("column rows 2 to 4 under two stones")
            << "15234/26345/30456/40561/50612" << true
            << QStringList{"15234/26345/3.456/4.561/5.612", "1.234/2.345/3.456/45561/56612"}
            << StartPoints1 + 10 << StartPoints2;
        QTest::newRow("column of four falls the stone by 4")
            << "12340/23561/34502/46513/01524" << false
            << QStringList{"12340/23.61/34.02/46.13/01.24", "12.40/23.61/34.02/46.13/01324"}
            << StartPoints1 << StartPoints2 + 200;
        QTest::newRow("full column of type 4")
            << "12354/23564/35604/56014/60124" << true
            << QStringList{"1235./2356./3560./5601./6012.", "1235./2356./3560./5601./6012."}
            << StartPoints1 + 210 << StartPoints2;
        QTest::newRow("three runs of type 0")
            << "...../1.2.3/01020/03040/05060" << false
            << QStringList{"...../1.2.3/.1020/.3040/.5060", "...../..2.3/.1020/.3040/15060",
                           "...../..2.3/.1.20/.3.40/15.60", "...../....3/.1.20/.3.40/15260",
                           "...../....3/.1.2./.3.4./1526.", "...../...../.1.2./.3.4./15263"}
            << StartPoints1 << StartPoints2 + 10 + 20 + 30;
        // The 3 3 of row 3 fall beside the 3 of row 4 and make a run that the
        // player on move scores at chain depth 2, whoever that is.
        const QStringList fallingRun = {
            "...../...../256../63352/...34", "...../...../...../25652/63334",
            "...../...../...../25652/6...4", "...../...../...../2...2/65654"};
        QTest::newRow("run made by the fall, player 1")
            << "...../...../256../63352/11134" << true << fallingRun << StartPoints1 + 20 + 80
            << StartPoints2;
        QTest::newRow("run made by the fall, player 2")
            << "...../...../256../63352/11134" << false << fallingRun << StartPoints1
            << StartPoints2 + 20 + 80;
        // Not a settled board: the empty cells above the run move down with
        // the stones instead of being closed up.
        QTest::newRow("row run shifts empty cells too")
            << "3..../...../2..../.4.../11156" << true
            << QStringList{"3..../...../2..../.4.../...56", "...../3..../...../2..../.4.56"}
            << StartPoints1 + 20 << StartPoints2;
    }
    void resolution() {
        QFETCH(QString, board);
        QFETCH(bool, playerOne);
        QFETCH(QStringList, stages);
        QFETCH(int, points1);
        QFETCH(int, points2);
        TGameDir dir;
        TForms forms;
        const QString start = Canonical(board);
        THraTestAccess::SetBoard(*HRA1, ParseBoard(start.toStdString()));
        THraTestAccess::SetPlayerOneOnMove(*HRA1, playerOne);
        THraTestAccess::SetPoints(*HRA1, StartPoints1, StartPoints2);
        SetCaption(Form1->Label1, QString::number(StartPoints1));
        SetCaption(Form1->Label2, QString::number(StartPoints2));
        HRA1->VYKRESLIPOLE();
        QStringList held;
        QList<QStringList> totals; // the texts of both point labels at each pause
        struct TEndless {};
        forms.OnPause = [&](int) {
            held << BoardText(THraTestAccess::Board(*HRA1));
            totals << QStringList{Form1->Label1->text(), Form1->Label2->text()};
            // A move removes at most eight runs, two pauses each: a resolution
            // that goes on is stopped here instead of hanging the test.
            if (held.size() > 16)
                throw TEndless{};
        };

        try {
            HRA1->NAJDI_NTICE(0);
        } catch (const TEndless&) {
            QFAIL(qPrintable("the resolution did not end; pauses: " + held.join(", ")));
        }

        QStringList expectedPauses;
        QString shown = start;
        for (qsizetype k = 0; k + 1 < stages.size(); k += 2) {
            const QString emptied = Canonical(stages[k]);
            const QString fallen = Canonical(stages[k + 1]);
            expectedPauses << QString("%1 drawn %2").arg(shown, shown);
            expectedPauses << QString("%1 drawn %2").arg(fallen, emptied);
            shown = fallen;
        }
        QStringList pauses;
        for (std::size_t n = 0; n < forms.Pauses.Screens.size(); ++n)
            pauses << QString("%1 drawn %2")
                          .arg(held.value(qsizetype(n)), DrawnBoard(forms.Pauses.Screens[n]));
        QCOMPARE(pauses, expectedPauses);
        QCOMPARE(forms.Pauses.Milliseconds, std::vector<int>(stages.size(), 400));
        QCOMPARE(BoardText(THraTestAccess::Board(*HRA1)), shown);
        QCOMPARE(DrawnBoard(Form1->Image1->Canvas().Image()), shown);
        QCOMPARE(THraTestAccess::Points1(*HRA1), points1);
        QCOMPARE(THraTestAccess::Points2(*HRA1), points2);
        QCOMPARE(Form1->Label1->text(), QString::number(points1));
        QCOMPARE(Form1->Label2->text(), QString::number(points2));
        QCOMPARE(THraTestAccess::PlayerOneOnMove(*HRA1), playerOne);

        // The pauses showed the points as they stood: the first pause the
        // totals before the move, the last one the totals after its last run.
        if (stages.isEmpty())
            return;
        QCOMPARE(totals.first(),
                 (QStringList{QString::number(StartPoints1), QString::number(StartPoints2)}));
        QCOMPARE(totals.last(), (QStringList{QString::number(points1), QString::number(points2)}));
        const QRect panels[] = {QRect(8, 8, 171, 29), QRect(464, 8, 172, 29)};
        for (qsizetype n = 0; n < totals.size(); ++n) {
            SetCaption(Form1->Label1, totals[n][0]);
            SetCaption(Form1->Label2, totals[n][1]);
            Form1->repaint();
            const QImage now = ShownWindow();
            for (const QRect& panel : panels)
                QVERIFY2(
                    forms.Pauses.Screens[std::size_t(n)].copy(panel) == now.copy(panel),
                    qPrintable(QString("pause %1 showing %2").arg(n).arg(totals[n].join(':'))));
        }
    }

    // The rules' sample moves played by the game object, a step a tick as
    // the move cycle plays them: the same board after the insertion, and the
    // same board and points after the runs.
    void sampleMovesThroughTheGame() {
        TGameDir dir;
        TForms forms;
        QStringList wrong;
        for (const TSampleMove& m : SampleMoves) {
            const QString name =
                QString("%1, slot %2, stone %3").arg(m.Before).arg(m.Slot).arg(m.Stone);
            THraTestAccess::SetBoard(*HRA1, ParseBoard(m.Before));
            THraTestAccess::SetStoneType(*HRA1, m.Stone);
            THraTestAccess::SetPoints(*HRA1, 0, 0);
            HRA1->AimAt(m.Slot);
            HRA1->CLICK();
            while (HRA1->KROK <= 3)
                HRA1->PUSHKAMEN();
            const QString inserted = BoardText(THraTestAccess::Board(*HRA1));
            if (inserted != Canonical(m.Inserted))
                wrong << name + ": inserted " + inserted;
            HRA1->NAJDI_NTICE(0);
            const QString resolved = BoardText(THraTestAccess::Board(*HRA1));
            const int points = THraTestAccess::Points1(*HRA1) + THraTestAccess::Points2(*HRA1);
            if (resolved != Canonical(m.Resolved) || points != m.Points)
                wrong << QString("%1: resolved %2 for %3").arg(name, resolved).arg(points);
            HRA1->KROK = 0;
            forms.Pauses = {};
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
    }
};

TARVELO_TEST_MAIN(TestResolution)
#include "tst_resolution.moc"
