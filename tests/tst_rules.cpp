#include "testsupport.h"

// The pure rules: where each entry slot stands, which slot a pointer
// position aims at, and how names are made fit for the history line.
class TestRules : public QObject {
    Q_OBJECT

private slots:
    void slotPositions_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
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
        QCOMPARE(SlotPosition(slot), (TSlotPosition{left, top}));
    }

    void pointerToSlot_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("slot");
        struct Case {
            int x, y, slot;
        };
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
        for (const Case& c : cases)
            QTest::addRow("(%d,%d)", c.x, c.y) << c.x << c.y << c.slot;
    }
    void pointerToSlot() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, slot);
        QCOMPARE(SlotAtPointer(x, y), slot);
    }

    void namesForHistory_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("no spaces") << QByteArray("Hráč1") << QByteArray("Hráč1");
        QTest::newRow("three words") << QByteArray("a b c") << QByteArray("a_b_c");
        QTest::newRow("leading and trailing") << QByteArray(" ab ") << QByteArray("_ab_");
        QTest::newRow("one space") << QByteArray(" ") << QByteArray("_");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("tab kept") << QByteArray("a\tb") << QByteArray("a\tb");
    }
    void namesForHistory() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, written);
        const std::string original = name.toStdString();
        QCOMPARE(QByteArray::fromStdString(VYMAZMEDZ(original)), written);
        QCOMPARE(QByteArray::fromStdString(original), name);
    }
};

TARVELO_TEST_MAIN(TestRules)
#include "tst_rules.moc"
