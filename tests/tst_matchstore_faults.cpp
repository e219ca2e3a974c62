// A move's save killed at every call the database makes for it: SQLite's own
// reads, writes, syncs and locks on the recorder's thread, each occurrence in
// turn, the process ending there as a kill ends it. The next start finds the
// match as it was before the move, or with the move, never anything else; a
// kill later in the save never keeps less than one earlier; the file is
// whole, nothing is kept aside, and the match goes on from there.

#include "childprocess.h"
#include "faultinjection.h"
#include "matchrows.h"
#include "visibleskip.h"

#include "records/matchrecorder.h"
#include "records/matchstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// The match of every situation: long enough for a checkpoint's worth of
// moves.
const TMatchStart& Start() {
    static const TMatchStart start = [] {
        TMatchStart made = NewStart(61);
        made.WinningDifference = 1'000'000;
        return made;
    }();
    return start;
}
const std::vector<TMoveRow>& AllMoves() {
    static const std::vector<TMoveRow> moves = Moves(Start(), 2000, 9);
    return moves;
}

// SQLite checkpoints the write-ahead log into the database once a commit
// leaves this many pages in it (its default, which the store keeps).
constexpr std::int64_t CheckpointPages = 1000;

// The pages the write-ahead log beside `path` holds, by its size.
std::int64_t LogPages(const std::string& path) {
    struct stat st {};
    if (::stat((path + "-wal").c_str(), &st) != 0 || st.st_size < 32)
        return 0;
    return (st.st_size - 32) / (4096 + 24);
}

// The database's files as a situation leaves them, copied in and out.
const char* const Suffixes[] = {"", "-wal", "-shm"};

void CopyFiles(const QString& from, const QString& to) {
    for (const char* suffix : Suffixes) {
        const QString target = to + suffix;
        QFile::remove(target);
        if (QFile::exists(from + suffix))
            QVERIFY(QFile::copy(from + suffix, target));
    }
}

// What PRAGMA integrity_check says of the file; SQLite's own reading.
QString Integrity(const std::string& path) {
    sqlite3* db = nullptr;
    QString result = "<cannot open>";
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return result;
}

// One kill: the call and its occurrence, and where it stands among all the
// calls the save makes.
struct TKill {
    int Call;
    int Occurrence;
    int Position;
};

// Child statuses besides the kill's.
constexpr int SavedWhole = 0;
constexpr int CannotOpen = 3;
constexpr int NotFired = 4;

// In a child: opens the database as a start does, then saves the move
// through the recorder, armed with the kill (or counting the calls alone when
// `call` is -1); reports the calls made through `log`.
int SaveMove(const std::string& path, const TMoveRow& move, int call, int occurrence,
             std::vector<FaultInjection::TEntry>* log) {
    TMatchRecorder recorder(path);
    if (!recorder.Available())
        return CannotOpen;
    FaultInjection::Arm(call, occurrence, call < 0 ? 0 : FaultInjection::Kill);
    recorder.Post([move](TMatchStore& store) { store.AddMove(store.Current(), move); });
    recorder.Flush();
    FaultInjection::Disarm();
    if (log) {
        int count = 0;
        const FaultInjection::TEntry* entries = FaultInjection::Log(&count);
        log->assign(entries, entries + count);
    }
    return call >= 0 && !FaultInjection::Fired() ? NotFired : SavedWhole;
}

} // namespace

class TestMatchStoreFaults : public QObject {
    Q_OBJECT

private slots:
    void killedAtEveryCallOfAMovesSave_data();
    void killedAtEveryCallOfAMovesSave();
};

void TestMatchStoreFaults::killedAtEveryCallOfAMovesSave_data() {
    QTest::addColumn<QString>("situation");
    QTest::addRow("the first move of a match") << "first";
    QTest::addRow("a move of a match under way") << "tenth";
    QTest::addRow("the move that checkpoints, after a kill") << "checkpoint";
}

void TestMatchStoreFaults::killedAtEveryCallOfAMovesSave() {
    QFETCH(QString, situation);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString made = dir.filePath("made.sqlite");
    const std::string madePath = Native(made);
    const std::vector<TMoveRow>& moves = AllMoves();

    // The database as the situation leaves it, with `kept` moves.
    std::size_t kept = 0;
    if (situation == "checkpoint") {
        // Moves added until the next one's commit fills the log to a
        // checkpoint, then the process killed, its log left as it is; the
        // count goes out in a file, as opening the database here would
        // checkpoint it.
        const QString keptFile = dir.filePath("kept");
        const int status = RunInChild([&] {
            TMatchStore store(madePath);
            const std::int64_t id = store.BeginMatch(Start());
            std::int64_t before = LogPages(madePath);
            // The fewest pages a commit has added: the next adds at least as
            // many, as the moves are alike.
            std::int64_t fewest = CheckpointPages;
            for (std::size_t k = 0; k < moves.size(); ++k) {
                store.AddMove(id, moves[k]);
                const std::int64_t pages = LogPages(madePath);
                if (pages > before)
                    fewest = std::min(fewest, pages - before);
                if (pages + fewest >= CheckpointPages) {
                    QFile out(keptFile);
                    if (!out.open(QIODevice::WriteOnly) ||
                        out.write(QByteArray::number(static_cast<qulonglong>(k + 1))) < 1)
                        return ChildSetupFailed;
                    out.close();
                    ::_exit(FaultInjection::KilledStatus);
                }
                before = pages;
            }
            return ChildSetupFailed;
        });
        QCOMPARE(status, FaultInjection::KilledStatus);
        QFile in(keptFile);
        QVERIFY(in.open(QIODevice::ReadOnly));
        kept = in.readAll().toULongLong();
        QVERIFY(kept > 0);
        QVERIFY(LogPages(madePath) < CheckpointPages);
    } else {
        kept = situation == "first" ? 0 : 9;
        TMatchStore store(madePath);
        const std::int64_t id = store.BeginMatch(Start());
        for (std::size_t k = 0; k < kept; ++k)
            store.AddMove(id, moves[k]);
    }
    const TMoveRow& move = moves[kept];

    // The calls of one save, in order, counted in a child as each kill's is.
    const QString work = dir.filePath(MatchStoreFileName);
    const std::string path = Native(work);
    CopyFiles(made, work);
    // The child hands its log over in a file.
    const QString logFile = dir.filePath("calls.log");
    QCOMPARE(RunInChild([&] {
                 std::vector<FaultInjection::TEntry> calls;
                 const int status = SaveMove(path, move, -1, 0, &calls);
                 QFile out(logFile);
                 if (!out.open(QIODevice::WriteOnly))
                     return ChildSetupFailed;
                 out.write(reinterpret_cast<const char*>(calls.data()),
                           static_cast<qint64>(calls.size() * sizeof(FaultInjection::TEntry)));
                 return status;
             }),
             SavedWhole);
    std::vector<FaultInjection::TEntry> log;
    {
        QFile in(logFile);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        log.resize(static_cast<std::size_t>(bytes.size()) / sizeof(FaultInjection::TEntry));
        std::memcpy(log.data(), bytes.constData(), log.size() * sizeof(FaultInjection::TEntry));
    }
    QVERIFY(!log.empty());
    QVERIFY(log.size() < FaultInjection::MaxLog);
    // The save was whole: the start after it finds the move.
    {
        TMatchStore store(path);
        QVERIFY(SameMoves(store.Unfinished()->Moves, moves, kept + 1));
    }

    std::vector<TKill> kills;
    FaultInjection::TCounts seen{};
    for (std::size_t i = 0; i < log.size(); ++i) {
        const int call = log[i].Call;
        kills.push_back({call, ++seen[static_cast<std::size_t>(call)], static_cast<int>(i)});
    }
    // A commit syncs the log; a checkpoint syncs the log and the database
    // too.
    const int syncs = seen[FaultInjection::Fdatasync] + seen[FaultInjection::Fsync];
    QVERIFY2(situation == "checkpoint" ? syncs >= 3 : syncs >= 1,
             qPrintable(QString("%1 syncs").arg(syncs)));
    QVERIFY(seen[FaultInjection::Pwrite] > 0);

    // Each kill, then a start: the moves before it, or those and the move.
    std::vector<std::size_t> found;
    for (const TKill& kill : kills) {
        CopyFiles(made, work);
        const int status =
            RunInChild([&] { return SaveMove(path, move, kill.Call, kill.Occurrence, nullptr); });
        const QString where = QString("killed at %1 #%2 (call %3 of %4)")
                                  .arg(FaultInjection::Name(kill.Call))
                                  .arg(kill.Occurrence)
                                  .arg(kill.Position + 1)
                                  .arg(log.size());
        QVERIFY2(status == FaultInjection::KilledStatus,
                 qPrintable(where + QString(": the child ended with %1").arg(status)));
        std::size_t count = 0;
        {
            TMatchStore store(path);
            QVERIFY2(store.Problem() == TStoreProblem::None,
                     qPrintable(where + ": " + QString::fromStdString(store.Notice())));
            const std::optional<TStoredMatch> match = store.Unfinished();
            QVERIFY2(match, qPrintable(where + ": no match to resume"));
            QVERIFY(Same(match->Start, Start()));
            count = match->Moves.size();
            QVERIFY2(count == kept || count == kept + 1,
                     qPrintable(where + QString(": %1 moves after %2").arg(count).arg(kept)));
            QVERIFY2(SameMoves(match->Moves, moves, count), qPrintable(where));
            // The match goes on from where the start found it.
            store.AddMove(match->Id, moves[count]);
            QVERIFY(SameMoves(store.Unfinished()->Moves, moves, count + 1));
        }
        QCOMPARE(Integrity(path), QStringLiteral("ok"));
        QCOMPARE(QDir(dir.path()).entryList({"*.bad"}, QDir::Files).size(), 0);
        // Once the move was kept, a later kill keeps it too.
        if (!found.empty() && found.back() == kept + 1)
            QVERIFY2(count == kept + 1, qPrintable(where + ": the move kept before is lost"));
        found.push_back(count);
    }
    // Early kills lose the move, late ones keep it.
    QCOMPARE(found.front(), kept);
    QCOMPARE(found.back(), kept + 1);
    qInfo("%zu kills in the save of move %zu (%d syncs): the first %zd found it lost", kills.size(),
          kept + 1, syncs, std::count(found.begin(), found.end(), kept));
}

TARVELO_GUILESS_TEST_MAIN(TestMatchStoreFaults)

#include "tst_matchstore_faults.moc"
