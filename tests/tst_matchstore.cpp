// The match database: its rows, its bad files kept aside, its trust, its writer thread, and kills
// at any moment.
#include "childprocess.h"
#include "matchrows.h"
#include "visibleskip.h"

#include "records/matchrecorder.h"
#include "records/matchstore.h"
#include "toolkit/sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Turns a Qt path into the bytes the file system uses, since SQLite and the POSIX calls below take
// a `char*` and not a QString.
std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A regular file's bytes; never opens anything else (a FIFO would wait).
QByteArray Bytes(const std::string& path) {
    struct stat st {};
    // `lstat` looks at the name itself, so a link is not followed even when it leads to a regular
    // file. A link, a folder, a FIFO and a missing file all give "<not a file>"; comparing two
    // such results therefore says only that neither was a regular file.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return "<not a file>";
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll();
}

// Tells whether the name is taken, by `lstat`, so that a link leading nowhere counts as there too.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A connection of its own to a database, as another program would have,
// running SQL; empty when it went well, SQLite's message otherwise.
class TRaw {
public:
    // Creates the file when it is missing, which the tests that build a foreign or a version 1
    // database from nothing rely on. The flags are SQLite's own, with no waiting for locks set up.
    explicit TRaw(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    // Closing the last connection to a database in WAL mode writes the journal back into it and
    // removes the `-wal` file. Tests that read or replace the database's bytes therefore let their
    // TRaw go out of scope first.
    ~TRaw() { sqlite3_close_v2(Db); }
    // Two objects holding one connection would close it twice.
    TRaw(const TRaw&) = delete;
    TRaw& operator=(const TRaw&) = delete;

    // Runs one or more statements separated by semicolons, stopping at the first that fails. What
    // ran before the failure stays done unless the SQL opened a transaction.
    QString Run(const std::string& sql) {
        char* message = nullptr;
        const int code = sqlite3_exec(Db, sql.c_str(), nullptr, nullptr, &message);
        // The message is SQLite's memory, so it is copied into the QString before `sqlite3_free`.
        // On success it stays null, which `sqlite3_free` accepts.
        const QString text = code == SQLITE_OK ? QString() : QString::fromUtf8(message);
        sqlite3_free(message);
        // A failure without a message still gives "failed", so an empty result means success and
        // nothing else.
        return code == SQLITE_OK ? text : text.isEmpty() ? QStringLiteral("failed") : text;
    }
    // The first column of the first row.
    QString Value(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        // The value stays "<failed>" when the SQL does not compile or gives no row, so a
        // comparison with an expected value fails visibly instead of meeting an empty text.
        QString value = QStringLiteral("<failed>");
        if (sqlite3_prepare_v2(Db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // The column's text belongs to the statement, so it has been copied by now. Finalizing a
        // null statement, as after a failed prepare, does nothing.
        sqlite3_finalize(statement);
        return value;
    }

private:
    sqlite3* Db = nullptr;
};

// A database of the game's holding `matches` matches of `moves` moves each,
// the last unfinished; every other won and recorded. `padding` bytes more in
// each move's random state make a large file of few rows.
void Fill(const std::string& path, int matches, int moves, std::size_t padding = 0) {
    // The rows are written through the store itself, so they satisfy its checks before a test
    // damages them. The store closes as the function returns.
    TMatchStore store(path);
    for (int m = 1; m <= matches; ++m) {
        const TMatchStart start = NewStart(static_cast<std::uint32_t>(m));
        const std::int64_t id = store.BeginMatch(start);
        for (TMoveRow move : ScoringMoves(start, moves)) {
            // The padding goes on a copy of the move. With 10 matches of 20 moves and 2000 bytes
            // each, it adds up to 400,000 bytes in only 200 move rows.
            move.RandomState += std::string(padding, ' ');
            store.AddMove(id, move);
        }
        // Each match but the last is finished before the next begins, as BeginMatch would
        // otherwise abandon it. The last is left alone and so stays in progress.
        if (m < matches) {
            store.Finish(id, "Hráč 300:0 Druhý", "1:2:3");
            store.Recorded(id);
        }
    }
}

// A copy of a database that Fill made once for the whole run: a small one,
// its last match in progress, or a large one of few rows.
enum class TFilled { Small, Large };
// Gives each test its own copy to damage, while the costly filling happens once for each kind.
void Filled(TFilled kind, const std::string& path) {
    // Static, so the originals live until the process ends and its destructor removes the folder.
    static QTemporaryDir made;
    const std::string source =
        Native(made.filePath(kind == TFilled::Small ? "small.sqlite" : "large.sqlite"));
    // The original is made on first use. Fill has closed its store before the copy below is taken,
    // so no connection is writing to the file meanwhile.
    if (!Exists(source)) {
        if (kind == TFilled::Small)
            Fill(source, 3, 10);
        else
            Fill(source, 10, 20, 2000);
    }
    // `QFile::copy` does not overwrite, so an older file at the path has to go first or the copy
    // would fail and leave it there.
    QFile::remove(QString::fromStdString(path));
    QFile::copy(QString::fromStdString(source), QString::fromStdString(path));
    // Read and write for the owner alone, the same 0600 that roundTrip finds on a database the
    // store made.
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner);
}

// The store's error text, or empty when it opened.
QString OpenError(const std::string& path) {
    // Opens a store and closes it at once. The error code comes first, as in "5 ...", so that
    // refusedFiles can check it by the text's beginning.
    try {
        TMatchStore store(path);
    } catch (const EInOutError& error) {
        return QString::number(error.ErrorCode) + " " + QString::fromUtf8(error.what());
    }
    return {};
}

// Local time as YYYYMMDD-HHMMSS, the form in the names of files kept aside. It takes 15 characters
// and a terminator, well inside the buffer of 32.
std::string Stamp(std::time_t at) {
    char stamp[32] = "";
    struct tm local {};
    ::localtime_r(&at, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

// Processor time of the calling thread only: time spent waiting, or used by the writer thread,
// does not count. Seconds and nanoseconds are joined into milliseconds, so 2 s and 500,000,000 ns
// give 2500.
double ThreadCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The tables as version 1 of the game made them, in its order.
constexpr const char* VersionOneSchema[] = {
    "CREATE TABLE matches (\n"
    "    id INTEGER PRIMARY KEY,\n"
    "    name1 TEXT NOT NULL,\n"
    "    name2 TEXT NOT NULL,\n"
    "    move_limit INTEGER NOT NULL,\n"
    "    winning_difference INTEGER NOT NULL,\n"
    "    computer_level INTEGER,\n"
    "    board TEXT NOT NULL CHECK (length(board) = 25 AND board NOT GLOB '*[^0-7]*'),\n"
    "    player_one_first INTEGER NOT NULL CHECK (player_one_first IN (0, 1)),\n"
    "    first_stone INTEGER NOT NULL CHECK (first_stone BETWEEN 0 AND 6),\n"
    "    random_state TEXT NOT NULL,\n"
    "    started_at INTEGER NOT NULL,\n"
    "    outcome TEXT NOT NULL DEFAULT 'unfinished'\n"
    "        CHECK (outcome IN ('unfinished', 'won', 'abandoned')),\n"
    "    history_line TEXT,\n"
    "    history_before TEXT,\n"
    "    recorded INTEGER NOT NULL DEFAULT 0 CHECK (recorded IN (0, 1)),\n"
    "    aimed_slot INTEGER NOT NULL DEFAULT 14 CHECK (aimed_slot BETWEEN 0 AND 14),\n"
    "    finished_at INTEGER,\n"
    "    total1 INTEGER,\n"
    "    total2 INTEGER\n"
    ") STRICT",
    "CREATE TABLE moves (\n"
    "    match_id INTEGER NOT NULL REFERENCES matches (id),\n"
    "    number INTEGER NOT NULL CHECK (number >= 1),\n"
    "    player_one INTEGER NOT NULL CHECK (player_one IN (0, 1)),\n"
    "    slot INTEGER NOT NULL CHECK (slot BETWEEN 0 AND 14),\n"
    "    stone INTEGER NOT NULL CHECK (stone BETWEEN 0 AND 6),\n"
    "    points INTEGER NOT NULL CHECK (points >= 0),\n"
    "    runs TEXT NOT NULL,\n"
    "    milliseconds INTEGER NOT NULL,\n"
    "    next_stone INTEGER NOT NULL CHECK (next_stone BETWEEN 0 AND 6),\n"
    "    random_state TEXT NOT NULL,\n"
    "    PRIMARY KEY (match_id, number)\n"
    ") STRICT",
    "CREATE INDEX matches_by_pair ON matches (name1, name2, started_at)",
    "CREATE INDEX matches_by_second ON matches (name2, started_at)",
    "CREATE INDEX matches_unrecorded ON matches (id) WHERE outcome = 'won' AND recorded = 0",
};

// Makes an SQL text literal, doubling each apostrophe so it does not end the literal: it's becomes
// 'it''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// A match's rows as version 1 kept them, its moves' random states whole.
std::string VersionOneRows(const TStoredMatch& match) {
    const TMatchStart& start = match.Start;
    // The 25 cells go into one text row by row, a digit for each, as the schema's CHECK on `board`
    // demands.
    std::string board;
    for (const auto& row : start.Board)
        for (const std::int32_t cell : row)
            board += static_cast<char>('0' + cell);
    // These words have to be exactly the three that the version 1 CHECK on `outcome` allows.
    const char* outcome = match.Outcome == TMatchOutcome::Won         ? "won"
                          : match.Outcome == TMatchOutcome::Abandoned ? "abandoned"
                                                                      : "unfinished";
    const bool ended = match.Outcome != TMatchOutcome::Unfinished;
    // The INSERT names no columns, so the values must stand in the order of VersionOneSchema, 19
    // of them. The alternatives keep the count: two NULLs where there is no history line, three
    // where the match has not ended. A computer level below 0 becomes NULL.
    std::string sql =
        "INSERT INTO matches VALUES (" + std::to_string(match.Id) + ", " + Quote(start.Name1) +
        ", " + Quote(start.Name2) + ", " + std::to_string(start.MoveLimit) + ", " +
        std::to_string(start.WinningDifference) + ", " +
        (start.ComputerLevel < 0 ? std::string("NULL") : std::to_string(start.ComputerLevel)) +
        ", '" + board + "', " + (start.PlayerOneFirst ? "1" : "0") + ", " +
        std::to_string(start.FirstStone) + ", " + Quote(start.RandomState) + ", " +
        std::to_string(start.StartedAt) + ", '" + outcome + "', " +
        (match.Outcome == TMatchOutcome::Won
             ? Quote(match.HistoryLine) + ", " + Quote(match.HistoryBefore)
             : std::string("NULL, NULL")) +
        ", " + (match.Recorded ? "1" : "0") + ", " + std::to_string(match.AimedSlot) + ", " +
        (ended ? std::to_string(match.FinishedAt) + ", " + std::to_string(match.Total1) + ", " +
                     std::to_string(match.Total2)
               : std::string("NULL, NULL, NULL")) +
        ");\n";
    // Ten values for each move, again in the schema's column order.
    for (const TMoveRow& move : match.Moves)
        sql += "INSERT INTO moves VALUES (" + std::to_string(match.Id) + ", " +
               std::to_string(move.Number) + ", " + (move.PlayerOne ? "1" : "0") + ", " +
               std::to_string(move.Slot) + ", " + std::to_string(move.Stone) + ", " +
               std::to_string(move.Points) + ", " + Quote(move.Runs) + ", " +
               std::to_string(move.Milliseconds) + ", " + std::to_string(move.NextStone) + ", " +
               Quote(move.RandomState) + ");\n";
    return sql;
}

// A match's summary as its moves make it.
TMatchSummary SummaryOf(const TStoredMatch& match) {
    // Works the figures out a second time from the moves, to be compared with what the store
    // gives. Names, level and times are left unset, and Text does not print them.
    TMatchSummary summary;
    summary.Id = match.Id;
    summary.Outcome = match.Outcome;
    for (const TMoveRow& move : match.Moves) {
        (move.PlayerOne ? summary.Total1 : summary.Total2) += move.Points;
        ++summary.Moves;
        summary.BestMove = std::max(summary.BestMove, move.Points);
        // Takes the number after each 'x' in the runs and keeps the largest. For "30x2 10x9" it
        // finds 2 and then 9, as `atoi` stops at the space, and the chain is 9. Runs without an
        // 'x' leave the chain as it was.
        for (std::size_t at = move.Runs.find('x'); at != std::string::npos;
             at = move.Runs.find('x', at + 1))
            summary.LongestChain =
                std::max(summary.LongestChain, std::atoi(move.Runs.c_str() + at + 1));
        summary.Milliseconds += move.Milliseconds;
    }
    return summary;
}

// All the compared figures in one line, so that a failed comparison shows which of them differs.
// The outcome is printed as its number.
QString Text(const TMatchSummary& summary) {
    return QString("match %1 %2:%3 moves %4 best %5 chain %6 ms %7 outcome %8")
        .arg(summary.Id)
        .arg(summary.Total1)
        .arg(summary.Total2)
        .arg(summary.Moves)
        .arg(summary.BestMove)
        .arg(summary.LongestChain)
        .arg(summary.Milliseconds)
        .arg(static_cast<int>(summary.Outcome));
}

} // namespace

// Lets the enum be the type of a test data column, so it stands before the `addColumn` and
// `QFETCH` calls that use it.
Q_DECLARE_METATYPE(TStoreProblem)

class TestMatchStore : public QObject {
    Q_OBJECT

private slots:
    void roundTrip();
    void takeBackAndAbandon();
    void lastComputerLevel();
    void finishAndPendingLine();
    // Qt Test calls a slot ending in `_data` first and then runs the slot of the same name once
    // for each row it added.
    void refusedWrites_data();
    void refusedWrites();
    void badDatabases_data();
    void badDatabases();
    void lockedByAnotherProgram();
    void keptAsideUnderAFreshName();
    void journalWithoutItsDatabase();
    void refusedFiles_data();
    void refusedFiles();
    void recorderKeepsOrder();
    void recorderErrors();
    void recorderPostCostsLittle();
    void killedAtAnyMoment();
    void summariesOfEveryMatch();
    void versionOneBroughtUp_data();
    void versionOneBroughtUp();
};

// The opponent of the most recent match, whatever became of it and of the
// matches before it.
void TestMatchStore::lastComputerLevel() {
    QTemporaryDir dir;
    TMatchStore store(Native(dir.filePath(MatchStoreFileName)));
    // An empty store answers -1, the same as after a match between two players.
    QCOMPARE(store.LastComputerLevel(), -1);
    const std::int64_t strong = store.BeginMatch(NewStart(1, 2));
    QCOMPARE(store.LastComputerLevel(), 2);
    store.Finish(strong, "Hráč 1 0:300 Počítač", "none");
    // Ending the match does not change the answer, which comes from the latest match and not from
    // the one in progress.
    QCOMPARE(store.LastComputerLevel(), 2);
    // NewStart without a level makes a match between two players, so the earlier level 2 must no
    // longer show through.
    store.BeginMatch(NewStart(2));
    QCOMPARE(store.LastComputerLevel(), -1);
    // Level 0 is a real level and has to be told apart from -1. Abandoning the match then leaves
    // the answer at 0.
    const std::int64_t easy = store.BeginMatch(NewStart(3, 0));
    store.Abandon(easy);
    QCOMPARE(store.LastComputerLevel(), 0);
}

void TestMatchStore::roundTrip() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    const TMatchStart start = NewStart(3, 1);
    const std::vector<TMoveRow> moves = ScoringMoves(start, 12);
    // Declared outside the block because the match is looked up again after the first store has
    // closed and a second one has read the file afresh.
    std::int64_t id = 0;
    {
        TMatchStore store(path);
        QCOMPARE(store.Problem(), TStoreProblem::None);
        QVERIFY(store.Notice().empty());
        QVERIFY(store.KeptAside().empty());
        // Ids are above 0, as checked below, so 0 can mean that there is no match at all.
        QCOMPARE(store.Current(), std::int64_t{0});
        QVERIFY(!store.Unfinished());
        QVERIFY(!store.PendingLine());
        id = store.BeginMatch(start);
        QVERIFY(id > 0);
        for (const TMoveRow& move : moves)
            store.AddMove(id, move);
        store.SetAim(id, 7);
    }
    // The player's alone, whatever the umask.
    struct stat st {};
    QCOMPARE(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits of `st_mode`, leaving only the permissions.
    QCOMPARE(st.st_mode & 0777, static_cast<mode_t>(0600));

    TMatchStore store(path);
    QCOMPARE(store.Problem(), TStoreProblem::None);
    QCOMPARE(store.Current(), id);
    // The match is read by both ways in, as the one in progress and by its id, and both must give
    // the same.
    for (const std::optional<TStoredMatch>& match : {store.Unfinished(), store.Match(id)}) {
        QVERIFY(match);
        QCOMPARE(match->Id, id);
        QVERIFY(Same(match->Start, start));
        QVERIFY(SameMoves(match->Moves, moves, moves.size()));
        QCOMPARE(match->Outcome, TMatchOutcome::Unfinished);
        QCOMPARE(match->AimedSlot, 7);
        QVERIFY(!match->Recorded);
    }
    // An id with no match gives an empty optional and not an exception.
    QVERIFY(!store.Match(id + 1));

    // Between two players the level is none.
    const std::int64_t second = store.BeginMatch(NewStart(4));
    // Also shows that -1 comes back after being stored. The aim, never set here, is 14, while the
    // first match had its own 7.
    QCOMPARE(store.Match(second)->Start.ComputerLevel, -1);
    QCOMPARE(store.Match(second)->AimedSlot, 14);
}

void TestMatchStore::takeBackAndAbandon() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    TMatchStore store(path);
    const TMatchStart start = NewStart(5);
    const std::vector<TMoveRow> moves = ScoringMoves(start, 8);
    const std::int64_t first = store.BeginMatch(start);
    for (const TMoveRow& move : moves)
        store.AddMove(first, move);

    // Taking back from move 6 leaves five; the same moves can be made again.
    store.TakeBack(first, 6);
    // TakeBack removes the given move and those after it: of moves 1 to 8, moves 6, 7 and 8 go.
    // Indexes start at 0 here, so `moves[5]` below is move 6, the next one the store expects.
    QVERIFY(SameMoves(store.Unfinished()->Moves, moves, 5));
    store.AddMove(first, moves[5]);
    QVERIFY(SameMoves(store.Unfinished()->Moves, moves, 6));
    store.TakeBack(first, 1);
    // Taking back from move 1 empties the match but does not end it: Unfinished still gives it.
    QVERIFY(store.Unfinished()->Moves.empty());
    // Six moves are made anew, so the totals below must cover these six and nothing of the two
    // that were taken back for good.
    for (std::size_t k = 0; k < 6; ++k)
        store.AddMove(first, moves[k]);

    // A new match abandons the one in progress, with the totals it had.
    const std::int64_t second = store.BeginMatch(NewStart(6));
    // Ids grow, so the largest belongs to the latest match; badDatabases finds the match in
    // progress by `max(id)`.
    QVERIFY(second > first);
    const std::optional<TStoredMatch> abandoned = store.Match(first);
    QCOMPARE(abandoned->Outcome, TMatchOutcome::Abandoned);
    QVERIFY(abandoned->FinishedAt > 0);
    // The expected totals are added up from the test's own moves, each move's points going to the
    // player who made it.
    int total1 = 0;
    int total2 = 0;
    for (std::size_t k = 0; k < 6; ++k)
        (moves[k].PlayerOne ? total1 : total2) += moves[k].Points;
    QCOMPARE(abandoned->Total1, total1);
    QCOMPARE(abandoned->Total2, total2);
    // Without points on either side, the two comparisons above would pass for totals that were
    // never counted.
    QVERIFY(total1 + total2 > 0);
    QCOMPARE(store.Unfinished()->Id, second);
    // An abandoned match leaves no history line to record; only a won one does.
    QVERIFY(!store.PendingLine());

    store.Abandon(second);
    QCOMPARE(store.Match(second)->Outcome, TMatchOutcome::Abandoned);
    QVERIFY(!store.Unfinished());
    // Current stays at the latest match after it has ended, while Unfinished gives nothing. The
    // two must not be taken for each other.
    QCOMPARE(store.Current(), second);
}

void TestMatchStore::finishAndPendingLine() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    const TMatchStart start = NewStart(8);
    const std::vector<TMoveRow> moves = ScoringMoves(start, 6);
    std::int64_t first = 0;
    std::int64_t second = 0;
    {
        TMatchStore store(path);
        first = store.BeginMatch(start);
        // Stops one short: of six moves, five are added here and the sixth goes in with Finish.
        for (std::size_t k = 0; k + 1 < moves.size(); ++k)
            store.AddMove(first, moves[k]);
        // The last move and the end together.
        store.Finish(first, moves.back(), "Hráč 8 300:0 Druhý", "10:20:30:40");
        // The match is over, though its line has not been recorded yet; being finished and being
        // recorded are separate steps.
        QVERIFY(!store.Unfinished());
        // A match may be finished without a single move, by the Finish that takes none. It leaves
        // a second line waiting behind the first.
        second = store.BeginMatch(NewStart(9));
        store.Finish(second, "Hráč 9 0:300 Druhý", "11:21");
    }
    // Lines not yet recorded survive a restart, the oldest first.
    TMatchStore store(path);
    QCOMPARE(store.Problem(), TStoreProblem::None);
    // PendingLine only looks: the same line stays first until Recorded is called for its match.
    std::optional<TMatchStore::TPendingLine> pending = store.PendingLine();
    QVERIFY(pending);
    QCOMPARE(pending->Match, first);
    QCOMPARE(pending->HistoryLine, std::string("Hráč 8 300:0 Druhý"));
    QCOMPARE(pending->HistoryBefore, std::string("10:20:30:40"));
    // Marks the first line as done, which brings the second match's line to the front.
    store.Recorded(first);
    pending = store.PendingLine();
    QVERIFY(pending);
    QCOMPARE(pending->Match, second);
    store.Recorded(second);
    QVERIFY(!store.PendingLine());

    const std::optional<TStoredMatch> won = store.Match(first);
    QCOMPARE(won->Outcome, TMatchOutcome::Won);
    QVERIFY(won->Recorded);
    // All six moves are there, so the one handed to Finish was stored like the others.
    QVERIFY(SameMoves(won->Moves, moves, moves.size()));
    // The totals include that last move as well, so they cannot have been taken before it was
    // added.
    int total1 = 0;
    int total2 = 0;
    for (const TMoveRow& move : moves)
        (move.PlayerOne ? total1 : total2) += move.Points;
    QCOMPARE(won->Total1, total1);
    QCOMPARE(won->Total2, total2);
    QCOMPARE(won->HistoryLine, std::string("Hráč 8 300:0 Druhý"));
}

// Writes the game would never make are refused, and change nothing.
void TestMatchStore::refusedWrites_data() {
    // The row's name is also its value, so a failure names the write. The names have to match
    // those in refusedWrites letter for letter.
    QTest::addColumn<QString>("write");
    for (const char* write : {"move out of order",
                              "move repeated",
                              "slot 15",
                              "stone 7",
                              "next stone -1",
                              "runs past their bound",
                              "random state past its bound",
                              "move after the end",
                              "move of no match",
                              "name past its bound",
                              "board with a stone over a gap",
                              "board with a run",
                              "board with a cell of 8",
                              "first stone 7",
                              "take back from 0",
                              "take back after the end",
                              "aim at slot 15",
                              "aim after the end",
                              "history line past its bound",
                              "finish twice",
                              "recorded while unfinished",
                              "abandon after the end"})
        QTest::newRow(write) << write;
}

void TestMatchStore::refusedWrites() {
    QFETCH(QString, write);
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    TMatchStore store(path);
    const TMatchStart start = NewStart(10);
    const std::vector<TMoveRow> moves = Moves(start, 4, 3);
    // An ended match without moves, for the writes that must fail because the match is over. It
    // comes first, since beginning it later would abandon the one in progress.
    const std::int64_t ended = store.BeginMatch(NewStart(11));
    store.Finish(ended, "A 300:0 B", "x");
    const std::int64_t id = store.BeginMatch(start);
    store.AddMove(id, moves[0]);
    store.AddMove(id, moves[1]);

    // Move 3 as it could rightly be made next. A case changes one field of this copy, so that
    // nothing else about the move gives a reason to refuse it.
    TMoveRow move = moves[2];
    // A valid start, spoiled in one place by the cases that begin a match.
    TMatchStart other = NewStart(12);
    // Makes exactly one write, chosen by the row's name, which has to throw.
    const auto attempt = [&] {
        if (write == "move out of order") {
            // Two moves are held, so the next must be number 3; a 4 would leave a gap.
            move.Number = 4;
            store.AddMove(id, move);
        } else if (write == "move repeated") {
            store.AddMove(id, moves[1]);
        } else if (write == "slot 15") {
            // Slots run from 0 to 14, so 15 is the first one outside; in the same way 7 is the
            // first stone past 0 to 6.
            move.Slot = 15;
            store.AddMove(id, move);
        } else if (write == "stone 7") {
            move.Stone = 7;
            store.AddMove(id, move);
        } else if (write == "next stone -1") {
            move.NextStone = -1;
            store.AddMove(id, move);
        } else if (write == "runs past their bound") {
            // One byte past the bound, the shortest text that must be refused.
            move.Runs.assign(TMatchStore::MaxRunsBytes + 1, '1');
            store.AddMove(id, move);
        } else if (write == "random state past its bound") {
            move.RandomState.assign(TMatchStore::MaxRandomStateBytes + 1, '1');
            store.AddMove(id, move);
        } else if (write == "move after the end") {
            // Number 1 would be right for a match without moves, so here only the match's having
            // ended can refuse it.
            move.Number = 1;
            store.AddMove(ended, move);
        } else if (write == "move of no match") {
            // Again a number that would fit, this time with an id that belongs to no match.
            move.Number = 1;
            store.AddMove(id + 100, move);
        } else if (write == "name past its bound") {
            other.Name2.assign(TMatchStore::MaxNameBytes + 1, 'n');
            store.BeginMatch(other);
        } else if (write == "board with a stone over a gap") {
            // Row 4 is the lowest, so emptying a cell there leaves the stone of row 3 in that
            // column hanging over a gap.
            other.Board[4][2] = EmptyCell;
            store.BeginMatch(other);
        } else if (write == "board with a run") {
            // Three equal stones side by side already make a run, which a starting board must not
            // have.
            other.Board[0][0] = other.Board[0][1] = other.Board[0][2] = 3;
            store.BeginMatch(other);
        } else if (write == "board with a cell of 8") {
            // A cell holds a stone from 0 to 6 or the 7 of a gap, so 8 is the first value outside.
            other.Board[0][0] = 8;
            store.BeginMatch(other);
        } else if (write == "first stone 7") {
            other.FirstStone = 7;
            store.BeginMatch(other);
        } else if (write == "take back from 0") {
            // Moves are numbered from 1, so there is no move 0 to take back from.
            store.TakeBack(id, 0);
        } else if (write == "take back after the end") {
            store.TakeBack(ended, 1);
        } else if (write == "aim at slot 15") {
            store.SetAim(id, 15);
        } else if (write == "aim after the end") {
            store.SetAim(ended, 3);
        } else if (write == "history line past its bound") {
            // The match itself could be finished now, so the length of the line is the only thing
            // wrong.
            store.Finish(id, std::string(TMatchStore::MaxHistoryLineBytes + 1, 'h'), "x");
        } else if (write == "finish twice") {
            // The "y" differs from the "x" of the first Finish, so an overwrite would show in the
            // check of HistoryBefore below.
            store.Finish(ended, "A 300:0 B", "y");
        } else if (write == "recorded while unfinished") {
            store.Recorded(id);
        } else if (write == "abandon after the end") {
            store.Abandon(ended);
        } else {
            QFAIL("unknown write");
        }
    };
    QVERIFY_THROWS_EXCEPTION(EInOutError, attempt());

    // As it was: the match in progress with its two moves, the ended one
    // ended, its line pending.
    QCOMPARE(store.Current(), id);
    // Also covers the refused starts: had BeginMatch abandoned the match in progress before it
    // looked at the new one, this match would be gone.
    const std::optional<TStoredMatch> match = store.Unfinished();
    QVERIFY(match);
    QCOMPARE(match->Id, id);
    QVERIFY(SameMoves(match->Moves, moves, 2));
    // The aim is still the 14 of a new match, so neither refused SetAim left a trace here.
    QCOMPARE(match->AimedSlot, 14);
    QCOMPARE(store.Match(ended)->Outcome, TMatchOutcome::Won);
    QCOMPARE(store.Match(ended)->HistoryBefore, std::string("x"));
    QCOMPARE(store.PendingLine()->Match, ended);
    // And the store goes on.
    store.AddMove(id, moves[2]);
}

// Each bad database is kept aside byte for byte and a new one made.
void TestMatchStore::badDatabases_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<TStoreProblem>("problem");
    // Uses the kind both as the row's name and as its value, to be matched by the branches of
    // badDatabases.
    const auto row = [](const char* kind, TStoreProblem problem) {
        QTest::newRow(kind) << kind << problem;
    };
    row("text file", TStoreProblem::NotADatabase);
    row("random bytes", TStoreProblem::NotADatabase);
    row("one byte", TStoreProblem::NotADatabase);
    // A sound SQLite database that is not the game's gets the same answer as a file that is no
    // database at all.
    row("another program's database", TStoreProblem::NotADatabase);
    row("another application id", TStoreProblem::NotADatabase);
    // Here the start of the file is that of the game's database, but the pages after it are
    // missing or ruined.
    row("header alone", TStoreProblem::Truncated);
    row("cut in half", TStoreProblem::Truncated);
    row("pages overwritten", TStoreProblem::Truncated);
    // Only a version above the current one is told as newer; a version of 0 is put with the bad
    // rows.
    row("newer version", TStoreProblem::NewerVersion);
    row("no version", TStoreProblem::BadRows);
    // A schema that differs from the game's counts as bad rows, even when all the rows are as they
    // were.
    row("a trigger added", TStoreProblem::BadRows);
    row("a table added", TStoreProblem::BadRows);
    row("a column added", TStoreProblem::BadRows);
    row("name of a MiB", TStoreProblem::BadRows);
    row("name past its bound", TStoreProblem::BadRows);
    row("runs past their bound", TStoreProblem::BadRows);
    row("random state past its bound", TStoreProblem::BadRows);
    row("pending line past its bound", TStoreProblem::BadRows);
    row("too many moves", TStoreProblem::BadRows);
    row("board of 24 cells", TStoreProblem::BadRows);
    row("board with a 9", TStoreProblem::BadRows);
    row("board with a stone over a gap", TStoreProblem::BadRows);
    row("board with a run", TStoreProblem::BadRows);
    row("slot 15", TStoreProblem::BadRows);
    row("unknown outcome", TStoreProblem::BadRows);
    // From here on each value is within its allowed range, and the fault shows only against the
    // rest of the match: the board, the earlier moves and the stones drawn.
    row("move with other points", TStoreProblem::BadRows);
    row("move with other runs", TStoreProblem::BadRows);
    row("move by the player not on move", TStoreProblem::BadRows);
    row("move with a stone not drawn", TStoreProblem::BadRows);
    row("move missing", TStoreProblem::BadRows);
}

void TestMatchStore::badDatabases() {
    QFETCH(QString, kind);
    QFETCH(TStoreProblem, problem);
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    // Replaces the whole file, as opening it for writing alone cuts it to nothing. It is closed
    // when the lambda returns, before a store opens it.
    const auto put = [&](const QByteArray& bytes) {
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    };
    // The game's database with its last match in progress, changed by hand.
    const auto edit = [&](const std::string& sql) {
        // Starts from a fresh copy each time. The raw connection closes at the end of the lambda,
        // which leaves the change in the database file itself.
        Filled(TFilled::Small, path);
        TRaw raw(path);
        QCOMPARE(raw.Run("PRAGMA ignore_check_constraints = ON; " + sql), QString());
    };
    // The match in progress, as Fill leaves the last one unfinished.
    const std::string latest = "(SELECT max(id) FROM matches)";
    const std::string latestMoves = " WHERE match_id = " + latest;

    if (kind == "text file") {
        put("Ann 300:0 Bob\r\nCyril 0:300 Dana\r\n");
    } else if (kind == "random bytes") {
        // A fixed seed gives the same bytes in each run.
        std::mt19937 random(1);
        QByteArray bytes(8192, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        put(bytes);
    } else if (kind == "one byte") {
        put("x");
    } else if (kind == "another program's database") {
        TRaw raw(path);
        QCOMPARE(raw.Run("CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('hi')"),
                 QString());
    } else if (kind == "another application id") {
        edit("PRAGMA application_id = 1");
    } else if (kind == "header alone") {
        Filled(TFilled::Small, path);
        // The bytes are read before `put` empties the file. SQLite's header is 100 bytes long, so
        // nothing of the first page's content after it remains.
        put(Bytes(path).left(100));
    } else if (kind == "cut in half") {
        Filled(TFilled::Large, path);
        const QByteArray whole = Bytes(path);
        // Makes sure there are more than 65,536 bytes, so that cutting the file in half takes away
        // many whole pages.
        QVERIFY(whole.size() > 16 * 4096);
        put(whole.left(whole.size() / 2));
    } else if (kind == "pages overwritten") {
        Filled(TFilled::Large, path);
        QByteArray whole = Bytes(path);
        // The first 4096 bytes stay, with the header in them, so the file still looks like the
        // game's and the damage lies only further in.
        for (qsizetype i = 4096; i < whole.size(); ++i)
            whole[i] = static_cast<char>(0xa5);
        put(whole);
    } else if (kind == "newer version") {
        edit("PRAGMA user_version = " + std::to_string(TMatchStore::SchemaVersion + 1));
    } else if (kind == "no version") {
        edit("PRAGMA user_version = 0");
    } else if (kind == "a trigger added") {
        // The trigger would empty `matches` at the next move added, so the store has to notice it
        // before it writes.
        edit("CREATE TRIGGER spy AFTER INSERT ON moves BEGIN DELETE FROM matches; END");
    } else if (kind == "a table added") {
        edit("CREATE TABLE extra (x)");
    } else if (kind == "a column added") {
        edit("ALTER TABLE matches ADD COLUMN extra TEXT");
    } else if (kind == "name of a MiB") {
        // `hex` writes two digits for each byte, so 524,288 zero bytes make a text of 1,048,576
        // characters. The lengths below double likewise: 129 gives 258, 513 gives 1026, 32,769
        // gives 65,538 and 2049 gives 4098.
        edit("UPDATE matches SET name1 = hex(zeroblob(524288)) WHERE id = " + latest);
    } else if (kind == "name past its bound") {
        edit("UPDATE matches SET name2 = hex(zeroblob(129)) WHERE id = " + latest);
    } else if (kind == "runs past their bound") {
        edit("UPDATE moves SET runs = hex(zeroblob(513))" + latestMoves);
    } else if (kind == "random state past its bound") {
        edit("UPDATE moves SET random_state = hex(zeroblob(32769))" + latestMoves +
             " AND number = 3");
    } else if (kind == "pending line past its bound") {
        // Match 1 was won and recorded. Setting `recorded` back to 0 makes its line pending again.
        edit("UPDATE matches SET recorded = 0, history_line = hex(zeroblob(2049)) WHERE id = 1");
    } else if (kind == "too many moves") {
        // Fill made ten moves, so the new ones are numbered from 11 up to 100,001, with no gap and
        // no number used twice.
        edit("WITH RECURSIVE n(k) AS (SELECT 11 UNION ALL SELECT k + 1 FROM n WHERE k < 100001) "
             "INSERT INTO moves SELECT " +
             latest + ", k, k % 2, 0, 0, 0, '', 0, 0, '' FROM n");
    } else if (kind == "board of 24 cells") {
        // `substr` counts from 1, so this drops the first cell and leaves 24.
        edit("UPDATE matches SET board = substr(board, 2) WHERE id = " + latest);
    } else if (kind == "board with a 9") {
        edit("UPDATE matches SET board = '9' || substr(board, 2) WHERE id = " + latest);
    } else if (kind == "board with a stone over a gap") {
        // The last cell is in the lowest row; a 7 makes it a gap under the stone above it.
        edit("UPDATE matches SET board = substr(board, 1, 24) || '7' WHERE id = " + latest);
    } else if (kind == "board with a run") {
        // The first three cells of the top row become the same stone.
        edit("UPDATE matches SET board = '000' || substr(board, 4) WHERE id = " + latest);
    } else if (kind == "slot 15") {
        edit("UPDATE moves SET slot = 15" + latestMoves + " AND number = 4");
    } else if (kind == "unknown outcome") {
        edit("UPDATE matches SET outcome = 'paused' WHERE id = " + latest);
    } else if (kind == "move with other points") {
        // The points no longer agree with the runs or with what the move makes on the board.
        edit("UPDATE moves SET points = points + 10" + latestMoves + " AND number = 5");
    } else if (kind == "move with other runs") {
        edit("UPDATE moves SET runs = runs || ' 10x9'" + latestMoves + " AND number = 5");
    } else if (kind == "move by the player not on move") {
        edit("UPDATE moves SET player_one = 1 - player_one" + latestMoves + " AND number = 6");
    } else if (kind == "move with a stone not drawn") {
        // The remainder keeps the stone from 0 to 6, with 6 turning into 0, so only its place in
        // the order drawn is wrong.
        edit("UPDATE moves SET stone = (stone + 1) % 7" + latestMoves + " AND number = 7");
    } else if (kind == "move missing") {
        // The numbers now go from 1 to 3.
        edit("DELETE FROM moves" + latestMoves + " AND number = 2");
    } else {
        QFAIL("unknown kind");
    }
    // With no journal beside it, the file alone is the whole database, and its bytes are all that
    // has to be kept.
    QVERIFY(!Exists(path + "-wal"));
    const QByteArray bad = Bytes(path);

    TMatchStore store(path);
    QCOMPARE(store.Problem(), problem);
    const std::string aside = store.KeptAside();
    // The name is the database's own with something added, so the file stays in the same folder.
    QVERIFY(aside.starts_with(path + "."));
    QVERIFY(aside.ends_with(".bad"));
    QVERIFY(Bytes(aside) == bad);
    QVERIFY(!store.Notice().empty());
    // The notice is a single line and names the file, so a player told of the problem can find it.
    QVERIFY(store.Notice().find('\n') == std::string::npos);
    QVERIFY2(store.Notice().find(aside) != std::string::npos, store.Notice().c_str());
    // A new database, empty and usable.
    QCOMPARE(store.Current(), std::int64_t{0});
    QVERIFY(!store.Unfinished());
    const TMatchStart start = NewStart(20);
    const std::int64_t id = store.BeginMatch(start);
    store.AddMove(id, Moves(start, 1, 1)[0]);
    QCOMPARE(store.Unfinished()->Moves.size(), std::size_t{1});
    // The file kept aside stays as it was.
    QVERIFY(Bytes(aside) == bad);
    QCOMPARE(QDir(dir.path()).entryList({"*.bad"}, QDir::Files).size(), 1);
}

void TestMatchStore::lockedByAnotherProgram() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    Filled(TFilled::Small, path);
    const QByteArray before = Bytes(path);
    // Two pipes keep the processes in step: on `ready` the child tells that it holds the lock, on
    // `done` it waits to be let go.
    int ready[2];
    int done[2];
    QCOMPARE(::pipe(ready), 0);
    QCOMPARE(::pipe(done), 0);
    // Output still in the buffers would otherwise be copied by `fork` and could be printed by both
    // processes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Another program writing, and taking its time.
        ::close(ready[0]);
        ::close(done[1]);
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // BEGIN IMMEDIATE takes the write lock at once. The update after it stays uncommitted as
        // long as the child waits.
        const int code = sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE matches SET aimed_slot = 3",
                                      nullptr, nullptr, nullptr);
        const char byte = code == SQLITE_OK ? 'y' : 'n';
        (void)!::write(ready[1], &byte, 1);
        // Nothing is ever sent: the read ends when the parent closes its end. That needs the child
        // to have closed its own copy of `done[1]` first, or it would wait for itself.
        char wait;
        (void)!::read(done[0], &wait, 1);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char byte = 0;
    // Blocks until the child has answered, so the store below cannot come before the lock. A 'n'
    // means that the child did not get it.
    QCOMPARE(::read(ready[0], &byte, 1), ssize_t{1});
    QCOMPARE(byte, 'y');

    const auto began = std::chrono::steady_clock::now();
    // An optional, so that the store can be closed by `reset` further down, before the file is
    // opened again.
    std::optional<TMatchStore> store;
    store.emplace(path);
    const auto waited = std::chrono::steady_clock::now() - began;
    // The store must give the other program its full waiting time before it calls the database
    // locked.
    QVERIFY(waited >= std::chrono::milliseconds(TMatchStore::BusyMilliseconds));
    QCOMPARE(store->Problem(), TStoreProblem::Locked);
    // The child's change was not committed, so the file kept aside still has the bytes from before
    // it.
    QVERIFY(Bytes(store->KeptAside()) == before);
    const TMatchStart start = NewStart(30);
    // A match is begun while the child still has the old file open.
    const std::int64_t id = store->BeginMatch(start);

    // The other program lets go of the file it had: nothing of it touches
    // the new database, whose journal is beside it under the same name.
    ::close(done[1]);
    int status = 0;
    // Waits until the child has rolled back, closed and ended, so the move below is written after
    // all it could do to the files.
    QCOMPARE(::waitpid(child, &status, 0), child);
    ::close(ready[0]);
    store->AddMove(id, Moves(start, 1, 1)[0]);
    store.reset();
    TMatchStore again(path);
    QCOMPARE(again.Problem(), TStoreProblem::None);
    QCOMPARE(again.Unfinished()->Moves.size(), std::size_t{1});
}

// A second bad file in the same second never takes the first one's name,
// nor any name that is there.
void TestMatchStore::keptAsideUnderAFreshName() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> taken;
    // The store takes its stamp a little later than `now`, so the names of five seconds on end are
    // occupied beforehand.
    for (int second = 0; second < 5; ++second) {
        taken.push_back(path + "." + Stamp(now + second) + ".bad");
        QFile file(QString::fromStdString(taken.back()));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone's");
    }
    std::set<std::string> asides;
    for (int round = 0; round < 3; ++round) {
        // Different bytes in each round, so a file kept aside cannot be mistaken for another
        // round's.
        const QByteArray bad = "not a database " + QByteArray::number(round);
        {
            // The block closes the file, and so writes it out, before the store opens it.
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bad);
        }
        TMatchStore store(path);
        QCOMPARE(store.Problem(), TStoreProblem::NotADatabase);
        const std::string aside = store.KeptAside();
        // Every plain name of these seconds is taken.
        const std::size_t stamp = path.size() + 1 + std::string("YYYYMMDD-HHMMSS").size();
        // `stamp` is the position just after the path, the dot and the 15 characters of the time.
        // The plain name would go on with ".bad" there; since that one is taken, a "-" and
        // something more must follow.
        QVERIFY2(aside.starts_with(path + ".") && aside.size() > stamp &&
                     aside.substr(stamp).starts_with("-") && aside.ends_with(".bad"),
                 aside.c_str());
        QVERIFY(Bytes(aside) == bad);
        asides.insert(aside);
    }
    // A set drops repeats, so three entries mean three different names.
    QCOMPARE(asides.size(), std::size_t{3});
    for (const std::string& name : taken)
        QVERIFY(Bytes(name) == "someone's");
}

// A journal whose database was removed goes aside before a new database is
// made, so that none of its pages reach the new one.
void TestMatchStore::journalWithoutItsDatabase() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    Filled(TFilled::Small, path);
    QByteArray journal;
    {
        TRaw raw(path);
        // Without automatic checkpoints the committed change stays in the `-wal` file as long as
        // the connection is open.
        QCOMPARE(raw.Run("PRAGMA wal_autocheckpoint = 0; BEGIN; "
                         "UPDATE matches SET aimed_slot = 5; COMMIT"),
                 QString());
        // Read while the connection is still open, as closing it removes the journal. Its header
        // is 32 bytes, so a longer one holds pages as well.
        journal = Bytes(path + "-wal");
        QVERIFY(journal.size() > 32);
    }
    // The close has folded the journal into the database. Now the database is removed and the
    // saved journal is put back alone.
    QVERIFY(!Exists(path + "-wal"));
    QCOMPARE(::unlink(path.c_str()), 0);
    {
        QFile file(QString::fromStdString(path + "-wal"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(journal), journal.size());
    }

    TMatchStore store(path);
    // A lone journal is not a problem to be reported: the store starts anew as if there had been
    // nothing.
    QCOMPARE(store.Problem(), TStoreProblem::None);
    QCOMPARE(store.Current(), std::int64_t{0});
    // The ending is `.bad-wal`, so the journal is not found by the `*.bad` of the other tests.
    const QStringList aside = QDir(dir.path()).entryList({"*.bad-wal"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QVERIFY(Bytes(Native(dir.filePath(aside.front()))) == journal);
    store.BeginMatch(NewStart(1));
}

// A database reached through a link, with other names, of another user or
// in a folder others can change is refused, and left as it is.
void TestMatchStore::refusedFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("root");
    // The second column is false for what a plain user can set up. The kinds below it give files
    // away, which only root may do.
    for (const char* kind : {"link to a database", "dangling link", "link to itself", "hard link",
                             "folder", "fifo", "folder anyone may write in",
                             "sticky folder anyone may write in", "folder the group may write in",
                             "journal is a link", "journal has other names", "missing folder"})
        QTest::newRow(kind) << QString(kind) << false;
    for (const char* kind :
         {"file of another user", "folder of another user", "journal of another user"})
        QTest::newRow(kind) << QString(kind) << true;
}

void TestMatchStore::refusedFiles() {
    QFETCH(QString, kind);
    QFETCH(bool, root);
    if (root && ::geteuid() != 0)
        TARVELO_SKIP("giving a file to another user needs root");
    QTemporaryDir dir;
    const std::string folder = Native(dir.path());
    std::string path = folder + "/" + MatchStoreFileName;
    // A good database that the links lead to. Whatever the store does with a link, this file must
    // come through unchanged.
    const std::string elsewhere = folder + "/elsewhere.sqlite";
    Filled(TFilled::Small, elsewhere);
    const QByteArray good = Bytes(elsewhere);
    // The error code expected: 5 for the kinds below, but 3 when the folder itself is missing.
    int code = 5;
    if (kind == "link to a database") {
        QCOMPARE(::symlink(elsewhere.c_str(), path.c_str()), 0);
    } else if (kind == "dangling link") {
        // Opening this carelessly for writing would create the file "nothing"; the listing
        // compared below would then show it.
        QCOMPARE(::symlink((folder + "/nothing").c_str(), path.c_str()), 0);
    } else if (kind == "link to itself") {
        QCOMPARE(::symlink(path.c_str(), path.c_str()), 0);
    } else if (kind == "hard link") {
        QCOMPARE(::link(elsewhere.c_str(), path.c_str()), 0);
    } else if (kind == "folder") {
        QCOMPARE(::mkdir(path.c_str(), 0700), 0);
    } else if (kind == "fifo") {
        // Opening a FIFO for reading waits for a writer, so the store has to look at what the name
        // is before it opens it.
        QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
    } else if (kind == "folder anyone may write in") {
        QCOMPARE(::chmod(folder.c_str(), 0777), 0);
    } else if (kind == "sticky folder anyone may write in") {
        // The sticky bit keeps others from removing the file, yet they could still put new names
        // beside it, such as a journal.
        QCOMPARE(::chmod(folder.c_str(), 01777), 0);
    } else if (kind == "folder the group may write in") {
        QCOMPARE(::chmod(folder.c_str(), 0770), 0);
    } else if (kind == "journal is a link") {
        // Here the database is a sound one at its right place, so the refusal can only come from
        // the journal beside it.
        QCOMPARE(::rename(elsewhere.c_str(), path.c_str()), 0);
        QCOMPARE(::symlink((folder + "/elsewhere").c_str(), (path + "-wal").c_str()), 0);
    } else if (kind == "journal has other names") {
        QCOMPARE(::rename(elsewhere.c_str(), path.c_str()), 0);
        // The temporary QFile makes an empty file and closes it at once; the hard link then gives
        // it a second name, that of the journal.
        QVERIFY(QFile(QString::fromStdString(folder + "/other")).open(QIODevice::WriteOnly));
        QCOMPARE(::link((folder + "/other").c_str(), (path + "-journal").c_str()), 0);
    } else if (kind == "missing folder") {
        path = folder + "/none/" + MatchStoreFileName;
        code = 3;
    } else if (kind == "file of another user") {
        QCOMPARE(::rename(elsewhere.c_str(), path.c_str()), 0);
        QCOMPARE(::chown(path.c_str(), Nobody, Nobody), 0);
    } else if (kind == "folder of another user") {
        QCOMPARE(::chown(folder.c_str(), Nobody, Nobody), 0);
    } else if (kind == "journal of another user") {
        QCOMPARE(::rename(elsewhere.c_str(), path.c_str()), 0);
        QVERIFY(QFile(QString::fromStdString(path + "-wal")).open(QIODevice::WriteOnly));
        QCOMPARE(::chown((path + "-wal").c_str(), Nobody, Nobody), 0);
    } else {
        QFAIL("unknown kind");
    }
    // `System` and `Hidden` bring in FIFOs and links leading nowhere, which a plain listing would
    // leave out.
    const QStringList before =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    const QByteArray bytes = Bytes(path);

    const QString error = OpenError(path);
    QVERIFY2(error.startsWith(QString::number(code) + " "), qPrintable(error));
    QVERIFY2(error.contains(QString::fromStdString(MatchStoreFileName)), qPrintable(error));
    // Nothing made, moved or changed.
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             before);
    QVERIFY(Bytes(path) == bytes);
    // Some kinds have moved this file to the database's path, where the comparison above has
    // covered it.
    if (Exists(elsewhere))
        QVERIFY(Bytes(elsewhere) == good);
    // The recorder says the same at its first read, and drops what is
    // posted meanwhile.
    TMatchRecorder recorder(path);
    // Post itself does not throw here: the failed opening happens on the recorder's side and is
    // told by the calls below.
    recorder.Post([](TMatchStore& store) { store.BeginMatch(NewStart(1)); });
    QVERIFY(!recorder.Available());
    QVERIFY_THROWS_EXCEPTION(EInOutError, recorder.Problem());
    recorder.Flush();
    ::chmod(folder.c_str(), 0700);
}

void TestMatchStore::recorderKeepsOrder() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    const TMatchStart start = NewStart(40);
    const std::vector<TMoveRow> moves = Moves(start, 120, 4);
    // Filled on the writer's thread and read here only after the recorder is gone. It is declared
    // before the recorder, as are `start` and `moves`, because queued operations refer to them.
    std::vector<int> seen;
    {
        TMatchRecorder recorder(path);
        QCOMPARE(recorder.Problem(), TStoreProblem::None);
        QVERIFY(recorder.Available());
        recorder.Post([&](TMatchStore& store) { store.BeginMatch(start); });
        for (std::size_t k = 0; k < moves.size(); ++k) {
            // `k` is taken by value, as the loop has gone on by the time the operation runs; a
            // reference would see a later number.
            recorder.Post([&, k](TMatchStore& store) {
                // Post gives nothing back, so the new match's id is not known on this thread. The
                // operation asks the store for the current match instead.
                store.AddMove(store.Current(), moves[k]);
                seen.push_back(static_cast<int>(k));
            });
            // A read comes after everything posted before it.
            if (k % 40 == 39) {
                // Done after the 40th, 80th and 120th move; the count must be exactly that, with
                // none of the posted moves still waiting.
                const auto count = recorder.Read<std::size_t>(
                    [](TMatchStore& store) { return store.Unfinished()->Moves.size(); });
                QCOMPARE(count, k + 1);
            }
        }
        // The destructor runs what is still queued.
        recorder.Post([](TMatchStore& store) { store.SetAim(store.Current(), 9); });
    }
    // All the operations have run, and the checks below show that they did so in the order posted.
    QCOMPARE(seen.size(), moves.size());
    for (std::size_t k = 0; k < seen.size(); ++k)
        QCOMPARE(seen[k], static_cast<int>(k));
    TMatchStore store(path);
    QVERIFY(SameMoves(store.Unfinished()->Moves, moves, moves.size()));
    QCOMPARE(store.Unfinished()->AimedSlot, 9);
}

void TestMatchStore::recorderErrors() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    const TMatchStart start = NewStart(41);
    const std::vector<TMoveRow> moves = Moves(start, 5, 2);
    TMatchRecorder recorder(path);
    recorder.Post([&](TMatchStore& store) { store.BeginMatch(start); });
    // The first of three moves that end up as two: move 1 goes in, move 3 is refused because two
    // is missing, and move 2 then follows as it should.
    recorder.Post([&](TMatchStore& store) { store.AddMove(store.Current(), moves[0]); });
    // Move 3 before move 2: refused on the thread, told at the next call.
    recorder.Post([&](TMatchStore& store) { store.AddMove(store.Current(), moves[2]); });
    recorder.Post([&](TMatchStore& store) { store.AddMove(store.Current(), moves[1]); });
    QVERIFY_THROWS_EXCEPTION(EInOutError, recorder.Flush());
    // Once: the operations after it ran, and the next call is clean.
    recorder.Flush();
    QVERIFY(!recorder.TakeError());
    // Moves 1 and 2 are there, so the refused operation neither stopped the queue nor left
    // anything behind.
    QCOMPARE(recorder.Read<std::size_t>(
                 [](TMatchStore& store) { return store.Unfinished()->Moves.size(); }),
             std::size_t{2});

    // Taken by TakeError, it is not thrown again.
    recorder.Post([&](TMatchStore& store) { store.AddMove(store.Current(), moves[4]); });
    std::exception_ptr error;
    // The operation fails on another thread at a moment not known here, so TakeError is asked
    // again until it gives the error, for ten seconds at most.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         !error && std::chrono::steady_clock::now() < until;)
        error = recorder.TakeError();
    QVERIFY(error);
    QVERIFY_THROWS_EXCEPTION(EInOutError, std::rethrow_exception(error));
    // Would throw if the error taken above were still kept.
    recorder.Flush();

    // Told by a later Post, which still queues its own operation; a read
    // after an operation that failed tells it too, once it has run.
    std::atomic<int> ran = 0;
    recorder.Post([](TMatchStore&) { throw EInOutError(101, "Disk write error: planted"); });
    int posted = 0;
    QString told;
    // Posts again and again until one of the calls throws the kept error; which one it is depends
    // on the other thread.
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         told.isEmpty() && std::chrono::steady_clock::now() < until;) {
        try {
            // Counted before the call, because the Post that throws has queued its operation too.
            // If that operation were lost, `ran` would end one short of `posted`.
            ++posted;
            recorder.Post([&](TMatchStore&) { ++ran; });
        } catch (const EInOutError& kept) {
            told = QString::fromUtf8(kept.what());
        }
    }
    QCOMPARE(told, QStringLiteral("Disk write error: planted"));
    // Waits for the queue to empty, so the counter is final when it is compared.
    recorder.Flush();
    QCOMPARE(ran.load(), posted);
    recorder.Post([](TMatchStore&) { throw EInOutError(101, "Disk write error: planted again"); });
    QVERIFY_THROWS_EXCEPTION(EInOutError, recorder.Read<std::size_t>([](TMatchStore& store) {
        return store.Unfinished()->Moves.size();
    }));
    // The error has been told by the read above, so the same read now gives its answer.
    QCOMPARE(recorder.Read<std::size_t>(
                 [](TMatchStore& store) { return store.Unfinished()->Moves.size(); }),
             std::size_t{2});

    // What a read throws is thrown to its caller, and not kept.
    QVERIFY_THROWS_EXCEPTION(EInOutError, recorder.Read<int>([](TMatchStore& store) {
        // There is no move 0, so the store throws here, inside the read's own operation, and the
        // return below is not reached.
        store.TakeBack(store.Current(), 0);
        return 0;
    }));
    // Neither this call nor TakeError may have anything left to tell.
    recorder.Flush();
    QVERIFY(!recorder.TakeError());
}

// Posting a move costs the game thread next to nothing, whatever the disk
// is doing: measured in the thread's processor time.
void TestMatchStore::recorderPostCostsLittle() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    const TMatchStart start = NewStart(42);
    const std::vector<TMoveRow> moves = Moves(start, 300, 5);
    TMatchRecorder recorder(path);
    recorder.Post([&](TMatchStore& store) { store.BeginMatch(start); });
    // Lets the opening and the beginning of the match be done first, so that the figures cover the
    // moves alone.
    recorder.Flush();
    double worst = 0;
    double total = 0;
    for (const TMoveRow& move : moves) {
        const double began = ThreadCpuMilliseconds();
        // The move is copied into the operation, and the cost of that copy is part of what is
        // measured.
        recorder.Post([move](TMatchStore& store) { store.AddMove(store.Current(), move); });
        const double spent = ThreadCpuMilliseconds() - began;
        worst = std::max(worst, spent);
        total += spent;
    }
    // The flush is timed by the clock on the wall and not in processor time, as it consists mostly
    // of waiting for the writer.
    const auto flushBegan = std::chrono::steady_clock::now();
    recorder.Flush();
    const double flush =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - flushBegan)
            .count();
    qInfo("Post: %.4f ms on average, %.4f ms at worst, of the game thread's processor time; "
          "the commits still queued took %.0f ms more",
          total / static_cast<double>(moves.size()), worst, flush);
    // The limits are half a millisecond for the slowest Post and a twentieth of one on average.
    QVERIFY(worst < 0.5);
    QVERIFY(total / static_cast<double>(moves.size()) < 0.05);
    // All 300 moves are in the store, so Post was not quick by dropping some.
    QCOMPARE(recorder.Read<std::size_t>(
                 [](TMatchStore& store) { return store.Unfinished()->Moves.size(); }),
             moves.size());
}

// A process adding moves is killed at random moments, many times over; each
// time the database opens clean and holds a prefix of the moves, never less
// than it held before but the one move a take-back may have been under way
// for.
void TestMatchStore::killedAtAnyMoment() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    TMatchStart start = NewStart(50);
    // So large a difference leaves room for all 20,000 moves in one unfinished match.
    start.WinningDifference = 1'000'000;
    const std::vector<TMoveRow> moves = Moves(start, 20000, 6);
    // The delays are the same in each run, though how far the child gets in them is not.
    std::mt19937 random(7);
    // The most moves found after any round so far, and below it the different counts met.
    std::size_t held = 0;
    std::set<std::size_t> distinct;
    const auto began = std::chrono::steady_clock::now();
    constexpr int Rounds = 60;
    for (int round = 0; round < Rounds; ++round) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            // The child is a copy of the test, so no exception may leave this block and run on
            // into the test's own code. It ends by `_exit`, with 3 for a store with a problem and
            // 4 for an exception.
            try {
                TMatchStore store(path);
                if (store.Problem() != TStoreProblem::None)
                    ::_exit(3);
                std::int64_t id = 0;
                std::size_t k = 0;
                // Goes on from what the last kill left: with 53 moves held, the next is
                // `moves[53]`, which is move 54.
                if (const std::optional<TStoredMatch> match = store.Unfinished()) {
                    id = match->Id;
                    k = match->Moves.size();
                } else {
                    id = store.BeginMatch(start);
                }
                for (; k < moves.size(); ++k) {
                    store.AddMove(id, moves[k]);
                    // For k = 3, 10, 17 and so on. Between the two writes the database rightly
                    // holds one move fewer.
                    if (k % 7 == 3) {
                        // Taken back and made again.
                        store.TakeBack(id, moves[k].Number);
                        store.AddMove(id, moves[k]);
                    }
                    // Writes to the match's own row between the moves; the remainder by 15 keeps
                    // the aim within 0 to 14.
                    if (k % 5 == 1)
                        store.SetAim(id, static_cast<int>(k % 15));
                }
            } catch (...) {
                ::_exit(4);
            }
            ::_exit(0);
        }
        QVERIFY(child > 0);
        // From the very start (the opening, the making of the tables) to
        // well into the moves.
        ::usleep(static_cast<useconds_t>(random() % 40'000));
        QCOMPARE(::kill(child, SIGKILL), 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // The child has to have died by the signal. An exit of its own, by an error or by running
        // out of moves, would mean that the round had tested no kill.
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString("child ended with %1").arg(status)));

        {
            // SQLite's own check comes before the store opens the file, as the store would put a
            // damaged one aside and start anew. The connection is closed again before that.
            TRaw raw(path);
            QCOMPARE(raw.Value("PRAGMA integrity_check"), QStringLiteral("ok"));
        }
        TMatchStore store(path);
        QVERIFY2(store.Problem() == TStoreProblem::None, store.Notice().c_str());
        const std::optional<TStoredMatch> match = store.Unfinished();
        // No match at all is right only as long as at most one move had been held: the kill may
        // have come before the first match was begun.
        const std::size_t count = match ? match->Moves.size() : 0;
        if (match) {
            QVERIFY(Same(match->Start, start));
            QVERIFY(SameMoves(match->Moves, moves, count));
        }
        // The 1 is added on the left because the counts are unsigned and `held` may be 0. With 53
        // held before, 52 passes and 51 fails.
        QVERIFY2(count + 1 >= held, qPrintable(QString("%1 moves after %2").arg(count).arg(held)));
        // Keeps the highest count, so that losing one move in round after round would not pass
        // unseen.
        held = std::max(held, count);
        distinct.insert(count);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    qInfo("%d kills in %.1f s: %zu moves held at the end, %zu distinct counts", Rounds, seconds,
          held, distinct.size());
    // The kills came at many moments, not all before the first move.
    QVERIFY(held > 20);
    QVERIFY(distinct.size() > 10);
    // In none of the rounds was the database put aside as bad.
    QCOMPARE(QDir(dir.path()).entryList({"*.bad"}, QDir::Files).size(), 0);
}

// Every match summed up as its moves make it, the most recent first: the
// ended ones from the summary written as they ended, the one in progress
// from its moves as they stand.
void TestMatchStore::summariesOfEveryMatch() {
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    TMatchStore store(path);
    QVERIFY(store.Summaries().empty());
    std::vector<std::int64_t> ids;
    // Four fates: the first match is won, the second is abandoned with all its moves when the
    // third begins, the third is abandoned one move short, and the fourth stays in progress.
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        const TMatchStart start = NewStart(seed, seed == 2 ? 3 : -1);
        const std::int64_t id = store.BeginMatch(start);
        ids.push_back(id);
        const std::vector<TMoveRow> moves = ScoringMoves(start, 12 + static_cast<int>(seed));
        // The last move is held back and goes in by the branch below, with Finish for the first
        // match and with AddMove for the second and fourth.
        for (std::size_t k = 0; k + 1 < moves.size(); ++k)
            store.AddMove(id, moves[k]);
        if (seed == 1)
            store.Finish(id, moves.back(), "Hráč 1 300:0 Druhý", "1:2:3");
        else if (seed != 3)
            store.AddMove(id, moves.back());
        // The third is ended by the fourth's beginning.
    }
    QStringList expected;
    // Walks the ids backwards to get the most recent first. The figures come from the moves that
    // Match gives, not from a stored summary.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id)
        expected << Text(SummaryOf(*store.Match(*id)));
    const std::vector<TMatchSummary> summaries = store.Summaries();
    QStringList got;
    for (const TMatchSummary& summary : summaries)
        got << Text(summary);
    QCOMPARE(got, expected);
    // The order is 4, 3, 2, 1, so index 2 is the second match, the only one against the computer.
    QCOMPARE(summaries[2].ComputerLevel, 3);
    QCOMPARE(QString::fromStdString(summaries[0].Name1), QString("Hráč 4"));
    QCOMPARE(QString::fromStdString(summaries[0].Name2), QString("Druhý"));
    QCOMPARE(summaries[0].StartedAt, NewStart(4).StartedAt);
    QVERIFY(summaries[3].FinishedAt > 0);
    // The match in progress has no end yet, which reads as 0.
    QCOMPARE(summaries[0].FinishedAt, std::int64_t{0});
}

void TestMatchStore::versionOneBroughtUp_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<TStoreProblem>("problem");
    QTest::newRow("as version 1 made it") << QString() << TStoreProblem::None;
    // The change is made by SQL after the version 1 database has been built with sound rows.
    QTest::newRow("a table added") << "CREATE TABLE notes (text TEXT)" << TStoreProblem::BadRows;
    QTest::newRow("a column added")
        << "ALTER TABLE moves ADD COLUMN note TEXT" << TStoreProblem::BadRows;
    // Match 4 is the one in progress, and its points no longer agree with its runs.
    QTest::newRow("impossible move")
        << "UPDATE moves SET points = points + 10 WHERE match_id = 4 AND number = 3"
        << TStoreProblem::BadRows;
}

// A database of version 1 opens with its matches as they were, whatever
// their random states, every ended one summed up, and opens again as the
// current version; one whose schema or rows are not the game's is kept
// aside as any other.
void TestMatchStore::versionOneBroughtUp() {
    QFETCH(QString, change);
    QFETCH(TStoreProblem, problem);
    QTemporaryDir dir;
    const std::string path = Native(dir.filePath(MatchStoreFileName));
    // The matches as the current version keeps them: won, abandoned, against
    // the computer, and in progress; a move's state of another seed, of
    // digits alone, and of no form the generator has.
    std::vector<TStoredMatch> matches;
    {
        // A database of its own beside the one under test, used only to get the expected matches.
        const std::string made = Native(dir.filePath("made.sqlite"));
        TMatchStore store(made);
        for (std::uint32_t seed = 1; seed <= 4; ++seed) {
            // The third match is against the computer at level 1; the others are between two
            // players.
            const TMatchStart start = NewStart(seed, seed == 3 ? 1 : -1);
            const std::int64_t id = store.BeginMatch(start);
            std::vector<TMoveRow> moves = ScoringMoves(start, 10);
            moves[1].RandomState = "99 3";
            moves[2].RandomState = "12345";
            moves[3].RandomState = "";
            moves[4].RandomState = std::to_string(seed) + " 7 and more";
            for (const TMoveRow& move : moves)
                store.AddMove(id, move);
            // Matches 1 and 3 are won and recorded. The second is abandoned as the third begins,
            // and the fourth is left in progress.
            if (seed == 1 || seed == 3) {
                store.Finish(id, "line " + std::to_string(seed), "1:2:3");
                store.Recorded(id);
            }
        }
        for (std::int64_t id = 1; id <= 4; ++id)
            matches.push_back(*store.Match(id));
    }
    QCOMPARE(static_cast<int>(matches[1].Outcome), static_cast<int>(TMatchOutcome::Abandoned));
    {
        TRaw raw(path);
        // One transaction for the tables, the rows and the version, so the file is complete or the
        // run fails as a whole.
        std::string sql = "BEGIN;\n";
        for (const char* statement : VersionOneSchema)
            sql += std::string(statement) + ";\n";
        for (const TStoredMatch& match : matches)
            sql += VersionOneRows(match);
        // The application id marks the file as the game's and the version as an old one; without
        // them it would be put aside before its tables mattered.
        sql += "PRAGMA application_id = " + std::to_string(TMatchStore::ApplicationId) +
               "; PRAGMA user_version = 1; COMMIT;";
        QCOMPARE(raw.Run(sql), QString());
        if (!change.isEmpty())
            QCOMPARE(raw.Run(change.toStdString()), QString());
    }

    // The first opening brings the database up to the current version, and the second must find
    // the same matches in what the first one wrote.
    for (int opening = 1; opening <= 2; ++opening) {
        TMatchStore store(path);
        QCOMPARE(store.Problem(), problem);
        // The first opening has already put the file aside and made an empty one, so a second
        // would find no problem; the row ends here.
        if (problem != TStoreProblem::None) {
            QVERIFY(store.Summaries().empty());
            QVERIFY(Exists(store.KeptAside()));
            return;
        }
        // Bringing an old database up is not something the player is told of.
        QCOMPARE(QString::fromStdString(store.Notice()), QString());
        for (const TStoredMatch& was : matches) {
            const std::optional<TStoredMatch> now = store.Match(was.Id);
            QVERIFY(now);
            QVERIFY(Same(now->Start, was.Start));
            QVERIFY(SameMoves(now->Moves, was.Moves, was.Moves.size()));
            QCOMPARE(static_cast<int>(now->Outcome), static_cast<int>(was.Outcome));
            QCOMPARE(now->Total1, was.Total1);
            QCOMPARE(now->FinishedAt, was.FinishedAt);
        }
        QStringList expected;
        // `matches` is in the order of ids, so it is walked backwards to match the order of
        // Summaries.
        for (auto match = matches.rbegin(); match != matches.rend(); ++match)
            expected << Text(SummaryOf(*match));
        QStringList got;
        for (const TMatchSummary& summary : store.Summaries())
            got << Text(summary);
        QCOMPARE(got, expected);
        QVERIFY(store.Unfinished());
        // The match in progress is still the one to go on with after the change of version.
        QCOMPARE(store.Unfinished()->Id, std::int64_t{4});
    }
    TRaw raw(path);
    QCOMPARE(raw.Value("PRAGMA user_version"), QString::number(TMatchStore::SchemaVersion));
    // One row for each ended match, 1, 2 and 3. The fourth is in progress and has none.
    QCOMPARE(raw.Value("SELECT count(*) FROM match_summaries"), QString("3"));
    // The moves' states without their match's seed.
    QCOMPARE(raw.Value("SELECT random_state FROM moves WHERE match_id = 1 AND number = 1"),
             QString("1"));
}

TARVELO_GUILESS_TEST_MAIN(TestMatchStore)

#include "tst_matchstore.moc"
