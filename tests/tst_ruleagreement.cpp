#include "testsupport.h"

#include <QStringList>

namespace {
// A pointer position over the band or strip of each entry slot, clear of
// the controls over the board and of the waiting stone at slot 14.
QPoint Aim(int slot) {
    if (IsTopSlot(slot))
        return {BoardLeft + CellWidth * FedColumn(slot) + CellWidth / 2, 200};
    const int y = BoardTop + CellHeight * FedRow(slot) + 40;
    return {slot < 5 ? 60 : 600, y};
}
} // namespace

// A move made through the window, step by step with its pauses, ends as the
// rules' own insertion and resolution end: the same board, the same points
// for the player on move, and the same stone pushed out of a full row.
class TestRuleAgreement : public QObject {
    Q_OBJECT

private slots:
    void moveAgreesWithTheRules_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("stone");
        QTest::addColumn<bool>("playerOne");
        // Boards with room and without, with pairs that a stone completes and
        // with stones that fall into runs; every slot on each of them.
        const QStringList boards = {
            "..... ..... 3...0 25.13 40.62", "..... ..... 14402 35126 02651",
            "20613 41205 53140 16352 04261", ".3..1 .5..5 .2.43 31.60 14256",
            "..... 3.... 1234. 23451 34512", "..... 1...0 23.26 50143 36241",
            "..... ..... 256.. 63352 1.134", "..... 1.2.3 01020 03040 05.60",
            "11.22 33.44 55.66 00.11 22.33", "..... ..... 0.... 00... 11.11"};
        for (qsizetype b = 0; b < boards.size(); ++b)
            for (int slot = 0; slot < 15; ++slot) {
                const int stone = int((slot + 2 * b) % 7);
                QTest::addRow("board %d, slot %d, stone %d", int(b), slot, stone)
                    << Canonical(boards[b]) << slot << stone << (slot % 2 == 0);
            }
    }
    void moveAgreesWithTheRules() {
        QFETCH(QString, board);
        QFETCH(int, slot);
        QFETCH(int, stone);
        QFETCH(bool, playerOne);
        TGameDir dir;
        TForms forms;
        const TBoard start = ParseBoard(board.toStdString());
        THraTestAccess::SetBoard(*HRA1, start);
        THraTestAccess::SetStoneType(*HRA1, stone);
        THraTestAccess::SetPlayerOneOnMove(*HRA1, playerOne);
        HRA1->VYKRESLIPOLE();

        TBoard expected = start;
        const int pushedOut = InsertStone(expected, slot, stone);
        const int points = ResolveRuns(expected);

        MoveTo(Aim(slot));
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), slot);
        ClickAt(170, 200); // between the left bands and the board: aims nowhere
        QVERIFY(Form1->Timer1->Enabled());
        // The stone pushed out of a full row shows in the waiting stone
        // after the second step.
        Form1->Timer1Timer();
        Form1->Timer1Timer();
        if (!IsTopSlot(slot) && pushedOut != EmptyCell) {
            QCOMPARE(THraTestAccess::StoneSlot(*HRA1), OppositeSlot(slot));
            QCOMPARE(THraTestAccess::StoneType(*HRA1), pushedOut);
        }
        TickUntilMoveEnds();
        QVERIFY(!Form1->Timer1->Enabled());

        QCOMPARE(BoardText(THraTestAccess::Board(*HRA1)), BoardText(expected));
        QCOMPARE(THraTestAccess::Points1(*HRA1), playerOne ? points : 0);
        QCOMPARE(THraTestAccess::Points2(*HRA1), playerOne ? 0 : points);
    }
};

TARVELO_TEST_MAIN(TestRuleAgreement)
#include "tst_ruleagreement.moc"
