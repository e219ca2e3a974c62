// The replay window and the ways to it: every match the game finished replays to its final board
// and result, the keys step and draw the boards the game drew, playing has the pauses of play, a
// damaged record is said to be one, match files save and open, the history's rows and a match
// from a file going on at home.
// Ahead of the toolkit, whose macro Application would meet the enum value
// QAccessible::Application.
#include <QAccessible>

#include "testsupport.h"

#include "access/accessibility.h"
#include "keeper/matchkeeper.h"
#include "keeper/replays.h"
#include "records/matchfile.h"
#include "records/replay.h"
#include "rules/screenlayout.h"
#include "windows/replaywindow.h"
#include "windows/unit6.h"

#include <QFile>
#include <QListWidget>

#include <memory>
#include <random>
#include <vector>

namespace {

// A finished match as the main window showed it: its final board and
// totals, and the board image's canvas after each move.
struct TPlayed {
    TPole Final{};
    int Total1 = 0;
    int Total2 = 0;
    std::vector<QImage> Drawn;
};

// The program's windows with the database and the replays, as the program
// makes them.
class TReplayGame {
public:
    explicit TReplayGame(std::uint32_t seed) : Forms(seed) {
        Keeper = std::make_unique<TMatchKeeper>(*Form1, MatchStoreFileName, [] { return -1; });
        Keeper->RecordCurrentGame();
        Replays = std::make_unique<TReplays>(*Form1, *Form3, Keeper.get());
    }
    ~TReplayGame() {
        Replays.reset();
        Keeper->Close();
    }

    // Plays random slots until the match ends, a new game with `seed` first.
    TPlayed PlayToTheEnd(std::uint32_t seed, int difference) {
        Forms.Seed = seed;
        Form1->ROZDIEL = difference;
        Form1->MenuItem3Click();
        std::mt19937 random(seed);
        TPlayed played;
        while (!HRA1->KONIEC) {
            HRA1->AimAt(std::uniform_int_distribution<int>(0, 14)(random));
            Form1->Image1Click();
            TickUntilMoveEnds();
            played.Drawn.push_back(Form1->Image1->Canvas().Image());
        }
        // The winner's box, once the history holds the match.
        if (!WaitUntilShownOver())
            QTest::qFail("the end of the match did not show", __FILE__, __LINE__);
        played.Final = THraTestAccess::Board(*HRA1);
        played.Total1 = THraTestAccess::Points1(*HRA1);
        played.Total2 = THraTestAccess::Points2(*HRA1);
        return played;
    }

    // The matches of the history file's lines, newest first.
    std::vector<std::int64_t> HistoryMatches() {
        std::vector<std::string> lines;
        // The lines are written off the game thread: all of them first.
        Keeper->Wait();
        QFile file(HistoryFileName);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.trimmed().isEmpty())
                    lines.push_back(line.trimmed().toStdString());
        return Keeper->MatchesOfHistory(lines);
    }

    TForms Forms;
    std::unique_ptr<TMatchKeeper> Keeper;
    std::unique_ptr<TReplays> Replays;
};

QString BoardOf(const TReplayWindow& window) {
    return DrawnBoard(window.Image1->Canvas().Image());
}

} // namespace

class TestReplayWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TAccessibility::InstallFactory(); }
    void init() {
        Dir = std::make_unique<TGameDir>();
        Boxes = std::make_unique<TModalCatcher>();
    }
    void cleanup() {
        Boxes.reset();
        Dir.reset();
    }

    // Every match the game finished, found by its history line, replays by
    // the rules to the board it ended on and its totals, with nothing said
    // against it; stepped through in its window, every board is drawn as
    // the game drew it, pixel for pixel.
    void finishedMatchesReplayAsPlayed() {
        TReplayGame game(3);
        std::vector<TPlayed> played;
        for (const std::uint32_t seed : {21u, 22u, 23u, 24u})
            played.push_back(game.PlayToTheEnd(seed, seed % 2 == 0 ? 200 : 300));
        const std::vector<std::int64_t> ids = game.HistoryMatches();
        QCOMPARE(ids.size(), played.size());
        for (std::size_t k = 0; k < played.size(); ++k) {
            // The history is newest first.
            const TPlayed& match = played[played.size() - 1 - k];
            QVERIFY(ids[k] != 0);
            const std::optional<TStoredMatch> stored = game.Keeper->Match(ids[k]);
            QVERIFY(stored);
            const TReplay replay = Replay(*stored);
            QVERIFY(replay.Disagreements.empty());
            QVERIFY(replay.Won);
            QCOMPARE(BoardText(replay.BoardAfter(static_cast<int>(replay.Moves.size()))),
                     BoardText(match.Final));
            QCOMPARE(replay.Total1, match.Total1);
            QCOMPARE(replay.Total2, match.Total2);
            QCOMPARE(replay.Moves.size(), match.Drawn.size());

            game.Replays->OpenMatch(ids[k]);
            TReplayWindow* window = game.Replays->Window();
            QVERIFY(window && window->isVisible());
            QCOMPARE(window->Position(), 0);
            for (std::size_t move = 0; move < match.Drawn.size(); ++move) {
                QTest::keyClick(window, Qt::Key_Right);
                QCOMPARE(window->Position(), static_cast<int>(move) + 1);
                QVERIFY2(window->Image1->Canvas().Image() == match.Drawn[move],
                         qPrintable(QString("match %1, move %2").arg(k).arg(move + 1)));
            }
            QCOMPARE(window->Label1->text(), QString::number(match.Total1));
            QCOMPARE(window->Label2->text(), QString::number(match.Total2));
        }
    }

    // Right and Left step one move, Home and End go to the start and the
    // end; each move's slot, stone and points are told to the screen reader.
    void keysStepAndTell() {
        TReplayGame game(5);
        game.PlayToTheEnd(31, 200);
        game.Replays->OpenMatch(game.HistoryMatches().front());
        TReplayWindow* window = game.Replays->Window();
        const TReplay& replay = window->Replayed();
        const int moves = static_cast<int>(replay.Moves.size());
        QVERIFY(moves > 3);
        const auto shows = [&](int count) {
            window->ShowTexts();
            return window->Position() == count &&
                   BoardOf(*window) == BoardText(replay.BoardAfter(count)) &&
                   window->MoveList->currentRow() == count;
        };
        QVERIFY(shows(0));
        QVERIFY(window->Status().startsWith("Začiatok zápasu."));
        QTest::keyClick(window, Qt::Key_End);
        QVERIFY(shows(moves));
        QVERIFY(window->Status().contains("Vyhral"));
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(shows(moves));
        QTest::keyClick(window, Qt::Key_Left);
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(shows(moves - 2));
        QTest::keyClick(window, Qt::Key_Home);
        QVERIFY(shows(0));
        QTest::keyClick(window, Qt::Key_Left);
        QVERIFY(shows(0));
        QTest::keyClick(window, Qt::Key_Right);
        QVERIFY(shows(1));
        // Told once the steps rest.
        QTest::keyClick(window, Qt::Key_Right);
        QTest::keyClick(window, Qt::Key_Left);
        QTRY_VERIFY(window->Status().startsWith("Ťah 1 z "));
        const TReplayMove& first = replay.Moves.front();
        const QString status = window->Status();
        QVERIFY2(
            status.startsWith(
                QString("Ťah 1 z %1: %2: ").arg(moves).arg(first.PlayerOne ? "Hráč1" : "Hráč2")),
            qPrintable(status));
        QVERIFY2(status.contains(TForm4::SlotName(first.Slot)), qPrintable(status));
        QVERIFY2(status.contains(TForm4::StoneName(first.Stone)), qPrintable(status));
        QCOMPARE(window->MoveLabel->text(), status);
        // A move that scored names its points and each run with its chain.
        int scoring = 0;
        while (scoring < moves &&
               replay.Moves[static_cast<std::size_t>(scoring)].Played.Points == 0)
            ++scoring;
        QVERIFY(scoring < moves);
        window->ShowAfter(scoring + 1);
        window->ShowTexts();
        const TReplayMove& scorer = replay.Moves[static_cast<std::size_t>(scoring)];
        QVERIFY2(window->Status().contains(QString("%1 bodov (+").arg(scorer.Played.Points)),
                 qPrintable(window->Status()));
        // The screen reader reads the replay's board as the main window's,
        // and its status.
        QAccessibleInterface* board = QAccessible::queryAccessibleInterface(window->Image1);
        QVERIFY(board && board->tableInterface());
        const TPole& shown = replay.BoardAfter(scoring + 1);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                QCOMPARE(board->tableInterface()->cellAt(i, j)->text(QAccessible::Name),
                         TAccessibility::CellName(i, j, shown[i][j]));
        QAccessibleInterface* announcer = QAccessible::queryAccessibleInterface(
            window->findChild<QWidget*>(QStringLiteral("Announcer")));
        QCOMPARE(announcer->role(), QAccessible::StatusBar);
        QCOMPARE(announcer->text(QAccessible::Name), window->Status());
        // A click on a move in the list goes there.
        QListWidget* list = window->MoveList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        QVERIFY(shows(2));
    }

    // Space plays: each move with the stages and pauses of play, at the
    // speed chosen, until the end or the next Space.
    void playingHasThePausesOfPlay() {
        TReplayGame game(7);
        const std::size_t before = game.Forms.Pauses.Milliseconds.size();
        const TPlayed played = game.PlayToTheEnd(41, 200);
        const std::vector<int> inPlay(game.Forms.Pauses.Milliseconds.begin() +
                                          static_cast<std::ptrdiff_t>(before),
                                      game.Forms.Pauses.Milliseconds.end());
        game.Replays->OpenMatch(game.HistoryMatches().front());
        TReplayWindow* window = game.Replays->Window();
        const int moves = static_cast<int>(window->Replayed().Moves.size());
        for (const int speed : {1, 2}) {
            window->SpeedBox->setCurrentIndex(speed);
            game.Forms.Pauses.Milliseconds.clear();
            QTest::keyClick(window, Qt::Key_Space);
            QVERIFY(window->Playing());
            QCOMPARE(window->PaceTimer().Interval(),
                     400 / static_cast<int>(TReplayWindow::Speeds[speed]));
            int ticks = 0;
            while (window->Playing() && ticks < 20 * moves) {
                const int at = window->Position();
                window->PlayTick();
                ++ticks;
                if (window->Position() != at) {
                    QCOMPARE(BoardOf(*window), BoardText(window->Replayed().BoardAfter(at + 1)));
                }
            }
            QCOMPARE(window->Position(), moves);
            std::vector<int> expected = inPlay;
            for (int& milliseconds : expected)
                milliseconds = static_cast<int>(milliseconds / TReplayWindow::Speeds[speed]);
            QCOMPARE(game.Forms.Pauses.Milliseconds, expected);
            QCOMPARE(BoardOf(*window), BoardText(played.Final));
        }
        // Space pauses between two stages, and goes on from there.
        window->ToStart();
        QTest::keyClick(window, Qt::Key_Space);
        window->PlayTick();
        window->PlayTick();
        QVERIFY(window->MoveUnderway());
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(!window->Playing());
        QVERIFY(window->MoveUnderway());
        QTest::keyClick(window, Qt::Key_Space);
        while (window->MoveUnderway())
            window->PlayTick();
        QCOMPARE(window->Position(), 1);
        QTest::keyClick(window, Qt::Key_Space);
        QVERIFY(!window->Playing());
    }

    // A planted wrong stone or wrong point is said plainly, at its move and
    // in the window's summary, and the board shown is the rules'.
    void plantedFaultsAreShown_data() {
        QTest::addColumn<bool>("stone");
        QTest::newRow("wrong point") << false;
        QTest::newRow("wrong stone") << true;
    }
    void plantedFaultsAreShown() {
        QFETCH(bool, stone);
        TReplayGame game(9);
        game.PlayToTheEnd(51, 200);
        TStoredMatch match = *game.Keeper->Match(game.HistoryMatches().front());
        TMoveRow& planted = match.Moves[2];
        if (stone)
            match.Moves[1].NextStone = (planted.Stone + 1) % 7;
        else
            planted.Points += 30;
        TReplayWindow window(match, "planted", Form1->Platform);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.DisagreementLabel->text().startsWith("Záznam nesúhlasí s pravidlami"));
        QVERIFY(window.MoveList->item(3)->text().startsWith("⚠"));
        QVERIFY(!window.MoveList->item(2)->text().startsWith("⚠"));
        window.ShowAfter(3);
        window.ShowTexts();
        const QString expected = stone
                                     ? QString("Ťah 3 vkladá kameň %1, hoci na ťahu bol kameň %2.")
                                           .arg(TForm4::StoneName(planted.Stone),
                                                TForm4::StoneName((planted.Stone + 1) % 7))
                                     : QString("Ťah 3 má v zázname %1 bodov, podľa pravidiel %2.")
                                           .arg(planted.Points)
                                           .arg(planted.Points - 30);
        QVERIFY2(window.Status().contains(expected), qPrintable(window.Status()));
        QVERIFY(window.DisagreementLabel->text().contains(expected));
        QCOMPARE(BoardOf(window), BoardText(window.Replayed().BoardAfter(3)));
        QVERIFY(!window.CanContinue());
        QVERIFY(window.ContinueButton->isHidden());
        Look(window, stone ? "planted-stone" : "planted-point");
    }

    // "Uložiť zápas..." writes the match; "Otvoriť zápas..." replays it as
    // it was, and a damaged file gives its one line in the error box.
    void savedFileOpensTheSameReplay() {
        TReplayGame game(11);
        game.PlayToTheEnd(61, 200);
        const QString path = Dir->File("zapas.tarvelo");
        game.Replays->AskPath = [&](bool) { return path; };
        Form1->MenuItem13->trigger();
        QVERIFY(QFile::exists(path));
        Form1->MenuItem12->trigger();
        TReplayWindow* window = game.Replays->Window();
        QVERIFY(window && window->isVisible());
        QVERIFY(window->windowTitle().contains("zapas.tarvelo"));
        const TStoredMatch& fromFile = window->Match();
        const TStoredMatch stored = game.Keeper->CurrentMatch();
        QCOMPARE(fromFile.Moves.size(), stored.Moves.size());
        QVERIFY(window->Replayed().Disagreements.empty());
        QVERIFY(window->Replayed().Won);
        QCOMPARE(BoardText(window->Replayed().BoardAfter(static_cast<int>(stored.Moves.size()))),
                 BoardText(THraTestAccess::Board(*HRA1)));

        // A new game not yet begun saves the match won before it.
        const QByteArray saved = Dir->Read("zapas.tarvelo");
        Form1->MenuItem3Click();
        QVERIFY(QFile::remove(path));
        Form1->MenuItem13->trigger();
        QCOMPARE(Dir->Read("zapas.tarvelo"), saved);

        Dir->Write("zapas.tarvelo", "Tarvelo match 1\nboard 12\n");
        const int boxes = Boxes->Count();
        Form1->MenuItem12->trigger();
        QTRY_COMPARE(Boxes->Count(), boxes + 1);
        QVERIFY(!Boxes->Text().contains('\n'));
        QVERIFY(Boxes->Text().contains("zapas.tarvelo"));
    }

    // A match in progress, saved to a file and opened, goes on at home as a
    // new match from where it stood.
    void matchFromAFileGoesOnAtHome() {
        TReplayGame game(13);
        std::mt19937 random(5);
        for (int k = 0; k < 6 && !HRA1->KONIEC; ++k) {
            HRA1->AimAt(std::uniform_int_distribution<int>(0, 14)(random));
            Form1->Image1Click();
            TickUntilMoveEnds();
        }
        const QString board = BoardText(THraTestAccess::Board(*HRA1));
        const int points1 = THraTestAccess::Points1(*HRA1);
        const int points2 = THraTestAccess::Points2(*HRA1);
        const int stone = THraTestAccess::StoneType(*HRA1);
        const QString path = Dir->File("rozohrany.tarvelo");
        game.Replays->SaveTo(path);
        Form1->MenuItem3Click();
        game.Replays->OpenFile(path);
        TReplayWindow* window = game.Replays->Window();
        QVERIFY(window->CanContinue());
        QVERIFY(!window->ContinueButton->isHidden());
        window->ContinueButton->click();
        QVERIFY(!window->isVisible());
        QCOMPARE(BoardText(THraTestAccess::Board(*HRA1)), board);
        QCOMPARE(THraTestAccess::Points1(*HRA1), points1);
        QCOMPARE(THraTestAccess::Points2(*HRA1), points2);
        QCOMPARE(THraTestAccess::StoneType(*HRA1), stone);
        QCOMPARE(game.Keeper->Moves().size(), std::size_t{6});
        // The database holds it as the match in progress.
        const TStoredMatch kept = *game.Keeper->Match(game.Keeper->CurrentMatchId());
        QCOMPARE(kept.Moves.size(), std::size_t{6});
        QCOMPARE(kept.Outcome, TMatchOutcome::Unfinished);
    }

    // The history window's rows that the database knows open their replays,
    // on Enter at the row Up and Down chose, or on a double click; so do the
    // statistics window's matches.
    void historyRowsOpenTheirReplays() {
        TReplayGame game(15);
        game.PlayToTheEnd(71, 200);
        game.PlayToTheEnd(72, 200);
        // A line the database does not know, at the top.
        const QByteArray lines = Dir->Read(HistoryFileName);
        Dir->Write(HistoryFileName,
                   QByteArray::fromStdString(HistoryLine("Iný", "0", "300", "Hráč")) + "\r\n" +
                       lines);
        const std::vector<std::int64_t> ids = game.HistoryMatches();
        QCOMPARE(ids.size(), std::size_t{3});
        QCOMPARE(ids[0], std::int64_t{0});
        Form1->MenuItem5Click();
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form3->Replayable(0));
        QVERIFY(Form3->Replayable(1) && Form3->Replayable(2));
        QCOMPARE(Form3->ChosenRow(), 1);
        QTest::keyClick(Form3, Qt::Key_Down);
        QCOMPARE(Form3->ChosenRow(), 2);
        QTest::keyClick(Form3, Qt::Key_Return);
        QVERIFY(!Form3->isVisible());
        TReplayWindow* window = game.Replays->Window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->Match().Id, ids[2]);

        Form1->MenuItem5Click();
        const QPoint row1(50, HistoryFirstRowY + HistoryRowHeight + HistoryRowHeight / 2);
        QTest::mouseDClick(Form3->Image1, Qt::LeftButton, {}, row1);
        QTRY_VERIFY(!Form3->isVisible());
        QCOMPARE(game.Replays->Window()->Match().Id, ids[1]);
        // A click on a row the database does not know hides the window at once.
        Form1->MenuItem5Click();
        QTest::mouseClick(Form3->Image1, Qt::LeftButton, {},
                          QPoint(50, HistoryFirstRowY + HistoryRowHeight / 2));
        QVERIFY(!Form3->isVisible());
        Look(*game.Replays->Window(), "history");

        // A match the statistics window lists opens its replay too.
        game.Keeper->ShowStatistics();
        QVERIFY(game.Keeper->Statistics());
        emit game.Keeper->Statistics()->ReplayRequested(ids[2]);
        QCOMPARE(game.Replays->Window()->Match().Id, ids[2]);
        QVERIFY(game.Replays->Window()->isVisible());
    }

private:
    // The window as the player sees it, kept for a look.
    static void Look(QWidget& window, const char* name) {
        const QString folder = qEnvironmentVariable("TARVELO_LOOK_FOLDER");
        if (!folder.isEmpty())
            window.grab().save(QString("%1/replay-%2.png").arg(folder, name));
    }

    std::unique_ptr<TGameDir> Dir;
    std::unique_ptr<TModalCatcher> Boxes;
};

TARVELO_TEST_MAIN(TestReplayWindow)
#include "tst_replaywindow.moc"
