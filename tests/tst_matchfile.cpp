// Match files: matches of the database written and read back as they were,
// and damaged and hostile files refused with their one line, in bounded
// memory and without waiting.
#include "visibleskip.h"

#include "choice/level.h"
#include "records/matchfile.h"
#include "records/matchstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets the problem be a column type: damagedFiles and hostileFiles pass it through addColumn and
// QFETCH, which carry values in a QVariant.
Q_DECLARE_METATYPE(TMatchFileProblem)

namespace {

// The bytes the file system knows the path by, as the POSIX calls here (stat, chmod, symlink,
// mkfifo) and the tested functions take them.
std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Replaces whatever the file held. The path comes from Native and is turned back as UTF-8, so the
// two agree while file names are encoded in UTF-8. A failed check returns from Put only: the test
// is marked as failed, but its caller goes on.
void Put(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
             static_cast<qint64>(bytes.size()));
}

// A full board with no line of three, as a new game deals it.
TPole NewBoard(std::mt19937& random) {
    // Draws all the cells anew until the board has no line, rather than mending one, so the loop
    // may run many times. The generator is the caller's and moves on with each draw.
    TPole board{};
    do {
        for (auto& row : board)
            for (auto& cell : row)
                cell = static_cast<std::int32_t>(random() % 7);
    } while (HasLineOfThree(board));
    return board;
}

// The same seed gives the same start, so a failure can be repeated. A level of -1 stands for two
// people at the board, and the second name follows from that.
TMatchStart NewStart(std::uint32_t seed, int level = -1) {
    std::mt19937 random(seed);
    TMatchStart start;
    start.Name1 = "Hráč " + std::to_string(seed);
    start.Name2 = level >= 0 ? "Počítač" : "Druhý";
    start.MoveLimit = 10;
    start.WinningDifference = 300;
    start.ComputerLevel = level;
    start.Board = NewBoard(random);
    // An even seed lets player one begin: seed 8 does, seed 45 does not.
    start.PlayerOneFirst = seed % 2 == 0;
    // Drawn after the board from the same generator, so swapping the two would change the start
    // each seed gives.
    start.FirstStone = static_cast<int>(random() % 7);
    start.RandomState = std::to_string(seed) + " 0";
    // The base is the moment of the example, 2027-01-02T20:46:45.123Z, in milliseconds since 1970;
    // the seed moves it on by a few.
    start.StartedAt = 1'798'922'805'123 + seed;
    return start;
}

// `count` moves into random slots as the rules make them, from `board`
// with `stone` waiting; numbered on from `first`.
std::vector<TMoveRow> Moves(TPole& board, bool& playerOne, int& stone, int first, int count,
                            std::uint32_t seed) {
    // `board`, `playerOne` and `stone` are left as they stand after the last move, so another call
    // can play on from there. Each move draws twice, its slot and the next stone, so a shorter
    // call with the same seed and the same start gives the first moves of a longer one.
    std::mt19937 random(seed);
    std::vector<TMoveRow> moves;
    for (int number = first; number < first + count; ++number) {
        TMoveRow move;
        move.Number = number;
        move.PlayerOne = playerOne;
        move.Slot = static_cast<int>(random() % 15);
        move.Stone = stone;
        // The stone goes in before the runs are looked for, as it is what may complete one.
        InsertStone(board, move.Slot, move.Stone);
        // The callback has to take the run off the board itself. RemoveRun also gives the stones'
        // type, which RunPoints needs, so the removal comes before the points are worked out.
        move.Points = ResolveRuns(board, 0, [&](const TRun& run, int depth) {
            const int type = RemoveRun(board, run);
            if (!move.Runs.empty())
                move.Runs += ' ';
            // Points, an x, and the depth: 20 points at depth 1 make "20x1", and further runs
            // follow after a space. With no run the text stays empty, which the file shows as "-".
            move.Runs += std::to_string(RunPoints(RunLength(run), type, depth)) + 'x' +
                         std::to_string(depth);
        });
        // Another time for each move, 307 for move 1 and 314 for move 2, so moves swapped on the
        // way through a file would be noticed.
        move.Milliseconds = 300 + number * 7;
        move.NextStone = static_cast<int>(random() % 7);
        move.RandomState = std::to_string(seed) + ' ' + std::to_string(number);
        // The stone drawn here is the one the other player puts in next, so each move's Stone
        // equals the NextStone of the move before.
        stone = move.NextStone;
        playerOne = !playerOne;
        moves.push_back(move);
    }
    return moves;
}

// Every field the file carries.
void CompareMatches(const TStoredMatch& read, const TStoredMatch& stored) {
    // A failed check returns from this function only, with the test marked as failed; the caller
    // still goes on to its next line.
    const TMatchStart& a = read.Start;
    const TMatchStart& b = stored.Start;
    QCOMPARE(a.Name1, b.Name1);
    QCOMPARE(a.Name2, b.Name2);
    QCOMPARE(a.MoveLimit, b.MoveLimit);
    QCOMPARE(a.WinningDifference, b.WinningDifference);
    QCOMPARE(a.ComputerLevel, b.ComputerLevel);
    QVERIFY(a.Board == b.Board);
    QCOMPARE(a.PlayerOneFirst, b.PlayerOneFirst);
    QCOMPARE(a.FirstStone, b.FirstStone);
    QCOMPARE(a.RandomState, b.RandomState);
    QCOMPARE(a.StartedAt, b.StartedAt);
    QCOMPARE(read.Outcome, stored.Outcome);
    QCOMPARE(read.AimedSlot, stored.AimedSlot);
    QCOMPARE(read.FinishedAt, stored.FinishedAt);
    QCOMPARE(read.Total1, stored.Total1);
    QCOMPARE(read.Total2, stored.Total2);
    // Comes before the loop because a mismatch returns here; the loop indexes both lists by the
    // length of the first.
    QCOMPARE(read.Moves.size(), stored.Moves.size());
    for (std::size_t i = 0; i < read.Moves.size(); ++i) {
        const TMoveRow& m = read.Moves[i];
        const TMoveRow& n = stored.Moves[i];
        QCOMPARE(m.Number, n.Number);
        QCOMPARE(m.PlayerOne, n.PlayerOne);
        QCOMPARE(m.Slot, n.Slot);
        QCOMPARE(m.Stone, n.Stone);
        QCOMPARE(m.Points, n.Points);
        QCOMPARE(m.Runs, n.Runs);
        QCOMPARE(m.Milliseconds, n.Milliseconds);
        QCOMPARE(m.NextStone, n.NextStone);
        QCOMPARE(m.RandomState, n.RandomState);
    }
    // The file holds no id, history line or recorded flag, so a match just read has these empty,
    // whatever the stored one has.
    QCOMPARE(read.Id, std::int64_t{0});
    QVERIFY(read.HistoryLine.empty());
    QVERIFY(!read.Recorded);
}

// The example of docs/match-file.md.
const std::string Example = "Tarvelo match 1\n"
                            "player 1: Hráč1\n"
                            "player 2: Počítač\n"
                            "computer: 1\n"
                            "move limit: 10\n"
                            "winning difference: 300\n"
                            "started: 2027-01-02T20:46:45.123Z\n"
                            "first player: 1\n"
                            "first stone: 0\n"
                            "random: 2718281828 27\n"
                            "outcome: unfinished\n"
                            "finished: -\n"
                            "totals: -\n"
                            "aim: 7\n"
                            "board:\n"
                            "15464\n"
                            "21125\n"
                            "12004\n"
                            "05613\n"
                            "32512\n"
                            "moves: 4\n"
                            "move 1: player 1 slot 5 stone 0 points 20 runs 20x1 time 2731 next 6 "
                            "random 2718281828 28\n"
                            "move 2: player 2 slot 0 stone 6 points 0 runs - time 3462 next 1 "
                            "random 2718281828 29\n"
                            "move 3: player 1 slot 0 stone 1 points 0 runs - time 4193 next 0 "
                            "random 2718281828 30\n"
                            "move 4: player 2 slot 0 stone 0 points 0 runs - time 4924 next 3 "
                            "random 2718281828 31\n"
                            "end\n";

// The example with its line `number` (1 for the first) replaced by `lines`,
// none to remove it.
std::string Edited(int number, const std::vector<std::string>& lines) {
    // Copies the example line by line, each with its line end. The example must end with a line
    // end: without one, `find` would give npos, `at` would wrap round to 0 and the loop would not
    // finish.
    std::string edited;
    std::size_t at = 0;
    for (int n = 1; at < Example.size(); ++n) {
        const std::size_t end = Example.find('\n', at);
        if (n == number)
            for (const std::string& line : lines)
                edited += line + '\n';
        else
            edited += Example.substr(at, end + 1 - at);
        at = end + 1;
    }
    return edited;
}

// The example won, with the totals its moves make.
std::string Won() {
    // Three lines give way to three, so the line numbers stay those of the example. The totals are
    // 20:0 because move 1, by player 1, makes 20 points and the other three make none.
    std::string won = Example;
    const std::string open = "outcome: unfinished\nfinished: -\ntotals: -\n";
    return won.replace(won.find(open), open.size(),
                       "outcome: won\nfinished: 2027-01-02T21:00:00.000Z\ntotals: 20:0\n");
}

// How far the process's peak memory grows while `work` runs, in KiB,
// measured in a child of its own; -1 when the child failed.
long PeakGrowth(const std::function<void()>& work) {
    // ru_maxrss is a high mark that never falls, so in the test's own process an earlier peak
    // would hide the growth. A forked child has a mark of its own.
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    // If the fork fails, `child` is -1 and the parent's path is taken: with the writing end closed
    // the read finds the end of the pipe at once, and the result is -1.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        // `work` must catch its own exceptions: one that left it would unwind into the child's
        // copy of the test and run on there as a second test process.
        work();
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const long growth = after.ru_maxrss - before.ru_maxrss;
        // The result goes through the pipe because an exit status has room for eight bits only.
        // _exit then skips the exit handlers and the flushing of buffers copied from the parent,
        // which would otherwise happen twice.
        const bool written = ::write(pipe[1], &growth, sizeof growth) == sizeof growth;
        ::_exit(written ? 0 : 1);
    }
    ::close(pipe[1]);
    // The parent closes its writing end first; with it open, a child that died without writing
    // would leave this read waiting for ever. A short read counts as a failure.
    long growth = -1;
    if (::read(pipe[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal, or one that could not write its number, gives -1 too, and the
    // caller's check for at least 0 catches it.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? growth : -1;
}

} // namespace

// Qt Test runs the private slots in their order, initTestCase first, and a slot whose name ends in
// _data fills the table its namesake runs through, once a row. The tests share Folder, which is
// deleted with the object, so each takes file names of its own, often the tag of its row.
class TestMatchFile : public QObject {
    Q_OBJECT

    QTemporaryDir Folder;

    // Only builds the name; nothing is created. Hence a row can use the path of a file that does
    // not exist.
    std::string Path(const char* name) const { return Native(Folder.filePath(name)); }

private slots:
    // A failure here makes Qt Test skip all the other tests, which could not write their files.
    void initTestCase() { QVERIFY(Folder.isValid()); }

    // The documented example reads as it says, and writes back byte for byte.
    void exampleOfTheDocumentation() {
        // The second argument is only the name that error messages give the text; no file is
        // opened.
        const TStoredMatch match = ReadMatchText(Example, "example.tarvelo");
        QCOMPARE(match.Start.Name1, std::string("Hráč1"));
        QCOMPARE(match.Start.Name2, std::string("Počítač"));
        QCOMPARE(match.Start.ComputerLevel, 1);
        QCOMPARE(match.Start.MoveLimit, 10);
        QCOMPARE(match.Start.WinningDifference, 300);
        QCOMPARE(match.Start.StartedAt, std::int64_t{1'798'922'805'123});
        QVERIFY(match.Start.PlayerOneFirst);
        QCOMPARE(match.Start.FirstStone, 0);
        QCOMPARE(match.Start.RandomState, std::string("2718281828 27"));
        QCOMPARE(match.Outcome, TMatchOutcome::Unfinished);
        QCOMPARE(match.AimedSlot, 7);
        // The stored text is the five rows of the file joined with nothing between them: 15464,
        // 21125, 12004, 05613, 32512.
        QCOMPARE(StoredBoardText(match.Start.Board), std::string("1546421125120040561332512"));
        QCOMPARE(match.Moves.size(), std::size_t{4});
        const TMoveRow& first = match.Moves[0];
        QCOMPARE(first.Number, 1);
        QVERIFY(first.PlayerOne);
        QCOMPARE(first.Slot, 5);
        QCOMPARE(first.Stone, 0);
        QCOMPARE(first.Points, 20);
        QCOMPARE(first.Runs, std::string("20x1"));
        QCOMPARE(first.Milliseconds, std::int64_t{2731});
        QCOMPARE(first.NextStone, 6);
        QCOMPARE(first.RandomState, std::string("2718281828 28"));
        QVERIFY(!match.Moves[1].PlayerOne);
        // The file's "-" for a move without runs reads as an empty text, the form Moves leaves
        // too.
        QVERIFY(match.Moves[1].Runs.empty());
        // Comparing the whole text also catches what the field checks above pass over, such as the
        // later moves and the order of the lines.
        QCOMPARE(WriteMatchFile(match), Example);

        const TStoredMatch won = ReadMatchText(Won(), "won.tarvelo");
        QCOMPARE(won.Outcome, TMatchOutcome::Won);
        // 794'877 ms after the start, which is 13 min 14.877 s: from 20:46:45.123 to 21:00:00.000.
        QCOMPARE(won.FinishedAt, std::int64_t{1'798'923'600'000});
        QCOMPARE(won.Total1, 20);
        QCOMPARE(won.Total2, 0);
        QCOMPARE(WriteMatchFile(won), Won());

        // As another system's editor may leave it: a byte order mark, CR LF,
        // no line end after the last line, empty lines after it.
        std::string windows = "\xEF\xBB\xBF";
        for (const char c : Example)
            windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
        // Takes off the last CR LF, two bytes, so that "end" is the last thing in the text.
        windows.resize(windows.size() - 2);
        // The reader accepts the other forms, but the writer knows one only, so the text comes
        // back as the plain example.
        QCOMPARE(WriteMatchFile(ReadMatchText(windows, "w")), Example);
        // Empty lines after the end are allowed with either line end. Anything else there is
        // damage, as the last rows of damagedFiles have it.
        QCOMPARE(WriteMatchFile(ReadMatchText(Example + "\n\r\n\n", "w")), Example);
    }

    // Matches as the database keeps them, through a file and back: finished
    // against the computer, in progress with moves taken back, abandoned
    // before a move, and with names no line could hold as they are.
    void roundTripThroughTheDatabase_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("moves");
        // The number of the first move taken back; that move and those after it go.
        QTest::addColumn<int>("takenBackFrom"); // 0: none
        QTest::addColumn<int>("outcome");       // TMatchOutcome
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("name2");
        QTest::addRow("won against the computer")
            << int(TLevel::Master) << 40 << 0 << int(TMatchOutcome::Won) << QString::fromUtf8("Ján")
            << QString::fromUtf8("Počítač");
        // Of twelve moves, those from 7 on are taken back and four new ones are played, which
        // leaves moves 1 to 10. The text then has 15 + 5 + 1 + 10 + 1 = 32 lines.
        QTest::addRow("in progress, moves taken back")
            << -1 << 12 << 7 << int(TMatchOutcome::Unfinished) << QString("Eva") << QString("Adam");
        // The least a match can hold: both names empty and not one move.
        QTest::addRow("abandoned at once")
            << int(TLevel::Easy) << 0 << 0 << int(TMatchOutcome::Abandoned) << QString()
            << QString();
        // Spaces at both ends must survive, and control characters must be escaped. The second
        // name holds a backslash followed by x41 as plain characters: were the backslash not
        // escaped when written, the reader would turn the four characters into the letter A.
        QTest::addRow("awkward names")
            << -1 << 3 << 0 << int(TMatchOutcome::Won) << QString(" a\\b\tc\nd\re\x01 ")
            << QString::fromUtf8("  \\x41 ~ \xF0\x9F\x8E\xB2 ");
    }
    void roundTripThroughTheDatabase() {
        QFETCH(int, level);
        QFETCH(int, moves);
        QFETCH(int, takenBackFrom);
        QFETCH(int, outcome);
        QFETCH(QString, name1);
        QFETCH(QString, name2);
        // Named after the row, so each row starts with a database of its own.
        const std::string database = Path(QTest::currentDataTag()) + ".sqlite";
        TMatchStore store(database);
        // The seed comes from the number of moves: 40 moves give seed 45, which is odd, so player
        // two begins. Only the last row, with seed 8, has player one first.
        TMatchStart start = NewStart(static_cast<std::uint32_t>(moves + 5), level);
        start.Name1 = name1.toStdString();
        start.Name2 = name2.toStdString();
        const std::int64_t id = store.BeginMatch(start);
        // Copies, because Moves changes all three, while `start` is needed as it was when moves
        // are taken back.
        TPole board = start.Board;
        bool playerOne = start.PlayerOneFirst;
        int stone = start.FirstStone;
        for (const TMoveRow& move : Moves(board, playerOne, stone, 1, moves, 11))
            store.AddMove(id, move);
        if (takenBackFrom > 0) {
            store.TakeBack(id, takenBackFrom);
            const std::optional<TStoredMatch> kept = store.Match(id);
            QVERIFY(kept);
            // The three variables still stand after move 12, so they go back to the start before
            // the kept moves are replayed.
            board = start.Board;
            playerOne = start.PlayerOneFirst;
            stone = start.FirstStone;
            // The moves returned are dropped; the call is for the state it leaves. The same seed
            // replays moves 1 to 6, after which the board, the player and the waiting stone are
            // those that move 7 needs.
            Moves(board, playerOne, stone, 1, takenBackFrom - 1, 11);
            // Another seed, so that the new moves 7 to 10 are drawn apart from those taken back,
            // and old ones left in the database would show.
            for (const TMoveRow& move : Moves(board, playerOne, stone, takenBackFrom, 4, 12))
                store.AddMove(id, move);
        }
        store.SetAim(id, 3);
        if (outcome == int(TMatchOutcome::Won))
            store.Finish(id, "line", "digest");
        if (outcome == int(TMatchOutcome::Abandoned))
            store.Abandon(id);
        const std::optional<TStoredMatch> stored = store.Match(id);
        QVERIFY(stored);
        // Makes sure the match ended as the row says before its file is looked at.
        QCOMPARE(int(stored->Outcome), outcome);

        const std::string text = WriteMatchFile(*stored);
        const std::string file = Path(QTest::currentDataTag()) + MatchFileSuffix;
        Put(file, text);
        const TStoredMatch read = ReadMatchFile(file);
        CompareMatches(read, *stored);
        // Catches a value that reads back as equal but would be written in another way.
        QCOMPARE(WriteMatchFile(read), text);
        // One line a value: a name's line breaks and tabs are escaped, and
        // nothing but the header, the board and the moves are lines.
        QCOMPARE(std::count(text.begin(), text.end(), '\n'),
                 std::ptrdiff_t{15 + 5 + 1 + static_cast<int>(stored->Moves.size()) + 1});
        // The reader refuses a raw tab or control character inside a line, so the writer may not
        // let one through.
        QVERIFY(text.find('\t') == std::string::npos);
        QVERIFY(text.find('\x01') == std::string::npos);

        // Another installation, with a database of its own, takes the match
        // in as one of its own: the same match but for its id and its end's
        // moment.
        TMatchStore other(Path(QTest::currentDataTag()) + ".other.sqlite");
        // The same order of calls as for the first database: begin, moves, aim, end. The new id is
        // used for all of them, since the one in the first database means nothing here.
        const std::int64_t imported = other.BeginMatch(read.Start);
        for (const TMoveRow& move : read.Moves)
            other.AddMove(imported, move);
        other.SetAim(imported, read.AimedSlot);
        if (read.Outcome == TMatchOutcome::Won)
            other.Finish(imported, "line", "digest");
        if (read.Outcome == TMatchOutcome::Abandoned)
            other.Abandon(imported);
        std::optional<TStoredMatch> there = other.Match(imported);
        QVERIFY(there);
        // Finish and Abandon are given no moment, so the two ends may differ. With that made equal
        // the texts must match to the byte, as the id is not in the file.
        there->FinishedAt = stored->FinishedAt;
        QCOMPARE(WriteMatchFile(*there), text);
    }

    // The longest match the database keeps, with its largest numbers, fits a
    // file and reads back.
    void longestMatch() {
        TStoredMatch match;
        match.Start = NewStart(3, int(TLevel::Strong));
        match.Start.Name1 = std::string(TMatchStore::MaxNameBytes / 2, 'x') + "čč";
        match.Start.RandomState = "4294967295 99999999";
        TPole board = match.Start.Board;
        bool playerOne = match.Start.PlayerOneFirst;
        int stone = match.Start.FirstStone;
        // The moves are really played, so the board, the stones and the runs stay what the rules
        // allow over the whole length.
        match.Moves = Moves(board, playerOne, stone, 1, TMatchStore::MaxMovesPerMatch, 5);
        for (TMoveRow& move : match.Moves) {
            // Eight digits after the space for each move, from 99000001 on, to keep the lines
            // long.
            move.RandomState = "4294967295 " + std::to_string(99'000'000 + move.Number);
            // One millisecond short of an hour.
            move.Milliseconds = 3'599'999;
        }
        match.Outcome = TMatchOutcome::Won;
        // 9999-12-31T23:59:59.999Z, the last moment a year of four digits can write.
        match.FinishedAt = 253'402'300'799'999;
        // Set outright and not summed from the moves, so the reader has to take the totals as they
        // are written.
        match.Total1 = TMatchStore::MaxTotal;
        match.Total2 = TMatchStore::MaxTotal;
        QElapsedTimer timer;
        timer.start();
        const std::string text = WriteMatchFile(match);
        // `restart` gives the time so far and starts again from zero, so the second figure is the
        // reading alone. Both are only reported; no limit is set on them.
        const qint64 written = timer.restart();
        const TStoredMatch read = ReadMatchText(text, "longest.tarvelo");
        qInfo("%zu bytes, written in %lld ms, read in %lld ms", text.size(), written,
              timer.elapsed());
        QVERIFY(text.size() <= MaxMatchFileBytes);
        CompareMatches(read, match);
    }

    // A match the reader would not take back is not written.
    void unsaveableMatches_data() {
        // Chooses the case in the test's switch, which spoils one thing in a match that could
        // otherwise be written.
        QTest::addColumn<int>("fault");
        QTest::addRow("a name too long") << 0;
        QTest::addRow("invalid UTF-8 in a name") << 1;
        QTest::addRow("a start before 1970") << 2;
        QTest::addRow("a board with a run") << 3;
        QTest::addRow("a stone past the seven") << 4;
        QTest::addRow("runs the game does not write") << 5;
        QTest::addRow("too many moves") << 6;
    }
    void unsaveableMatches() {
        QFETCH(int, fault);
        TStoredMatch match = ReadMatchText(Example, "example");
        switch (fault) {
        case 0:
            match.Start.Name1 = std::string(TMatchStore::MaxNameBytes + 1, 'a');
            break;
        case 1:
            // The first byte of a two-byte UTF-8 character without its second.
            match.Start.Name2 = "\xC3";
            break;
        case 2:
            // One millisecond before 1970, which the reader refuses as a date as well.
            match.Start.StartedAt = -1;
            break;
        case 3:
            // Three equal stones side by side in the last row; a start board must have no line of
            // three.
            match.Start.Board[4] = {1, 1, 1, 2, 3};
            break;
        case 4:
            // Stones are numbered 0 to 6, so 7 is the first number past them.
            match.Moves[2].Stone = 7;
            break;
        case 5:
            // Moves parts its runs with a space, as in "20x1 80x2"; a comma is not a form the
            // match itself may hold.
            match.Moves[0].Runs = "20x1,80x2";
            break;
        case 6:
            match.Moves.resize(TMatchStore::MaxMovesPerMatch + 1, match.Moves[0]);
            break;
        }
        try {
            WriteMatchFile(match);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below, so it fails the test too.
            QFAIL("written");
        } catch (const EMatchFileError& error) {
            QCOMPARE(error.Problem, TMatchFileProblem::CannotSave);
        }
    }

    // Each damaged or hostile text gives its own line, naming the file and,
    // where a line is to blame, that line.
    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<TMatchFileProblem>("problem");
        // The line the error must blame, counted from 1. For a text that stops too soon it is the
        // last line present.
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("says");
        const auto row = [](const char* name, const std::string& text, TMatchFileProblem problem,
                            int line, const char* says) {
            // The tag goes through "%s" so that a percent sign in it could do no harm, and the
            // text travels as a QByteArray, which keeps a NUL byte inside it.
            QTest::addRow("%s", name)
                << QByteArray::fromStdString(text) << problem << line << QString::fromUtf8(says);
        };
        using P = TMatchFileProblem;
        // An empty text counts as no match at all, not as one cut short.
        row("empty", "", P::NotAMatch, 1, "nie je zápas hry Tarvelo");
        row("a picture", "\x89PNG\r\n\x1a\n", P::NotAMatch, 1, "nie je zápas");
        row("the history", "Ann 300:0 Bob\r\n", P::NotAMatch, 1, "nie je zápas");
        row("another magic word", Edited(1, {"Tarvelo history 1"}), P::NotAMatch, 1, "nie je");
        row("version 0", Edited(1, {"Tarvelo match 0"}), P::NotAMatch, 1, "nie je");
        row("version 1.1", Edited(1, {"Tarvelo match 1.1"}), P::NotAMatch, 1, "nie je");
        row("newer version", Edited(1, {"Tarvelo match 2"}), P::NewerVersion, 1,
            "novšia verzia hry Tarvelo (formát 2); táto verzia číta formát 1");
        // The number does not fit an int, yet it is still a newer version, and the message repeats
        // all its digits.
        row("a version past an int", Edited(1, {"Tarvelo match 99999999999999999999"}),
            P::NewerVersion, 1, "formát 99999999999999999999");
        // The cut falls between two lines, so the 14 lines left are whole and the message names
        // the one that should follow.
        row("cut after the header", Example.substr(0, Example.find("board:")), P::Truncated, 14,
            "končí riadkom 14, chýba riadok „board: …“");
        row("cut in the board", Example.substr(0, Example.find("12004")), P::Truncated, 17,
            "chýba riadok „board: …“");
        row("cut in the moves", Example.substr(0, Example.find("move 3")), P::Truncated, 23,
            "chýba riadok „move 3: …“");
        row("without its end", Example.substr(0, Example.find("end")), P::Truncated, 25,
            "chýba riadok „end“");
        row("cut within a move", Example.substr(0, Example.find("move 3") + 18), P::Damaged, 24,
            "ťah nemá tvar");
        row("a line missing", Edited(5, {}), P::Damaged, 5,
            "na riadku 5: má tam byť riadok „move limit: …“");
        row("a line twice", Edited(2, {"player 1: A", "player 1: B"}), P::Damaged, 3,
            "má tam byť riadok „player 2: …“");
        row("a key without its colon", Edited(14, {"aim 7"}), P::Damaged, 14, "„aim: …“");
        // The key and its space add ten bytes to a value that already fills the limit. The line's
        // length is what is blamed, not the name's.
        row("a huge line", Edited(2, {"player 1: " + std::string(MaxMatchFileLineBytes, 'a')}),
            P::Damaged, 2, "riadok je dlhší ako 263424 bajtov");
        row("a name too long", Edited(2, {"player 1: " + std::string(257, 'a')}), P::Damaged, 2,
            "player 1 má viac ako 256 bajtov");
        // The length of 13 is given because a string made from the literal alone would end at the
        // NUL.
        row("a NUL byte", Edited(3, {std::string("player 2: A\0B", 13)}), P::Damaged, 3,
            "riadiaci znak alebo bajt NUL");
        row("a tab", Edited(3, {"player 2: A\tB"}), P::Damaged, 3, "riadiaci znak");
        // A CR belongs to a line end only right before an LF; elsewhere it is a control character
        // like the others.
        row("a lone CR", Edited(3, {"player 2: A\rB"}), P::Damaged, 3, "riadiaci znak");
        // E1 announces a character of three bytes, but the "r" after it cannot continue one.
        row("invalid UTF-8", Edited(2, {"player 1: H\xE1r\xE1\xE8"}), P::Damaged, 2,
            "nie je v kódovaní UTF-8");
        // C0 AF is the slash, 2F, spelled in two bytes where one is enough, which UTF-8 forbids.
        row("an overlong slash", Edited(2, {"player 1: \xC0\xAF"}), P::Damaged, 2, "UTF-8");
        // These bytes would be U+D800, half of a UTF-16 pair and no character by itself.
        row("a surrogate", Edited(2, {"player 1: \xED\xA0\x80"}), P::Damaged, 2, "UTF-8");
        // The line is plain ASCII; only the byte the escape stands for is wrong. So UTF-8 has to
        // be checked after the escapes are undone.
        row("invalid UTF-8 escaped", Edited(2, {"player 1: H\\xe1r"}), P::Damaged, 2, "UTF-8");
        row("an unknown escape", Edited(2, {"player 1: a\\qb"}), P::Damaged, 2,
            "hodnota „\\qb“ sa nedá prečítať");
        row("a cut escape", Edited(2, {"player 1: a\\x4"}), P::Damaged, 2, "sa nedá prečítať");
        row("an unknown computer", Edited(4, {"computer: master"}), P::Damaged, 4,
            "„master“ sa nedá prečítať");
        // A well-formed number outside its bounds is named with those bounds, while one in a wrong
        // form, as in the rows with +5, 05 and -0 below, cannot be read at all.
        row("a negative move limit", Edited(5, {"move limit: -5"}), P::Damaged, 5,
            "move limit je -5, mimo medzí 0 až 3600");
        // Too large for a 64-bit integer, yet still told as out of bounds, with its digits
        // unchanged.
        row("a huge difference", Edited(6, {"winning difference: 99999999999999999999999"}),
            P::Damaged, 6,
            "winning difference je 99999999999999999999999, mimo medzí 1 až 1000000");
        row("no difference", Edited(6, {"winning difference: 0"}), P::Damaged, 6, "mimo medzí");
        row("a plus sign", Edited(5, {"move limit: +5"}), P::Damaged, 5, "„+5“ sa nedá");
        row("a leading zero", Edited(5, {"move limit: 05"}), P::Damaged, 5, "„05“ sa nedá");
        row("minus zero", Edited(5, {"move limit: -0"}), P::Damaged, 5, "„-0“ sa nedá");
        row("an empty number", Edited(5, {"move limit:"}), P::Damaged, 5, "„“ sa nedá");
        row("a third player", Edited(8, {"first player: 3"}), P::Damaged, 8, "mimo medzí 1 až 2");
        row("an eighth stone", Edited(9, {"first stone: 7"}), P::Damaged, 9, "mimo medzí 0 až 6");
        // 2027 is not a leap year, so the form is right but the day does not exist.
        row("a day that is not", Edited(7, {"started: 2027-02-29T00:00:00.000Z"}), P::Damaged, 7,
            "sa nedá prečítať");
        row("a date before 1970", Edited(7, {"started: 1969-12-31T23:59:59.999Z"}), P::Damaged, 7,
            "sa nedá prečítať");
        row("a date without its zone", Edited(7, {"started: 2027-01-02T20:46:45.123"}), P::Damaged,
            7, "sa nedá prečítať");
        row("an unknown outcome", Edited(11, {"outcome: lost"}), P::Damaged, 11, "„lost“");
        row("won without an end", Edited(11, {"outcome: won"}), P::Damaged, 12, "„-“");
        row("unfinished with totals", Edited(13, {"totals: 1:2"}), P::Damaged, 13, "„1:2“");
        row("an aim past the slots", Edited(14, {"aim: 15"}), P::Damaged, 14,
            "aim je 15, mimo medzí 0 až 14");
        row("something after the board's key", Edited(15, {"board: 1"}), P::Damaged, 15,
            "„board:“");
        row("a board with a bad digit", Edited(17, {"21825"}), P::Damaged, 17,
            "riadok dosky musí mať päť číslic od 0 do 7");
        row("a board row too short", Edited(17, {"2112"}), P::Damaged, 17, "päť číslic");
        row("a board row with a space", Edited(17, {"2112 5"}), P::Damaged, 17, "päť číslic");
        row("a board with a run", Edited(20, {"32111"}), P::Damaged, 20, "takú dosku hra");
        // 7 passes the check of the digits, but here it stands in the last row with stone 6 of the
        // row above over it, and the board as a whole is refused.
        row("a stone over a gap", Edited(20, {"32717"}), P::Damaged, 20, "takú dosku hra");
        row("too many moves", Edited(21, {"moves: 100001"}), P::Damaged, 21,
            "moves je 100001, mimo medzí 0 až 100000");
        row("negative moves", Edited(21, {"moves: -1"}), P::Damaged, 21, "mimo medzí");
        row("more moves than said", Edited(21, {"moves: 3"}), P::Damaged, 25, "„end“");
        row("fewer moves than said", Edited(21, {"moves: 5"}), P::Damaged, 26, "„move 5: …“");
        row("a move skipped", Edited(23, {}), P::Damaged, 23, "má tam byť ťah 2");
        row("a move of its own form",
            Edited(22, {"move 1: player 1 slot 5 stone 0 points 20 runs 20x1"}), P::Damaged, 22,
            "ťah nemá tvar „move N: player P slot S stone K points B runs R time T next X "
            "random G“");
        row("a move with two spaces",
            Edited(22, {"move 1: player 1  slot 5 stone 0 points 20 runs 20x1 time 2731 next 6 "
                        "random 1"}),
            P::Damaged, 22, "ťah nemá tvar");
        row("a slot past the slots",
            Edited(22, {"move 1: player 1 slot 15 stone 0 points 20 runs 20x1 time 2731 next 6 "
                        "random 1"}),
            P::Damaged, 22, "slot je 15, mimo medzí 0 až 14");
        row("negative points",
            Edited(22, {"move 1: player 1 slot 5 stone 0 points -20 runs 20x1 time 2731 next 6 "
                        "random 1"}),
            P::Damaged, 22, "points je -20");
        row("runs of another form",
            Edited(22, {"move 1: player 1 slot 5 stone 0 points 20 runs 20x1,,20 time 2731 next 6 "
                        "random 1"}),
            P::Damaged, 22, "„20x1,,20“ sa nedá prečítať");
        // Grows by four characters a turn: 1023 is still within the 1024 allowed, so the text ends
        // at 1027, made of 257 runs.
        std::string runs = "1x1";
        while (runs.size() <= TMatchStore::MaxRunsBytes)
            runs += ",1x1";
        row("runs too long",
            Edited(22, {"move 1: player 1 slot 5 stone 0 points 20 runs " + runs +
                        " time 2731 next 6 random 1"}),
            P::Damaged, 22, "runs má viac ako 1024 bajtov");
        row("a negative time",
            Edited(22, {"move 1: player 1 slot 5 stone 0 points 20 runs 20x1 time -1 next 6 "
                        "random 1"}),
            P::Damaged, 22, "time je -1");
        row("a lone CR after empty lines", Example + "\n\r\n\rx\n", P::Damaged, 29,
            "riadiaci znak");
        row("something after the end", Example + "\nmove 5: ...\n", P::Damaged, 28,
            "za riadkom „end“ už nič nesmie byť");
    }
    void damagedFiles() {
        QFETCH(QByteArray, text);
        QFETCH(TMatchFileProblem, problem);
        QFETCH(int, line);
        QFETCH(QString, says);
        try {
            ReadMatchText(text.toStdString(), "zápas.tarvelo");
            QFAIL("read");
        } catch (const EMatchFileError& error) {
            const QString what = QString::fromUtf8(error.what());
            QVERIFY2(what.contains(says), qPrintable(what));
            QVERIFY2(what.startsWith(QString::fromUtf8("Súbor „zápas.tarvelo“ ")),
                     qPrintable(what));
            // Holds for the huge line and the long runs as well, so a message may not quote such
            // values whole.
            QVERIFY2(!what.contains('\n') && what.size() < 400, qPrintable(what));
            QCOMPARE(error.Problem, problem);
            QCOMPARE(error.Line, line);
            QCOMPARE(error.Context, "TMatchFile");
        }
    }

    // Every cut of a file short of its last line end is refused, and never
    // read as a shorter match.
    void everyCutIsRefused() {
        const std::string won = Won();
        // The longest text tried here lacks the last two bytes, the "d" of "end" and its line end.
        // A text without the line end alone is complete and is read after the loop.
        for (std::size_t size = 0; size + 1 < won.size(); ++size) {
            try {
                ReadMatchText(won.substr(0, size), "cut");
                QFAIL(qPrintable(QString("read when cut to %1 bytes").arg(size)));
            } catch (const EMatchFileError& error) {
                // A cut within the first line leaves no match header, hence the third problem.
                // Which of the three comes depends on where the cut falls.
                QVERIFY(error.Problem == TMatchFileProblem::Truncated ||
                        error.Problem == TMatchFileProblem::Damaged ||
                        error.Problem == TMatchFileProblem::NotAMatch);
            }
        }
        QCOMPARE(ReadMatchText(won.substr(0, won.size() - 1), "cut").Total1, 20);
    }

    // Saving puts the whole file in place or leaves what was there, and
    // leaves nothing beside it.
    void saving() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const std::string path = Native(folder.filePath("zápas.tarvelo"));
        const TStoredMatch match = ReadMatchText(Example, "example");
        // A new file asks for 0666, and with 027 masked off it gets 0640. The mask belongs to the
        // whole process, so it is put back right after the save.
        const mode_t mask = ::umask(027);
        SaveMatchFile(path, match);
        ::umask(mask);
        struct stat st {};
        QCOMPARE(::stat(path.c_str(), &st), 0);
        // 07777 leaves out the bits for the type of file, which st_mode also carries.
        QCOMPARE(st.st_mode & 07777, mode_t{0640});
        QCOMPARE(WriteMatchFile(ReadMatchFile(path)), Example);

        // Over an existing file, whose permissions stay.
        QCOMPARE(::chmod(path.c_str(), 0604), 0);
        SaveMatchFile(path, ReadMatchText(Won(), "won"));
        QCOMPARE(::stat(path.c_str(), &st), 0);
        // 0604 is not the 0640 the file was made with, so a save that puts a new file in place
        // must carry the permissions over.
        QCOMPARE(st.st_mode & 07777, mode_t{0604});
        QCOMPARE(WriteMatchFile(ReadMatchFile(path)), Won());

        // Each refusal must be a CannotSave with its text. A failed check returns from the lambda
        // only, so the checks after the calls still run.
        const auto refused = [&](const std::string& where, const char* says) {
            try {
                SaveMatchFile(where, match);
                QFAIL("saved");
            } catch (const EMatchFileError& error) {
                QCOMPARE(error.Problem, TMatchFileProblem::CannotSave);
                const QString what = QString::fromUtf8(error.what());
                QVERIFY2(what.contains(QString::fromUtf8(says)), qPrintable(what));
            }
        };
        refused(Native(folder.filePath("none/a.tarvelo")), "Zápas sa nedá uložiť do súboru „");
        QVERIFY(QDir(folder.path()).mkdir("a folder"));
        refused(Native(folder.filePath("a folder")), "nie je obyčajný súbor");
        // Longer than the 255 bytes common file systems allow for a name.
        refused(Native(folder.filePath(QString(300, 'a'))), "sa nedá uložiť");
        // Hidden entries are listed too, so a temporary file left behind by a save, refused or
        // not, would show up here.
        QCOMPARE(
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"a folder", QString::fromUtf8("zápas.tarvelo")}));
        // The refused saves have not touched the match saved before them.
        QCOMPARE(WriteMatchFile(ReadMatchFile(path)), Won());
    }

    // A link to a match file, as a desktop may hold one, opens the match.
    void linkToAMatch() {
        const std::string target = Path("target.tarvelo");
        const std::string link = Path("link.tarvelo");
        Put(target, Example);
        // The reader follows the link and judges what it leads to; the link to a device in
        // hostileFiles is refused for its target.
        QCOMPARE(::symlink(target.c_str(), link.c_str()), 0);
        QCOMPARE(WriteMatchFile(ReadMatchFile(link)), Example);
    }

    // What is not an ordinary file of a bounded size is refused before a
    // byte of it is read: without waiting on a FIFO, without reading a
    // device without end.
    void hostileFiles_data() {
        // Chooses what the test puts at the path. Kind 0 has no case there, so nothing is made and
        // the file is missing.
        QTest::addColumn<int>("kind");
        QTest::addColumn<TMatchFileProblem>("problem");
        QTest::addColumn<QString>("says");
        using P = TMatchFileProblem;
        QTest::addRow("missing") << 0 << P::CannotOpen << QString::fromUtf8("neexistuje");
        QTest::addRow("in a missing folder")
            << 1 << P::CannotOpen << QString::fromUtf8("neexistuje");
        QTest::addRow("a folder") << 2 << P::NotAFile << QString::fromUtf8("nie je obyčajný súbor");
        QTest::addRow("a FIFO") << 3 << P::NotAFile << QString::fromUtf8("nie je obyčajný súbor");
        QTest::addRow("a link to the zero device")
            << 4 << P::NotAFile << QString::fromUtf8("nie je obyčajný súbor");
        QTest::addRow("a huge sparse file")
            << 5 << P::TooLarge << QString::fromUtf8("je na zápas priveľký: má viac ako 16 MB");
        QTest::addRow("one byte too large") << 6 << P::TooLarge << QString::fromUtf8("priveľký");
        // Exactly the size allowed, so the file is opened and read, and it is the empty first line
        // that gets it refused.
        QTest::addRow("the most, all line ends")
            << 7 << P::NotAMatch << QString::fromUtf8("nie je zápas");
        QTest::addRow("the most, after the end")
            << 8 << P::Damaged << QString::fromUtf8("za riadkom „end“");
        // The message shows a question mark for the line break and for the control character, so
        // it stays one line whatever the file is called.
        QTest::addRow("a name with a line break")
            << 10 << P::NotAMatch << QString::fromUtf8("break?name?“ nie je");
    }
    void hostileFiles() {
        QFETCH(int, kind);
        QFETCH(TMatchFileProblem, problem);
        QFETCH(QString, says);
        const std::string path = Path(QTest::currentDataTag());
        std::string opened = path;
        // The head is a real match, so only the size is left to refuse. `truncate` lengthens the
        // file with a hole, which reads as zeros and takes hardly any space on disk.
        const auto sized = [&](off_t size, const std::string& head) {
            Put(path, head);
            QCOMPARE(::truncate(path.c_str(), size), 0);
        };
        switch (kind) {
        case 1:
            opened = path + "/match.tarvelo";
            break;
        case 2:
            QCOMPARE(::mkdir(path.c_str(), 0700), 0);
            break;
        case 3:
            // Nobody writes to this FIFO, so a plain open for reading would wait for ever.
            QCOMPARE(::mkfifo(path.c_str(), 0600), 0);
            break;
        case 4:
            QCOMPARE(::symlink("/dev/zero", path.c_str()), 0);
            break;
        case 5:
            // 64 GiB, far more than could be read within the time allowed below.
            sized(off_t{1} << 36, Example);
            break;
        case 6:
            sized(static_cast<off_t>(MaxMatchFileBytes) + 1, Example);
            break;
        case 7:
            Put(path, std::string(MaxMatchFileBytes, '\n'));
            break;
        case 8: {
            std::string text = Example;
            // Line ends fill the text up to the limit and the last byte becomes an x, so the
            // reader has to pass millions of empty lines before it finds the fault.
            text.resize(MaxMatchFileBytes, '\n');
            text.back() = 'x';
            Put(path, text);
            break;
        }
        case 10:
            opened = path + "\nname\x01";
            Put(opened, "nothing");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        long growth = 0;
        // A problem that no row expects, so a read that throws nothing fails the comparison below.
        TMatchFileProblem found = TMatchFileProblem::CannotSave;
        QString what;
        try {
            // The exception is caught inside, as none may leave the work done in the child. Only
            // the growth comes back from there.
            growth = PeakGrowth([&] {
                try {
                    ReadMatchFile(opened);
                } catch (const EMatchFileError&) {
                }
            });
            // Read a second time here, because what the child caught is lost with it, and the
            // problem and the message are still to be checked.
            ReadMatchFile(opened);
        } catch (const EMatchFileError& error) {
            found = error.Problem;
            what = QString::fromUtf8(error.what());
        }
        // Covers both reads, the child's and this one.
        QVERIFY2(timer.elapsed() < 5000, "it waited");
        QCOMPARE(found, problem);
        QVERIFY2(what.contains(says), qPrintable(what));
        QVERIFY2(!what.contains('\n'), qPrintable(what));
        // The file's bytes once and the little a match of them holds.
        QVERIFY2(growth >= 0 && growth < 3 * long{MaxMatchFileBytes / 1024},
                 qPrintable(QString("%1 KiB").arg(growth)));
    }
};

TARVELO_GUILESS_TEST_MAIN(TestMatchFile)

#include "tst_matchfile.moc"
