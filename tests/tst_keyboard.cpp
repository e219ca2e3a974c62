#include "testsupport.h"

#include "rules/keyboardaim.h"
#include "toolkit/tlabel.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <functional>

namespace {
QPoint SlotAt(int slot) {
    const TSlotPosition at = SlotPosition(slot);
    return {at.Left, at.Top};
}

// Where the waiting stone stands, as its slot and as the place of its image.
struct TStone {
    int Slot;
    QPoint At;
    bool operator==(const TStone&) const = default;
};
TStone Stone() {
    return {THraTestAccess::StoneSlot(*HRA1), Form1->Image2->pos()};
}
char* toString(const TStone& stone) {
    return QTest::toString(
        QString("slot %1 at (%2, %3)").arg(stone.Slot).arg(stone.At.x()).arg(stone.At.y()));
}

// The state of the move cycle that a key may change, as one readable value.
QString Cycle() {
    return QString("KLIK %1, Timer1 %2, Timer2 %3, slot %4")
        .arg(HRA1->KLIK)
        .arg(Form1->Timer1->Enabled())
        .arg(Form1->Timer2->Enabled())
        .arg(THraTestAccess::StoneSlot(*HRA1));
}

void Press(Qt::Key key, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(Form1, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(Form1, &release);
}
} // namespace

// Playing with the keyboard: the arrows aim as the pointer does, Enter and
// Space push as a click does, each only when the pointer's would be taken.
class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void arrowsAimRoundTheBoard() {
        TGameDir dir;
        TForms forms;
        QCOMPARE(Stone(), (TStone{14, SlotAt(14)}));
        // Counter-clockwise from the turn's slot 14, all the way round.
        const Qt::Key keys[] = {Qt::Key_Up,   Qt::Key_Up,   Qt::Key_Up,   Qt::Key_Up,
                                Qt::Key_Up,   Qt::Key_Left, Qt::Key_Left, Qt::Key_Left,
                                Qt::Key_Left, Qt::Key_Left, Qt::Key_Down, Qt::Key_Down,
                                Qt::Key_Down, Qt::Key_Down, Qt::Key_Right};
        const int path[] = {13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 14};
        for (int n = 0; n < 15; ++n) {
            Press(keys[n]);
            QCOMPARE(Stone(), (TStone{path[n], SlotAt(path[n])}));
        }
        // A held arrow goes on.
        Press(Qt::Key_Up, true);
        QCOMPARE(Stone().Slot, 13);
        // A key pointing off the ring leaves the stone.
        Press(Qt::Key_Right);
        QCOMPARE(Stone().Slot, 13);
        // The pointer aims as before, and the keys go on from its slot.
        MoveTo(50, 280);
        QCOMPARE(Stone().Slot, 1);
        Press(Qt::Key_Up);
        QCOMPARE(Stone(), (TStone{2, SlotAt(2)}));
        MoveTo(320, 420);
        QCOMPARE(Stone().Slot, 7);
        // Other keys aim nothing.
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_A, Qt::Key_Home, Qt::Key_PageDown})
            Press(key);
        QCOMPARE(Stone().Slot, 7);
    }

    // Enter, the keypad's Enter and Space push where the stone is aimed, as a
    // click does; a held one pushes once.
    void pushKeys_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void pushKeys() {
        QFETCH(int, key);
        TGameDir dir;
        TForms forms;
        Form1->Timer2->Tag = 10;
        Form1->Novahra();
        // Row 3 from the left: the 6 pushes 1 2 into the gap, and the 2,
        // left over an empty cell, falls.
        THraTestAccess::SetBoard(*HRA1, ParseBoard("..... ..... 3...0 12.65 66.34"));
        THraTestAccess::SetStoneType(*HRA1, 6);
        Press(Qt::Key(key), true);
        QCOMPARE(Cycle(), QString("KLIK 0, Timer1 0, Timer2 1, slot 14"));
        // Slot 14, round the bottom to slot 0, up to slot 1.
        Press(Qt::Key_Left);
        Press(Qt::Key_Up);
        Press(Qt::Key(key));
        QCOMPARE(Cycle(), QString("KLIK 1, Timer1 1, Timer2 0, slot 1"));
        QCOMPARE(TickUntilMoveEnds(), 4);
        QCOMPARE(FormatBoard(THraTestAccess::Board(*HRA1)),
                 std::string("...../...../3...0/61.65/66234"));
        QCOMPARE(Cycle(), QString("KLIK 1, Timer1 0, Timer2 1, slot 14"));
    }

    // Wherever a pointer's move or click would not be taken, the keys change
    // nothing either.
    void ignoredWhereTheClickIs_data() {
        QTest::addColumn<std::function<void()>>("reach");
        QTest::newRow("during a move") << std::function<void()>([] { Form1->Image1Click(); });
        QTest::newRow("paused") << std::function<void()>(
            [] { QTest::keyRelease(Form1, Qt::Key_P); });
        QTest::newRow("menu opened") << std::function<void()>([] { Form1->MenuItem1Click(); });
        QTest::newRow("after the end") << std::function<void()>([] {
            // One point over the winning difference, then a move without a
            // run ends the match.
            THraTestAccess::SetPoints(*HRA1, 301, 0);
            SetCaption(Form1->Label1, "301");
            THraTestAccess::SetBoard(*HRA1, ParseBoard("..... ..... ..... ..... 01234"));
            THraTestAccess::SetStoneType(*HRA1, 6);
            TModalCatcher winner;
            Form1->Image1Click();
            TickUntilMoveEnds();
            QVERIFY(HRA1->KONIEC);
            // The winner's box follows once the history holds the match.
            QTRY_COMPARE(winner.Count(), 1);
        });
    }
    void ignoredWhereTheClickIs() {
        QFETCH(std::function<void()>, reach);
        TGameDir dir;
        TForms forms;
        Form1->Timer2->Tag = 10;
        Form1->Novahra();
        reach();
        const QString before = Cycle();
        const TStone stone = Stone();
        for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_Right,
                                  Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            Press(key);
            QCOMPARE(Cycle(), before);
            QCOMPARE(Stone(), stone);
        }
    }

    // P keeps pausing and resuming on its release, whatever the arrows did.
    void pStillPauses() {
        TGameDir dir;
        TForms forms;
        Press(Qt::Key_Up);
        QTest::keyClick(Form1, Qt::Key_P);
        QVERIFY(!Form1->Image6->isHidden());
        Press(Qt::Key_Up);
        QCOMPARE(Stone().Slot, 13);
        QTest::keyClick(Form1, Qt::Key_P);
        QVERIFY(Form1->Image6->isHidden());
        Press(Qt::Key_Up);
        QCOMPARE(Stone().Slot, 12);
    }
};

TARVELO_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
