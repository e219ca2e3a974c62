#include "testsupport.h"

#include "toolkit/tlabel.h"

#include <QStringList>

namespace {
// What each player's feedback shows: its text, or "-" for none.
QStringList FeedbackShown() {
    QStringList shown;
    for (const bool first : {true, false}) {
        const QLabel* gained = Form1->Feedback->Gained(first);
        shown << (gained->isVisible() && !gained->text().isEmpty() ? gained->text() : QString("-"));
    }
    return shown;
}

QString Report(const TBodovanie& run) {
    return QString("%1 x%2 by %3 -> %4:%5")
        .arg(run.BODY)
        .arg(run.CISNTICE)
        .arg(run.PRVY ? 1 : 2)
        .arg(run.BODY1)
        .arg(run.BODY2);
}

// Whether the feedback's text stands on the screen: some pixel of its place
// is the feedback's own gold.
bool GoldIn(const QImage& screen, const QRect& place) {
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 180 && c.blue() < 170 && c.blue() > 100)
                return true;
        }
    return false;
}
} // namespace

// The points of each run beside its scorer's total, and the game's report of
// each run that they are shown from.
class TestFeedback : public QObject {
    Q_OBJECT

private slots:
    void texts() {
        QCOMPARE(TScoreFeedback::Text(20, 1), QString("+20"));
        QCOMPARE(TScoreFeedback::Text(80, 2), QString("+80 ×2"));
        QCOMPARE(TScoreFeedback::Text(3600, 8), QString("+3600 ×8"));
    }

    // For each run: the game's report, then at each pause both feedbacks.
    // The first pause of a run still shows the run before it (or nothing),
    // the second, with the run's cells emptied, the run itself.
    void eachRun_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<bool>("playerOne");
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("atPauses");

        QTest::newRow("one run, player 1")
            << "...../...../12345/23451/66666" << true << QStringList{"450 x1 by 1 -> 490:25"}
            << QStringList{"- -", "+450 -"};
        QTest::newRow("row 4 before column 0, player 1")
            << "51236/52361/56123/13652/01444" << true
            << QStringList{"70 x1 by 1 -> 110:25", "200 x2 by 1 -> 310:25"}
            << QStringList{"- -", "+70 -", "+70 -", "+200 ×2 -"};
        QTest::newRow("three runs of type 0, player 2")
            << "...../1.2.3/01020/03040/05060" << false
            << QStringList{"10 x1 by 2 -> 40:35", "20 x2 by 2 -> 40:55", "30 x3 by 2 -> 40:85"}
            << QStringList{"- -", "- +10", "- +10", "- +20 ×2", "- +20 ×2", "- +30 ×3"};
        QTest::newRow("no run") << "...../...../12345/23451/34512" << true << QStringList{}
                                << QStringList{};
    }
    void eachRun() {
        QFETCH(QString, board);
        QFETCH(bool, playerOne);
        QFETCH(QStringList, reports);
        QFETCH(QStringList, atPauses);
        TGameDir dir;
        TForms forms;
        THraTestAccess::SetBoard(*HRA1, ParseBoard(board.toStdString()));
        THraTestAccess::SetPlayerOneOnMove(*HRA1, playerOne);
        THraTestAccess::SetPoints(*HRA1, 40, 25);
        HRA1->VYKRESLIPOLE();
        QStringList reported;
        connect(Form1, &TForm1::RunScored, this,
                [&](const TBodovanie& run) { reported << Report(run); });
        QStringList shown;
        std::vector<QRect> places;
        forms.OnPause = [&](int) {
            ShownWindow().save(QString("/tmp/i20a/pause%1.png").arg(shown.size()));
            shown << FeedbackShown().join(' ');
            const QLabel* gained = Form1->Feedback->Gained(playerOne);
            places.push_back(gained->text().isEmpty() ? QRect() : gained->geometry());
        };
        HRA1->NAJDI_NTICE(0);
        QCOMPARE(reported, reports);
        QCOMPARE(shown, atPauses);
        // What the pause showed reached the screen.
        for (std::size_t n = 0; n < places.size(); ++n)
            if (!places[n].isNull())
                QVERIFY2(GoldIn(forms.Pauses.Screens[n], places[n]), qPrintable(shown[n]));
        // The last run stays shown once the move is over.
        if (!atPauses.isEmpty())
            QCOMPARE(FeedbackShown().join(' '), atPauses.last());
    }

    // Below its player's panel on plain ground, player 1's under the total;
    // under the pause picture, and the pointer goes through it to the board.
    void placeAndStacking_data() {
        QTest::addColumn<bool>("playerOne");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("depth");
        QTest::newRow("player 1") << true << 20 << 1;
        QTest::newRow("player 1, the longest") << true << 3600 << 8;
        QTest::newRow("player 2") << false << 20 << 1;
        QTest::newRow("player 2, the longest") << false << 3600 << 8;
    }
    void placeAndStacking() {
        QFETCH(bool, playerOne);
        QFETCH(int, points);
        QFETCH(int, depth);
        TGameDir dir;
        TForms forms;
        SetCaption(Form1->Label1, "12340");
        SetCaption(Form1->Label2, "12340");
        emit Form1->RunScored({points, depth, playerOne, 12340, 12340});
        const QLabel* gained = Form1->Feedback->Gained(playerOne);
        QCOMPARE(FeedbackShown()[playerOne ? 0 : 1], TScoreFeedback::Text(points, depth));
        QCOMPARE(FeedbackShown()[playerOne ? 1 : 0], QString("-"));
        const QRect at = gained->geometry();
        if (playerOne)
            QCOMPARE(at.left(), Form1->Label1->x());
        QVERIFY(at.top() > Form1->Image3->geometry().bottom());
        // Nothing of the background's frames lies under it.
        const QImage ground(dir.File("pozadie.png"));
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                QVERIFY2(qGray(ground.pixel(x, y)) < 40,
                         qPrintable(QString("(%1, %2) in %3").arg(x).arg(y).arg(at.width())));
        // Nor the waiting stone, at any top slot.
        for (int slot = 5; slot < 10; ++slot)
            QVERIFY(!at.intersects(QRect(QPoint(SlotPosition(slot).Left, SlotPosition(slot).Top),
                                         QSize(CellWidth, CellHeight))));
        QWidget* area = Form1->centralWidget();
        QVERIFY(area->children().indexOf(gained) < area->children().indexOf(Form1->Image6));
        QCOMPARE(area->childAt(at.center()), static_cast<QWidget*>(Form1->Image1));
        Form1->repaint();
        QVERIFY(GoldIn(ShownWindow(), at));
        // The pause picture covers it.
        Form1->Image6->show();
        Form1->repaint();
        QVERIFY(!GoldIn(ShownWindow(), at));
    }

    // Shown from the removal on, after the turn change, until the next move
    // begins: a click, the move clock running out, or a new game.
    void untilTheNextMove() {
        TGameDir dir;
        TForms forms;
        const auto scoreOneMove = [](bool playerOne) {
            THraTestAccess::SetPlayerOneOnMove(*HRA1, playerOne);
            // Column 0 holds 1 1 at the bottom: a dropped 1 makes three.
            THraTestAccess::SetBoard(*HRA1, ParseBoard("...../...../...../1..../1...."));
            THraTestAccess::SetStoneType(*HRA1, 1);
            MoveTo(200, 200);
            ClickAt(200, 200);
            TickUntilMoveEnds();
        };
        scoreOneMove(true);
        QCOMPARE(FeedbackShown(), (QStringList{"+20", "-"}));
        QVERIFY(!THraTestAccess::PlayerOneOnMove(*HRA1));
        MoveTo(50, 280); // aiming changes nothing
        QCOMPARE(FeedbackShown(), (QStringList{"+20", "-"}));
        Form1->FormKeyUp(Qt::Key_P); // nor does the pause
        Form1->FormKeyUp(Qt::Key_P);
        QCOMPARE(FeedbackShown(), (QStringList{"+20", "-"}));
        ClickAt(50, 280);
        QCOMPARE(FeedbackShown(), (QStringList{"-", "-"}));
        TickUntilMoveEnds();

        scoreOneMove(false);
        QCOMPARE(FeedbackShown(), (QStringList{"-", "+20"}));
        Form1->Timer2->Tag = 1;
        Form1->Timer2Timer(); // the clock makes the move
        QCOMPARE(FeedbackShown(), (QStringList{"-", "-"}));
        TickUntilMoveEnds();

        scoreOneMove(true);
        QCOMPARE(FeedbackShown(), (QStringList{"+20", "-"}));
        Form1->MenuItem3Click();
        QCOMPARE(FeedbackShown(), (QStringList{"-", "-"}));
        // The new game reports to the same signal.
        int reports = 0;
        connect(Form1, &TForm1::RunScored, this, [&](const TBodovanie&) { ++reports; });
        scoreOneMove(false);
        QCOMPARE(reports, 1);
        QCOMPARE(FeedbackShown(), (QStringList{"-", "+20"}));
    }
};

TARVELO_TEST_MAIN(TestFeedback)
#include "tst_feedback.moc"
