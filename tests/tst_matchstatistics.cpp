// What the kept matches add up to: pairs whichever player began, names, the computer by level.
#include "records/matchstatistics.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

TMatchSummary Match(std::int64_t id, const char* name1, const char* name2, TMatchOutcome outcome,
                    int total1, int total2, int best = 0, int chain = 0, int level = -1) {
    TMatchSummary match;
    match.Id = id;
    match.Name1 = name1;
    match.Name2 = name2;
    match.ComputerLevel = level;
    match.Outcome = outcome;
    match.Total1 = total1;
    match.Total2 = total2;
    match.StartedAt = 1'000 * id;
    match.Moves = 40;
    match.BestMove = best;
    match.LongestChain = chain;
    return match;
}

constexpr auto Won = TMatchOutcome::Won;
constexpr auto Abandoned = TMatchOutcome::Abandoned;
constexpr auto Unfinished = TMatchOutcome::Unfinished;

// A pair's figures in one line, for comparisons that say what differs.
QString Text(const TPairStatistics& pair) {
    return QString("%1-%2@%3 m%4 w%5:%6 u%7 p%8:%9 margin%10 chain%11 best%12 last%13")
        .arg(QString::fromStdString(pair.Pair.Name1), QString::fromStdString(pair.Pair.Name2))
        .arg(pair.Pair.ComputerLevel)
        .arg(pair.Matches)
        .arg(pair.Wins1)
        .arg(pair.Wins2)
        .arg(pair.Unfinished)
        .arg(pair.Points1)
        .arg(pair.Points2)
        .arg(pair.LargestMargin)
        .arg(pair.LongestChain)
        .arg(pair.BestMove)
        .arg(pair.LastPlayed);
}

QString Text(const TNameStatistics& name) {
    return QString("%1 m%2 w%3 l%4 %5%")
        .arg(QString::fromStdString(name.Name))
        .arg(name.Matches)
        .arg(name.Wins)
        .arg(name.Losses)
        .arg(qRound(100 * name.WinShare()));
}

QString Text(const TLevelStatistics& level) {
    return QString("level %1 m%2 player%3 computer%4 u%5")
        .arg(level.Level)
        .arg(level.Matches)
        .arg(level.PlayerWins)
        .arg(level.ComputerWins)
        .arg(level.Unfinished);
}

template <class T> QStringList Texts(const std::vector<T>& rows) {
    QStringList texts;
    for (const T& row : rows)
        texts << Text(row);
    return texts;
}

} // namespace

class TestMatchStatistics : public QObject {
    Q_OBJECT

private slots:
    // Matches given the most recent first, as the store gives them: a pair
    // is one whoever was player 1, its wins and points each to its own name;
    // abandoned and unfinished matches count apart, neither won nor lost;
    // the computer is a pair of its own at each level, counted by level and
    // not as a name.
    void countedByPairNameAndLevel() {
        std::vector<TMatchSummary> matches = {
            Match(9, "Cyril", "Anna", Unfinished, 40, 10, 40, 1),
            Match(8, "Anna", "Počítač (silný)", Won, 120, 420, 150, 3, 2),
            Match(7, "Anna", "Počítač (ľahký)", Won, 330, 20, 60, 2, 0),
            Match(6, "Boris", "Anna", Won, 310, 0, 80, 2),
            Match(5, "Anna", "Boris", Abandoned, 90, 100, 100, 4),
            Match(4, "Anna", "Boris", Won, 350, 40, 70, 1),
            Match(3, "Anna", "Boris", Won, 20, 330, 90, 2),
            Match(2, "Anna", "Počítač (ľahký)", Abandoned, 0, 0, 0, 0, 0),
            Match(1, "Hráč1", "Hráč1", Won, 300, 0, 50, 1),
            Match(0, "Dana", "Eva", Abandoned, 0, 0),
        };
        // A match without a move was not played.
        matches.back().Moves = 0;
        const TStatistics counted = CountStatistics(matches);
        QCOMPARE(Texts(counted.Pairs),
                 (QStringList{
                     "Anna-Cyril@-1 m1 w0:0 u1 p10:40 margin0 chain1 best40 last9000",
                     "Anna-Počítač (silný)@2 m1 w0:1 u0 p120:420 margin300 chain3 best150 "
                     "last8000",
                     "Anna-Počítač (ľahký)@0 m2 w1:0 u1 p330:20 margin310 chain2 best60 "
                     "last7000",
                     "Anna-Boris@-1 m4 w1:2 u1 p460:780 margin310 chain4 best100 last6000",
                     "Hráč1-Hráč1@-1 m1 w1:0 u0 p300:0 margin300 chain1 best50 last1000",
                 }));
        QCOMPARE(Texts(counted.Names), (QStringList{
                                           "Anna m8 w2 l3 40%",
                                           "Cyril m1 w0 l0 0%",
                                           "Boris m4 w2 l1 67%",
                                           // One name on both sides: each side its own.
                                           "Hráč1 m2 w1 l1 50%",
                                       }));
        QCOMPARE(Texts(counted.Levels), (QStringList{
                                            "level 0 m2 player1 computer0 u1",
                                            "level 2 m1 player0 computer1 u0",
                                        }));
    }

    // A pair's matches as they come, each the pair's whoever began it.
    void matchesOfAPair() {
        const std::vector<TMatchSummary> matches = {
            Match(4, "Boris", "Anna", Won, 310, 0), Match(3, "Anna", "Cyril", Won, 310, 0),
            Match(2, "Anna", "Boris", Abandoned, 0, 0),
            Match(1, "Anna", "Boris", Won, 0, 300, 0, 0, 1)};
        bool swapped = false;
        const TPairKey pair = PairOf(matches[0], &swapped);
        QVERIFY(swapped);
        QCOMPARE(QString::fromStdString(pair.Name1 + "-" + pair.Name2), QString("Anna-Boris"));
        QList<std::int64_t> ids;
        for (const TMatchSummary& match : MatchesOf(matches, pair))
            ids << match.Id;
        // Match 1 was against the computer at a level, whatever its names.
        QCOMPARE(ids, (QList<std::int64_t>{4, 2}));
        QVERIFY(MatchesOf(matches, {"Anna", "Dana", -1}).empty());
        QVERIFY(CountStatistics({}).Pairs.empty());
    }
};

QTEST_APPLESS_MAIN(TestMatchStatistics)
#include "tst_matchstatistics.moc"
