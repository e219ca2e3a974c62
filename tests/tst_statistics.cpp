// The statistics window over matches played by the rules: the counts they make in each language,
// a pair's matches, the choice of one to see again, and the history's ten matches.
#include "testsupport.h"

#include "history/history.h"
#include "keeper/matchkeeper.h"
#include "toolkit/language.h"
#include "toolkit/tlabel.h"
#include "windows/unit6.h"

#include <QSignalSpy>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

const QString Folder = QStringLiteral(TARVELO_TRANSLATIONS_DIR);

// A match as the test scripted it, replayed by the rules from its start.
struct TScripted {
    QString Name1;
    QString Name2;
    int Level = -1;
    enum { Won, Abandoned, InProgress } End = Won;
    TBoard Board{};
    bool PlayerOneFirst = true;
    std::vector<std::pair<int, int>> Pushes; // slot and stone of each move
    // As the rules make them.
    int Total1 = 0;
    int Total2 = 0;
    int BestMove = 0;
    int LongestChain = 0;

    void Replay() {
        TBoard board = Board;
        bool playerOne = PlayerOneFirst;
        for (const auto& [slot, stone] : Pushes) {
            InsertStone(board, slot, stone);
            const int points = ResolveRuns(board, 0, [&](const TRun& run, int depth) {
                RemoveRun(board, run);
                LongestChain = std::max(LongestChain, depth);
            });
            (playerOne ? Total1 : Total2) += points;
            BestMove = std::max(BestMove, points);
            playerOne = !playerOne;
        }
    }
};

// The program's windows with the match database, the computer's level for
// the match the next new game begins.
class TKeptGame {
public:
    explicit TKeptGame(const std::string& path = MatchStoreFileName) : Forms(17) {
        Keeper = std::make_unique<TMatchKeeper>(*Form1, path, [this] { return Level; });
        Keeper->RecordCurrentGame();
    }
    ~TKeptGame() { Keeper->Close(); }

    // Plays a match between the names from a new game, with random slots:
    // until one leads by 60, for `moves` moves and then a new game, or for
    // `moves` moves left in progress.
    TScripted Play(const QString& name1, const QString& name2, int level, int end, int moves,
                   std::mt19937& random) {
        TScripted match;
        match.Name1 = name1;
        match.Name2 = name2;
        match.Level = level;
        match.End = static_cast<decltype(TScripted::End)>(end);
        SetCaption(Form1->Label3, name1);
        SetCaption(Form1->Label4, name2);
        Level = level;
        Form1->ROZDIEL = 60;
        Form1->Timer2->Tag = 0;
        Form1->Novahra();
        match.Board = THraTestAccess::Board(*HRA1);
        match.PlayerOneFirst = THraTestAccess::PlayerOneOnMove(*HRA1);
        TModalCatcher boxes;
        while (!HRA1->KONIEC && (end == TScripted::Won || int(match.Pushes.size()) < moves)) {
            const int slot = std::uniform_int_distribution<int>(0, 14)(random);
            match.Pushes.emplace_back(slot, THraTestAccess::StoneType(*HRA1));
            HRA1->AimAt(slot);
            Form1->Image1Click();
            TickUntilMoveEnds();
        }
        // A match won is announced once the history holds it.
        if (HRA1->KONIEC && !WaitUntilShownOver())
            QTest::qFail("the end of the match did not show", __FILE__, __LINE__);
        // The line is recorded on the next turn of the event loop.
        QCoreApplication::processEvents();
        match.Replay();
        return match;
    }

    TForms Forms;
    std::unique_ptr<TMatchKeeper> Keeper;
    int Level = -1;
};

// A table's cells, row by row, each row's cells joined by " | ".
QStringList Cells(const QAbstractItemModel* model, int columns = -1) {
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < (columns < 0 ? model->columnCount() : columns); ++column)
            cells << model->index(row, column).data().toString();
        rows << cells.join(" | ");
    }
    return rows;
}

QStringList Headers(const QAbstractItemModel* model) {
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    return headers;
}

// What a pair's row must show, from the rules' own replay of its matches,
// the pair's names in alphabetical order between players.
struct TExpectedPair {
    QString Name1, Name2;
    int Level = -1;
    int Matches = 0, Wins1 = 0, Wins2 = 0, Unfinished = 0, Points1 = 0, Points2 = 0;
    int Margin = 0, Chain = 0, Best = 0;
    QString Row() const {
        return QStringList{Name1,
                           Name2,
                           QString::number(Matches),
                           QString::number(Wins1),
                           QString::number(Wins2),
                           QString::number(Unfinished),
                           QString::number(Points1),
                           QString::number(Points2),
                           QString::number(Margin),
                           QString::number(Chain),
                           QString::number(Best)}
            .join(" | ");
    }
};

} // namespace

class TestStatistics : public QObject {
    Q_OBJECT

private slots:
    // Matches between named players, in either order, against the computer
    // at two levels, won, ended by a new game and in progress: every table
    // of the window shows what the rules' replay of them counts, in each
    // language, and a pair's matches are listed with their results; Enter
    // or a double click on one asks for its replay.
    void countsOfScriptedMatches_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Slovak") << "";
        QTest::newRow("English") << "en";
    }
    void countsOfScriptedMatches() {
        QFETCH(QString, language);
        const TTranslations translations(language.isEmpty() ? QStringList() : QStringList{language},
                                         Folder);
        const bool english = !language.isEmpty();
        TGameDir dir;
        std::vector<TScripted> played;
        {
            TKeptGame game;
            std::mt19937 random(5);
            const QString easy = "Počítač (ľahký)";
            const QString strong = "Počítač (silný)";
            played.push_back(game.Play("Anna", "Boris", -1, TScripted::Won, 0, random));
            played.push_back(game.Play("Boris", "Anna", -1, TScripted::Won, 0, random));
            played.push_back(game.Play("Anna", "Boris", -1, TScripted::Abandoned, 3, random));
            played.push_back(game.Play("Anna", easy, 0, TScripted::Won, 0, random));
            played.push_back(game.Play("Cyril", "Anna", -1, TScripted::Won, 0, random));
            played.push_back(game.Play("Anna", easy, 0, TScripted::Won, 0, random));
            played.push_back(game.Play("Anna", strong, 2, TScripted::InProgress, 2, random));

            QVERIFY(Form1->MenuItem11->isEnabled());
            Form1->MenuItem11->trigger();
            TForm6* window = game.Keeper->Statistics();
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->windowTitle(), english ? QString("Statistics") : "Štatistiky");

            // The expected rows, the most recent pair first.
            std::vector<TExpectedPair> pairs;
            for (auto match = played.rbegin(); match != played.rend(); ++match) {
                const bool swap = match->Level < 0 && match->Name2 < match->Name1;
                const QString one = swap ? match->Name2 : match->Name1;
                const QString two = swap ? match->Name1 : match->Name2;
                auto pair = std::find_if(pairs.begin(), pairs.end(), [&](const TExpectedPair& p) {
                    return p.Name1 == one && p.Name2 == two && p.Level == match->Level;
                });
                if (pair == pairs.end()) {
                    TExpectedPair added;
                    added.Name1 = one;
                    added.Name2 = two;
                    added.Level = match->Level;
                    pair = pairs.insert(pairs.end(), added);
                }
                const int points1 = swap ? match->Total2 : match->Total1;
                const int points2 = swap ? match->Total1 : match->Total2;
                ++pair->Matches;
                pair->Points1 += points1;
                pair->Points2 += points2;
                pair->Chain = std::max(pair->Chain, match->LongestChain);
                pair->Best = std::max(pair->Best, match->BestMove);
                if (match->End == TScripted::Won) {
                    QVERIFY(std::abs(points1 - points2) >= 60);
                    (points1 > points2 ? pair->Wins1 : pair->Wins2) += 1;
                    pair->Margin = std::max(pair->Margin, std::abs(points1 - points2));
                } else {
                    ++pair->Unfinished;
                }
            }
            QStringList expected;
            for (const TExpectedPair& pair : pairs)
                expected << pair.Row();
            QCOMPARE(pairs.size(), std::size_t(4));
            QCOMPARE(Cells(window->Grid1->model(), 11), expected);
            // The last column, the most recent match's date.
            for (int row = 0; row < 4; ++row)
                QVERIFY(!window->Grid1->model()->index(row, 11).data().toString().isEmpty());
            QCOMPARE(Headers(window->Grid1->model()).first(3),
                     english ? QStringList({"Player", "Opponent", "Matches"})
                             : QStringList({"Hráč", "Súper", "Zápasy"}));

            // Per name: the players' matches against anyone, the computer's
            // counted by level.
            std::map<QString, std::array<int, 3>> names; // matches, wins, losses
            QStringList order;
            for (auto match = played.rbegin(); match != played.rend(); ++match) {
                const bool won = match->End == TScripted::Won;
                const bool oneWon = match->Total1 > match->Total2;
                for (const bool first : {true, false}) {
                    if (!first && match->Level >= 0)
                        continue;
                    const QString name = first ? match->Name1 : match->Name2;
                    if (!names.count(name))
                        order << name;
                    auto& counts = names[name];
                    ++counts[0];
                    if (won)
                        ++counts[first == oneWon ? 1 : 2];
                }
            }
            QStringList namesExpected;
            for (const QString& name : order) {
                const auto& counts = names[name];
                const int decided = counts[1] + counts[2];
                namesExpected << QStringList{name, QString::number(counts[0]),
                                             QString::number(counts[1]), QString::number(counts[2]),
                                             QString("%1 %").arg(
                                                 decided ? qRound(100.0 * counts[1] / decided) : 0)}
                                     .join(" | ");
            }
            QStringList namesShown = Cells(window->Grid3->model());
            // Alphabetical order between players aside, the most recent
            // first: compare as sets of rows.
            std::sort(namesShown.begin(), namesShown.end());
            std::sort(namesExpected.begin(), namesExpected.end());
            QCOMPARE(namesShown, namesExpected);

            // Against the computer at each level: two won at easy, one in
            // progress at strong.
            int easyPlayer = 0, easyComputer = 0;
            for (const TScripted& match : played)
                if (match.Level == 0)
                    ++(match.Total1 > match.Total2 ? easyPlayer : easyComputer);
            QCOMPARE(Cells(window->Grid4->model()),
                     (QStringList{(english ? "Easy | 2 | " : "Ľahký | 2 | ") +
                                      QString::number(easyPlayer) + " | " +
                                      QString::number(easyComputer) + " | 0",
                                  english ? "Normal | 0 | 0 | 0 | 0" : "Stredný | 0 | 0 | 0 | 0",
                                  english ? "Strong | 1 | 0 | 0 | 1" : "Silný | 1 | 0 | 0 | 1",
                                  english ? "Master | 0 | 0 | 0 | 0" : "Majster | 0 | 0 | 0 | 0"}));

            // The first pair is chosen; choosing Anna and Boris lists their
            // three matches, the most recent first, each in the pair's order.
            QCOMPARE(window->PairMatches().size(), std::size_t(1));
            QCOMPARE(window->Grid2->model()->index(0, 1).data().toString(),
                     english ? "In progress" : "Prebieha");
            window->Grid1->setFocus();
            window->Grid1->setCurrentIndex(window->Grid1->model()->index(3, 0));
            QCOMPARE(window->PairMatches().size(), std::size_t(3));
            const auto result = [&](const TScripted& match) {
                if (match.End == TScripted::Abandoned)
                    return QString(english ? "Unfinished" : "Nedohraný");
                const QString winner = match.Total1 > match.Total2 ? match.Name1 : match.Name2;
                return (english ? "Won by " : "Výhra: ") + winner;
            };
            QStringList listed;
            for (const int k : {2, 1, 0}) {
                const TScripted& match = played[std::size_t(k)];
                const bool swap = match.Name1 != "Anna";
                listed << QStringList{result(match),
                                      QString("%1 : %2")
                                          .arg(swap ? match.Total2 : match.Total1)
                                          .arg(swap ? match.Total1 : match.Total2),
                                      QString::number(match.Pushes.size())}
                              .join(" | ");
            }
            QStringList shown;
            for (const QString& row : Cells(window->Grid2->model(), 4))
                shown << row.section(" | ", 1);
            QCOMPARE(shown, listed);

            // Enter on a match, and a double click, ask for its replay; the
            // window stays open.
            QSignalSpy replays(game.Keeper.get(), &TMatchKeeper::ReplayRequested);
            window->Grid2->setFocus();
            window->Grid2->setCurrentIndex(window->Grid2->model()->index(1, 2));
            QTest::keyClick(window->Grid2, Qt::Key_Return);
            const QRect cell = window->Grid2->visualRect(window->Grid2->model()->index(2, 0));
            // Through the window, as the window system delivers a double
            // click: press, release, press and double click, release.
            QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {},
                               window->Grid2->viewport()->mapTo(window, cell.center()));
            QCOMPARE(replays.size(), 2);
            QCOMPARE(replays[0][0].toLongLong(), window->PairMatches()[1].Id);
            QCOMPARE(replays[1][0].toLongLong(), window->PairMatches()[2].Id);
            QVERIFY(window->isVisible());
            // The oldest listed last: the first match played, after the
            // window's first game, which had no move.
            QCOMPARE(window->PairMatches()[2].Id, std::int64_t(2));
        }
    }

    // A database that cannot be read is told in the error box, and no
    // window opens.
    void unreadableDatabaseReported() {
        TGameDir dir;
        TModalCatcher boxes;
        {
            TKeptGame game("missing/" + std::string(MatchStoreFileName));
            Form1->MenuItem11->trigger();
            QCOMPARE(boxes.Count(), 1);
            QVERIFY2(boxes.Text().contains("missing"), qPrintable(boxes.Text()));
            QVERIFY(!game.Keeper->Statistics() || !game.Keeper->Statistics()->isVisible());
        }
    }

    // Ten matches won, as the history keeps them: the wins and points the
    // statistics count for each pair are the ones the history's lines give.
    void theHistorysTenMatches() {
        TGameDir dir;
        TKeptGame game;
        std::mt19937 random(8);
        const QStringList names = {"Anna", "Boris", "Cyril"};
        for (int k = 0; k < HistoryKept; ++k)
            game.Play(names[k % 3], names[(k + 1 + k / 3) % 3], -1, TScripted::Won, 0, random);
        // The lines are written off the game thread: all of them first.
        game.Keeper->Wait();
        // The pairs' wins and points from the history's lines.
        std::map<std::pair<QString, QString>, std::array<int, 5>> fromHistory;
        const QStringList lines =
            QString::fromUtf8(dir.Read(HistoryFileName)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), HistoryKept);
        for (const QString& line : lines) {
            const std::array<QString, 3> columns = HistoryColumns(line);
            const int points1 = columns[1].section(':', 0, 0).toInt();
            const int points2 = columns[1].section(':', 1, 1).toInt();
            const bool swap = columns[2] < columns[0];
            auto& counts =
                fromHistory[{swap ? columns[2] : columns[0], swap ? columns[0] : columns[2]}];
            ++counts[0];
            ++counts[(points1 > points2) != swap ? 1 : 2];
            counts[3] += swap ? points2 : points1;
            counts[4] += swap ? points1 : points2;
        }
        Form1->MenuItem11->trigger();
        const TForm6* window = game.Keeper->Statistics();
        QVERIFY(window);
        QStringList shown;
        for (const TPairStatistics& pair : window->Statistics().Pairs) {
            shown << QString("%1-%2 %3 %4:%5 %6:%7")
                         .arg(QString::fromStdString(pair.Pair.Name1),
                              QString::fromStdString(pair.Pair.Name2))
                         .arg(pair.Matches - pair.Unfinished)
                         .arg(pair.Wins1)
                         .arg(pair.Wins2)
                         .arg(pair.Points1)
                         .arg(pair.Points2);
        }
        QStringList expected;
        for (const auto& [pair, counts] : fromHistory)
            expected << QString("%1-%2 %3 %4:%5 %6:%7")
                            .arg(pair.first, pair.second)
                            .arg(counts[0])
                            .arg(counts[1])
                            .arg(counts[2])
                            .arg(counts[3])
                            .arg(counts[4]);
        shown.sort();
        QCOMPARE(shown, expected);
    }
};

TARVELO_TEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
