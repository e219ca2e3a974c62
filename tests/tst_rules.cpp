/*
 * Checks the board rules directly, without a window or a game object. Tests that work from a table
 * split in two: a _data slot fills the rows and the slot of the same name fetches one row per run,
 * builds its own board from it and so shares no state with the next. Boards travel as text, five
 * rows from the top down with '.' for an empty cell, and results are compared as FormatBoard
 * output so that a mismatch prints readably. Single steps such as finding a gap, pushing, dropping
 * and clearing come first, then PushIntoRow with its callbacks, and last InsertStone and
 * ResolveRuns, which the sample moves apply one after the other to the same board.
 */
#include "boardtext.h"
#include "rules/boardgeometry.h"
#include "rules/keyboardaim.h"
#include "rules/rules.h"
#include "samplemoves.h"

#include <QStringList>
#include <QTest>

#include <optional>

namespace {
// Brings a board literal into the exact form FormatBoard gives, so that tables may part the rows
// with spaces or with slashes. Without this a row written as "..... ....." would differ from a
// result written as "...../....." although the cells are the same.
std::string Cells(const char* board) {
    return FormatBoard(ParseBoard(board));
}
} // namespace

// addColumn and QFETCH store and read values through Qt's meta-type system, so the types used as
// columns below are declared to it here.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(TRun)
Q_DECLARE_METATYPE(std::optional<TRun>)

namespace QTest {
// QCOMPARE picks up this specialisation to print both sides of a failed comparison. The test
// framework frees the returned text with delete[], which is why both branches hand out a qstrdup
// copy instead of a literal or a pointer into a temporary.
template <> inline char* toString(const std::optional<TRun>& run) {
    if (!run)
        return qstrdup("no run");
    // Both ends of a run are inclusive. A run filling row 4 prints as "rows 4..4, columns 0..4, N
    // 5", and a run in a column has equal column ends instead.
    return qstrdup(QByteArray("rows " + QByteArray::number(run->IZ) + ".." +
                              QByteArray::number(run->IK) + ", columns " +
                              QByteArray::number(run->JZ) + ".." + QByteArray::number(run->JK) +
                              ", N " + QByteArray::number(run->N))
                       .constData());
}
} // namespace QTest

// The rules as plain functions over a board: where each entry slot stands,
// which slot a pointer position aims at, the steps of an insertion, the
// runs, their removal and their points, and the two composites built from
// them.
class TestRules : public QObject {
    Q_OBJECT

private slots:
    void slotPositions_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        // The slots are numbered round the board: 0 to 4 up the left side, 5 to 9 along the top
        // from the left, 10 to 14 down the right side. Neighbouring side slots differ by 59 in
        // height and shift sideways by 4 on the left and 5 on the right, while the top slots are
        // 50 apart at one height.
        const int table[15][2] = {{90, 304}, {94, 245},  {98, 186},  {102, 127}, {106, 68},
                                  {193, 7},  {243, 7},   {293, 7},   {343, 7},   {393, 7},
                                  {478, 68}, {483, 127}, {488, 186}, {493, 245}, {498, 304}};
        for (int slot = 0; slot < 15; ++slot)
            QTest::addRow("slot %d", slot) << slot << table[slot][0] << table[slot][1];
    }
    void slotPositions() {
        QFETCH(int, slot);
        QFETCH(int, left);
        QFETCH(int, top);
        // The extra parentheses keep the comma inside the braces from being read by the macro as a
        // separator between arguments.
        QCOMPARE(SlotPosition(slot), (TSlotPosition{left, top}));
    }

    // Expects the slot a pointer position selects, with -1 where it selects none.
    void pointerToSlot_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("slot");
        struct Case {
            int x, y, slot;
        };
        // The edges are tried from both sides, because a shift by one pixel there would aim at
        // another slot. A side band owns its lower edge: y 127 still gives slot 4 and y 128 gives
        // slot 3. Slot 4 begins at y 68, and slot 0 runs from y 305 down without an end. In the
        // same way x 243 belongs to slot 5 and x 244 to slot 6.
        const Case cases[] = {// Bottom band corners and the dead strip between the left bands
                              // and the first column.
                              {159, 305, 0},
                              {159, 304, 1},
                              {160, 305, -1},
                              // Right bands and the strip between the last column and them.
                              {481, 68, 10},
                              {481, 67, -1},
                              {480, 200, -1},
                              // Top strips depend on x alone, also over and below the board.
                              {193, 0, 5},
                              {243, 470, 5},
                              {244, 470, 6},
                              {293, 10, 6},
                              {294, 10, 7},
                              {343, 200, 7},
                              {344, 200, 8},
                              {393, 300, 8},
                              {394, 300, 9},
                              {443, 200, 9},
                              {192, 200, -1},
                              {444, 200, -1},
                              // Band edges on the left...
                              {0, 127, 4},
                              {0, 128, 3},
                              {0, 186, 3},
                              {0, 187, 2},
                              {0, 245, 2},
                              {0, 246, 1},
                              {159, 68, 4},
                              {159, 67, -1},
                              // ...and the same y values on the right.
                              {639, 127, 10},
                              {639, 128, 11},
                              {639, 186, 11},
                              {639, 187, 12},
                              {639, 245, 12},
                              {639, 246, 13},
                              {639, 305, 14},
                              // Outside the window nothing is clamped.
                              {-40, 200, 2},
                              {-1, 1000, 0},
                              {100, 479, 0},
                              {700, 400, 14},
                              {300, -50, 7},
                              {-5, 20, -1}};
        // The coordinates serve as the row's name, so a failure tells the pointer position at
        // once.
        for (const Case& c : cases)
            QTest::addRow("(%d,%d)", c.x, c.y) << c.x << c.y << c.slot;
    }
    void pointerToSlot() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, slot);
        QCOMPARE(SlotAtPointer(x, y), slot);
    }

    // Covers SlotAfterArrow in three passes: two full walks round the ring, the second key that
    // also works at each top corner, and then all 60 pairs of slot and key.
    void arrowsGoRoundTheBoard() {
        // Round the ring each way with the keys that point along it.
        const auto walk = [](int slot, const std::vector<TArrow>& keys) {
            // The slot is a by-value parameter that is overwritten after each key, so every key
            // acts on the result of the one before. The list begins with the start slot and is
            // therefore one longer than the keys: 15 keys give 16 entries.
            QList<int> visited{slot};
            for (const TArrow key : keys)
                visited << (slot = SlotAfterArrow(slot, key));
            return visited;
        };
        using enum TArrow;
        // The fifth Up already leaves the left side, from slot 4 to slot 5, and the fifth Right
        // leaves the top, from 9 to 10. Four Downs then reach slot 14, and Left closes the ring
        // across the bottom to slot 0.
        QCOMPARE(walk(0, {Up, Up, Up, Up, Up, Right, Right, Right, Right, Right, Down, Down, Down,
                          Down, Left}),
                 (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0}));
        // The same ring backwards: Right crosses the bottom from 0 to 14, the fifth Up turns the
        // corner from 10 to 9, and the fifth Left turns the one from 5 to 4.
        QCOMPARE(walk(0, {Right, Up, Up, Up, Up, Up, Left, Left, Left, Left, Left, Down, Down, Down,
                          Down}),
                 (QList<int>{0, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        // Round the top corners with either key.
        QCOMPARE(SlotAfterArrow(4, Up), 5);
        // The walks passed between slots 4 and 5 with Up and Left. Here the corner is taken with
        // Down as well, and the two lines after it do the same for the corner between 9 and 10.
        QCOMPARE(SlotAfterArrow(5, Down), 4);
        QCOMPARE(SlotAfterArrow(9, Down), 10);
        QCOMPARE(SlotAfterArrow(10, Left), 9);
        // Every step is to a neighbour on the ring, and the opposite key
        // brings the stone back; keys that point off the ring stay.
        const TArrow opposite[] = {Right, Left, Down, Up};
        // Collects the pairs whose key leaves the slot unchanged, so that the whole set can be
        // compared in one go after the loops.
        QStringList stays;
        for (int slot = 0; slot < 15; ++slot)
            for (const TArrow key : {Left, Right, Up, Down}) {
                // A result equal to the start slot means that the key points off the ring. Such
                // pairs are noted and skipped, since neither the neighbour check nor the way back
                // applies to them.
                const int to = SlotAfterArrow(slot, key);
                if (to == slot) {
                    // The letter is looked up by the key's enumerator value, as is the opposite
                    // key further down. Both lookups rely on the order Left, Right, Up, Down with
                    // values 0 to 3, so reordering TArrow breaks this test.
                    stays << QString("%1%2").arg(slot).arg("LRUD"[static_cast<int>(key)]);
                    continue;
                }
                // Adding 15 before the remainder keeps the value from going negative where the
                // ring wraps. From slot 14 to slot 0 the first term gives (0 - 14 + 15) % 15 = 1.
                QVERIFY((to - slot + 15) % 15 == 1 || (slot - to + 15) % 15 == 1);
                // Holds at the corners too, where two keys lead to the same neighbour: Up and
                // Right both go from 4 to 5, and both Down and Left come back from there.
                QCOMPARE(SlotAfterArrow(to, opposite[static_cast<int>(key)]), slot);
            }
        // The order follows the loops, by slot and then Left, Right, Up, Down. The four slots
        // beside the top corners, 4, 5, 9 and 10, have one idle key each, while the other slots
        // have two, which makes 26 idle pairs.
        QCOMPARE(stays.join(' '), QString("0L 0D 1L 1R 2L 2R 3L 3R 4L 5U 6U 6D 7U 7D 8U 8D 9U "
                                          "10R 11L 11R 12L 12R 13L 13R 14R 14D"));
    }

    void runPoints_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("points");
        // One line per stone type, with the points for 3, 4 and 5 stones. Each further stone adds
        // the value of the three-stone run once more, so type 4 earns 70, 140 and 210.
        const int atDepthOne[7][3] = {{10, 20, 30},   {20, 40, 60},   {30, 60, 90},
                                      {40, 80, 120},  {70, 140, 210}, {100, 200, 300},
                                      {150, 300, 450}};
        for (int type = 0; type < 7; ++type)
            for (int n = 3; n <= 5; ++n)
                QTest::addRow("type %d, %d stones", type, n)
                    << n << type << 1 << atDepthOne[type][n - 3];
        // The chain depth multiplies the value at depth one: 200 for four stones of type 5 becomes
        // 200 x 3 = 600, and in the next row 450 x 8 = 3600.
        QTest::newRow("type 5, 4 stones, depth 3") << 4 << 5 << 3 << 600;
        QTest::newRow("type 6, 5 stones, depth 8") << 5 << 6 << 8 << 3600;
    }
    void runPoints() {
        QFETCH(int, n);
        QFETCH(int, type);
        QFETCH(int, depth);
        QFETCH(int, points);
        QCOMPARE(RunPoints(n, type, depth), points);
    }

    void threeInALine_data() {
        QTest::addColumn<std::string>("board");
        QTest::addColumn<bool>("found");
        // The boards have no line of three apart from the one a row's name announces, so a wrong
        // answer points to the direction or edge named.
        QTest::newRow("none") << Cells("01234 12340 23401 34012 40123") << false;
        QTest::newRow("row, left") << Cells("55534 12340 23401 34012 40123") << true;
        QTest::newRow("row, right end") << Cells("01234 12340 23401 34012 40666") << true;
        QTest::newRow("column, top") << Cells("21234 22340 23401 34012 40123") << true;
        QTest::newRow("column, bottom") << Cells("01234 12340 23406 34016 40126") << true;
        // The 1s at (0, 1), (1, 2) and (2, 3) touch only at their corners, which does not count as
        // a line.
        QTest::newRow("diagonal") << Cells("11234 21140 23411 34012 40123") << false;
        // Four 0s stand in the row, but the 1 in the middle leaves no three of them side by side.
        QTest::newRow("broken row") << Cells("00100 12340 23401 34012 40123") << false;
        // The check compares values only: empty cells in a line count too.
        QTest::newRow("empty cells") << Cells("...34 12340 23401 34012 40123") << true;
    }
    // The function answers only whether there is a line, not where. It cannot replace FirstRun,
    // which skips lines of empty cells: a board with two empty rows counts as a line here but
    // holds no run there.
    void threeInALine() {
        QFETCH(std::string, board);
        QFETCH(bool, found);
        QCOMPARE(HasLineOfThree(ParseBoard(board)), found);
    }

    // What each entry slot feeds: a row from its left or right end, or a
    // column from above, and the slot at the row's other end.
    void slotsFeedTheirLines_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("feeds");
        QTest::addColumn<int>("opposite");
        const char* const feeds[15] = {"row 4 from the left",
                                       "row 3 from the left",
                                       "row 2 from the left",
                                       "row 1 from the left",
                                       "row 0 from the left",
                                       "column 0",
                                       "column 1",
                                       "column 2",
                                       "column 3",
                                       "column 4",
                                       "row 0 from the right",
                                       "row 1 from the right",
                                       "row 2 from the right",
                                       "row 3 from the right",
                                       "row 4 from the right"};
        // The slots that feed one row always add up to 14. The -1 of the top slots is never
        // compared, because the test returns before it asks for an opposite.
        const int opposite[15] = {14, 13, 12, 11, 10, -1, -1, -1, -1, -1, 4, 3, 2, 1, 0};
        for (int slot = 0; slot < 15; ++slot)
            QTest::addRow("slot %d", slot) << slot << QString(feeds[slot]) << opposite[slot];
    }
    void slotsFeedTheirLines() {
        QFETCH(int, slot);
        QFETCH(QString, feeds);
        QFETCH(int, opposite);
        // A top slot feeds a column and has no left or right entry, so it is checked by its column
        // alone and leaves before the row functions are called.
        if (IsTopSlot(slot)) {
            QCOMPARE(QString("column %1").arg(FedColumn(slot)), feeds);
            return;
        }
        const TRowEntry entry = RowEntryOf(slot);
        QCOMPARE(QString("row %1 from the %2")
                     .arg(FedRow(slot))
                     .arg(entry == TRowEntry::Left ? "left" : "right"),
                 feeds);
        QCOMPARE(OppositeSlot(slot), opposite);
        // The entry column is where the stone comes in, and the far column is where a stone leaves
        // when the row is full. They swap with the side.
        QCOMPARE(EntryColumn(entry), entry == TRowEntry::Left ? 0 : 4);
        QCOMPARE(FarColumn(entry), entry == TRowEntry::Left ? 4 : 0);
    }

    // The first gap from the entry, and the row pushed up to it.
    void pushIntoARow_data() {
        QTest::addColumn<bool>("fromLeft");
        QTest::addColumn<std::string>("row");
        QTest::addColumn<int>("gap");
        // The row after PushRow alone, which moves stones but does not put in the new one. The
        // entry cell therefore keeps its old value: "25.13" pushed from the left up to the gap at
        // 2 becomes "22513", with the 2 standing twice until the new stone overwrites it.
        QTest::addColumn<std::string>("pushed");
        QTest::newRow("left, gap at 2")
            << true << std::string("25.13") << 2 << std::string("22513");
        // The search starts at the entry cell itself and stops there, although column 2 is empty
        // as well. Nothing has to move, so the row stays as it is.
        QTest::newRow("left, gap at entry")
            << true << std::string(".5.13") << 0 << std::string(".5.13");
        QTest::newRow("left, gap at 4")
            << true << std::string("1234.") << 4 << std::string("11234");
        // FirstGap answers -1 for a full row. The push then runs over the far column, and the 5
        // that stood there is lost from the board.
        QTest::newRow("left, full") << true << std::string("12345") << -1 << std::string("11234");
        QTest::newRow("right, gap at 2")
            << false << std::string("31.52") << 2 << std::string("31522");
        QTest::newRow("right, gap at entry")
            << false << std::string("4....") << 4 << std::string("4....");
        QTest::newRow("right, full") << false << std::string("14402") << -1 << std::string("44022");
    }
    void pushIntoARow() {
        QFETCH(bool, fromLeft);
        QFETCH(std::string, row);
        QFETCH(int, gap);
        QFETCH(std::string, pushed);
        const TRowEntry entry = fromLeft ? TRowEntry::Left : TRowEntry::Right;
        // The pushed row is placed as row 1 between fixed rows, so a push that touched any other
        // row would show in the comparison.
        TBoard board = ParseBoard("01234 " + row + " 23401 34012 40123");
        QCOMPARE(FirstGap(board, 1, entry), gap);
        // A full row has no gap to stop at, so the far column takes its place as the end of the
        // push. A caller that needs the stone standing there has to read it before this call.
        PushRow(board, 1, entry, gap < 0 ? FarColumn(entry) : gap);
        QCOMPARE(FormatBoard(board), Cells(("01234 " + pushed + " 23401 34012 40123").c_str()));
    }

    void emptyCellBelow() {
        const TBoard board = ParseBoard("0.... 1.2.. 3.45. 67012 34560");
        // Only the cell below decides. The cell asked about, (0, 1), is itself empty, and the
        // answer is still true because (1, 1) is empty.
        QVERIFY(OverEmptyCell(board, 0, 1));
        QVERIFY(!OverEmptyCell(board, 0, 0));
        QVERIFY(OverEmptyCell(board, 1, 4));
        // Below (2, 2) stands a stone of type 0, which must not be taken for an empty cell.
        QVERIFY(!OverEmptyCell(board, 2, 2));
        // Row 4 has nothing below it, not an empty cell.
        QVERIFY(!OverEmptyCell(ParseBoard("..... ..... ..... ..... ....."), 4, 0));
    }

    // A drop into column 2: onto the top stone, into an empty column, and the
    // two steps of a full column.
    void dropIntoAColumn_data() {
        // The column's text reads from row 0 down to row 4, and the stone dropped is of type 4
        // throughout.
        QTest::addColumn<std::string>("column");
        QTest::addColumn<bool>("full");
        QTest::addColumn<std::string>("dropped");
        QTest::newRow("onto two stones") << std::string("..244") << false << std::string(".4244");
        QTest::newRow("empty column") << std::string(".....") << false << std::string("....4");
        QTest::newRow("one cell left") << std::string(".1234") << false << std::string("41234");
        // The bottom 6 leaves first, giving "5133.", then the remaining four stones move down one
        // row and the 4 enters at the top: "45133".
        QTest::newRow("full") << std::string("51336") << true << std::string("45133");
    }
    void dropIntoAColumn() {
        QFETCH(std::string, column);
        QFETCH(bool, full);
        QFETCH(std::string, dropped);
        TBoard board = WithColumn(2, column);
        QCOMPARE(ColumnFull(board, 2), full);
        // A full column needs two steps in this order, since the bottom stone has to make room
        // before the rest can move down. The board is compared in between as well, because index 4
        // of the text is the bottom cell that the first step empties.
        if (full) {
            RemoveBottomStone(board, 2);
            std::string removed = column;
            removed[4] = '.';
            QCOMPARE(FormatBoard(board), FormatBoard(WithColumn(2, removed)));
            PushColumnDown(board, 2, 4);
        } else {
            // With room left, the stone goes straight to the lowest empty cell above the stones:
            // "..244" becomes ".4244".
            DropOntoColumn(board, 2, 4);
        }
        QCOMPARE(FormatBoard(board), FormatBoard(WithColumn(2, dropped)));
    }

    void lowestGapCloses_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<std::string>("before");
        QTest::addColumn<std::string>("after");
        QTest::newRow("full column") << 2 << std::string("51336") << std::string("51336");
        // One call closes one gap. The lowest is row 3, so everything above it moves down by one,
        // including the empty cell in row 1, which ends up in row 2 and stays open.
        QTest::newRow("A . B . C") << 0 << std::string("4.2.1") << std::string(".4.21");
        // Adjoining empty cells count as a single gap and close together, so both stones fall by
        // three rows in one call.
        QTest::newRow("gap of three") << 4 << std::string("36...") << std::string("...36");
        QTest::newRow("gap at the bottom") << 1 << std::string("5....") << std::string("....5");
        // The empty cells above the topmost stone are not a gap, so a settled column is left
        // alone, and so is an empty one.
        QTest::newRow("settled column") << 3 << std::string("..123") << std::string("..123");
        QTest::newRow("empty column") << 1 << std::string(".....") << std::string(".....");
    }
    void lowestGapCloses() {
        QFETCH(int, column);
        QFETCH(std::string, before);
        QFETCH(std::string, after);
        TBoard board = WithColumn(column, before);
        CloseLowestGap(board, column);
        QCOMPARE(FormatBoard(board), FormatBoard(WithColumn(column, after)));
    }

    void firstRun_data() {
        QTest::addColumn<std::string>("board");
        QTest::addColumn<std::optional<TRun>>("run");
        // A row's value must have exactly the column's type, so "no run" is kept in a typed
        // variable instead of being passed as std::nullopt.
        const std::optional<TRun> none;
        QTest::newRow("empty cells in a line are no run")
            << Cells("...../...../12345/23451/34512") << none;
        // The fields of TRun are the first and last row, the first and last column, and the number
        // of stones.
        QTest::newRow("five in a row")
            << Cells("...../...../12345/23451/66666") << std::optional(TRun{4, 4, 0, 4, 5});
        QTest::newRow("four at columns 1 to 4")
            << Cells("...../...../41536/15364/32222") << std::optional(TRun{4, 4, 1, 4, 4});
        // The last 1 lies behind a 4, so the run ends at column 2 with three stones.
        QTest::newRow("three not extended across a break")
            << Cells("...../...../52634/36053/11141") << std::optional(TRun{4, 4, 0, 2, 3});
        QTest::newRow("three at columns 2 to 4")
            << Cells("...../...../52634/36053/41555") << std::optional(TRun{4, 4, 2, 4, 3});
        // Rows are searched before columns. Column 0 holds three 5s in rows 0 to 2, yet the run in
        // the bottom row is returned first.
        QTest::newRow("row 4 before column 0")
            << Cells("51236/52361/56123/13652/01444") << std::optional(TRun{4, 4, 2, 4, 3});
        QTest::newRow("row 1 before row 3")
            << Cells("12345/66602/23456/04333/45610") << std::optional(TRun{1, 1, 0, 2, 3});
        QTest::newRow("column 0, rows 0 to 2")
            << Cells("51236/52361/56123/13652/01424") << std::optional(TRun{0, 2, 0, 0, 3});
        // Columns are searched from the left, whatever the height or length of their runs. Column
        // 4 is full of 0s from row 0 on, but the three 5s in column 2 win.
        QTest::newRow("leftmost column first")
            << Cells("12340/23560/34500/46510/01620") << std::optional(TRun{1, 3, 2, 2, 3});
        QTest::newRow("column of four")
            << Cells("12340/23561/34502/46513/01524") << std::optional(TRun{1, 4, 2, 2, 4});
        QTest::newRow("full column")
            << Cells("12354/23564/35604/56014/60124") << std::optional(TRun{0, 4, 4, 4, 5});
        // Column 1 is empty from top to bottom and must not be reported either.
        QTest::newRow("column not extended across a break")
            << Cells("1.234/1.345/1.456/2.561/1.612") << std::optional(TRun{0, 2, 0, 0, 3});
    }
    void firstRun() {
        QFETCH(std::string, board);
        QFETCH(std::optional<TRun>, run);
        const std::optional<TRun> found = FirstRun(ParseBoard(board));
        QCOMPARE(found, run);
        // The stone count is stored beside the ends of the run, so it has to agree with the length
        // that RunLength gives.
        if (found)
            QCOMPARE(RunLength(*found), found->N);
    }

    // The run's cells emptied, then the stones above fallen into them.
    void runClearedAndFilled_data() {
        QTest::addColumn<std::string>("board");
        QTest::addColumn<TRun>("run");
        QTest::addColumn<std::string>("cleared");
        QTest::addColumn<std::string>("fallen");
        QTest::addColumn<int>("type");
        QTest::newRow("row 0 only empties")
            << Cells("333../124.5/56120/04261/21534") << TRun{0, 0, 0, 2, 3}
            << Cells("...../124.5/56120/04261/21534") << Cells("...../124.5/56120/04261/21534")
            << 3;
        // Nothing stands above a run that starts in row 0, so the fall changes nothing, and the 2
        // and 3 below the run stay where they are.
        QTest::newRow("column rows 0 to 2 only empties")
            << Cells("1.234/1.345/1.456/2.561/3.612") << TRun{0, 2, 0, 0, 3}
            << Cells("..234/..345/..456/2.561/3.612") << Cells("..234/..345/..456/2.561/3.612")
            << 1;
        // The 5 and the 6 above the run fall by its height of three, from rows 0 and 1 to rows 3
        // and 4.
        QTest::newRow("column rows 2 to 4 under two stones")
            << Cells("15234/26345/30456/40561/50612") << TRun{2, 4, 1, 1, 3}
            << Cells("15234/26345/3.456/4.561/5.612") << Cells("1.234/2.345/3.456/45561/56612")
            << 0;
        QTest::newRow("column of four falls the stone by 4")
            << Cells("12340/23561/34502/46513/01524") << TRun{1, 4, 2, 2, 4}
            << Cells("12340/23.61/34.02/46.13/01.24") << Cells("12.40/23.61/34.02/46.13/01324")
            << 5;
        // A row run empties one cell in each of its columns, so the stones over columns 1 to 4
        // fall by one row, while column 0 keeps its stones.
        QTest::newRow("row run, columns fall one row")
            << Cells("...../...../41536/15364/32222") << TRun{4, 4, 1, 4, 4}
            << Cells("...../...../41536/15364/3....") << Cells("...../...../4..../11536/35364")
            << 2;
        // Not a settled board: the empty cells above the run move down too.
        QTest::newRow("row run shifts empty cells too")
            << Cells("3..../...../2..../.4.../11156") << TRun{4, 4, 0, 2, 3}
            << Cells("3..../...../2..../.4.../...56") << Cells("...../3..../...../2..../.4.56")
            << 1;
    }
    void runClearedAndFilled() {
        QFETCH(std::string, board);
        QFETCH(TRun, run);
        QFETCH(std::string, cleared);
        QFETCH(std::string, fallen);
        QFETCH(int, type);
        TBoard b = ParseBoard(board);
        // The two steps are checked one by one in the order a removal needs: the cells are emptied
        // first, and then the stones above drop into them.
        ClearRun(b, run);
        QCOMPARE(FormatBoard(b), cleared);
        FallIntoRun(b, run);
        QCOMPARE(FormatBoard(b), fallen);
        // The same as one removal, whose step between sees the emptied cells
        // and the type they held.
        TBoard removed = ParseBoard(board);
        std::string atClearing;
        int typeSeen = -1;
        // The callback runs between clearing and falling. It is handed the type because the
        // emptied cells no longer hold it. The start value -1 is no stone type, so a callback that
        // was never called fails the check on typeSeen.
        QCOMPARE(RemoveRun(removed, run,
                           [&](int t) {
                               atClearing = FormatBoard(removed);
                               typeSeen = t;
                           }),
                 type);
        QCOMPARE(atClearing, cleared);
        QCOMPARE(typeSeen, type);
        QCOMPARE(FormatBoard(removed), fallen);
    }

    // The stages of a row push that the game draws and pauses at: what the
    // board holds at each, the stone pushed out, and the columns that fall.
    void rowPushStages_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("stone");
        QTest::addColumn<std::string>("before");
        QTest::addColumn<QStringList>("stages");
        const auto row = [](const char* name, int slot, int stone, const char* before,
                            const QStringList& stages) {
            QTest::newRow(name) << slot << stone << Cells(before) << stages;
        };
        // The gap in row 3 is column 2, and the cell below it is empty. The 5 pushed into the gap
        // therefore falls to row 4, and the stage "row pushed" shows the board just before that.
        row("slot 1, gap over an empty cell", 1, 6, "..... ..... 3...0 25.13 40.62",
            {"gap found, none out: ...../...../3...0/25.13/40.62",
             "row pushed, none out: ...../...../3...0/62513/40.62", "fall of column 2",
             "stone in, none out: ...../...../3...0/62.13/40562"});
        row("slot 13, gap over an empty cell", 13, 6, "..... ..... 0...3 31.52 26.04",
            {"gap found, none out: ...../...../0...3/31.52/26.04",
             "row pushed, none out: ...../...../0...3/31526/26.04", "fall of column 2",
             "stone in, none out: ...../...../0...3/31.26/26504"});
        // The stone that leaves is already reported at the first stage, while the board still
        // holds it.
        row("slot 12, full row", 12, 3, "..... ..... 14402 35126 02651",
            {"gap found, 1 out: ...../...../14402/35126/02651",
             "stone in, 1 out: ...../...../44023/35126/02651"});
        row("slot 0, full bottom row", 0, 6, "..... ..... ..... ..... 12345",
            {"gap found, 5 out: ...../...../...../...../12345",
             "stone in, 5 out: ...../...../...../...../61234"});
        // A stone lies below the gap, so the moved 2 stays in row 3. Without a fall the stage "row
        // pushed" is left out.
        row("slot 1, gap over a stone", 1, 6, "..... ..... ..... 12.34 50615",
            {"gap found, none out: ...../...../...../12.34/50615",
             "stone in, none out: ...../...../...../61234/50615"});
        // The new stone takes the empty entry cell without pushing anything, then falls down
        // column 0 from row 0 to row 2. Only a fall of the new stone itself adds the stage "stone
        // fallen".
        row("slot 4, entry cell empty", 4, 2, ".3..1 .5..5 .2.43 31.60 14256",
            {"gap found, none out: .3..1/.5..5/.2.43/31.60/14256",
             "stone in, none out: 23..1/.5..5/.2.43/31.60/14256", "fall of column 0",
             "stone fallen, none out: .3..1/.5..5/22.43/31.60/14256"});
        row("slot 13, entry cell empty", 13, 5, "..... ..... ..... 4.... 12...",
            {"gap found, none out: ...../...../...../4..../12...",
             "stone in, none out: ...../...../...../4...5/12...", "fall of column 4",
             "stone fallen, none out: ...../...../...../4..../12..5"});
        // Not a settled board: the stone moved into the gap has a stone
        // below it, the stone itself has none.
        row("slot 10, only the stone falls", 10, 3, ".1234 5.... ..... ..... .....",
            {"gap found, none out: .1234/5..../...../...../.....",
             "stone in, none out: 12343/5..../...../...../.....", "fall of column 4",
             "stone fallen, none out: 1234./5..../...../...../....3"});
        // Not a settled board: both the stone moved into the gap and the
        // stone itself fall, one after the other.
        row("slot 10, two falls", 10, 3, ".1234 ..... ..... ..... .....",
            {"gap found, none out: .1234/...../...../...../.....",
             "row pushed, none out: 12343/...../...../...../.....", "fall of column 0",
             "stone in, none out: .2343/...../...../...../1....", "fall of column 4",
             "stone fallen, none out: .234./...../...../...../1...3"});
    }
    void rowPushStages() {
        QFETCH(int, slot);
        QFETCH(int, stone);
        QFETCH(std::string, before);
        QFETCH(QStringList, stages);
        TBoard board = ParseBoard(before);
        QStringList seen;
        // Records the board as it stands at the moment of the call. The name is looked up by the
        // stage's enumerator value, so the list must keep the order of TRowPushStage.
        const auto at = [&](TRowPushStage stage, int pushedOut) {
            const char* names[] = {"gap found", "row pushed", "stone in", "stone fallen"};
            seen << QString("%1, %2 out: %3")
                        .arg(names[int(stage)])
                        .arg(pushedOut == EmptyCell ? QString("none") : QString::number(pushedOut))
                        .arg(QString::fromStdString(FormatBoard(board)));
        };
        // Notes the column and makes its fall, so the stage recorded next shows the stone already
        // at rest.
        const auto fall = [&](int column) {
            seen << QString("fall of column %1").arg(column);
            CloseLowestGap(board, column);
        };
        const int out = PushIntoRow(board, slot, stone, {at, fall});
        QCOMPARE(seen, stages);
        // Without steps, the same push.
        TBoard plain = ParseBoard(before);
        QCOMPARE(PushIntoRow(plain, slot, stone), out);
        QCOMPARE(FormatBoard(plain), FormatBoard(board));
    }

    // The sample moves: the board after the insertion, the stone pushed out,
    // and the board and points after every run is resolved.
    void movesOnSampleBoards_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("stone");
        QTest::addColumn<std::string>("before");
        QTest::addColumn<std::string>("inserted");
        QTest::addColumn<int>("pushedOut");
        QTest::addColumn<std::string>("resolved");
        QTest::addColumn<int>("points");
        // The sample rows give the board after the insertion and the board after the runs
        // separately, so a failure shows which half of the move went wrong.
        for (const TSampleMove& m : SampleMoves)
            QTest::addRow("%s, slot %d, stone %d", m.Before, m.Slot, m.Stone)
                << m.Slot << m.Stone << Cells(m.Before) << Cells(m.Inserted) << m.PushedOut
                << Cells(m.Resolved) << m.Points;
    }
    void movesOnSampleBoards() {
        QFETCH(int, slot);
        QFETCH(int, stone);
        QFETCH(std::string, before);
        QFETCH(std::string, inserted);
        QFETCH(int, pushedOut);
        QFETCH(std::string, resolved);
        QFETCH(int, points);
        TBoard board = ParseBoard(before);
        QCOMPARE(InsertStone(board, slot, stone), pushedOut);
        QCOMPARE(FormatBoard(board), inserted);
        // Works in place on the board that InsertStone left behind, which is why the inserted
        // board has to be compared first.
        QCOMPARE(ResolveRuns(board), points);
        QCOMPARE(FormatBoard(board), resolved);
    }

    // Whole insertions: the board after every fall, and the stone that left
    // the board.
    void insertStone_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("stone");
        QTest::addColumn<std::string>("before");
        QTest::addColumn<std::string>("after");
        QTest::addColumn<int>("pushedOut");
        // Puts boards into normal form and keeps the order slot, stone, before, after, stone out.
        // EmptyCell as the last value means that no stone left the board.
        const auto row = [](const char* name, int slot, int stone, const char* before,
                            const char* after, int out) {
            QTest::newRow(name) << slot << stone << Cells(before) << Cells(after) << out;
        };
        row("slot 1, gap over an empty cell", 1, 6, "..... ..... 3...0 25.13 40.62",
            "..... ..... 3...0 62.13 40562", EmptyCell);
        row("slot 13, gap over an empty cell", 13, 6, "..... ..... 0...3 31.52 26.04",
            "..... ..... 0...3 31.26 26504", EmptyCell);
        row("slot 12, full row", 12, 3, "..... ..... 14402 35126 02651",
            "..... ..... 44023 35126 02651", 1);
        row("slot 10, full top row", 10, 5, "20613 41205 53140 16352 04261",
            "06135 41205 53140 16352 04261", 2);
        row("slot 0, full bottom row", 0, 6, "..... ..... ..... ..... 12345",
            "..... ..... ..... ..... 61234", 5);
        row("slot 1, gap over a stone", 1, 6, "..... ..... ..... 12.34 50615",
            "..... ..... ..... 61234 50615", EmptyCell);
        row("slot 4, entry cell empty", 4, 2, ".3..1 .5..5 .2.43 31.60 14256",
            ".3..1 .5..5 22.43 31.60 14256", EmptyCell);
        row("slot 4, entry over an empty column", 4, 2, "..... ..... ..... 3.... 1....",
            "..... ..... 2.... 3.... 1....", EmptyCell);
        row("slot 13, entry cell empty", 13, 5, "..... ..... ..... 4.... 12...",
            "..... ..... ..... 4.... 12..5", EmptyCell);
        // The stone enters row 1 at column 4 and falls one row further, because the cell below is
        // empty too. It comes to rest on the 1 in row 3.
        row("slot 11, entry cell empty", 11, 0, "..... 3.... 1234. 23451 34512",
            "..... 3.... 12340 23451 34512", EmptyCell);
        // Two things happen in one move: the 2 is pushed to column 1 and falls beside the 3 in row
        // 2, while the new 1 stays on top of that 3 in column 0.
        row("slot 3, push onto a lower stone", 3, 1, "..... 2.... 3.... 45612 56123",
            "..... 1.... 32... 45612 56123", EmptyCell);
        // Column 2 reads 5 1 3 3 6 from the top. The 6 leaves at the bottom and the 0 comes in
        // above: 0 5 1 3 3.
        row("slot 7, full column", 7, 0, "02541 34162 10325 65304 21630",
            "02041 34562 10125 65304 21330", 6);
        row("slot 8, column with room", 8, 4, "..... 1...0 23.26 50143 36241",
            "..... 1..40 23.26 50143 36241", EmptyCell);
        row("slot 5, empty column", 5, 6, "..... ..... .1... .20.. .3455",
            "..... ..... .1... .20.. 63455", EmptyCell);
        row("slot 9, one cell left", 9, 3, "..... 12341 23452 34563 45614",
            "....3 12341 23452 34563 45614", EmptyCell);
    }
    void insertStone() {
        QFETCH(int, slot);
        QFETCH(int, stone);
        QFETCH(std::string, before);
        QFETCH(std::string, after);
        QFETCH(int, pushedOut);
        TBoard board = ParseBoard(before);
        QCOMPARE(InsertStone(board, slot, stone), pushedOut);
        QCOMPARE(FormatBoard(board), after);
    }

    // Every run of a move, with the chain depth, for the player on move.
    void resolveRuns_data() {
        QTest::addColumn<std::string>("before");
        QTest::addColumn<std::string>("after");
        QTest::addColumn<int>("points");
        const auto row = [](const char* name, const char* before, const char* after, int points) {
            QTest::newRow(name) << Cells(before) << Cells(after) << points;
        };
        row("no run", "...../...../12345/23451/34512", "...../...../12345/23451/34512", 0);
        row("five of type 6 in a row", "...../...../12345/23451/66666",
            "...../...../...../12345/23451", 450);
        // The depth counts the runs in the order they are removed. The 4s earn 70 at depth 1, and
        // the three 5s, worth 100, earn double at depth 2.
        row("row 4 before column 0", "51236/52361/56123/13652/01444",
            ".1.../.2236/.6361/13123/01652", 70 + 200);
        // Both runs stand on the board from the start, yet the second still counts as depth 2: 150
        // for the 6s, then 40 x 2 for the 3s.
        row("row 1 before row 3", "12345/66602/23456/04333/45610", "...../12.45/23302/04456/45610",
            150 + 80);
        row("shared stone, column broken", "41356/35461/26134/23510/22245",
            "...56/41361/35434/26110/23545", 30);
        // After the first three 2s are gone, three more remain in column 0 and count as a new run
        // at depth 2: 30 x 2 = 60.
        row("shared stone, column still three", "41356/25461/26134/23510/22245",
            "...56/.1361/.5434/.6110/43545", 30 + 60);
        row("three runs of type 0", "...../1.2.3/01020/03040/05060",
            "...../...../.1.2./.3.4./15263", 10 + 20 + 30);
        // The second run does not exist at the start. Only the fall brings three 3s side by side,
        // so the search has to begin anew after each removal.
        row("run made by the fall", "...../...../256../63352/11134",
            "...../...../...../2...2/65654", 20 + 80);
        row("full column of type 4", "12354/23564/35604/56014/60124",
            "1235./2356./3560./5601./6012.", 210);
    }
    void resolveRuns() {
        QFETCH(std::string, before);
        QFETCH(std::string, after);
        QFETCH(int, points);
        TBoard board = ParseBoard(before);
        QCOMPARE(ResolveRuns(board), points);
        QCOMPARE(FormatBoard(board), after);
        // Resolution may stop only when no run is left, including those made by the last fall.
        QVERIFY(!FirstRun(board));
    }
};

// Starts the tests without creating an application object, which suffices because the rules need
// neither windows nor an event loop. A test that needs either one does not belong in this class.
QTEST_APPLESS_MAIN(TestRules)
#include "tst_rules.moc"
