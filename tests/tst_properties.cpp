/*
 * Plays 600 seeded random moves, computing each twice from the same board. CheckInsertion and
 * CheckResolution first work on plain TPole values. The shared game object HRA1 then gets that
 * board, the stone, the player and zero points, and plays the same slot. The test compares the
 * board after insertion, the board after the removals, the points and the list of scored runs,
 * which the game reports through its OBODOVANE hook. The rules' resolved board becomes the start
 * of the next move, so a board's ten moves build on one another.
 */
#include "ruleproperties.h"
#include "testsupport.h"

#include <QScopeGuard>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The boards the moves start from: how many stone types they draw from (fewer types make more
// runs and longer chains), whether every column is full, and the generator's seed.
struct TSeries {
    int Types;
    bool Full;
    std::uint32_t Seed;
};
// The seeds differ even where stone types and fullness repeat, as in 11 and 21, so those series
// play different moves.
constexpr TSeries Series[] = {{3, false, 11}, {3, true, 12},  {4, false, 13}, {4, true, 14},
                              {5, false, 15}, {5, true, 16},  {7, false, 17}, {7, true, 18},
                              {2, false, 19}, {6, false, 20}, {3, false, 21}, {7, false, 22}};
// Each series starts this many boards and plays this many moves on each, one after the other.
constexpr int BoardsASeries = 5;
constexpr int MovesABoard = 10;

// Gives 0 to n - 1, so n must be above zero. The plain remainder makes a seed give the same moves
// with every standard library, which std::uniform_int_distribution does not promise.
int Draw(std::mt19937& random, int n) {
    return int(random() % std::uint32_t(n));
}

// A settled board: every column full or filled from the bottom to a height drawn at random.
TPole RandomBoard(std::mt19937& random, int types, bool full) {
    TPole board{};
    for (int j = 0; j < 5; ++j) {
        // A height of 0 leaves the column empty. A height of 2 fills rows 3 and 4, since row 4 is
        // the bottom. A full board skips this draw. Runs among the drawn stones are left in place.
        const int height = full ? 5 : Draw(random, 6);
        for (int i = 0; i < 5; ++i)
            board[i][j] = i >= 5 - height ? Draw(random, types) : EmptyCell;
    }
    return board;
}

QString Line(const TPole& board) {
    return QString::fromStdString(RuleProperties::BoardLine(board));
}

} // namespace

// Random moves on random settled boards, made by the rules and by the game object: each keeps
// the properties of ruleproperties.h, and the game, stepping through the insertion and
// removing the runs with its pauses, ends with the rules' board and points.
class TestProperties : public QObject {
    Q_OBJECT

private slots:
    void randomMovesByTheRulesAndTheGame() {
        TGameDir dir;
        TForms forms;
        struct TScored {
            int Points;
            int Depth;
            bool PlayerOne;
        };
        std::vector<TScored> scored;
        // The earlier hook is kept so that it still gets each run and can be put back at the end.
        const auto before = HRA1->HOOKS.OBODOVANE;
        HRA1->HOOKS.OBODOVANE = [&](const TBodovanie& run) {
            scored.push_back({run.BODY, run.CISNTICE, run.PRVY});
            if (before)
                before(run);
        };
        // A failing QVERIFY2 returns from the function at once, so the hook is restored by a
        // guard. The guard is declared after scored and therefore runs before scored is destroyed;
        // otherwise the hook would keep a reference to a dead vector.
        const auto restore = qScopeGuard([&] { HRA1->HOOKS.OBODOVANE = before; });

        int moves = 0;
        int pushedOutMoves = 0;
        int scoringMoves = 0;
        int deepest = 0;
        std::vector<RuleProperties::TRemovedRun> removed;
        for (const TSeries& series : Series) {
            std::mt19937 random(series.Seed);
            for (int b = 0; b < BoardsASeries; ++b) {
                TPole board = RandomBoard(random, series.Types, series.Full);
                for (int m = 0; m < MovesABoard; ++m, ++moves) {
                    const int slot = Draw(random, 15);
                    const int stone = Draw(random, series.Types);
                    // Player one moves on even m, so both players' totals are exercised on each
                    // board.
                    const bool playerOne = m % 2 == 0;
                    // Built before the move, because it must show the board the move started from.
                    // With the seed, board and move number it identifies a failure.
                    const QString name = QString("seed %1, board %2, move %3: stone %4 at slot %5 "
                                                 "on %6")
                                             .arg(series.Seed)
                                             .arg(b)
                                             .arg(m)
                                             .arg(stone)
                                             .arg(slot)
                                             .arg(Line(board));

                    // The rules.
                    TPole inserted = board;
                    // EmptyCell stands for no stone leaving the board, and the count of pushed-out
                    // moves relies on that.
                    int pushedOut = EmptyCell;
                    // An empty string means the properties hold; otherwise the text says what
                    // failed. The stone goes into inserted itself.
                    const std::string insertion =
                        RuleProperties::CheckInsertion(inserted, slot, stone, pushedOut);
                    QVERIFY2(insertion.empty(), qPrintable(name + ": " + insertion.c_str()));
                    // Resolved on a copy, as inserted is still needed to check the game halfway
                    // through its move.
                    TPole resolved = inserted;
                    int points = 0;
                    const std::string resolution =
                        RuleProperties::CheckResolution(resolved, points, removed);
                    QVERIFY2(resolution.empty(), qPrintable(name + ": " + resolution.c_str()));

                    // The game object, a step a tick as the move cycle plays it.
                    THraTestAccess::SetBoard(*HRA1, board);
                    THraTestAccess::SetStoneType(*HRA1, stone);
                    THraTestAccess::SetPlayerOneOnMove(*HRA1, playerOne);
                    // From zero, the totals after the move are exactly what this move earned.
                    THraTestAccess::SetPoints(*HRA1, 0, 0);
                    scored.clear();
                    HRA1->AimAt(slot);
                    HRA1->CLICK();
                    // The insertion is stepped by hand until KROK passes 3, so the board can be
                    // compared before any run is removed.
                    while (HRA1->KROK <= 3)
                        HRA1->PUSHKAMEN();
                    QVERIFY2(THraTestAccess::Board(*HRA1) == inserted,
                             qPrintable(name + ": the game inserted " +
                                        Line(THraTestAccess::Board(*HRA1)) + ", the rules " +
                                        Line(inserted)));
                    // Called directly instead of by the move cycle. KROK then goes back to 0 for
                    // the next move, and the recorded pauses are dropped so they do not pile up
                    // over the series.
                    HRA1->NAJDI_NTICE(0);
                    HRA1->KROK = 0;
                    forms.Pauses = {};
                    QVERIFY2(THraTestAccess::Board(*HRA1) == resolved,
                             qPrintable(name + ": the game resolved to " +
                                        Line(THraTestAccess::Board(*HRA1)) + ", the rules to " +
                                        Line(resolved)));
                    const int mover =
                        playerOne ? THraTestAccess::Points1(*HRA1) : THraTestAccess::Points2(*HRA1);
                    const int other =
                        playerOne ? THraTestAccess::Points2(*HRA1) : THraTestAccess::Points1(*HRA1);
                    QVERIFY2(mover == points && other == 0,
                             qPrintable(QString("%1: the game gave %2 to the player on move and "
                                                "%3 to the other, the rules %4")
                                            .arg(name)
                                            .arg(mover)
                                            .arg(other)
                                            .arg(points)));
                    // Checked before the loop below, which uses an index of removed on scored as
                    // well.
                    QVERIFY2(scored.size() == removed.size(),
                             qPrintable(QString("%1: the game scored %2 runs, the rules removed %3")
                                            .arg(name)
                                            .arg(scored.size())
                                            .arg(removed.size())));
                    for (std::size_t k = 0; k < removed.size(); ++k) {
                        const RuleProperties::TRemovedRun& r = removed[k];
                        // The points are worked out again for each run, so two wrong runs cannot
                        // hide behind a correct sum. The order of the runs must match too.
                        const int runPoints = RunPoints(RunLength(r.Run), r.Type, r.Depth);
                        QVERIFY2(scored[k].Points == runPoints && scored[k].Depth == r.Depth &&
                                     scored[k].PlayerOne == playerOne,
                                 qPrintable(QString("%1: run %2 scored %3 at depth %4, the rules "
                                                    "%5 at depth %6")
                                                .arg(name)
                                                .arg(k + 1)
                                                .arg(scored[k].Points)
                                                .arg(scored[k].Depth)
                                                .arg(runPoints)
                                                .arg(r.Depth)));
                    }

                    pushedOutMoves += pushedOut != EmptyCell;
                    scoringMoves += !removed.empty();
                    // Counts the runs removed in one move, not their Depth.
                    deepest = std::max(deepest, int(removed.size()));
                    board = resolved;
                }
            }
        }

        // The series reach what the properties are about: stones pushed out, moves that score
        // and moves that do not, and chains.
        qInfo("%d moves: %d pushed a stone out, %d scored, the longest chain %d runs", moves,
              pushedOutMoves, scoringMoves, deepest);
        // 12 series of 5 boards with 10 moves make 600. The checks after this one depend on the
        // seeds and may need another look when Series changes.
        QCOMPARE(moves, int(std::size(Series)) * BoardsASeries * MovesABoard);
        QVERIFY2(pushedOutMoves > 0, "no move pushed a stone out");
        QVERIFY2(scoringMoves > 0 && scoringMoves < moves, "the moves all scored or none did");
        QVERIFY2(deepest >= 3, qPrintable(QString("the longest chain was %1").arg(deepest)));
    }
};

TARVELO_TEST_MAIN(TestProperties)
#include "tst_properties.moc"
