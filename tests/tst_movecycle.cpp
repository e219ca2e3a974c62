#include "testsupport.h"

#include <QKeyEvent>

// The main window's handlers that run a move: aiming, the click, the ticks of
// the move cycle and the turn change after it.
class TestMoveCycle : public QObject {
    Q_OBJECT

private slots:
    void wholeMoveThroughTheWindow() {
        TGameDir dir;
        TForms forms;
        THraTestAccess::SetPlayerOneOnMove(*HRA1, true);
        // Row 3 from the left: the 6 pushes 1 2 into the gap, and the 2,
        // left over an empty cell, falls.
        THraTestAccess::SetBoard(*HRA1, ParseBoard("..... ..... 3...0 12.65 66.34"));
        THraTestAccess::SetStoneType(*HRA1, 6);
        MoveTo(50, 280);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 1);
        QCOMPARE(Form1->Image2->pos(), QPoint(94, 245));
        ClickAt(170, 280); // a dead strip: the stone stays aimed at slot 1
        QVERIFY(HRA1->KLIK);
        QVERIFY(Form1->Timer1->Enabled());
        const int ticks = TickUntilMoveEnds();
        QCOMPARE(ticks, 4);
        QCOMPARE(FormatBoard(THraTestAccess::Board(*HRA1)),
                 std::string("...../...../3...0/61.65/66234"));
        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(HRA1->KROK, 0);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
        QCOMPARE(Form1->Image2->pos(), QPoint(498, 304));
        QVERIFY(!Form1->Image2->isHidden());
        QVERIFY(!THraTestAccess::PlayerOneOnMove(*HRA1));
        QCOMPARE(Form1->Image5->x(), 340);
        QCOMPARE(Form1->Image3->x(), 464);
    }

    void moveWithARunScoresForThePlayerOnMove() {
        TGameDir dir;
        TForms forms;
        THraTestAccess::SetPlayerOneOnMove(*HRA1, false);
        // Drop a 4 into column 2 on top of 4 4: a vertical run of three.
        THraTestAccess::SetStoneType(*HRA1, 4);
        THraTestAccess::SetBoard(*HRA1, ParseBoard("..... ..... 01.23 12423 23456"));
        MoveTo(310, 300);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 7);
        ClickAt(293 + 25, 7 + 30);
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(TickUntilMoveEnds(), 3);
        QCOMPARE(FormatBoard(THraTestAccess::Board(*HRA1)),
                 std::string("...../...../01.23/12.23/23.56"));
        QCOMPARE(THraTestAccess::Points2(*HRA1), 70);
        QCOMPARE(Form1->Label2->text(), QString("70"));
        QCOMPARE(Form1->Label1->text(), QString("0"));
        QCOMPARE(forms.Pauses.Milliseconds, (std::vector<int>{400, 400}));
        QVERIFY(THraTestAccess::PlayerOneOnMove(*HRA1));
        QCOMPARE(Form1->Image5->x(), 264);
    }

    void timerDrivesTheMoveByItself() {
        TGameDir dir;
        TForms forms;
        THraTestAccess::SetBoard(*HRA1, ParseBoard("..... ..... ..... 01.23 12.45"));
        THraTestAccess::SetStoneType(*HRA1, 6);
        MoveTo(320, 420); // column 2, aimed from below the board
        ClickAt(320, 420);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer1->Enabled(), 5000);
        QCOMPARE(FormatBoard(THraTestAccess::Board(*HRA1)),
                 std::string("...../...../...../01.23/12645"));
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
    }

    void controlsOverTheBoardTakeThePointer_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("on-move panel") << "Image3";
        QTest::newRow("waiting panel") << "Image4";
        QTest::newRow("arrow") << "Image5";
        QTest::newRow("player 1 name") << "Label3";
        QTest::newRow("player 2 points") << "Label2";
        QTest::newRow("move clock") << "Label5";
    }
    void controlsOverTheBoardTakeThePointer() {
        QFETCH(QString, control);
        TGameDir dir;
        TForms forms;
        auto* widget = Form1->findChild<QWidget*>(control);
        QVERIFY(widget);
        widget->show();
        const QPoint inside = widget->geometry().center();
        // Where the pointer over the control would aim if the board got it.
        const int beneath = SlotAtPointer(inside.x(), inside.y());
        // Over the panels and the names no slot is aimed anyway: what shows
        // that the control takes the pointer is that the board hears nothing.
        int boardMoves = 0;
        QObject scope;
        connect(Form1->Image1, &TImage::MouseMove, &scope, [&] { ++boardMoves; });
        MoveTo(inside.x(), inside.y());
        QCOMPARE(boardMoves, 0);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
        if (control == "Image5" || control == "Label5")
            QVERIFY(beneath >= 0 && beneath != 14);
        ClickAt(inside.x(), inside.y());
        QVERIFY(!HRA1->KLIK);
        QVERIFY(!Form1->Timer1->Enabled());
    }

    void waitingStoneTakesThePointerAndTheClick() {
        TGameDir dir;
        TForms forms;
        // The stone's top row at slot 14 lies in the band of slot 13.
        QCOMPARE(SlotAtPointer(508, 304), 13);
        MoveTo(508, 304);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
        ClickAt(508, 304);
        QVERIFY(HRA1->KLIK);
        QVERIFY(Form1->Timer1->Enabled());
    }

    // With a move limit set, so that a click that restarted the clock or
    // the insertion would show; the move then ends as it would without them.
    void clicksAndPointerDuringAnInsertionChangeNothing() {
        TGameDir dir;
        TForms forms;
        Form1->Timer2->Tag = 5;
        Form1->Novahra();
        const TBoard board = ParseBoard("..... ..... 3...0 25.13 40.62");
        THraTestAccess::SetBoard(*HRA1, board);
        THraTestAccess::SetStoneType(*HRA1, 6);
        HRA1->NASTAVKAMEN(2);
        Form1->Image1Click();
        Form1->Timer2->Tag = 3; // what the clock had left
        Form1->Timer1Timer();
        QCOMPARE(HRA1->KROK, 1);
        int boardClicks = 0;
        QObject scope;
        connect(Form1->Image1, &TImage::Click, &scope, [&] { ++boardClicks; });
        MoveTo(300, 200);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 2);
        ClickAt(300, 200);
        QCOMPARE(boardClicks, 1);
        Form1->Image2Click();
        Form1->Image1Click();
        QCOMPARE(HRA1->KROK, 1);
        QVERIFY(Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 3);

        TBoard expected = board;
        InsertStone(expected, 2, 6);
        ResolveRuns(expected);
        QCOMPARE(TickUntilMoveEnds(), 3);
        QCOMPARE(FormatBoard(THraTestAccess::Board(*HRA1)), FormatBoard(expected));
    }

    // Events that arrive during a move wait until the tick has returned.
    void pausesHandleNoEvents() {
        TGameDir dir;
        TForms forms;
        THraTestAccess::SetBoard(*HRA1, ParseBoard("..... ..... ..... 0.123 1.245"));
        HRA1->NASTAVKAMEN(1); // row 3 from the left: the 0 is pushed and falls
        Form1->Image1Click();
        Form1->Timer1Timer();
        int handled = 0;
        // Dropped with the test, should it fail before the timer has run.
        QObject scope;
        QTimer::singleShot(0, &scope, [&] { ++handled; });
        QCoreApplication::postEvent(Form1, new QKeyEvent(QEvent::KeyRelease, Qt::Key_P, {}));
        std::vector<bool> pausedAtPause;
        forms.OnPause = [&](int) {
            QCOMPARE(handled, 0);
            pausedAtPause.push_back(!Form1->Image6->isHidden());
        };
        while (Form1->Timer1->Enabled())
            Form1->Timer1Timer();
        QVERIFY(!forms.Pauses.Milliseconds.empty());
        QCOMPARE(pausedAtPause, std::vector<bool>(pausedAtPause.size(), false));
        QTRY_COMPARE(handled, 1);
        QTRY_VERIFY(!Form1->Image6->isHidden());
    }

    void moveClockIsArmedAgainAfterAMove() {
        TGameDir dir;
        TForms forms;
        Form1->Timer2->Tag = 5;
        Form1->Novahra();
        QVERIFY(Form1->Timer2->Enabled());
        Form1->Image1Click();
        QVERIFY(!Form1->Timer2->Enabled());
        Form1->Timer2->Tag = 2; // what the clock had left
        TickUntilMoveEnds();
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 5);
        QVERIFY(!Form1->Label5->isHidden());
        QCOMPARE(Form1->Label5->text(), QString("5"));
    }

    void newGameDuringAnInsertionStopsIt() {
        TGameDir dir;
        TForms forms;
        Form1->Image1Click();
        Form1->Timer1Timer();
        Form1->Timer1Timer();
        Form1->Novahra();
        const TBoard board = THraTestAccess::Board(*HRA1);
        QVERIFY(Form1->Timer1->Enabled());
        for (int tick = 0; tick < 5; ++tick)
            Form1->Timer1Timer();
        QCOMPARE(HRA1->KROK, 0);
        QCOMPARE(FormatBoard(THraTestAccess::Board(*HRA1)), FormatBoard(board));
        MoveTo(300, 200);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
    }
};

TARVELO_TEST_MAIN(TestMoveCycle)
#include "tst_movecycle.moc"
