// The result of a match recorded once, through the game's own end of a match
// (the game object, the keeper and its thread): killed at each write, sync
// and rename the end makes, two games ending matches at the same moment over
// and over, and the history window opened while the line is still on its way.
// The games that end matches run as children of this program (--child).

#include "faultinjection.h"
#include "keeper/matchkeeper.h"
#include "records/matchrecorder.h"
#include "records/matchstore.h"
#include "testsupport.h"
#include "toolkit/folderlock.h"
#include "toolkit/tlabel.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString HistoryName = "Historiazapasov.txt";
// The history before the match ends: ten lines, of which the end keeps nine.
const QByteArray OldHistory = [] {
    QByteArray bytes;
    for (int n = 1; n <= 10; ++n)
        bytes += "old" + QByteArray::number(n) + " " + QByteArray::number(n) + ":0 x\r\n";
    return bytes;
}();

// Column 2 holds 4 4 at its bottom: a 4 dropped into it (slot 7) makes a run
// of three worth 70 points, which wins a match played to a difference of 50.
const char* const WinningBoard = "..... ..... 01.23 12423 23456";
constexpr int WinningStone = 4;
constexpr int WinningSlot = 7;
constexpr int WinningDifference = 50;

QByteArray LineOf(const QString& name) {
    return name.toUtf8() + " 70:0 " + QString::fromUtf8("Hráč2").toUtf8();
}

QByteArray History() {
    QFile file(HistoryName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no history>");
}

// A new match of player 1, named `name`, from the board of the winning move,
// player 1 on move, recorded as a new game is; the move is played up to its
// last tick, and what the keeper was given is on disk.
void BeginWinningMatch(TMatchKeeper& keeper, const QString& name) {
    Form1->ROZDIEL = WinningDifference;
    SetCaption(Form1->Label3, name);
    Form1->Novahra();
    THraTestAccess::SetBoard(*HRA1, ParseBoard(WinningBoard));
    THraTestAccess::SetStoneType(*HRA1, WinningStone);
    THraTestAccess::SetPlayerOneOnMove(*HRA1, true);
    keeper.RecordCurrentGame();
    HRA1->AimAt(WinningSlot);
    Form1->Image1Click();
    Form1->Timer1Timer();
    Form1->Timer1Timer();
    keeper.Save();
}

// The move's last tick: the run scored, the turn changed and the match ended;
// the winner is announced (the box closed by a TModalCatcher) from the event
// loop once the history holds the match.
void EndTheMatch() {
    Form1->Timer1Timer();
}

// The keeper of the matches as the program makes it, with the start's look
// for a match left unfinished (and a line left out of the history).
std::unique_ptr<TMatchKeeper> StartKeeper(const std::string& database = MatchStoreFileName) {
    auto keeper = std::make_unique<TMatchKeeper>(*Form1, database, [] { return -1; });
    keeper->Unfinished();
    return keeper;
}

// --child end <call> <occurrence>: a game in the working directory ends the
// match, killed at the call's occurrence on the keeper's thread (-1: not
// killed); prints the calls the end made there and the boxes it showed.
int ChildEnd(int call, int occurrence) {
    TForms forms;
    TModalCatcher boxes;
    const auto keeper = StartKeeper();
    BeginWinningMatch(*keeper, "Ann");
    FaultInjection::Arm(call, call >= 0 ? occurrence : 0, call >= 0 ? FaultInjection::Kill : 0,
                        RecorderThreadName);
    EndTheMatch();
    keeper->Wait();
    const FaultInjection::TCounts counts = FaultInjection::Disarm();
    // The winner's box and a failure come through the event loop.
    WaitUntilShownOver();
    for (int k = 0; k < FaultInjection::CallCount; ++k)
        std::printf("%s %d\n", FaultInjection::Name(k), counts[static_cast<std::size_t>(k)]);
    for (const QString& text : boxes.Texts)
        std::printf("box %s\n", text.toUtf8().constData());
    keeper->Close();
    return 0;
}

// --child rounds <name> <rounds>: a game, its matches in a database of its
// own beside the common history, ends a match of player 1 named <name><round>
// in each round: it says "ready" once the match is one tick from its end,
// ends it at "go" and says "done" once the line is written.
int ChildRounds(const QString& name, int rounds) {
    TForms forms;
    TModalCatcher boxes;
    const auto keeper = StartKeeper("Zapasy-" + name.toStdString() + ".sqlite");
    std::string go;
    for (int round = 1; round <= rounds; ++round) {
        BeginWinningMatch(*keeper, name + QString::number(round));
        std::cout << "ready" << std::endl;
        if (!std::getline(std::cin, go) || go != "go")
            return 3;
        EndTheMatch();
        keeper->Wait();
        // The winner is announced once the line is written.
        if (!QTest::qWaitFor([&] { return boxes.Count() >= round; }, 10000))
            return 6;
        std::cout << "done" << std::endl;
    }
    keeper->Close();
    QTest::qWait(30);
    // Every box a winner's: no write failed.
    for (const QString& text : boxes.Texts)
        if (!text.startsWith("Vyhral "))
            return 4;
    return boxes.Count() == rounds ? 0 : 5;
}

int RunChild(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[2] : "";
    if (mode == "end" && argc == 5)
        return ChildEnd(std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "rounds" && argc == 5)
        return ChildRounds(QString::fromUtf8(argv[3]), std::atoi(argv[4]));
    return 2;
}

// Runs this program as a child in the working directory; returns its exit
// status (-1 when it did not exit) and what it printed.
std::pair<int, QString> RunChildProgram(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + arguments);
    if (!child.waitForFinished(60'000)) {
        child.kill();
        child.waitForFinished();
        return {-1, {}};
    }
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    return {child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1, output};
}

// The calls that change what is on the disk, at which the end is killed.
const std::vector<int> KillCalls = {
    FaultInjection::Write,     FaultInjection::Pwrite, FaultInjection::Fsync,
    FaultInjection::Fdatasync, FaultInjection::Rename, FaultInjection::Linkat,
    FaultInjection::Ftruncate, FaultInjection::Unlink,
};

// The matches of the database, read as they are stored.
std::vector<TStoredMatch> StoredMatches(const std::string& database) {
    TMatchStore store(database);
    std::vector<TStoredMatch> matches;
    for (std::int64_t id = 1; id <= store.Current(); ++id)
        if (std::optional<TStoredMatch> match = store.Match(id))
            matches.push_back(*match);
    return matches;
}

QByteArrayList HistoryLines() {
    QByteArrayList lines = History().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return lines;
}

} // namespace

class TestMatchResult : public QObject {
    Q_OBJECT

private slots:
    // A kill at each write, sync and rename of the end (the database's end
    // of the match, the history's line, the database learning it is there),
    // then a start: the match is either finished once, its line once at the
    // top of the history and the same in both, or (killed before the
    // database knew it ended) still in progress as before its last move,
    // with the history as it was. A second start changes nothing.
    void killedAtEveryWriteOfTheEnd() {
        TGameDir dir;
        const auto reset = [&] {
            for (const char* file : {"", "-wal", "-shm", "-journal"})
                dir.Remove(QString(MatchStoreFileName) + file);
            dir.Write(HistoryName, OldHistory);
        };
        const QByteArray line = LineOf("Ann");
        QByteArrayList kept = OldHistory.split('\n').mid(0, 9);
        const QByteArray written = line + "\r\n" + kept.join('\n') + "\n";

        reset();
        const auto [status, calls] = RunChildProgram({"end", "-1", "0"});
        QCOMPARE(status, 0);
        QCOMPARE(History(), written);
        QVERIFY2(calls.contains("box Vyhral Ann !!!") && calls.count("box ") == 1,
                 qPrintable(calls));
        std::vector<std::pair<int, int>> points;
        for (const int call : KillCalls) {
            const QRegularExpressionMatch found =
                QRegularExpression(QString("^%1 (\\d+)$").arg(FaultInjection::Name(call)),
                                   QRegularExpression::MultilineOption)
                    .match(calls);
            QVERIFY2(found.hasMatch(), qPrintable(calls));
            for (int occurrence = 1; occurrence <= found.captured(1).toInt(); ++occurrence)
                points.emplace_back(call, occurrence);
        }
        // The database's end, the history's write and sync and its rename,
        // and the database's record of it, at the least.
        QVERIFY2(points.size() >= 6, qPrintable(calls));

        int finished = 0;
        int unfinished = 0;
        for (const auto& [call, occurrence] : points) {
            const QString point = QString("%1 #%2").arg(FaultInjection::Name(call)).arg(occurrence);
            reset();
            const int killed =
                RunChildProgram({"end", QString::number(call), QString::number(occurrence)}).first;
            QVERIFY2(killed == FaultInjection::KilledStatus,
                     qPrintable(point + ": not killed, status " + QString::number(killed)));
            for (int start = 0; start < 2; ++start) {
                TForms forms(1, false);
                TModalCatcher boxes;
                std::optional<TStoredMatch> left;
                {
                    auto keeper = std::make_unique<TMatchKeeper>(*Form1, MatchStoreFileName,
                                                                 [] { return -1; });
                    left = keeper->Unfinished();
                    keeper->Close();
                }
                QVERIFY2(boxes.Texts.isEmpty(), qPrintable(point + ": " + boxes.Texts.join(", ")));
                const std::vector<TStoredMatch> matches = StoredMatches(MatchStoreFileName);
                QVERIFY2(!matches.empty(), qPrintable(point + ": no match stored"));
                const TStoredMatch& last = matches.back();
                const QByteArray history = History();
                if (last.Outcome == TMatchOutcome::Won) {
                    if (start == 0)
                        ++finished;
                    QVERIFY2(!left, qPrintable(point + ": a finished match to resume"));
                    QVERIFY2(last.Recorded, qPrintable(point + ": the line is not recorded"));
                    QCOMPARE(QByteArray::fromStdString(last.HistoryLine), line);
                    QVERIFY2(history == written,
                             qPrintable(point + ": the history holds " + QString(history)));
                    QCOMPARE(last.Moves.size(), std::size_t(1));
                    QCOMPARE(last.Total1, 70);
                    QCOMPARE(last.Total2, 0);
                } else {
                    if (start == 0)
                        ++unfinished;
                    QVERIFY2(last.Outcome == TMatchOutcome::Unfinished,
                             qPrintable(point + ": the match was abandoned"));
                    QVERIFY2(left && left->Id == last.Id && left->Moves.empty(),
                             qPrintable(point + ": the match is not resumed as it stood"));
                    QVERIFY2(history == OldHistory,
                             qPrintable(point + ": the history holds " + QString(history)));
                }
                // One match won at most, ever.
                int won = 0;
                for (const TStoredMatch& match : matches)
                    won += match.Outcome == TMatchOutcome::Won ? 1 : 0;
                QVERIFY2(won <= 1, qPrintable(point + ": the match is won twice"));
            }
        }
        qInfo("%d kill points: %d left the match finished, %d in progress", int(points.size()),
              finished, unfinished);
        // Kills both before and after the database knew the match ended.
        QVERIFY2(finished > 0 && unfinished > 0,
                 qPrintable(QString("%1 finished, %2 unfinished").arg(finished).arg(unfinished)));
    }

    // Two games in one data folder, each with its matches in a database of
    // its own beside the one history, end a match at the same moment, 300
    // times: after each round both lines are at the top of the history, and
    // every match is finished once in its database, its line recorded.
    void simultaneousEndsKeepEveryResult() {
        TGameDir dir;
        constexpr int Rounds = 300;
        const QStringList names = {"A", "B"};
        std::vector<std::unique_ptr<QProcess>> games;
        for (const QString& name : names) {
            auto game = std::make_unique<QProcess>();
            game->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            game->start(QCoreApplication::applicationFilePath(),
                        {"--child", "rounds", name, QString::number(Rounds)});
            QVERIFY(game->waitForStarted());
            games.push_back(std::move(game));
        }
        const auto await = [&](const QByteArray& word) {
            for (const auto& game : games) {
                while (!game->canReadLine())
                    if (!game->waitForReadyRead(30'000))
                        return false;
                if (game->readLine().trimmed() != word)
                    return false;
            }
            return true;
        };
        for (int round = 1; round <= Rounds; ++round) {
            QVERIFY2(await("ready"), qPrintable(QString("round %1: not ready").arg(round)));
            for (const auto& game : games)
                game->write("go\n");
            for (const auto& game : games)
                game->waitForBytesWritten();
            QVERIFY2(await("done"), qPrintable(QString("round %1: not done").arg(round)));
            const QByteArrayList lines = HistoryLines();
            std::set<QByteArray> expected;
            std::set<QByteArray> top;
            for (const QString& name : names)
                expected.insert(LineOf(name + QString::number(round)));
            for (int k = 0; k < 2 && k < lines.size(); ++k)
                top.insert(lines[k]);
            QVERIFY2(top == expected, qPrintable(QString("round %1: the history begins %2")
                                                     .arg(round)
                                                     .arg(QString(lines.mid(0, 2).join(" | ")))));
        }
        for (const auto& game : games) {
            QVERIFY(game->waitForFinished(30'000));
            QCOMPARE(game->exitCode(), 0);
        }
        for (const QString& name : names) {
            std::set<QByteArray> won;
            for (const TStoredMatch& match :
                 StoredMatches("Zapasy-" + name.toStdString() + ".sqlite"))
                if (match.Outcome == TMatchOutcome::Won) {
                    QVERIFY(match.Recorded);
                    QVERIFY(won.insert(QByteArray::fromStdString(match.HistoryLine)).second);
                }
            QCOMPARE(int(won.size()), Rounds);
            for (int round = 1; round <= Rounds; ++round)
                QVERIFY(won.count(LineOf(name + QString::number(round))));
        }
    }

    // While the line of the match just ended waits for the data folder's lock
    // (another game holds it), the winner is not announced yet, and the
    // history window opened meanwhile shows that line: it waits for it. The
    // winner's box opens once the line is in the file.
    void historyWindowShowsTheLineOnItsWay() {
        TGameDir dir;
        dir.Write(HistoryName, OldHistory);
        TForms forms;
        TModalCatcher boxes;
        QByteArray historyAtTheBox;
        boxes.OnBox = [&](QMessageBox*) {
            historyAtTheBox = History();
            return true;
        };
        const auto keeper = StartKeeper();
        BeginWinningMatch(*keeper, "Ann");
        std::atomic<bool> held = false;
        std::atomic<bool> showing = false;
        std::thread other([&] {
            const TFolderLock lock(".");
            held = true;
            while (!showing)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Long enough for a reading of the file that does not wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        });
        // The other game lets go however the checks below end.
        const auto release = qScopeGuard([&] {
            showing = true;
            if (other.joinable())
                other.join();
        });
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EndTheMatch();
        // No box while the line waits, though the event loop runs.
        QTest::qWait(300);
        QCOMPARE(boxes.Count(), 0);
        QCOMPARE(History(), OldHistory);
        QVERIFY(HRA1->KONIEC);
        showing = true;
        HRA1->HISTORIA();
        const QImage shown = Form3->Image1->Canvas().Image().copy();
        // Shown once the line was written, which the other game let happen.
        const bool written = History().startsWith(LineOf("Ann") + "\r\n");
        other.join();
        QVERIFY(written);
        // Then the winner is announced, the line in the file.
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Text().section(QLatin1Char('\n'), 0, 0), QString("Vyhral Ann !!!"));
        QVERIFY(historyAtTheBox.startsWith(LineOf("Ann") + "\r\n"));
        // As the window shows the history once all is written.
        HRA1->HISTORIA();
        QCOMPARE(shown, Form3->Image1->Canvas().Image());
        keeper->Close();
    }
};

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    application.setApplicationName("Tarvelo");
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return RunChild(argc, argv);
    TestMatchResult test;
    return TestExitCode(QTest::qExec(&test, argc, argv));
}

#include "tst_matchresult.moc"
