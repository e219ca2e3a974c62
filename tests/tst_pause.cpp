/*
 * Drives the main window through its own handlers, key events and pointer events, and checks what
 * the move clock, the pause and the game menu do to Timer1, Timer2 and the picture in Image6. The
 * first test is a table: each row builds a new game, brings it to a named start state, raises one
 * event and compares the three switches as text. The other tests follow longer courses, in which
 * the seconds left in Timer2's Tag, the label and the player on move matter too. Most ticks are
 * direct calls of the timer handlers, so a countdown takes no real time. A test that touches the
 * game builds a TGameDir and then a TForms before it uses the global forms or HRA1.
 */
#include "testsupport.h"
#include "toolkit/tform.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <map>

namespace {

// Sends the release alone, since that is what toggles the pause; keysThatPause checks that a press
// without it does nothing. A second call undoes the first.
void ReleaseP() {
    QTest::keyRelease(Form1, Qt::Key_P);
}

// The Tag has to be set before Novahra, which takes the limit for the new game from it. With 5,
// the label shows 5 and Timer2 runs afterwards.
void StartGameWithLimit(int seconds) {
    Form1->Timer2->Tag = seconds;
    Form1->Novahra();
}

// Looks at the picture alone, because Timer2 does not tell whether the game is paused: a pause
// during an insertion leaves it running.
bool Paused() {
    return !Form1->Image6->isHidden();
}

// The three switches of the pause and the move cycle, as one readable value.
QString Switches(bool timer1, bool timer2, bool picture) {
    // Expected and actual states both pass through this format, so equal texts mean that all three
    // switches agree. Switches(true, false, false) gives "Timer1 on, Timer2 off, picture hidden".
    return QString("Timer1 %1, Timer2 %2, picture %3")
        .arg(timer1 ? "on" : "off", timer2 ? "on" : "off", picture ? "shown" : "hidden");
}
// Reads the live forms, so it needs a TForms in scope. The overload with arguments does not, which
// lets switchTable_data and the static map below use it while no forms exist.
QString Switches() {
    return Switches(Form1->Timer1->Enabled(), Form1->Timer2->Enabled(), Paused());
}

// The states of a game that the switch table starts from, each reached the
// way play reaches it, with the switches it must show.
struct TStartState {
    // Run once for each row, on a game that has just been built.
    std::function<void()> Reach;
    // Compared before the event is raised, so a start state that was not reached fails there and
    // is not mistaken for a wrong reaction to the event.
    QString Shows;
};

const std::map<QString, TStartState>& StartStates() {
    // Built once and kept for all rows. That works although each row has its own forms, because
    // the lambdas look up Form1 only when they are called.
    static const std::map<QString, TStartState> states = {
        {"counting", {[] { StartGameWithLimit(5); }, Switches(false, true, false)}},
        {"paused",
         {[] {
              StartGameWithLimit(5);
              ReleaseP();
          },
          Switches(false, false, true)}},
        {"inserting",
         {[] {
              StartGameWithLimit(5);
              Form1->Image1Click();
          },
          Switches(true, false, false)}},
        {"inserting behind picture",
         {[] {
              StartGameWithLimit(5);
              Form1->Image1Click();
              // Must follow the click: the click has stopped Timer2, and P inverts that, so the
              // clock runs again behind the picture while Timer1 goes on with the insertion.
              ReleaseP();
          },
          Switches(true, true, true)}},
        {"no limit", {[] {}, Switches(false, false, false)}},
        {"no limit, P", {[] { ReleaseP(); }, Switches(false, true, true)}},
        {"no limit, inserting", {[] { Form1->Image1Click(); }, Switches(true, false, false)}},
        {"no limit, inserting behind picture",
         {[] {
              Form1->Image1Click();
              ReleaseP();
          },
          Switches(true, true, true)}},
    };
    return states;
}

// The values travel through the table's int column and are cast back in switchTable.
enum TEvent {
    PReleased,
    ContinueChosen,
    MenuOpened,
    ClockReachesZero,
    BoardClick,
    MoveEnds,
    NewGame
};

// Raises one event on the current game. The route matters: the board click goes through the
// pointer so that the picture can intercept it, which a direct call of Image1Click would bypass.
void Raise(TEvent event) {
    switch (event) {
    case PReleased:
        ReleaseP();
        break;
    case ContinueChosen:
        Form1->MenuItem4->trigger();
        break;
    case MenuOpened:
        Form1->MenuItem1Click();
        break;
    case ClockReachesZero:
        // Ticks the handler directly whether or not Timer2 is enabled. From a full limit of 5 this
        // makes five ticks; with a Tag of 0 or below it makes none.
        while (Form1->Timer2->Tag > 0)
            Form1->Timer2Timer();
        break;
    case BoardClick:
        ClickAt(300, 200);
        break;
    case MoveEnds:
        TickUntilMoveEnds();
        break;
    case NewGame:
        // Triggers the item without opening the menu first, so the rows show the effect of the new
        // game alone. Opening the menu would already have stopped Timer2 and shown the picture.
        Form1->MenuItem3->trigger();
        break;
    }
}
} // namespace

// The move clock, the pause and the game menu: how each event sets Timer1,
// Timer2 and the pause picture, the countdown and its forced move, the keys
// that pause, and the menu items.
class TestPause : public QObject {
    Q_OBJECT

private slots:
    void switchTable_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("event");
        QTest::addColumn<QString>("after");
        const auto row = [](const char* start, TEvent event, const char* eventName, QString after) {
            // The row name puts the event first, as in "P / counting". The casts make the values
            // match the types of the columns, which the test data table requires.
            QTest::addRow("%s / %s", eventName, start) << QString(start) << int(event) << after;
        };
        // P and "Pokračovať" invert Timer2 and the picture, never Timer1.
        row("counting", PReleased, "P", Switches(false, false, true));
        row("paused", PReleased, "P", Switches(false, true, false));
        row("inserting", PReleased, "P", Switches(true, true, true));
        // Back to a plain insertion: the clock that the first P started is stopped again, and
        // Timer1 has run throughout.
        row("inserting behind picture", PReleased, "P", Switches(true, false, false));
        row("no limit", PReleased, "P", Switches(false, true, true));
        row("no limit, P", PReleased, "P", Switches(false, false, false));
        row("counting", ContinueChosen, "Pokracovat", Switches(false, false, true));
        row("paused", ContinueChosen, "Pokracovat", Switches(false, true, false));
        row("inserting", ContinueChosen, "Pokracovat", Switches(true, true, true));
        row("no limit", ContinueChosen, "Pokracovat", Switches(false, true, true));
        // Opening the menu pauses whatever the state.
        row("counting", MenuOpened, "Hra opened", Switches(false, false, true));
        row("paused", MenuOpened, "Hra opened", Switches(false, false, true));
        row("inserting", MenuOpened, "Hra opened", Switches(true, false, true));
        // Tells setting from inverting: Timer2 was on and the picture shown, and opening the menu
        // stops the clock but keeps the picture. P from the same state would hide it.
        row("inserting behind picture", MenuOpened, "Hra opened", Switches(true, false, true));
        row("no limit, P", MenuOpened, "Hra opened", Switches(false, false, true));
        row("counting", ClockReachesZero, "clock 0", Switches(true, false, false));
        // Timer1 is already on, so the clock reaching 0 only stops Timer2; the picture stays.
        row("inserting behind picture", ClockReachesZero, "clock 0", Switches(true, false, true));
        // The picture covers the board and takes the click.
        row("counting", BoardClick, "board click", Switches(true, false, false));
        row("paused", BoardClick, "board click", Switches(false, false, true));
        row("no limit", BoardClick, "board click", Switches(true, false, false));
        // Timer2 stays on as P left it, because the click never reaches the board and so cannot
        // stop it.
        row("no limit, P", BoardClick, "board click", Switches(false, true, true));
        row("inserting", MoveEnds, "move ends", Switches(false, true, false));
        // With a limit of 5 the turn change arms the next player's clock, whether the picture is
        // shown or not.
        row("inserting behind picture", MoveEnds, "move ends", Switches(false, true, true));
        row("no limit, inserting", MoveEnds, "move ends", Switches(false, false, false));
        // Timer2 is on here because P started it during the insertion. Without a limit the end of
        // the move leaves it as it was; the row above, where it was off, ends with it off.
        row("no limit, inserting behind picture", MoveEnds, "move ends",
            Switches(false, true, true));
        // A new game arms the clock only with a limit and always hides the
        // picture; Timer1 goes on.
        row("counting", NewGame, "Nova hra", Switches(false, true, false));
        row("paused", NewGame, "Nova hra", Switches(false, true, false));
        row("inserting", NewGame, "Nova hra", Switches(true, true, false));
        row("inserting behind picture", NewGame, "Nova hra", Switches(true, true, false));
        row("no limit", NewGame, "Nova hra", Switches(false, false, false));
        // Without a limit a new game does not touch Timer2, so the clock that P started goes on
        // while the picture is hidden. When the menu is opened first, that has stopped the clock
        // before; see withoutLimitTheClockCountsBelowZeroUnseen.
        row("no limit, P", NewGame, "Nova hra", Switches(false, true, false));
        row("no limit, inserting behind picture", NewGame, "Nova hra", Switches(true, true, false));
    }
    void switchTable() {
        QFETCH(QString, start);
        QFETCH(int, event);
        QFETCH(QString, after);
        TGameDir dir;
        TForms forms;
        const TStartState& state = StartStates().at(start);
        state.Reach();
        QCOMPARE(Switches(), state.Shows);
        Raise(static_cast<TEvent>(event));
        QCOMPARE(Switches(), after);
        // Holds for every row: none of the events may leave KONIEC set, the end of a move and a
        // new game included.
        QVERIFY(!HRA1->KONIEC);
    }

    void countdownMakesTheMoveAtZero() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        QVERIFY(!Form1->Label5->isHidden());
        QCOMPARE(Form1->Label5->text(), QString("5"));
        // Four ticks take the label from 5 to 1 and must not start a move yet; the fifth, after
        // the loop, reaches 0 and does.
        for (const char* shown : {"4", "3", "2", "1"}) {
            Form1->Timer2Timer();
            QCOMPARE(Form1->Label5->text(), QString(shown));
            QVERIFY(Form1->Timer2->Enabled());
            QVERIFY(!Form1->Timer1->Enabled());
            QVERIFY(!HRA1->KLIK);
        }
        Form1->Timer2Timer();
        QCOMPARE(Form1->Label5->text(), QString("0"));
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(Form1->Timer1->Enabled());
        QVERIFY(HRA1->KLIK);
        // The stone goes in from where the turn change put it.
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
        // Read instead of assumed, so that the test holds whichever player starts.
        const bool firstOnMove = THraTestAccess::PlayerOneOnMove(*HRA1);
        TickUntilMoveEnds();
        QVERIFY(THraTestAccess::PlayerOneOnMove(*HRA1) != firstOnMove);
        QCOMPARE(Form1->Label5->text(), QString("5"));
        QVERIFY(Form1->Timer2->Enabled());
    }

    // Here the timer itself has to fire: the waiting macro runs the event loop and returns as soon
    // as the label shows 4, before a further tick can change it.
    void realClockCountsTheSeconds() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        QTRY_COMPARE_WITH_TIMEOUT(Form1->Label5->text(), QString("4"), 3000);
        QCOMPARE(Form1->Timer2->Tag, 4);
    }

    // The seconds left live in the Tag, and P changes only whether Timer2 runs. Two ticks bring 5
    // down to 3, pausing and resuming keep 3, and the next tick gives 2.
    void pauseKeepsTheSecondsLeft() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        Form1->Timer2Timer();
        Form1->Timer2Timer();
        QCOMPARE(Form1->Label5->text(), QString("3"));
        ReleaseP();
        QVERIFY(Paused());
        QVERIFY(!Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 3);
        ReleaseP();
        QVERIFY(!Paused());
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 3);
        QCOMPARE(Form1->Label5->text(), QString("3"));
        Form1->Timer2Timer();
        QCOMPARE(Form1->Label5->text(), QString("2"));
    }

    void newGameMidMoveStartsWithTheFullLimit() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        for (int tick = 0; tick < 3; ++tick)
            Form1->Timer2Timer();
        QCOMPARE(Form1->Timer2->Tag, 2);
        Form1->MenuItem1Click(); // the menu opens on the way to "Nová hra"
        Form1->MenuItem3->trigger();
        // The limit is kept apart from the running Tag. Three ticks left 2 in the Tag, and the new
        // game has to start from 5, not from that remainder.
        QCOMPARE(HRA1->TAHLIMIT, 5);
        QCOMPARE(Form1->Timer2->Tag, 5);
        QCOMPARE(Form1->Label5->text(), QString("5"));
        QVERIFY(!Form1->Label5->isHidden());
        QVERIFY(Form1->Timer2->Enabled());
        QVERIFY(!Paused());
    }

    // Without a limit the pause still starts Timer2; its Tag then counts
    // below zero, unseen, and never forces a move.
    void withoutLimitTheClockCountsBelowZeroUnseen() {
        TGameDir dir;
        TForms forms;
        ReleaseP();
        QVERIFY(Form1->Timer2->Enabled());
        // The Tag starts at 0, so the first tick already takes it to -1. It never arrives at 0
        // from above, which is the moment that forces a move.
        for (qint64 expected = -1; expected >= -3; --expected) {
            Form1->Timer2Timer();
            QCOMPARE(Form1->Timer2->Tag, expected);
            QVERIFY(Form1->Label5->isHidden());
            QVERIFY(!Form1->Timer1->Enabled());
            QVERIFY(!HRA1->KLIK);
            QVERIFY(Form1->Timer2->Enabled());
        }
        ReleaseP(); // resumed: the clock stops again where it was
        QVERIFY(!Paused());
        QVERIFY(!Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, -3);
        Form1->MenuItem1Click();
        Form1->MenuItem3->trigger();
        QCOMPARE(Form1->Timer2->Tag, 0);
        QCOMPARE(HRA1->TAHLIMIT, 0);
        QVERIFY(Form1->Label5->isHidden());
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(!Paused());
    }

    // Follows one insertion and the move after it under a picture that is never taken away. The
    // click stops the clock at 3, P starts it again, and both timers then run side by side.
    void pauseDuringAnInsertionRunsTheClockBehindThePicture() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        Form1->Timer2Timer();
        Form1->Timer2Timer();
        Form1->Image1Click(); // with 3 seconds left
        Form1->Timer1Timer();
        QCOMPARE(HRA1->KROK, 1);
        ReleaseP();
        QVERIFY(Paused());
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 3);
        // Kept to show that the clock reaching 0 does not begin a second insertion: the board and
        // KROK must be the same after the three ticks.
        const TBoard board = THraTestAccess::Board(*HRA1);
        for (int tick = 0; tick < 3; ++tick)
            Form1->Timer2Timer();
        // Reaching 0 stops the clock and leaves the insertion as it was.
        QCOMPARE(Form1->Timer2->Tag, 0);
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(HRA1->KROK, 1);
        QCOMPARE(FormatBoard(THraTestAccess::Board(*HRA1)), FormatBoard(board));
        const bool firstOnMove = THraTestAccess::PlayerOneOnMove(*HRA1);
        TickUntilMoveEnds();
        QVERIFY(THraTestAccess::PlayerOneOnMove(*HRA1) != firstOnMove);
        // The next player's clock is armed behind the picture.
        QVERIFY(Paused());
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 5);
        QCOMPARE(Form1->Label5->text(), QString("5"));
        // Left alone, it runs out there and makes the move from slot 14.
        for (int tick = 0; tick < 5; ++tick)
            Form1->Timer2Timer();
        // The picture holds off the pointer, not the clock, so the forced move starts although the
        // game looks paused.
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
        // Only a lower bound, because the test does not set the board and runs that form on it can
        // add ticks.
        QVERIFY(TickUntilMoveEnds() >= 3);
        // Two moves have ended by now, so the turn is back with the player who was on move at the
        // first.
        QVERIFY(THraTestAccess::PlayerOneOnMove(*HRA1) == firstOnMove);
        QVERIFY(Paused());
        QVERIFY(Form1->Timer2->Enabled());
    }

    // The pause picture lies over every control of the client area.
    void pausePictureCoversTheWholeClientArea() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        ReleaseP();
        QImage picture(":/pauza.bmp");
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(640, 480));
        QWidget* client = Form1->Image6->parentWidget();
        // Grabbing the parent also renders the other controls in it, so one lying above the
        // picture would change the pixels. Both sides leave out the last of the picture's 480
        // rows.
        const QImage shown = client->grab(QRect(0, 0, 640, 479)).toImage();
        // Brought to one pixel format, since images of different formats could differ in more than
        // their visible colours.
        QCOMPARE(shown.convertToFormat(QImage::Format_RGB32),
                 picture.copy(0, 0, 640, 479).convertToFormat(QImage::Format_RGB32));
    }

    void menuOpenedAndClosedWithoutAChoiceStaysPaused() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        Form1->Timer2Timer();
        QMenuBar* bar = Form1->MainMenu1;
        // The geometry is relative to the menu bar, while the click below goes to the form's
        // window, so the point has to be mapped first.
        const QPoint title =
            bar->mapTo(Form1, bar->actionGeometry(Form1->MenuItem1->menuAction()).center());
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, title);
        QTRY_VERIFY(Form1->MenuItem1->isVisible());
        QVERIFY(Paused());
        QVERIFY(!Form1->Timer2->Enabled());
        QTest::keyClick(Form1->MenuItem1, Qt::Key_Escape);
        // Closing the menu without choosing must not count as resuming; the clock stays at 4,
        // where the single tick left it.
        QTRY_VERIFY(!Form1->MenuItem1->isVisible());
        QVERIFY(Paused());
        QVERIFY(!Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 4);
        // Opening it again changes nothing; "Pokračovať" from it resumes.
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {}, title);
        QTRY_VERIFY(Form1->MenuItem1->isVisible());
        QVERIFY(Paused());
        // Relative to the menu, which is a window of its own while open; the click therefore goes
        // to its handle and not to that of Form1.
        const QPoint item = Form1->MenuItem1->actionGeometry(Form1->MenuItem4).center();
        QTest::mouseClick(Form1->MenuItem1->windowHandle(), Qt::LeftButton, {}, item);
        QTRY_VERIFY(!Form1->MenuItem1->isVisible());
        QVERIFY(!Paused());
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 4);
    }

    // Each row has a point to aim from, a point to click and the slot that the first point aims at
    // once the game is resumed. The slots 1, 7 and 10 all differ from 14, where the stone waits,
    // so a move of the stone would show.
    void pointerReachesNoControlWhilePaused_data() {
        QTest::addColumn<QPoint>("aim");
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<int>("slot");
        QTest::newRow("board") << QPoint(50, 280) << QPoint(300, 200) << 1;
        QTest::newRow("waiting stone") << QPoint(320, 30) << QPoint(520, 330) << 7;
        QTest::newRow("move clock") << QPoint(560, 100) << QPoint(315, 380) << 10;
    }
    void pointerReachesNoControlWhilePaused() {
        QFETCH(QPoint, aim);
        QFETCH(QPoint, click);
        QFETCH(int, slot);
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        ReleaseP();
        MoveTo(aim.x(), aim.y());
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
        // Without the picture a click on the board or on the waiting stone would start an
        // insertion, which KLIK and Timer1 would show.
        ClickAt(click.x(), click.y());
        QVERIFY(!HRA1->KLIK);
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(Paused());
        // Resumed, the same pointer aims: the points do reach the board.
        ReleaseP();
        MoveTo(aim.x(), aim.y());
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), slot);
    }

    // Modifiers make no difference to P, and the release is what counts. O stands for a key
    // without effect, Space for one that stops the clock for another reason.
    void keysThatPause_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("pressOnly");
        QTest::addColumn<bool>("pauses");
        QTest::newRow("P") << int(Qt::Key_P) << int(Qt::NoModifier) << false << true;
        QTest::newRow("Shift+P") << int(Qt::Key_P) << int(Qt::ShiftModifier) << false << true;
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << false << true;
        QTest::newRow("P pressed, not released")
            << int(Qt::Key_P) << int(Qt::NoModifier) << true << false;
        QTest::newRow("O") << int(Qt::Key_O) << int(Qt::NoModifier) << false << false;
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << false << false;
    }
    void keysThatPause() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, pressOnly);
        QFETCH(bool, pauses);
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        const auto k = static_cast<Qt::Key>(key);
        const auto m = Qt::KeyboardModifiers(modifiers);
        // Through the window, as the keyboard delivers keys.
        if (pressOnly)
            QTest::keyPress(Form1->windowHandle(), k, m);
        else
            QTest::keyClick(Form1->windowHandle(), k, m);
        QCOMPARE(Paused(), pauses);
        // Space pushes the stone, which stops the clock without pausing.
        QCOMPARE(Form1->Timer2->Enabled(), !pauses && k != Qt::Key_Space);
        // Of the keys in the table only Space starts an insertion.
        QCOMPARE(Form1->Timer1->Enabled(), k == Qt::Key_Space);
    }

    // A held key sends pairs of repeated press and release before its real
    // release.
    void heldPTogglesOnce() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        const auto send = [](QEvent::Type type, bool autoRepeat) {
            // Built by hand because the event needs the auto-repeat flag, which the test library's
            // key functions do not offer.
            QKeyEvent event(type, Qt::Key_P, {}, QString("p"), autoRepeat);
            QCoreApplication::sendEvent(Form1, &event);
        };
        send(QEvent::KeyPress, false);
        // With the real one after the loop this makes four releases. Were the repeated ones
        // counted too, four toggles would cancel out and leave the game running, so the check for
        // a pause would fail.
        for (int repeat = 0; repeat < 3; ++repeat) {
            send(QEvent::KeyRelease, true);
            send(QEvent::KeyPress, true);
        }
        send(QEvent::KeyRelease, false);
        QVERIFY(Paused());
        QVERIFY(!Form1->Timer2->Enabled());
    }

    // The settings window must not block the main one: P sent there still resumes the game, and
    // the settings stay open.
    void settingsOpenWhilePausedAndPResumes() {
        TGameDir dir;
        TForms forms;
        StartGameWithLimit(5);
        Form1->MenuItem1Click();
        Form1->MenuItem2->trigger();
        QVERIFY(Form2->isVisible());
        QVERIFY(!Form2->isModal());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(Paused());
        QVERIFY(!Form1->Timer2->Enabled());
        // Through the main window's own window, which a modal dialog would
        // block.
        QTest::keyClick(Form1->windowHandle(), Qt::Key_P);
        QVERIFY(!Paused());
        QVERIFY(Form1->Timer2->Enabled());
        QVERIFY(Form2->isVisible());
    }

    void historyOpensTheHistoryWindow() {
        TGameDir dir;
        TForms forms;
        dir.Write("Historiazapasov.txt", "Eva 310:0 Jano\r\n");
        Form1->MenuItem1Click();
        Form1->MenuItem5->trigger();
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form3->isModal());
        QVERIFY(THraTestAccess::HasHistoryPicture(*HRA1));
        // The pause comes from opening the menu; showing the history window does not end it.
        QVERIFY(Paused());
    }

    // The pause's wait for the window system, which also follows a frame
    // the event loop paints, asks nothing of a window that has no pixels on
    // the screen: not yet shown, shown but not yet painted, or hidden again.
    // It matters on X11 (tst_pause_xcb); elsewhere the wait does nothing.
    void windowSystemWaitWithoutPixels() {
        // A plain widget is enough, as the wait does not depend on the game. Nothing is compared
        // after the calls: the test passes when each of them returns.
        QWidget window;
        window.resize(100, 80);
        WaitForWindowSystem(&window);
        window.show();
        // No events have been handled since show(), so the window has not been painted yet.
        WaitForWindowSystem(&window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WaitForWindowSystem(&window);
        window.hide();
        WaitForWindowSystem(&window);
        // Runs the event loop once more while the window still exists, so that events left over
        // from the waits are delivered within this test.
        QTest::qWait(50);
    }
};

// The moc output is included at the end because the class with Q_OBJECT is defined in this source
// file and must be complete before it.
TARVELO_TEST_MAIN(TestPause)
#include "tst_pause.moc"
