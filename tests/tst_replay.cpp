// A stored match played again by the rules: matches recorded as the game records them replay to
// their final board and result, and every planted fault of a record is found where it is.
#include "records/replay.h"

#include <QTest>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

Q_DECLARE_METATYPE(std::function<void(TStoredMatch&)>)
Q_DECLARE_METATYPE(TDisagreement)

namespace {

// A match played to its end with random slots and stones, recorded as the
// keeper records one, and the board it ended on.
struct TScripted {
    TStoredMatch Match;
    TPole Final{};
};

// Keeps its own record with InsertStone and ResolveRuns rather than Replay, so the replay is
// tested against separate bookkeeping. The same seed and difference give the same match, which the
// planted faults rely on. Any change in the order of the draws changes every match.
TScripted ScriptedMatch(std::uint32_t seed, int difference = 300) {
    std::mt19937 random(seed);
    const auto next = [&random](int n) { return static_cast<int>(random() % n); };
    TScripted scripted;
    TStoredMatch& match = scripted.Match;
    match.Id = seed;
    match.Start.Name1 = "Hráč1";
    match.Start.Name2 = "Hráč2";
    match.Start.WinningDifference = difference;
    // The whole board is drawn again until it has no line of three, because a run on the initial
    // board is itself reported as a disagreement.
    do {
        for (auto& row : match.Start.Board)
            for (auto& cell : row)
                cell = next(7);
    } while (HasLineOfThree(match.Start.Board));
    // Even seeds let player one begin and odd seeds player two, so a range of seeds covers both.
    match.Start.PlayerOneFirst = seed % 2 == 0;
    match.Start.FirstStone = next(7);
    TPole board = match.Start.Board;
    bool playerOne = match.Start.PlayerOneFirst;
    int stone = match.Start.FirstStone;
    int total1 = 0;
    int total2 = 0;
    // Tested before each move, so the last move recorded is the one that reached the lead. With a
    // difference of 300, totals of 499:200 go on and 500:200 end the match.
    while (std::abs(total1 - total2) < difference) {
        TMoveRow row;
        // Taken before the row is added, so numbers start at 1. MoveOf depends on this.
        row.Number = static_cast<int>(match.Moves.size()) + 1;
        row.PlayerOne = playerOne;
        row.Slot = next(15);
        row.Stone = stone;
        InsertStone(board, row.Slot, row.Stone);
        // The callback must take each run off the board itself. RemoveRun returns the stone type,
        // which the points need. Runs collects points and depth, as in "40x1 10x2" for 40 points
        // at depth 1 and then 10 at depth 2.
        row.Points = ResolveRuns(board, 0, [&](const TRun& run, int depth) {
            const int type = RemoveRun(board, run);
            if (!row.Runs.empty())
                row.Runs += ' ';
            row.Runs += std::to_string(RunPoints(RunLength(run), type, depth)) + 'x' +
                        std::to_string(depth);
        });
        (playerOne ? total1 : total2) += row.Points;
        // The drawn stone is stored here and again as the Stone of the following row, so a record
        // can contradict itself.
        row.NextStone = next(7);
        stone = row.NextStone;
        playerOne = !playerOne;
        match.Moves.push_back(row);
    }
    match.Outcome = TMatchOutcome::Won;
    match.Total1 = total1;
    match.Total2 = total2;
    scripted.Final = board;
    return scripted;
}

// The first move of the match that scores, and the first that scores nothing.
int FirstScoring(const TStoredMatch& match, bool scoring) {
    for (const TMoveRow& row : match.Moves)
        if ((row.Points > 0) == scoring)
            return row.Number;
    // 0 means there is no such move. It must not reach MoveOf, where 0 - 1 would become a huge
    // index.
    return 0;
}

// Turns a number counted from 1 into an index, so move 3 is Moves[2]. The range is not checked;
// the number must lie between 1 and the count of moves.
TMoveRow& MoveOf(TStoredMatch& match, int number) {
    return match.Moves[static_cast<std::size_t>(number - 1)];
}
const TMoveRow& MoveOf(const TStoredMatch& match, int number) {
    return match.Moves[static_cast<std::size_t>(number - 1)];
}

} // namespace

// The tests share no state: each builds its matches from fixed seeds, so they can run alone or in
// any order.
class TestReplay : public QObject {
    Q_OBJECT

private slots:
    // Matches recorded as the game records them replay to the board they
    // ended on and their totals, with nothing to say against them.
    void recordedMatchesReplayToTheirEnd() {
        for (std::uint32_t seed = 1; seed <= 60; ++seed) {
            // Every third seed plays to 200, so the replay has to use the difference stored in the
            // match.
            const TScripted scripted = ScriptedMatch(seed, seed % 3 == 0 ? 200 : 300);
            const TReplay replay = Replay(scripted.Match);
            const QByteArray which = "seed " + QByteArray::number(seed);
            QVERIFY2(replay.Disagreements.empty(), which.constData());
            QCOMPARE(replay.Moves.size(), scripted.Match.Moves.size());
            // BoardAfter takes a count of moves: 0 is the initial board and the full count the
            // final one.
            QVERIFY2(replay.BoardAfter(static_cast<int>(replay.Moves.size())) == scripted.Final,
                     which.constData());
            QCOMPARE(replay.Total1, scripted.Match.Total1);
            QCOMPARE(replay.Total2, scripted.Match.Total2);
            QVERIFY(replay.Won);
            // Each move starts from the board the one before it left.
            for (std::size_t k = 1; k < replay.Moves.size(); ++k)
                QVERIFY(replay.Moves[k].Before == replay.Moves[k - 1].After);
            QVERIFY(replay.Moves.front().Before == scripted.Match.Start.Board);
            QVERIFY(replay.BoardAfter(0) == scripted.Match.Start.Board);
        }
    }

    // An unfinished match replays as far as it goes; a match abandoned keeps
    // the totals it had.
    void unfinishedAndAbandoned() {
        TStoredMatch match = ScriptedMatch(7).Match;
        // Without its last move the match has no winning lead, since that was the move that
        // reached it.
        match.Moves.pop_back();
        match.Outcome = TMatchOutcome::Unfinished;
        // An unfinished record has zero totals even when moves have scored, and the replay must
        // accept that.
        match.Total1 = match.Total2 = 0;
        TReplay replay = Replay(match);
        QVERIFY(replay.Disagreements.empty());
        QVERIFY(!replay.Won);
        QCOMPARE(replay.Moves.size(), match.Moves.size());

        match.Outcome = TMatchOutcome::Abandoned;
        // Taken from the replay of the same moves, since an abandoned record has to state the
        // totals reached.
        match.Total1 = replay.Total1;
        match.Total2 = replay.Total2;
        QVERIFY(Replay(match).Disagreements.empty());

        // With no moves at all, the replay must still give the initial board.
        match.Moves.clear();
        match.Total1 = match.Total2 = 0;
        replay = Replay(match);
        QVERIFY(replay.Disagreements.empty());
        QVERIFY(replay.BoardAfter(0) == match.Start.Board);
    }

    // A fault planted in a record is reported at its move, as what is stored
    // against what the rules give, and the replay shows the rules' board.
    void plantedFaultsAreReported_data() {
        QTest::addColumn<std::function<void(TStoredMatch&)>>("plant");
        QTest::addColumn<TDisagreement>("expected");
        QTest::addColumn<bool>("stops");
        using K = TDisagreementKind;
        // The test itself builds the match from seed 11 again, so the texts expected here fit it.
        // The rows below change moves up to number 6, so another seed needs a match at least that
        // long.
        const TStoredMatch sample = ScriptedMatch(11).Match;
        const int scoring = FirstScoring(sample, true);
        const int blank = FirstScoring(sample, false);
        const TMoveRow& third = sample.Moves[2];
        // Stays within 0 to 6 and differs from the true stone: 2 gives 3, and 6 gives 0.
        const int wrongStone = (third.Stone + 1) % 7;
        // The fault is planted in move 2 but reported at move 3, where the stone played is not the
        // one announced. The lambdas with outside values capture by copy because they run after
        // this function has returned.
        QTest::newRow("another stone")
            << std::function<void(TStoredMatch&)>(
                   [=](TStoredMatch& m) { MoveOf(m, 2).NextStone = wrongStone; })
            << TDisagreement{K::OtherStone, 3, std::to_string(third.Stone),
                             std::to_string(wrongStone)}
            << false;
        const TMoveRow& scorer = MoveOf(sample, scoring);
        QTest::newRow("more points")
            << std::function<void(TStoredMatch&)>(
                   [=](TStoredMatch& m) { MoveOf(m, scoring).Points += 10; })
            << TDisagreement{K::Points, scoring, std::to_string(scorer.Points + 10),
                             std::to_string(scorer.Points)}
            << false;
        QTest::newRow("points where none are made")
            << std::function<void(TStoredMatch&)>([=](TStoredMatch& m) {
                   // Points and Runs are changed together, so the record agrees with itself and
                   // only the rules can show it wrong.
                   MoveOf(m, blank).Points = 40;
                   MoveOf(m, blank).Runs = "40x1";
               })
            << TDisagreement{K::Points, blank, "40", "0"} << false;
        // Points stay correct, so the disagreement is about the runs alone.
        QTest::newRow("another chain") << std::function<void(TStoredMatch&)>([=](TStoredMatch& m) {
            MoveOf(m, scoring).Runs += " 10x2";
        }) << TDisagreement{K::Runs, scoring, scorer.Runs + " 10x2", scorer.Runs}
                                       << false;
        QTest::newRow("the other player")
            << std::function<void(TStoredMatch&)>(
                   [](TStoredMatch& m) { MoveOf(m, 4).PlayerOne = !MoveOf(m, 4).PlayerOne; })
            << TDisagreement{K::BadPlayer, 4, "", ""} << false;
        // Reported at the move's place in the record, 5, and not at the stored number 9.
        QTest::newRow("numbers skip")
            << std::function<void(TStoredMatch&)>([](TStoredMatch& m) { MoveOf(m, 5).Number = 9; })
            << TDisagreement{K::BadNumber, 5, "9", "5"} << false;
        // Slots run from 0 to 14, so 15 is the first one past the end. The move cannot be played,
        // and the replay stops before it.
        QTest::newRow("slot past the board")
            << std::function<void(TStoredMatch&)>([](TStoredMatch& m) { MoveOf(m, 6).Slot = 15; })
            << TDisagreement{K::BadSlot, 6, "15", ""} << true;
        QTest::newRow("no such stone")
            << std::function<void(TStoredMatch&)>([](TStoredMatch& m) { MoveOf(m, 6).Stone = -1; })
            << TDisagreement{K::BadStone, 6, "-1", ""} << true;
        // Move 0 marks a disagreement that belongs to the match as a whole.
        QTest::newRow("final totals")
            << std::function<void(TStoredMatch&)>([](TStoredMatch& m) { m.Total2 += 5; })
            << TDisagreement{K::Totals, 0,
                             std::to_string(sample.Total1) + ':' +
                                 std::to_string(sample.Total2 + 5),
                             std::to_string(sample.Total1) + ':' + std::to_string(sample.Total2)}
            << false;
        const int moves = static_cast<int>(sample.Moves.size());
        // The moves and totals stay as they were; only the lead needed is raised out of reach.
        QTest::newRow("won without the lead")
            << std::function<void(TStoredMatch&)>(
                   [=](TStoredMatch& m) { m.Start.WinningDifference = 100'000; })
            << TDisagreement{K::NotWon, 0, "",
                             std::to_string(sample.Total1) + ':' + std::to_string(sample.Total2)}
            << false;
        QTest::newRow("unfinished with the lead")
            << std::function<void(TStoredMatch&)>([](TStoredMatch& m) {
                   m.Outcome = TMatchOutcome::Unfinished;
                   // Zeroed as in a true unfinished record, so that the lead is the only thing
                   // wrong.
                   m.Total1 = m.Total2 = 0;
               })
            << TDisagreement{K::NotEnded, 0, "", std::to_string(moves)} << false;
        QTest::newRow("a move after the end")
            << std::function<void(TStoredMatch&)>([=](TStoredMatch& m) {
                   // The extra move has the right number, player and stone, so its place after the
                   // win is what gets reported first.
                   TMoveRow extra = m.Moves.back();
                   extra.Number = moves + 1;
                   extra.PlayerOne = !extra.PlayerOne;
                   extra.Stone = extra.NextStone;
                   extra.Points = 0;
                   extra.Runs.clear();
                   extra.Slot = 7;
                   m.Moves.push_back(extra);
                   m.Outcome = TMatchOutcome::Abandoned;
               })
            << TDisagreement{K::AfterEnd, moves + 1, "", std::to_string(moves)} << false;
        QTest::newRow("a cell past the stones")
            << std::function<void(TStoredMatch&)>([](TStoredMatch& m) { m.Start.Board[2][2] = 9; })
            << TDisagreement{K::BadBoard, 0, "", ""} << true;
        QTest::newRow("a run on the initial board")
            << std::function<void(TStoredMatch&)>([](TStoredMatch& m) {
                   // The replay goes on despite this run, unlike with the cell value 9 above,
                   // which stops it before the first move.
                   m.Start.Board[4][0] = m.Start.Board[4][1] = m.Start.Board[4][2] = 6;
               })
            << TDisagreement{K::RunOnBoard, 0, "", ""} << false;
    }
    void plantedFaultsAreReported() {
        QFETCH(std::function<void(TStoredMatch&)>, plant);
        QFETCH(TDisagreement, expected);
        QFETCH(bool, stops);
        const TScripted scripted = ScriptedMatch(11);
        TStoredMatch match = scripted.Match;
        plant(match);
        const TReplay replay = Replay(match);
        QVERIFY(!replay.Disagreements.empty());
        // Only the first disagreement is compared, because one fault may bring others after it.
        const TDisagreement& first = replay.Disagreements.front();
        QCOMPARE(static_cast<int>(first.Kind), static_cast<int>(expected.Kind));
        QCOMPARE(first.Move, expected.Move);
        QCOMPARE(first.Stored, expected.Stored);
        QCOMPARE(first.Rules, expected.Rules);
        QVERIFY(!replay.At(expected.Move).empty());
        if (stops) {
            // The moves before the bad one are still replayed: a fault at move 6 leaves 5. A fault
            // at move 0 would give -1, so the count is held at 0.
            QCOMPARE(static_cast<int>(replay.Moves.size()), std::max(expected.Move - 1, 0));
            return;
        }
        // What was stored is not taken for true: the replay goes on with the
        // rules' board, whatever a stored point said.
        const bool boardChanged = expected.Kind == TDisagreementKind::RunOnBoard ||
                                  expected.Kind == TDisagreementKind::OtherStone;
        // The count comes from the scripted match. Faults that may lead to another board, and a
        // move past the end, are left out.
        if (!boardChanged && expected.Kind != TDisagreementKind::AfterEnd)
            QVERIFY(replay.BoardAfter(static_cast<int>(scripted.Match.Moves.size())) ==
                    scripted.Final);
    }

    // A wrong stone in the record is played as the record has it, and the
    // next turn's disagreement is not counted again.
    void anotherStoneIsPlayedAsStored() {
        TStoredMatch match = ScriptedMatch(5).Match;
        TMoveRow& first = match.Moves.front();
        // Always another stone from 0 to 6, as 5 gives 1. Start.FirstStone keeps the old one, so
        // move 1 contradicts it.
        first.Stone = (first.Stone + 3) % 7;
        const TReplay replay = Replay(match);
        QCOMPARE(replay.Moves.front().Stone, first.Stone);
        QCOMPARE(replay.At(1).front().Kind, TDisagreementKind::OtherStone);
        // The different stone may change later points, so move 2 may have other disagreements. It
        // must only not begin with OtherStone.
        QVERIFY(replay.At(2).empty() || replay.At(2).front().Kind != TDisagreementKind::OtherStone);
    }
};

// No application object is created, as these tests use neither windows nor an event loop.
QTEST_APPLESS_MAIN(TestReplay)
#include "tst_replay.moc"
