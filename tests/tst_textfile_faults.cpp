// Every call of the C library that the history cycle makes (reading the old
// lines, locking the folder, rewriting the file) is made to fail in turn,
// each occurrence of it, with each of EIO, ENOSPC and EINTR, or the process
// is killed there. Whatever fails, the file holds either its old content
// byte for byte or the complete new one (after a kill, once the next opening
// has put back what a journal holds), a failure that leaves the old content
// is reported as an I/O error, an interrupted call is simply made again, and
// no temporary file or journal is left behind. That holds in place too where
// the journal cannot be written beside the history (a read-only folder, a
// full disk, its name taken): it goes to the player's state folder.

#include "childprocess.h"
#include "faultinjection.h"
#include "historyfiles.h"
#include "toolkit/sysutils.h"
#include "toolkit/textfile.h"
#include "visibleskip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The fixed name of an older version's temporary file, which is no longer
// the game's to remove.
const char* const StrayName = ".Historiazapasov.txt.tmp";
const char* const JournalName = ".Historiazapasov.txt.journal";

QByteArray Lines(const QByteArray& tag, int count) {
    QByteArray bytes;
    for (int n = 1; n <= count; ++n)
        bytes += tag + QByteArray::number(n) + " " + QByteArray::number(10 * n) + ":0 x\r\n";
    return bytes;
}

// The end of a match, as the game writes it: the places of the old lines
// found, the new line written on top of the first nine of them, copied from
// the old file.
void HistoryCycle(const std::string& path, const std::string& newLine) {
    TTextFile old(path);
    old.Reset(TTextFile::MaxCopyBytes);
    std::vector<TTextFile::TLine> kept;
    while (!old.Eof() && kept.size() < 9)
        kept.push_back(old.SkipLn());
    TTextFile file(path);
    file.Rewrite();
    file.WriteLn(newLine);
    for (const TTextFile::TLine& line : kept)
        file.CopyLn(old, line);
    file.Close();
    old.Close();
}

// What a child reports besides its exit status.
struct TReport {
    FaultInjection::TCounts Counts;
    bool Fired;
    // The error's text, and whether it said the new content is in place.
    char Text[1024];
    bool NotDurable;
    // The calls the cycle made.
    FaultInjection::TEntry Log[FaultInjection::MaxLog];
    int LogSize;
};

// What a power cut after each call of a history cycle could leave, from the
// calls it made: whatever was not synced may be lost (a file's data written
// since its last fsync, an entry of the folder made or removed since its
// last fsync), and may as well have been kept. Returns the first call after
// which the history could be neither its old nor its new content, and the
// first problem with the order as a whole, or nothing.
QString PowerCutProblem(const FaultInjection::TEntry* log, int size) {
    enum class TRole { Other, Target, Temp, Journal, Folder };
    const auto roleOf = [](const FaultInjection::TEntry& entry) {
        const QString path = QString::fromUtf8(entry.Path);
        if ((entry.Flags & O_TMPFILE) == O_TMPFILE)
            return TRole::Temp;
        if (entry.Flags & O_DIRECTORY)
            return TRole::Folder;
        if (path.endsWith(".tmp"))
            return TRole::Temp;
        if (path.endsWith(".journal"))
            return TRole::Journal;
        return TRole::Target;
    };
    std::map<int, TRole> open;
    // The temporary file: written since its last sync; renamed over the
    // history; the rename synced by the folder.
    bool tempDirty = false;
    bool tempSynced = false;
    bool renamed = false;
    bool renameSynced = false;
    // The journal: made, synced with its data, its entry synced, removed.
    bool journalMade = false;
    bool journalDirty = false;
    bool journalSynced = false;
    bool journalEntrySynced = false;
    bool journalRemoved = false;
    // The history itself, rewritten in place: written at all, and since its
    // last sync.
    bool targetWritten = false;
    bool targetDirty = false;
    for (int i = 0; i < size; ++i) {
        const FaultInjection::TEntry& entry = log[i];
        const QString call = FaultInjection::Name(entry.Call);
        const auto roleOfFd = [&] {
            const auto found = open.find(entry.Fd);
            return found == open.end() ? TRole::Other : found->second;
        };
        if (entry.Result < 0)
            continue;
        if (call == "open") {
            const TRole role = roleOf(entry);
            open[static_cast<int>(entry.Result)] = role;
            // A journal made afresh, perhaps in the state folder after one
            // beside the history failed and was removed.
            if (role == TRole::Journal && (entry.Flags & O_CREAT)) {
                journalMade = true;
                journalDirty = false;
                journalSynced = false;
                journalEntrySynced = false;
                journalRemoved = false;
            }
        } else if (call == "close") {
            open.erase(entry.Fd);
        } else if (call == "write" || call == "pwrite" || call == "ftruncate") {
            switch (roleOfFd()) {
            case TRole::Temp:
                tempDirty = true;
                break;
            case TRole::Journal:
                journalDirty = true;
                break;
            case TRole::Target:
                targetWritten = targetDirty = true;
                break;
            default:
                break;
            }
        } else if (call == "fsync") {
            switch (roleOfFd()) {
            case TRole::Temp:
                tempSynced = true;
                tempDirty = false;
                break;
            case TRole::Journal:
                journalSynced = true;
                journalDirty = false;
                break;
            case TRole::Target:
                targetDirty = false;
                break;
            case TRole::Folder:
                if (renamed)
                    renameSynced = true;
                if (journalMade)
                    journalEntrySynced = true;
                break;
            default:
                break;
            }
        } else if (call == "rename") {
            renamed = true;
            if (tempDirty || !tempSynced)
                return QString("call %1, rename: the new content is not synced before it").arg(i);
        } else if (call == "unlink" && QString::fromUtf8(entry.Path).endsWith(".journal")) {
            journalRemoved = true;
        }
        // After this call: could the history be mixed? The journal puts the
        // old content back where it is complete and its entry on disk.
        const bool journalHolds =
            journalMade && journalSynced && !journalDirty && journalEntrySynced && !journalRemoved;
        if (targetWritten && targetDirty && !journalHolds)
            return QString("call %1, %2: the history is half written with no synced journal")
                .arg(i)
                .arg(call);
    }
    if (renamed && !renameSynced)
        return "the folder is not synced after the rename";
    return {};
}

// What the text of an error names as the operation that failed, for each
// call that can fail.
QStringList OperationsOf(const QString& call) {
    static const std::map<QString, QStringList> operations = {
        {"open", {"opening", "creating"}},
        {"read", {"reading"}},
        {"pread", {"reading", "copying"}},
        {"write", {"writing"}},
        {"pwrite", {"writing"}},
        {"fsync", {"syncing"}},
        {"fstat", {"reading the status", "looking up"}},
        {"stat", {"reading the status"}},
        {"lstat", {"looking up"}},
        {"readlink", {"reading the link"}},
        {"rename", {"renaming"}},
        {"close", {"closing"}},
        {"ftruncate", {"cutting"}},
        {"openat", {"opening", "creating", "looking up"}},
        {"flock", {"locking"}},
        {"linkat", {"naming"}},
    };
    const auto found = operations.find(call);
    return found == operations.end() ? QStringList() : found->second;
}

struct TFile {
    struct stat Info;
    QByteArray Content;
    QStringList Entries;
};

} // namespace

class TestTextFileFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Report = static_cast<TReport*>(::mmap(nullptr, sizeof(TReport), PROT_READ | PROT_WRITE,
                                              MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        QVERIFY(Report != MAP_FAILED);
        QVERIFY(StateBase.isValid());
        QCOMPARE(::chmod(Native(StateBase.path()).c_str(), 01777), 0);
    }
    void cleanupTestCase() {
        qInfo("%d failure points exercised in all", Total);
        ::munmap(Report, sizeof(TReport));
    }

    void everyCallFails_data() {
        // The history file's owner and mode, its folder's owner and mode
        // ("self" is the user who plays, "other" someone else), and what
        // else is there.
        QTest::addColumn<QString>("fileOwner");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<QString>("folderOwner");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<int>("oldLines");

        QTest::newRow("replace") << "self" << 0644 << "self" << 0755 << "" << 12;
        QTest::newRow("replace, stray temporary file")
            << "self" << 0644 << "self" << 0755 << "stray" << 3;
        QTest::newRow("replace through a symbolic link")
            << "self" << 0640 << "self" << 0755 << "symlink" << 3;
        QTest::newRow("in place, hard link, new content shorter")
            << "self" << 0644 << "self" << 0755 << "hardlink" << 30;
        QTest::newRow("in place, hard link, new content longer")
            << "self" << 0644 << "self" << 0755 << "hardlink" << 2;
        QTest::newRow("in place, read-only folder") << "self" << 0644 << "self" << 0555 << "" << 12;
        QTest::newRow("in place, full disk") << "self" << 0644 << "self" << 0755 << "full" << 12;
        QTest::newRow("in place, other's file in a sticky folder")
            << "other" << 0666 << "other" << 01777 << "" << 12;
        QTest::newRow("in place, sticky folder, journal's name taken by a FIFO")
            << "other" << 0666 << "other" << 01777 << "journal fifo" << 12;
    }

    void everyCallFails() {
        QFETCH(QString, fileOwner);
        QFETCH(int, fileMode);
        QFETCH(QString, folderOwner);
        QFETCH(int, folderMode);
        QFETCH(QString, extra);
        QFETCH(int, oldLines);
        const bool root = ::geteuid() == 0;
        if (!root && (fileOwner == "other" || folderOwner == "other"))
            TARVELO_SKIP("files of two users need root to set up");
        if (!root && extra == "full")
            TARVELO_SKIP("a full disk needs root to mount a small tmpfs");

        const QByteArray old = Lines("old", oldLines);
        const std::string newLine = "Winner_of_the_match 340:20 Second_player";
        QByteArray expected = QByteArray::fromStdString(newLine) + "\r\n";
        for (const QByteArray& line : old.split('\n').mid(0, 9))
            if (!line.isEmpty())
                expected += line + "\n";

        // Sets up a fresh folder and returns the path the game opens.
        QTemporaryDir base;
        int run = 0;
        QString folder;
        QString target;
        // The small file systems of "full", each mounted on its run's folder.
        struct TMounts {
            std::vector<std::string> Points;
            ~TMounts() {
                for (const std::string& point : Points)
                    ::umount2(point.c_str(), MNT_DETACH);
            }
        } mounts;
        const auto setUp = [&]() -> std::string {
            folder = base.filePath(QString("run%1").arg(run++));
            if (!QDir(base.path()).mkdir(QFileInfo(folder).fileName()))
                return {};
            if (extra == "full") {
                if (::mount("tmpfs", Native(folder).c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                            "size=16k,mode=0755") != 0)
                    return {};
                mounts.Points.push_back(Native(folder));
            }
            QString opened = folder + "/" + HistoryName;
            target = opened;
            if (extra == "symlink") {
                target = folder + "/matches.txt";
                if (::symlink("matches.txt", Native(opened).c_str()) != 0)
                    return {};
            }
            if (!Put(target, old))
                return {};
            if (extra == "hardlink" &&
                ::link(Native(target).c_str(), Native(folder + "/link").c_str()) != 0)
                return {};
            if (extra == "stray" && !Put(folder + "/" + StrayName, "half a his"))
                return {};
            if (extra == "journal fifo" &&
                ::mkfifo(Native(folder + "/" + JournalName).c_str(), 0644) != 0)
                return {};
            if (extra == "full") {
                // No room for a second copy, nor for a journal beside it.
                QFile filler(folder + "/filler");
                if (!filler.open(QIODevice::WriteOnly))
                    return {};
                const QByteArray block(512, 'f');
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            }
            if (root) {
                const uid_t fileUid = fileOwner == "self" ? Nobody : 0;
                const uid_t folderUid = folderOwner == "self" ? Nobody : 0;
                const QStringList names = Entries(folder);
                for (const QString& name : names) {
                    // The name of the journal is the other user's.
                    const uid_t uid = name == JournalName ? 0 : fileUid;
                    if (::lchown(Native(folder + "/" + name).c_str(), uid, uid) != 0)
                        return {};
                }
                if (::chown(Native(folder).c_str(), folderUid, folderUid) != 0)
                    return {};
            }
            if (::chmod(Native(target).c_str(), static_cast<mode_t>(fileMode)) != 0 ||
                ::chmod(Native(folder).c_str(), static_cast<mode_t>(folderMode)) != 0)
                return {};
            return Native(opened);
        };
        QCOMPARE(::chmod(Native(base.path()).c_str(), 0755), 0);
        const auto snapshot = [&] {
            TFile file{};
            ::stat(Native(target).c_str(), &file.Info);
            file.Content = Bytes(target);
            file.Entries = Entries(folder);
            return file;
        };
        const auto restoreFolder = [&] { ::chmod(Native(folder).c_str(), 0755); };

        // Runs the cycle as the player, failing the given call; returns the
        // child's exit status: 0, the I/O error's code or a Child* status.
        const auto attempt = [&](const std::string& path, int call, int occurrence, int error) {
            return RunUnprivileged([&] {
                UseStateHome(StateBase.path());
                FaultInjection::Arm(call, occurrence, error);
                int code = 0;
                Report->Text[0] = '\0';
                Report->NotDurable = false;
                try {
                    HistoryCycle(path, newLine);
                } catch (const EInOutError& e) {
                    code = e.ErrorCode;
                    std::snprintf(Report->Text, sizeof Report->Text, "%s", e.what());
                    Report->NotDurable = dynamic_cast<const ENotDurable*>(&e) != nullptr;
                } catch (...) {
                    code = ChildOtherException;
                }
                Report->Counts = FaultInjection::Disarm();
                Report->Fired = FaultInjection::Fired();
                int logged = 0;
                const FaultInjection::TEntry* log = FaultInjection::Log(&logged);
                std::copy(log, log + logged, Report->Log);
                Report->LogSize = logged;
                return code;
            });
        };

        // First without a failure, to count the calls.
        const std::string clean = setUp();
        QVERIFY(!clean.empty());
        const TFile before = snapshot();
        *Report = {};
        const int status = attempt(clean, -1, 0, 0);
        if (status == ChildCannotDrop)
            TARVELO_SKIP("cannot switch to uid/gid 65534 (nobody)");
        QCOMPARE(status, 0);
        QCOMPARE(Bytes(target), expected);
        const FaultInjection::TCounts counts = Report->Counts;
        const bool inPlace = snapshot().Info.st_ino == before.Info.st_ino;
        QCOMPARE(inPlace, extra == "hardlink" || extra == "full" || folderMode == 0555 ||
                              fileOwner == "other");
        restoreFolder();
        // The order of the writes, as a power cut at any call would find it:
        // the new data synced before the rename, the folder after it; in
        // place, the journal synced before the first write over the history
        // (beside it or in the state folder) and removed only once the
        // history is synced.
        const QString problem = PowerCutProblem(Report->Log, Report->LogSize);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(Journals(), QStringList());

        int points = 0;
        QStringList calls;
        for (int call = 0; call < FaultInjection::CallCount; ++call) {
            if (counts[call] > 0)
                calls << QString("%1 %2").arg(FaultInjection::Name(call)).arg(counts[call]);
            for (int occurrence = 1; occurrence <= counts[call]; ++occurrence) {
                for (int error : {EIO, ENOSPC, EINTR, FaultInjection::Kill}) {
                    const bool kill = error == FaultInjection::Kill;
                    const QString point =
                        QString("%1 #%2 %3")
                            .arg(FaultInjection::Name(call))
                            .arg(occurrence)
                            .arg(kill ? QString("killed")
                                      : QString("failing with ") + std::strerror(error));
                    const std::string path = setUp();
                    QVERIFY2(!path.empty(), qPrintable(point + ": cannot set up"));
                    const TFile start = snapshot();
                    *Report = {};
                    if (kill) {
                        // Killed at the call; then the next opening, which
                        // puts back what a journal holds.
                        const int killed =
                            RunInChild([&] { return attempt(path, call, occurrence, error); });
                        QVERIFY2(
                            killed == FaultInjection::KilledStatus,
                            qPrintable(point + ": not killed, killed " + QString::number(killed)));
                        const int reopened = RunUnprivileged([&] {
                            UseStateHome(StateBase.path());
                            try {
                                TTextFile file(path);
                                file.Reset();
                                file.Close();
                            } catch (const EInOutError& e) {
                                return e.ErrorCode;
                            }
                            return 0;
                        });
                        QVERIFY2(reopened == 0, qPrintable(point + ": the next opening fails, " +
                                                           QString::number(reopened)));
                        const TFile after = snapshot();
                        restoreFolder();
                        ++points;
                        QVERIFY2(after.Content == start.Content || after.Content == expected,
                                 qPrintable(point + ": the file is mangled"));
                        QVERIFY2(start.Entries.contains(JournalName) ||
                                     !after.Entries.contains(JournalName),
                                 qPrintable(point + ": the journal is left"));
                        QVERIFY2(Journals().isEmpty(),
                                 qPrintable(point + ": a journal is left in the state folder"));
                        continue;
                    }
                    const int code = attempt(path, call, occurrence, error);
                    const TFile after = snapshot();
                    restoreFolder();
                    QVERIFY2(Report->Fired, qPrintable(point + ": the call was not made"));
                    ++points;

                    QVERIFY2(
                        code >= 0 && code < ChildCannotDrop,
                        qPrintable(point + ": not an I/O error, status " + QString::number(code)));
                    const bool isOld = after.Content == start.Content;
                    const bool isNew = after.Content == expected;
                    QVERIFY2(isOld || isNew, qPrintable(point + ": the file is mangled"));
                    QVERIFY2(!isOld || code != 0,
                             qPrintable(point + ": nothing written, yet no error"));
                    // The text names what failed, and says when the new
                    // content is in place nonetheless.
                    const QString text = QString::fromUtf8(Report->Text);
                    if (code != 0) {
                        const QStringList named = OperationsOf(FaultInjection::Name(call));
                        QVERIFY2(
                            std::any_of(named.begin(), named.end(),
                                        [&](const QString& verb) { return text.contains(verb); }) &&
                                text.contains(std::strerror(error)),
                            qPrintable(point + ": the text says " + text));
                        QVERIFY2(Report->NotDurable == isNew,
                                 qPrintable(point + ": in place or not, the text says " + text));
                        // It names the file or folder it is about: one in
                        // the history's folder or the state folder, never an
                        // empty name.
                        QVERIFY2((text.contains("\"" + folder) ||
                                  text.contains("\"" + StateBase.path())) &&
                                     !text.contains("\"\""),
                                 qPrintable(point + ": the text names no file: " + text));
                        // A failure to write is never called a read error.
                        QVERIFY2(code != 100 || text.contains("reading"),
                                 qPrintable(point + ": a read error from writing: " + text));
                    }
                    if (error == EINTR)
                        QVERIFY2(isNew && code == 0,
                                 qPrintable(point + ": an interrupted call is not made again"));
                    // Nothing is left, and nothing is taken away: a stray
                    // temporary file of someone else's stays as it was.
                    QVERIFY2(after.Entries == start.Entries,
                             qPrintable(point + ": folder holds " + after.Entries.join(", ")));
                    if (extra == "stray")
                        QVERIFY2(Bytes(folder + "/" + StrayName) == "half a his",
                                 qPrintable(point + ": the stray file changed"));
                    QVERIFY2(Journals().isEmpty(),
                             qPrintable(point + ": a journal is left in the state folder"));
                    QVERIFY2(after.Info.st_uid == start.Info.st_uid &&
                                 after.Info.st_gid == start.Info.st_gid &&
                                 after.Info.st_mode == start.Info.st_mode &&
                                 after.Info.st_nlink == start.Info.st_nlink,
                             qPrintable(point + ": owner, mode or links changed"));
                    struct stat link;
                    if (extra == "symlink")
                        QVERIFY2(::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode),
                                 qPrintable(point + ": the link is gone"));
                    if (extra == "hardlink")
                        QVERIFY2(Bytes(folder + "/link") == after.Content,
                                 qPrintable(point + ": the hard link differs"));
                }
            }
        }
        Total += points;
        qInfo("%d failure points; calls made: %s", points, qPrintable(calls.join(", ")));
    }

private:
    // The journals in the state folders of both users.
    QStringList Journals() const {
        QStringList found;
        for (const QString& user :
             QDir(StateBase.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& name : QDir(StateBase.filePath(user + "/tarvelo"))
                                           .entryList({"*.journal"}, QDir::Files | QDir::System))
                found << user + "/tarvelo/" + name;
        return found;
    }

    TReport* Report = nullptr;
    int Total = 0;
    QTemporaryDir StateBase;
};

TARVELO_GUILESS_TEST_MAIN(TestTextFileFaults)
#include "tst_textfile_faults.moc"
