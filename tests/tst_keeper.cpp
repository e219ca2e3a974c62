#include "testsupport.h"

#include "keeper/matchkeeper.h"
#include "toolkit/tlabel.h"

#include <QMessageBox>
#include <QSignalSpy>

#include <memory>
#include <random>
#include <vector>

namespace {

// A match as the player sees it after a move.
struct TSeen {
    QString Board;
    int Stone;
    bool PlayerOne;
    int Points1;
    int Points2;
    bool operator==(const TSeen&) const = default;
};

TSeen Seen() {
    return {BoardText(THraTestAccess::Board(*HRA1)), THraTestAccess::StoneType(*HRA1),
            THraTestAccess::PlayerOneOnMove(*HRA1), THraTestAccess::Points1(*HRA1),
            THraTestAccess::Points2(*HRA1)};
}

QString Text(const TSeen& seen) {
    return QString("%1 stone %2 %3 %4:%5")
        .arg(seen.Board)
        .arg(seen.Stone)
        .arg(seen.PlayerOne ? "player 1" : "player 2")
        .arg(seen.Points1)
        .arg(seen.Points2);
}

void PlayMove(int slot) {
    HRA1->AimAt(slot);
    Form1->Image1Click();
    TickUntilMoveEnds();
}

// The program's windows with the match database in the working directory,
// as the program makes them.
class TKeptGame {
public:
    explicit TKeptGame(std::uint32_t seed, int computerLevel = -1) : Forms(seed) {
        Keeper = std::make_unique<TMatchKeeper>(*Form1, MatchStoreFileName,
                                                [computerLevel] { return computerLevel; });
        Saved = Keeper->Unfinished();
        if (Saved)
            Keeper->Resume(*Saved);
        else
            Keeper->RecordCurrentGame();
    }
    ~TKeptGame() { Keeper->Close(); }

    TForms Forms;
    std::unique_ptr<TMatchKeeper> Keeper;
    std::optional<TStoredMatch> Saved;
};

} // namespace

// Every match kept in the database: resumed as it stood, moves taken back
// with the same stones, a move under way completed at close.
class TestKeeper : public QObject {
    Q_OBJECT

private slots:
    // A match closed and resumed at random points goes on move for move,
    // stone for stone and point for point as the same match played without
    // a break.
    void resumedMatchEqualsTheUninterruptedOne() {
        std::mt19937 random(7);
        std::vector<int> aims(40);
        for (int& slot : aims)
            slot = std::uniform_int_distribution<int>(0, 14)(random);
        TModalCatcher boxes;
        std::vector<TSeen> expected;
        {
            TGameDir dir;
            TKeptGame game(11);
            for (const int slot : aims) {
                if (HRA1->KONIEC)
                    break;
                PlayMove(slot);
                expected.push_back(Seen());
            }
        }
        QVERIFY(expected.size() > 10);
        TGameDir dir;
        std::size_t played = 0;
        std::uint32_t seed = 11;
        while (played < expected.size()) {
            // Another seed each time: nothing may come from the new board.
            TKeptGame game(seed);
            seed += 1000;
            if (played > 0) {
                QVERIFY(game.Saved);
                QCOMPARE(Text(Seen()), Text(expected[played - 1]));
                // Resumed paused; P goes on.
                QVERIFY(!Form1->Image6->isHidden());
                HRA1->PAUZA();
            }
            const std::size_t stop = std::min(
                expected.size(), played + std::uniform_int_distribution<std::size_t>(1, 6)(random));
            for (; played < stop; ++played) {
                PlayMove(aims[played]);
                QCOMPARE(Text(Seen()), Text(expected[played]));
            }
        }
    }

    // A match resumed comes back with its own clock and winning difference;
    // one with the window's own is restored into the game the window made.
    void resumedWithItsSettings_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("difference");
        QTest::addRow("the window's own") << 0 << 300;
        QTest::addRow("a move clock") << 20 << 300;
        QTest::addRow("another difference") << 0 << 500;
    }
    void resumedWithItsSettings() {
        QFETCH(int, limit);
        QFETCH(int, difference);
        TGameDir dir;
        TModalCatcher boxes;
        TSeen after{};
        {
            TKeptGame game(41);
            Form1->Timer2->Tag = limit;
            Form1->ROZDIEL = difference;
            Form1->Novahra();
            PlayMove(4);
            PlayMove(9);
            after = Seen();
        }
        TForms forms(77);
        const QSignalSpy replaced(Form1, &TForm1::GameReplaced);
        TMatchKeeper keeper(*Form1, MatchStoreFileName, [] { return -1; });
        const std::optional<TStoredMatch> saved = keeper.Unfinished();
        QVERIFY(saved);
        keeper.Resume(*saved);
        QCOMPARE(replaced.count(), limit == 0 && difference == 300 ? 0 : 1);
        QCOMPARE(HRA1->TAHLIMIT, limit);
        QCOMPARE(HRA1->STAV().BODLIMIT, difference);
        QCOMPARE(Text(Seen()), Text(after));
        keeper.Close();
    }

    // A move under way when the window closes is completed by the rules.
    void moveUnderwayCompletedAtClose() {
        TGameDir dir;
        TSeen after{};
        {
            TKeptGame reference(5);
            PlayMove(3);
            PlayMove(8);
            after = Seen();
        }
        TGameDir again;
        {
            TKeptGame game(5);
            PlayMove(3);
            HRA1->AimAt(8);
            Form1->Image1Click();
            Form1->Timer1Timer();
            Form1->Timer1Timer();
            QVERIFY(Form1->Timer1->Enabled());
        }
        TKeptGame resumed(99);
        QVERIFY(resumed.Saved);
        QCOMPARE(resumed.Saved->Moves.size(), std::size_t(2));
        QCOMPARE(Text(Seen()), Text(after));
    }

    // Take back: against the computer the player's move and its answer,
    // between players one move once the other agrees; the same stones
    // come back.
    void takeBackRestoresTheTurn_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("moves");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<int>("takenBack");
        QTest::addRow("two players, agreed") << -1 << 3 << true << 1;
        QTest::addRow("two players, refused") << -1 << 3 << false << 0;
        QTest::addRow("computer, its answer and the move") << 1 << 4 << true << 2;
    }
    void takeBackRestoresTheTurn() {
        QFETCH(int, level);
        QFETCH(int, moves);
        QFETCH(bool, agreed);
        QFETCH(int, takenBack);
        TGameDir dir;
        TKeptGame game(21, level);
        // Against the computer player 1 is the player: the match begins on
        // their move.
        if (level >= 0) {
            THraTestAccess::SetPlayerOneOnMove(*HRA1, true);
            game.Keeper->RecordCurrentGame();
        }
        std::vector<TSeen> seen{Seen()};
        for (int k = 0; k < moves; ++k) {
            PlayMove((4 * k + 2) % 15);
            seen.push_back(Seen());
        }
        QVERIFY(game.Keeper->CanTakeBack());
        QVERIFY(Form1->MenuItem10->isEnabled());
        TModalCatcher boxes(agreed ? QMessageBox::Yes : QMessageBox::No);
        Form1->MenuItem10->trigger();
        QCOMPARE(boxes.Count(), level >= 0 ? 0 : 1);
        QCOMPARE(Text(Seen()), Text(seen[std::size_t(moves - takenBack)]));
        QCOMPARE(int(game.Keeper->Moves().size()), moves - takenBack);
        if (takenBack == 0)
            return;
        // Made again, the move taken back draws the same next stone.
        PlayMove((4 * (moves - takenBack) + 2) % 15);
        QCOMPARE(Text(Seen()), Text(seen[std::size_t(moves - takenBack + 1)]));
    }

    // Where nothing can be taken back, the item is off and does nothing.
    void takeBackRefused_data() {
        QTest::addColumn<QString>("when");
        QTest::addRow("no move yet") << "start";
        QTest::addRow("during a move") << "move";
        QTest::addRow("after the end") << "end";
    }
    void takeBackRefused() {
        QFETCH(QString, when);
        TGameDir dir;
        TKeptGame game(31);
        if (when == "move") {
            PlayMove(2);
            HRA1->AimAt(7);
            Form1->Image1Click();
            Form1->Timer1Timer();
        } else if (when == "end") {
            THraTestAccess::SetBoard(*HRA1, ParseBoard("...../...../..1../..1../12034"));
            THraTestAccess::SetStoneType(*HRA1, 1);
            THraTestAccess::SetPoints(*HRA1, 290, 0);
            THraTestAccess::SetPlayerOneOnMove(*HRA1, true);
            SetCaption(Form1->Label1, "290");
            TModalCatcher boxes;
            PlayMove(7);
            QVERIFY(HRA1->KONIEC);
            // The winner's box, once the history holds the match.
            QTRY_COMPARE(boxes.Count(), 1);
        }
        const TSeen before = Seen();
        QVERIFY(!game.Keeper->CanTakeBack());
        emit Form1->MenuItem1->aboutToShow();
        QVERIFY(!Form1->MenuItem10->isEnabled());
        game.Keeper->TakeBack();
        QCOMPARE(Text(Seen()), Text(before));
    }
};

TARVELO_TEST_MAIN(TestKeeper)
#include "tst_keeper.moc"
