#include "testsupport.h"

#include "app/options.h"
#include "choice/choice.h"
#include "computer/computer.h"
#include "computer/opponent.h"
#include "toolkit/tlabel.h"
#include "windows/unit4.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <stop_token>
#include <vector>

namespace {

const QString Hrac1 = QString::fromUtf8("Hráč1");
const QString Pocitac = QString::fromUtf8("Počítač");

// Any 3 into column 0 makes 3 3 3 in row 4; the 0s that fall behind it make
// a second run: 40 + 2 x 10 points, more than the lone 40 of column 4 from
// slots 9 to 12.
const char* const ChainBoard = "...../...../.3.../.00.3/.3303";
constexpr int ChainStone = 3;

// The points of a move, on a copy of the board.
int PointsOf(TPole board, int slot, int type) {
    return MovePoints(board, slot, type);
}

QSet<int> Slots(std::initializer_list<int> list) {
    return QSet<int>(list.begin(), list.end());
}

// Every move on the board below, as the move cycle's timer delivers it: the
// window's handler first, then whatever else listens to the tick.
void EndMove() {
    for (int tick = 0; Form1->Timer1->Enabled() && tick < 10; ++tick)
        emit Form1->Timer1->OnTimer();
}

void ReleaseP() {
    QTest::keyRelease(Form1, Qt::Key_P);
}

QPoint StoneAt() {
    return Form1->Image2->pos();
}

QPoint SlotAt(int slot) {
    const TSlotPosition at = SlotPosition(slot);
    return {at.Left, at.Top};
}

QString History() {
    // The lines on their way off the game thread first.
    Form1->HistoryWriter().Wait();
    QFile file("Historiazapasov.txt");
    if (!file.open(QIODevice::ReadOnly))
        return "<no file>";
    return QString::fromUtf8(file.readAll());
}

// The pointer's events at points of the board image, delivered through the
// main window to the topmost control there as a real pointer's are, without
// running the event loop: the computer's timer is real, and no step of these
// tests lets it fire between the moments the tests end by hand.
void SendPointer(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    const QPoint local = InWindow(p);
    QMouseEvent event(type, local, local, Form1->mapToGlobal(QPointF(local)), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(Form1->windowHandle(), &event);
}

void SendMoveTo(int x, int y) {
    SendPointer(QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::NoButton);
}

void SendClickAt(QPoint p) {
    SendPointer(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    SendPointer(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

void SendClickAt(int x, int y) {
    SendClickAt(QPoint(x, y));
}

// Positions as matches reach them: a new board after a few random moves,
// with a lead anywhere in the match.
std::vector<TPosition> MatchPositions(int count, int difference, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> stone(0, 6);
    std::uniform_int_distribution<int> slot(0, 14);
    std::vector<TPosition> positions;
    while (static_cast<int>(positions.size()) < count) {
        TPole board{};
        do {
            for (auto& row : board)
                for (auto& cell : row)
                    cell = stone(random);
        } while (HasLineOfThree(board));
        const int moves = std::uniform_int_distribution<int>(0, 40)(random);
        for (int move = 0; move < moves; ++move) {
            InsertStone(board, slot(random), stone(random));
            ResolveRuns(board);
        }
        positions.push_back(
            {board, stone(random),
             std::uniform_int_distribution<int>(-difference + 1, difference - 1)(random),
             difference});
    }
    return positions;
}

// The strong level's three moves written plainly, every slot of every stone
// played out: the searching player's move, the opponent's answer to each
// stone, the searcher's next move with each stone.
// The searcher's last move counts half of its points: the other half is
// what the opponent may find the like of next.
double PlainSearcherOnMove(const TPole& board, int lead, int difference) {
    double sum = 0;
    for (int type = 0; type < 7; ++type) {
        int most = 0;
        for (int slot = 0; slot < 15; ++slot)
            most = std::max(most, PointsOf(board, slot, type));
        sum += lead + most >= difference ? difference : lead + most / 2.0;
    }
    return sum / 7;
}

double PlainOpponentOnMove(const TPole& board, int lead, int difference) {
    double sum = 0;
    for (int type = 0; type < 7; ++type) {
        double least = 1e300;
        for (int slot = 0; slot < 15; ++slot) {
            TPole after = board;
            InsertStone(after, slot, type);
            const int leadAfter = lead - ResolveRuns(after);
            least = std::min(least, leadAfter <= -difference
                                        ? -difference
                                        : PlainSearcherOnMove(after, leadAfter, difference));
        }
        sum += least;
    }
    return sum / 7;
}

double PlainValue(const TPosition& position, int slot) {
    TPole after = position.Board;
    InsertStone(after, slot, position.Stone);
    const int lead = position.Lead + ResolveRuns(after);
    return lead >= position.WinningDifference
               ? position.WinningDifference
               : PlainOpponentOnMove(after, lead, position.WinningDifference);
}

// The master level's four moves written plainly: the searching player's
// move, the opponent's answer to each stone, the searcher's next move with
// each stone, the opponent's last answer with each stone. That last answer
// counts half of its points: the other half is what the searcher may find
// the like of next.
double PlainLastAnswer(const TPole& board, int lead, int difference) {
    double sum = 0;
    for (int type = 0; type < 7; ++type) {
        int most = 0;
        for (int slot = 0; slot < 15; ++slot)
            most = std::max(most, PointsOf(board, slot, type));
        sum += lead - most <= -difference ? -difference : lead - most / 2.0;
    }
    return sum / 7;
}

double PlainSearcherTwoFromTheEnd(const TPole& board, int lead, int difference) {
    double sum = 0;
    for (int type = 0; type < 7; ++type) {
        double best = -1e300;
        for (int slot = 0; slot < 15; ++slot) {
            TPole after = board;
            InsertStone(after, slot, type);
            const int leadAfter = lead + ResolveRuns(after);
            best = std::max(best, leadAfter >= difference
                                      ? difference
                                      : PlainLastAnswer(after, leadAfter, difference));
        }
        sum += best;
    }
    return sum / 7;
}

double PlainValueFourDeep(const TPosition& position, int slot) {
    const int difference = position.WinningDifference;
    TPole after = position.Board;
    InsertStone(after, slot, position.Stone);
    const int lead = position.Lead + ResolveRuns(after);
    if (lead >= difference)
        return difference;
    double sum = 0;
    for (int type = 0; type < 7; ++type) {
        double least = 1e300;
        for (int answer = 0; answer < 15; ++answer) {
            TPole answered = after;
            InsertStone(answered, answer, type);
            const int leadAfter = lead - ResolveRuns(answered);
            least =
                std::min(least, leadAfter <= -difference
                                    ? -difference
                                    : PlainSearcherTwoFromTheEnd(answered, leadAfter, difference));
        }
        sum += least;
    }
    return sum / 7;
}

// The easy level's chance of each slot, from the rules: a slot's value is
// 100 x (p / 100)^2 for the p points it takes, or EasyBesideValue when it
// takes nothing but its stone comes to rest beside one of its type; the
// chance goes with e^(value / EasyTemperature).
std::array<double, 15> EasyChances(const TPosition& position) {
    std::array<double, 15> values{};
    for (int slot = 0; slot < 15; ++slot) {
        const int points = PointsOf(position.Board, slot, position.Stone);
        if (points > 0) {
            values[slot] = 100 * (points / 100.0) * (points / 100.0);
            continue;
        }
        // Where the stone comes to rest: the one cell a stone of no type
        // shows.
        TPole landed = position.Board;
        InsertStone(landed, slot, EmptyCell + 1);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                if (landed[i][j] == EmptyCell + 1) {
                    const auto is = [&](int r, int c) {
                        return r >= 0 && r < 5 && c >= 0 && c < 5 && landed[r][c] == position.Stone;
                    };
                    if (is(i - 1, j) || is(i + 1, j) || is(i, j - 1) || is(i, j + 1))
                        values[slot] = EasyBesideValue;
                }
    }
    std::array<double, 15> chances{};
    double sum = 0;
    for (int slot = 0; slot < 15; ++slot)
        sum += chances[slot] = std::exp(values[slot] / EasyTemperature);
    for (double& chance : chances)
        chance /= sum;
    return chances;
}

// The program's windows with the computer in player 2's place, as
// `tarvelo --computer` makes them.
class TComputerGame {
public:
    explicit TComputerGame(TLevel level = TLevel::Normal)
        : Forms(1), Opponent(std::make_unique<TOpponent>(*Form1, *Form2)) {
        Opponent->PlayComputer(level);
        Computer = Opponent->Computer();
    }
    ~TComputerGame() { Opponent.reset(); }

    // One of the computer's moments ends, as its timer's tick ends it.
    void Tick() { Computer->TimerTimer(); }

    // New games from the menu, with the clock's seed going up, until the
    // player asked for moves first; returns that game's seed. The game then
    // gets a board on which no move comes near the winning difference, with
    // the chain of ChainBoard for its first stone.
    std::uint32_t NewGameWith(bool computerFirst) {
        for (std::uint32_t seed = Forms.Seed + 1;; ++seed) {
            Forms.Seed = seed;
            Form1->MenuItem3->trigger();
            if (THraTestAccess::PlayerOneOnMove(*HRA1) != computerFirst) {
                THraTestAccess::SetBoard(*HRA1, ParseBoard(ChainBoard));
                THraTestAccess::SetStoneType(*HRA1, ChainStone);
                return seed;
            }
        }
    }

    TGameDir Dir;
    TForms Forms;
    std::unique_ptr<TOpponent> Opponent;
    TComputer* Computer = nullptr;
};

} // namespace

// The computer opponent: how it chooses a slot, and how it makes its move
// in the real window.
class TestComputer : public QObject {
    Q_OBJECT

private slots:
    // Boards with the slots the choice must come from, for many seeds.
    void choice_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("stone");
        QTest::addColumn<int>("lead");
        QTest::addColumn<int>("difference");
        QTest::addColumn<QSet<int>>("best");
        QTest::addRow("takes the chain")
            << ChainBoard << ChainStone << 0 << 300 << Slots({0, 1, 2, 3, 4, 5});
        // Removing the 0s of row 3 brings the 6s down beside the gaps of row
        // 3, where the next 6 makes a run of 150; the computer leaves the 0s
        // and does not feed row 3 either.
        QTest::addRow("leaves the sixes where they stand")
            << "...../...../.66../.00../62345" << 0 << 0 << 300 << Slots({0, 6, 7, 14});
        // The same 10 points end the match: then nothing comes after them.
        QTest::addRow("takes the points that win")
            << "...../...../.66../.00../62345" << 0 << 290 << 300 << Slots({1, 2, 3, 4, 5, 8});
        QTest::addRow("one point short of winning, leaves them")
            << "...../...../.66../.00../62345" << 0 << 289 << 300 << Slots({0, 6, 7, 14});
        // Far behind, every slot risks answers that win the match for the
        // opponent. Counted as the lead that just loses, whatever the margin,
        // slot 13 is the best; counted by the opponent's margin it would be
        // slots 1 and 5, counted as a doubled lead slot 7.
        QTest::addRow("a lost match counts as lost, whatever the margin")
            << "3.5../5.5../1.0../31612/16014" << 2 << -172 << 200 << Slots({13});
    }
    void choice() {
        QFETCH(QString, board);
        QFETCH(int, stone);
        QFETCH(int, lead);
        QFETCH(int, difference);
        QFETCH(QSet<int>, best);
        const TPosition position{ParseBoard(board.toStdString()), stone, lead, difference};
        QSet<int> chosen;
        for (std::uint32_t seed = 0; seed < 50; ++seed) {
            std::mt19937 random(seed);
            chosen.insert(ChooseSlot(position, random));
        }
        QCOMPARE(chosen, best);
    }

    // The cases above are not simply the most points at once.
    void choiceIsNotTheMostPointsAtOnce() {
        const TPole board = ParseBoard("...../...../.66../.00../62345");
        QCOMPARE(PointsOf(board, 1, 0), 10);
        for (int slot : {0, 6, 7, 14})
            QCOMPARE(PointsOf(board, slot, 0), 0);
        // Two 6s beside the gaps at (3, 0) and (3, 3) after the 10 points.
        TPole after = board;
        InsertStone(after, 1, 0);
        ResolveRuns(after);
        QCOMPARE(BoardText(after), Canonical("...../...../...../.66../62345"));
        QCOMPARE(PointsOf(after, 1, 6), 150);
    }

    // Slots of equal value are drawn from the generator: the same seed
    // makes the same choices, and every slot of a board where nothing
    // scores is drawn.
    void tiesBrokenByTheGenerator() {
        const TPosition empty{ParseBoard("...../...../...../...../....."), 4, 0, 300};
        const std::array<TSlotValue, 15> values = SlotValues(empty);
        for (const TSlotValue& value : values)
            QCOMPARE(value.Value, values[0].Value);
        std::mt19937 first(7);
        std::mt19937 again(7);
        QSet<int> drawn;
        for (int i = 0; i < 300; ++i) {
            const int slot = ChooseSlot(empty, first);
            QCOMPARE(ChooseSlot(empty, again), slot);
            drawn.insert(slot);
        }
        QCOMPARE(drawn.size(), 15);
    }

    // Two moves deep the strong search weighs every slot as the normal
    // level does, and three moves deep as the plain search of every slot of
    // every stone: what it shares between the seven stones and passes over
    // changes no value.
    void strongValuesAreTheSearchOfEveryMove() {
        for (const TPosition& position : MatchPositions(200, 200, 1)) {
            const std::array<double, 15> values = StrongValues(position, 2);
            const std::array<TSlotValue, 15> normal = SlotValues(position);
            for (int slot = 0; slot < 15; ++slot) {
                if (normal[slot].Wins)
                    QCOMPARE(values[slot], double(position.WinningDifference));
                else
                    QCOMPARE(values[slot] * 7, double(normal[slot].Value));
            }
        }
        for (const TPosition& position : MatchPositions(12, 200, 2)) {
            const std::array<double, 15> values = StrongValues(position, 3);
            for (int slot = 0; slot < 15; ++slot)
                QCOMPARE(values[slot], PlainValue(position, slot));
        }
    }

    // The strong level plays the best slot three moves deep; out of time it
    // plays the best of two moves deep, and stopped at once the most points
    // at once.
    void strongPlaysTheDeepestSearchFinished() {
        for (const TPosition& position : MatchPositions(20, 300, 3)) {
            const auto best = [](const std::array<double, 15>& values) {
                QSet<int> found;
                const double top = *std::max_element(values.begin(), values.end());
                for (int slot = 0; slot < 15; ++slot)
                    if (values[slot] == top)
                        found.insert(slot);
                return found;
            };
            std::mt19937 random(1);
            const TStrongChoice deep =
                StrongSlot(position, random, {std::numeric_limits<double>::infinity(), {}});
            QCOMPARE(deep.Depth, 3);
            QVERIFY(best(StrongValues(position, 3)).contains(deep.Slot));
            const TStrongChoice hurried = StrongSlot(position, random, {0.0, {}});
            QCOMPARE(hurried.Depth, 2);
            QVERIFY(best(StrongValues(position, 2)).contains(hurried.Slot));
            std::stop_source stop;
            stop.request_stop();
            const TStrongChoice stopped = StrongSlot(position, random, {15.0, stop.get_token()});
            QCOMPARE(stopped.Depth, 0);
            QVERIFY(best(StrongValues(position, 1)).contains(stopped.Slot));
        }
        // A move that wins the match is taken, whatever follows.
        std::mt19937 random(1);
        const TPosition winning{ParseBoard("...../...../.66../.00../62345"), 0, 290, 300};
        QVERIFY(Slots({1, 2, 3, 4, 5, 8}).contains(StrongSlot(winning, random).Slot));
    }

    // Four moves deep the master search weighs every slot as the plain
    // search of every slot of every stone: what it shares between the seven
    // stones, the landings it shares between the types of the searcher's
    // last stone, and the moves it passes over or cuts short change no
    // value.
    void masterValuesAreTheSearchOfEveryMove() {
        for (const TPosition& position : MatchPositions(2, 300, 5)) {
            const std::array<double, 15> values = StrongValues(position, 4);
            for (const int slot : {0, 7, 13})
                QCOMPARE(values[slot], PlainValueFourDeep(position, slot));
        }
        // Leads a move or two from either end of the match, where a match won
        // or lost counts as such whatever the margin.
        for (TPosition position : MatchPositions(2, 200, 9))
            for (const int lead : {-170, 170}) {
                position.Lead = lead;
                const std::array<double, 15> near = StrongValues(position, 4);
                for (const int slot : {1, 8, 12})
                    QCOMPARE(near[slot], PlainValueFourDeep(position, slot));
            }
        // Stones that fall beside the searcher's last stone, or push it
        // out of the board, on a board that runs out of room.
        const TPosition crowded{ParseBoard("12..3/45016/20345/61203/34561"), 2, 40, 200};
        const std::array<double, 15> values = StrongValues(crowded, 4);
        for (const int slot : {2, 5, 11})
            QCOMPARE(values[slot], PlainValueFourDeep(crowded, slot));
    }

    // The master level plays the best slot four moves deep; out of time it
    // plays the best of the deepest search it finished, as strong does.
    void masterPlaysTheDeepestSearchFinished() {
        for (const TPosition& position : MatchPositions(3, 400, 6)) {
            const auto best = [](const std::array<double, 15>& values) {
                QSet<int> found;
                const double top = *std::max_element(values.begin(), values.end());
                for (int slot = 0; slot < 15; ++slot)
                    if (values[slot] == top)
                        found.insert(slot);
                return found;
            };
            std::mt19937 random(2);
            const TStrongChoice deep =
                MasterSlot(position, random, {std::numeric_limits<double>::infinity(), {}});
            QCOMPARE(deep.Depth, 4);
            QVERIFY(best(StrongValues(position, 4)).contains(deep.Slot));
            const TStrongChoice hurried = MasterSlot(position, random, {0.0, {}});
            QCOMPARE(hurried.Depth, 2);
            QVERIFY(best(StrongValues(position, 2)).contains(hurried.Slot));
            std::stop_source stop;
            stop.request_stop();
            QCOMPARE(MasterSlot(position, random, {{}, stop.get_token()}).Depth, 0);
        }
        std::mt19937 random(1);
        const TPosition winning{ParseBoard("...../...../.66../.00../62345"), 0, 290, 300};
        QVERIFY(Slots({1, 2, 3, 4, 5, 8})
                    .contains(ChooseSlot(TLevel::Master, winning, random,
                                         {std::numeric_limits<double>::infinity(), {}})));
    }

    // The easy level draws every slot with the chance its value gives it:
    // on boards with a large score, a small one, a chain, stones to build
    // on and nothing at all.
    void easyDrawsBySlotValue_data() {
        QTest::addColumn<QString>("board");
        QTest::addColumn<int>("stone");
        QTest::addRow("a chain") << ChainBoard << ChainStone;
        QTest::addRow("150 points") << "...../...../...../...../66.12" << 6;
        QTest::addRow("10 points") << "...../...../...../...../00.12" << 0;
        QTest::addRow("beside its own") << "...../...../...../5..../1.4.2" << 5;
        QTest::addRow("a full board") << "12312/45645/23123/56456/31231" << 0;
        QTest::addRow("nothing") << "...../...../...../...../....." << 4;
    }
    void easyDrawsBySlotValue() {
        QFETCH(QString, board);
        QFETCH(int, stone);
        const TPosition position{ParseBoard(board.toStdString()), stone, 0, 300};
        const std::array<double, 15> chances = EasyChances(position);
        constexpr int Draws = 20000;
        std::array<int, 15> drawn{};
        std::mt19937 random(8);
        for (int k = 0; k < Draws; ++k)
            ++drawn[static_cast<std::size_t>(EasySlot(position, random))];
        for (int slot = 0; slot < 15; ++slot) {
            const double share = double(drawn[slot]) / Draws;
            // Five standard deviations of a share of 20,000 draws at most.
            QVERIFY2(std::abs(share - chances[slot]) < 0.018,
                     qPrintable(QString("slot %1: %2 drawn, %3 expected")
                                    .arg(slot)
                                    .arg(share)
                                    .arg(chances[slot])));
        }
    }

    // What the cases above mean: easy takes a large score almost always and
    // a small one seldom, prefers building on its own stones to a slot that
    // does nothing, and where nothing differs any slot is as good.
    void easyPlaysLikeABeginner() {
        const auto share = [](const char* board, int stone, const QSet<int>& among) {
            const std::array<double, 15> chances = EasyChances({ParseBoard(board), stone, 0, 300});
            double sum = 0;
            for (const int slot : among)
                sum += chances[slot];
            return sum;
        };
        const auto scoring = [](const char* board, int stone) {
            QSet<int> found;
            for (int slot = 0; slot < 15; ++slot)
                if (PointsOf(ParseBoard(board), slot, stone) > 0)
                    found.insert(slot);
            return found;
        };
        const char* const large = "...../...../...../...../66.12";
        QVERIFY(!scoring(large, 6).isEmpty());
        for (const int slot : scoring(large, 6))
            QCOMPARE(PointsOf(ParseBoard(large), slot, 6), 150);
        QVERIFY(share(large, 6, scoring(large, 6)) > 0.99);
        const char* const small = "...../...../...../...../00.12";
        QVERIFY(!scoring(small, 0).isEmpty());
        QVERIFY(share(small, 0, scoring(small, 0)) < 0.5);
        // Slot 5 drops the 5 on the 5 of row 3, slots 2 to 4 let it fall
        // there, slot 0 pushes it in under it.
        const char* const beside = "...../...../...../5..../1.4.2";
        QVERIFY(scoring(beside, 5).isEmpty());
        QVERIFY(share(beside, 5, {0, 2, 3, 4, 5}) > 0.95);
        // Building on its own stones comes before a small score, as the 60
        // points of the chain.
        QVERIFY(share(ChainBoard, ChainStone, {0, 1, 2, 3, 4, 5}) < 0.1);
        QVERIFY(share(ChainBoard, ChainStone, {6, 7, 8, 13, 14}) > 0.85);
        const std::array<double, 15> nothing =
            EasyChances({ParseBoard("...../...../...../...../....."), 4, 0, 300});
        for (const double chance : nothing)
            QCOMPARE(chance, 1.0 / 15);
    }

    // The levels the command line asks for; the others end the program
    // (tests/options.cmake).
    void levelFromTheCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("level"); // -1: no computer
        QTest::addRow("none") << QStringList{} << -1;
        QTest::addRow("--computer") << QStringList{"--computer"} << int(TLevel::Normal);
        QTest::addRow("easy") << QStringList{"--computer=easy"} << int(TLevel::Easy);
        QTest::addRow("normal") << QStringList{"--computer=normal"} << int(TLevel::Normal);
        QTest::addRow("strong") << QStringList{"--computer=strong"} << int(TLevel::Strong);
        QTest::addRow("master") << QStringList{"--computer=master"} << int(TLevel::Master);
        QTest::addRow("the last one")
            << QStringList{"--computer=strong", "--computer"} << int(TLevel::Normal);
    }
    void levelFromTheCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, level);
        const TParsedOptions parsed = ParseOptions(QStringList{"tarvelo"} + arguments);
        QVERIFY(!parsed.ExitStatus);
        QCOMPARE(parsed.Options.Computer.has_value(), level >= 0);
        if (level >= 0)
            QCOMPARE(int(*parsed.Options.Computer), level);
    }

    // The match file after the options, made absolute from the folder the
    // game was started in; a second one or a level after a bare --computer
    // ends the program (tests/options.cmake).
    void matchFileFromTheCommandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("startedIn"); // TARVELO_START_DIRECTORY, empty for none
        QTest::addColumn<QString>("file");         // empty: none
        QTest::addColumn<int>("level");            // -1: no computer
        QTest::addColumn<int>("status");           // -1: the game starts
        const QString here = QDir::currentPath();
        QTest::addRow("none") << QStringList{} << QByteArray() << QString() << -1 << -1;
        QTest::addRow("absolute") << QStringList{"/srv/hry/a.tarvelo"} << QByteArray("/tmp")
                                  << QString("/srv/hry/a.tarvelo") << -1 << -1;
        QTest::addRow("relative, here")
            << QStringList{"a.tarvelo"} << QByteArray() << here + "/a.tarvelo" << -1 << -1;
        QTest::addRow("relative, where the launcher was started")
            << QStringList{"zápasy/Ján a Eva.tarvelo"} << QByteArray("/home/ján")
            << QString::fromUtf8("/home/ján/zápasy/Ján a Eva.tarvelo") << -1 << -1;
        QTest::addRow("after a level")
            << QStringList{"--computer=easy", "/a.tarvelo"} << QByteArray() << QString("/a.tarvelo")
            << int(TLevel::Easy) << -1;
        QTest::addRow("after --computer") << QStringList{"--computer", "/a"} << QByteArray()
                                          << QString("/a") << int(TLevel::Normal) << -1;
        QTest::addRow("before --computer") << QStringList{"/a", "--computer"} << QByteArray()
                                           << QString("/a") << int(TLevel::Normal) << -1;
        QTest::addRow("a dash after --") << QStringList{"--", "-a.tarvelo"} << QByteArray("/x")
                                         << QString("/x/-a.tarvelo") << -1 << -1;
        QTest::addRow("a level after --computer")
            << QStringList{"--computer", "strong"} << QByteArray() << QString() << -1 << 2;
        QTest::addRow("a file of a level's name")
            << QStringList{"--computer=easy", "strong"} << QByteArray("/x") << QString("/x/strong")
            << int(TLevel::Easy) << -1;
        QTest::addRow("two files")
            << QStringList{"/a", "/b"} << QByteArray() << QString() << -1 << 2;
        QTest::addRow("an empty one") << QStringList{""} << QByteArray() << QString() << -1 << 2;
    }
    void matchFileFromTheCommandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, startedIn);
        QFETCH(QString, file);
        QFETCH(int, level);
        QFETCH(int, status);
        const QByteArray before = qgetenv("TARVELO_START_DIRECTORY");
        if (startedIn.isEmpty())
            qunsetenv("TARVELO_START_DIRECTORY");
        else
            qputenv("TARVELO_START_DIRECTORY", startedIn);
        const TParsedOptions parsed = ParseOptions(QStringList{"tarvelo"} + arguments);
        if (before.isEmpty())
            qunsetenv("TARVELO_START_DIRECTORY");
        else
            qputenv("TARVELO_START_DIRECTORY", before);
        QCOMPARE(parsed.ExitStatus.value_or(-1), status);
        if (status >= 0)
            return;
        QCOMPARE(parsed.Options.MatchFile.has_value(), !file.isEmpty());
        if (!file.isEmpty())
            QCOMPARE(QString::fromStdString(*parsed.Options.MatchFile), file);
        QCOMPARE(parsed.Options.Computer ? int(*parsed.Options.Computer) : -1, level);
    }

    // The computer is player 2 under its own name, in the players' font,
    // with its level shown apart, until the player names it otherwise;
    // the history line names it so.
    void nameInTheWindowTheSettingsAndTheHistory() {
        TComputerGame game;
        QCOMPARE(Form1->Label4->text(), Pocitac);
        QCOMPARE(Form1->Label4->size(), Form1->Label4->sizeHint());
        QCOMPARE(Form1->Label4->font(), Form1->Label3->font());
        QVERIFY(Form1->Label4->geometry().right() < Form1->Label2->x());
        QVERIFY(!Form1->Label7->isHidden());
        QCOMPARE(Form1->Label7->text(), QString::fromUtf8("úroveň: stredný"));
        QCOMPARE(Form2->Edit2->text(), Pocitac);
        QCOMPARE(Form1->Label3->text(), Hrac1);

        // The computer's move that reaches the winning difference.
        game.NewGameWith(true);
        THraTestAccess::SetBoard(*HRA1, ParseBoard("...../...../.66../.00../62345"));
        THraTestAccess::SetStoneType(*HRA1, 0);
        THraTestAccess::SetPoints(*HRA1, 0, 290);
        SetCaption(Form1->Label2, "290");
        game.Tick();
        game.Tick();
        TModalCatcher boxes;
        EndMove();
        // The winner is announced once the history holds the match.
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Text(),
                 QString::fromUtf8("Vyhral Počítač !!!\nKonečné skóre: Hráč1 0 : 300 Počítač"));
        QCOMPARE(History(), QString::fromUtf8("Hráč1 0:300 Počítač\r\n"));

        // A name of the player's own replaces it, the level still shown;
        // the computer still plays 2.
        Form2->Edit2->setText("Eva");
        Form2->Button1->click();
        QCOMPARE(Form1->Label4->text(), QString("Eva"));
        QCOMPARE(Form1->Label7->text(), QString::fromUtf8("úroveň: stredný"));
        game.NewGameWith(true);
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Thinking);
    }

    // The rules in the help name the four levels, in the settings' words.
    void helpNamesTheLevels() {
        const QString rules = TForm4::RulesHtml();
        QVERIFY(rules.contains(QString::fromUtf8("Proti počítaču")));
        for (const char* level : {"Ľahký", "Stredný", "Silný", "Majster"})
            QVERIFY2(rules.contains(QString::fromUtf8(level)), level);
    }

    // A computer that starts at the master level, as `--computer=master`
    // starts it, has it checked and shown.
    void masterLevelInTheSettings() {
        TComputerGame game(TLevel::Master);
        QVERIFY(Form2->RadioButton13->isChecked());
        QVERIFY(Form2->RadioButton11->isChecked());
        QCOMPARE(Form2->CheckedOpponent(), TLevel::Master);
        QCOMPARE(Form1->Label7->text(), QString::fromUtf8("úroveň: majster"));
        Form2->Button1->click();
        QCOMPARE(game.Computer->Level(), TLevel::Master);
        QCOMPARE(game.Opponent->Computer(), game.Computer);
    }

    // The strong and master levels search on a thread of their own from the
    // start of the first moment; the pause leaves the search be, a new game
    // stops it, and the slot it found is the one the stone goes to.
    void searchesOffTheWindowsThread_data() {
        QTest::addColumn<int>("level");
        QTest::addRow("strong") << int(TLevel::Strong);
        QTest::addRow("master") << int(TLevel::Master);
    }
    void searchesOffTheWindowsThread() {
        QFETCH(int, level);
        TComputerGame game(static_cast<TLevel>(level));
        for (std::uint32_t seed = 2;; ++seed) {
            game.Forms.Seed = seed;
            Form1->MenuItem3->trigger();
            if (!THraTestAccess::PlayerOneOnMove(*HRA1))
                break;
            QVERIFY(!game.Computer->Searching());
        }
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Thinking);
        QVERIFY(game.Computer->Searching());
        ReleaseP();
        QVERIFY(game.Computer->Searching());
        ReleaseP();
        game.Tick();
        QVERIFY(!game.Computer->Searching());
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Aimed);
        QCOMPARE(StoneAt(), SlotAt(game.Computer->Slot()));

        game.NewGameWith(true);
        QVERIFY(game.Computer->Searching());
        game.NewGameWith(false);
        QVERIFY(!game.Computer->Searching());
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Idle);
    }

    // A moment, the stone at the chosen slot for another moment, then the
    // click; the move is the one the stone's slot makes.
    void movesVisiblyThroughTheClick() {
        TComputerGame game;
        game.NewGameWith(true);
        const TPole before = THraTestAccess::Board(*HRA1);
        const int stone = THraTestAccess::StoneType(*HRA1);
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Thinking);
        QVERIFY(game.Computer->Timer->Enabled());
        QCOMPARE(StoneAt(), SlotAt(14));

        game.Tick();
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Aimed);
        const int slot = game.Computer->Slot();
        QCOMPARE(StoneAt(), SlotAt(slot));
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), slot);
        QVERIFY(Form1->Image2->isVisible());
        QCOMPARE(THraTestAccess::Board(*HRA1), before);
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(game.Computer->Timer->Enabled());
        // The best slot there is.
        const std::array<TSlotValue, 15> values = SlotValues({before, stone, 0, 300});
        for (const TSlotValue& value : values)
            QVERIFY(value.Value <= values[slot].Value);

        game.Tick();
        QVERIFY(HRA1->KLIK);
        QVERIFY(Form1->Timer1->Enabled());
        QVERIFY(!game.Computer->Timer->Enabled());
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Idle);
        // The first tick of the move cycle leaves it standing there.
        emit Form1->Timer1->OnTimer();
        QCOMPARE(StoneAt(), SlotAt(slot));
        QCOMPARE(THraTestAccess::Board(*HRA1), before);

        EndMove();
        TPole expected = before;
        InsertStone(expected, slot, stone);
        const int points = ResolveRuns(expected);
        QCOMPARE(BoardText(THraTestAccess::Board(*HRA1)), BoardText(expected));
        QCOMPARE(THraTestAccess::Points2(*HRA1), points);
        QCOMPARE(Form1->Label2->text(), QString::number(points));
        // Player 1's turn: the computer waits, the pointer aims again.
        QVERIFY(THraTestAccess::PlayerOneOnMove(*HRA1));
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Idle);
        QVERIFY(!game.Computer->Timer->Enabled());
        SendMoveTo(50, 280);
        QCOMPARE(StoneAt(), SlotAt(1));
        // And after player 1's click and move, the computer's turn again.
        SendClickAt(50, 280);
        EndMove();
        QVERIFY(!THraTestAccess::PlayerOneOnMove(*HRA1));
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Thinking);
        QVERIFY(game.Computer->Timer->Enabled());
    }

    // The computer follows the game through the main window's signals alone,
    // with no window shown: its turn, the pause, the move clock and the end.
    void followsTheGamesSignals() {
        TGameDir dir;
        TForms forms(1, false);
        TComputer computer(*Form1);
        THraTestAccess::SetPlayerOneOnMove(*HRA1, false);
        TStav state = HRA1->STAV();
        emit Form1->TurnChanged(state);
        QCOMPARE(computer.Phase(), TComputer::TPhase::Thinking);
        QVERIFY(computer.Timer->Enabled());
        QVERIFY(Form1->PlayerInputHeld);

        emit Form1->PauseChanged(true, false);
        QVERIFY(computer.Held());
        QVERIFY(!computer.Timer->Enabled());
        // A second of a clock counting behind the pause picture: it will make
        // the move, so the computer goes on.
        emit Form1->MoveClockTicked(4);
        QVERIFY(!computer.Held());
        QVERIFY(computer.Timer->Enabled());
        emit Form1->PauseChanged(false, false);
        computer.TimerTimer();
        QCOMPARE(computer.Phase(), TComputer::TPhase::Aimed);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), computer.Slot());
        // The clock's next second would make the move: the computer makes it.
        emit Form1->MoveClockTicked(1);
        QVERIFY(HRA1->KLIK);
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(computer.Phase(), TComputer::TPhase::Idle);
        QVERIFY(!Form1->PlayerInputHeld);
        Form1->Timer1->SetEnabled(false);

        // Player 1's turn, then the computer's, cut short by the end.
        state.PRVY = true;
        emit Form1->TurnChanged(state);
        QVERIFY(!computer.OnMove());
        QVERIFY(!computer.Timer->Enabled());
        state.PRVY = false;
        emit Form1->TurnChanged(state);
        QCOMPARE(computer.Phase(), TComputer::TPhase::Thinking);
        emit Form1->MatchEnded({"Hráč1", "300", "0", "Hráč2", state});
        QCOMPARE(computer.Phase(), TComputer::TPhase::Idle);
        QVERIFY(!computer.Timer->Enabled());
        QVERIFY(!Form1->PlayerInputHeld);
        QVERIFY(!computer.Searching());
    }

    // While the computer is on move, the pointer neither aims nor clicks, on
    // the board or on the waiting stone.
    void pointerClicksAndKeysIgnoredWhileOnMove() {
        TComputerGame game;
        game.NewGameWith(true);
        SendMoveTo(50, 280);
        QCOMPARE(StoneAt(), SlotAt(14));
        QTest::keyClick(Form1, Qt::Key_Up);
        QCOMPARE(StoneAt(), SlotAt(14));
        SendClickAt(300, 200);
        SendClickAt(StoneAt() + QPoint(25, 30));
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(Form1, key);
        QVERIFY(!HRA1->KLIK);
        QVERIFY(!Form1->Timer1->Enabled());

        game.Tick();
        const int slot = game.Computer->Slot();
        SendMoveTo(slot == 1 ? 600 : 50, slot == 1 ? 100 : 280);
        QCOMPARE(StoneAt(), SlotAt(slot));
        SendClickAt(300, 200);
        QTest::keyClick(Form1, Qt::Key_Left);
        QTest::keyClick(Form1, Qt::Key_Space);
        QCOMPARE(StoneAt(), SlotAt(slot));
        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Aimed);

        // The player's own turn: the keys aim and push.
        game.Tick();
        EndMove();
        QVERIFY(THraTestAccess::PlayerOneOnMove(*HRA1));
        QTest::keyClick(Form1, Qt::Key_Up);
        QCOMPARE(StoneAt(), SlotAt(13));
        QTest::keyClick(Form1, Qt::Key_Return);
        QVERIFY(Form1->Timer1->Enabled());
    }

    // The pause holds the computer as it holds the clock; going on begins
    // the moment afresh and keeps the chosen slot.
    void pauseHoldsIt_data() {
        QTest::addColumn<QString>("pause");
        QTest::addColumn<QString>("resume");
        QTest::addRow("P, P") << "P"
                              << "P";
        QTest::addRow("Hra opened, Pokracovat") << "menu"
                                                << "continue";
        QTest::addRow("P, Pokracovat") << "P"
                                       << "continue";
    }
    void pauseHoldsIt() {
        QFETCH(QString, pause);
        QFETCH(QString, resume);
        const auto act = [](const QString& what) {
            if (what == "P")
                ReleaseP();
            else if (what == "menu")
                emit Form1->MenuItem1->aboutToShow();
            else
                Form1->MenuItem4->trigger();
        };
        TComputerGame game;
        game.NewGameWith(true);
        for (const TComputer::TPhase phase :
             {TComputer::TPhase::Thinking, TComputer::TPhase::Aimed}) {
            QCOMPARE(game.Computer->Phase(), phase);
            const QPoint stone = StoneAt();
            act(pause);
            QVERIFY(!Form1->Image6->isHidden());
            QVERIFY(game.Computer->Held());
            QVERIFY(!game.Computer->Timer->Enabled());
            // A tick that was already on its way changes nothing.
            game.Tick();
            QCOMPARE(game.Computer->Phase(), phase);
            QCOMPARE(StoneAt(), stone);
            QVERIFY(!Form1->Timer1->Enabled());
            act(resume);
            QVERIFY(Form1->Image6->isHidden());
            QVERIFY(game.Computer->Timer->Enabled());
            QCOMPARE(game.Computer->Phase(), phase);
            QCOMPARE(StoneAt(), stone);
            game.Tick();
        }
        QVERIFY(Form1->Timer1->Enabled());
    }

    // A clock that counts behind the pause picture (P pressed during the
    // last insertion) would make the move: the computer moves before it.
    void clockBehindThePictureDoesNotHoldIt() {
        TComputerGame game;
        Form2->RadioButton2->setChecked(true);
        Form2->Button1->click();
        game.NewGameWith(false);
        SendClickAt(50, 280);
        ReleaseP();
        EndMove();
        QVERIFY(!Form1->Image6->isHidden());
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 5);
        QVERIFY(!game.Computer->Held());
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Thinking);
        QVERIFY(game.Computer->Timer->Enabled());
        // P hides the picture and stops the clock: the move goes on without
        // it.
        ReleaseP();
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(game.Computer->Timer->Enabled());
        game.Tick();
        game.Tick();
        QVERIFY(Form1->Timer1->Enabled());
    }

    // A new game, from the menu or the settings' OK, drops the move the
    // computer was making; if the computer moves first in it, it begins
    // afresh.
    void newGameCancels_data() {
        QTest::addColumn<bool>("fromSettings");
        QTest::addColumn<bool>("computerFirst");
        QTest::addRow("menu, player 1 first") << false << false;
        QTest::addRow("menu, computer first") << false << true;
        QTest::addRow("settings, player 1 first") << true << false;
        QTest::addRow("settings, computer first") << true << true;
    }
    void newGameCancels() {
        QFETCH(bool, fromSettings);
        QFETCH(bool, computerFirst);
        TComputerGame game;
        const std::uint32_t seed = game.NewGameWith(computerFirst);
        game.NewGameWith(true);
        game.Tick();
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Aimed);
        QVERIFY(game.Computer->Slot() >= 0);
        game.Forms.Seed = seed;
        if (fromSettings)
            Form2->Button1->click();
        else
            Form1->MenuItem3->trigger();
        QCOMPARE(THraTestAccess::PlayerOneOnMove(*HRA1), !computerFirst);
        QCOMPARE(StoneAt(), SlotAt(14));
        QCOMPARE(game.Computer->Phase(),
                 computerFirst ? TComputer::TPhase::Thinking : TComputer::TPhase::Idle);
        QCOMPARE(game.Computer->Timer->Enabled(), computerFirst);
        game.Tick();
        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(StoneAt(), SlotAt(computerFirst ? game.Computer->Slot() : 14));
    }

    // A new game during an insertion leaves the move cycle's timer running
    // without a click; the computer still makes the first move of it.
    void newGameDuringAnInsertion() {
        TComputerGame game;
        game.NewGameWith(false);
        SendClickAt(50, 280);
        QVERIFY(Form1->Timer1->Enabled());
        game.NewGameWith(true);
        QVERIFY(Form1->Timer1->Enabled());
        QVERIFY(!HRA1->KLIK);
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Thinking);
        const TPole before = THraTestAccess::Board(*HRA1);
        const int stone = THraTestAccess::StoneType(*HRA1);
        game.Tick();
        const int slot = game.Computer->Slot();
        game.Tick();
        QVERIFY(HRA1->KLIK);
        EndMove();
        TPole expected = before;
        InsertStone(expected, slot, stone);
        ResolveRuns(expected);
        QCOMPARE(BoardText(THraTestAccess::Board(*HRA1)), BoardText(expected));
        QVERIFY(THraTestAccess::PlayerOneOnMove(*HRA1));
    }

    // With a move limit the computer moves before the clock runs out: in its
    // two moments when it has them, at once when the clock's next tick would
    // make the move.
    void movesBeforeTheClockRunsOut() {
        TComputerGame game;
        Form2->RadioButton2->setChecked(true);
        Form2->Button1->click();
        game.NewGameWith(true);
        QCOMPARE(HRA1->TAHLIMIT, 5);
        QVERIFY(Form1->Timer2->Enabled());
        game.Tick();
        game.Tick();
        QVERIFY(Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 5);
        EndMove();

        // Player 1 moves; then the clock runs for the computer without its
        // moments ending.
        SendClickAt(50, 280);
        EndMove();
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Thinking);
        const int stone = THraTestAccess::StoneType(*HRA1);
        const TPole before = THraTestAccess::Board(*HRA1);
        for (int tick = 0; tick < 3; ++tick)
            emit Form1->Timer2->OnTimer();
        QCOMPARE(Form1->Timer2->Tag, 2);
        QVERIFY(!Form1->Timer1->Enabled());
        emit Form1->Timer2->OnTimer();
        QCOMPARE(Form1->Timer2->Tag, 1);
        QCOMPARE(Form1->Label5->text(), QString("1"));
        QVERIFY(Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(!game.Computer->Timer->Enabled());
        // The slot it chose, not the one the clock would have taken.
        const std::array<TSlotValue, 15> values = SlotValues(
            {before, stone, THraTestAccess::Points2(*HRA1) - THraTestAccess::Points1(*HRA1), 300});
        const int slot = THraTestAccess::StoneSlot(*HRA1);
        for (const TSlotValue& value : values)
            QVERIFY(value.Value <= values[slot].Value);
        EndMove();
        QCOMPARE(Form1->Label5->text(), QString("5"));
    }

    // After the end of a match the computer does nothing, even with the
    // panels showing it on move.
    void nothingAfterTheEnd() {
        TComputerGame game;
        game.NewGameWith(false);
        THraTestAccess::SetBoard(*HRA1, ParseBoard("...../...../.66../.00../62345"));
        THraTestAccess::SetStoneType(*HRA1, 0);
        THraTestAccess::SetPoints(*HRA1, 290, 0);
        SetCaption(Form1->Label1, "290");
        TModalCatcher boxes;
        SendMoveTo(50, 280);
        SendClickAt(50, 280);
        EndMove();
        // The winner is announced once the history holds the match.
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Text(),
                 QString::fromUtf8("Vyhral Hráč1 !!!\nKonečné skóre: Hráč1 300 : 0 Počítač"));
        QVERIFY(HRA1->KONIEC);
        QVERIFY(!THraTestAccess::PlayerOneOnMove(*HRA1));
        QVERIFY(!game.Computer->OnMove());
        QCOMPARE(game.Computer->Phase(), TComputer::TPhase::Idle);
        QVERIFY(!game.Computer->Timer->Enabled());
        const TPole board = THraTestAccess::Board(*HRA1);
        game.Tick();
        game.Tick();
        QVERIFY(!Form1->Timer1->Enabled());
        QCOMPARE(StoneAt(), SlotAt(14));
        QCOMPARE(THraTestAccess::Board(*HRA1), board);
        // Opening the menu and choosing Pokracovat changes nothing either.
        emit Form1->MenuItem1->aboutToShow();
        QVERIFY(!game.Computer->Timer->Enabled());
    }

    // On the event loop: the computer's own timer paces the moments and the
    // move cycle's ticks make the move.
    void playsOnTheEventLoop() {
        TComputerGame game;
        game.NewGameWith(true);
        QCOMPARE(game.Computer->Timer->Interval(), TComputer::MomentMs);
        QTRY_COMPARE_WITH_TIMEOUT(game.Computer->Phase(), TComputer::TPhase::Aimed, 5000);
        const int slot = game.Computer->Slot();
        QCOMPARE(StoneAt(), SlotAt(slot));
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Timer1->Enabled(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer1->Enabled(), 10000);
        QVERIFY(THraTestAccess::PlayerOneOnMove(*HRA1));
        QCOMPARE(StoneAt(), SlotAt(14));
    }
};

TARVELO_TEST_MAIN(TestComputer)
#include "tst_computer.moc"
