// Every call of the C library that the history cycle makes (reading the old
// lines, rewriting the file) is made to fail in turn, each occurrence of it,
// with each of EIO, ENOSPC and EINTR. Whatever fails, the file holds either
// its old content byte for byte or the complete new one, a failure that
// leaves the old content is reported as an I/O error, an interrupted call is
// simply made again, and no temporary file is left behind.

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
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const StrayName = ".Historiazapasov.txt.tmp";

QByteArray Lines(const QByteArray& tag, int count) {
    QByteArray bytes;
    for (int n = 1; n <= count; ++n)
        bytes += tag + QByteArray::number(n) + " " + QByteArray::number(10 * n) + ":0 x\r\n";
    return bytes;
}

// The end of a match: the old lines read, the new one written on top of
// the first nine of them.
void HistoryCycle(const std::string& path, const std::string& newLine) {
    TTextFile file(path);
    file.Reset();
    std::vector<std::string> kept;
    while (!file.Eof() && kept.size() < 9)
        kept.push_back(file.ReadLn());
    file.Close();
    file.Rewrite();
    file.WriteLn(newLine);
    for (const std::string& line : kept)
        file.WriteLn(line);
    file.Close();
}

// What a child reports besides its exit status.
struct TReport {
    FaultInjection::TCounts Counts;
    bool Fired;
    // The error's text, and whether it said the new content is in place.
    char Text[1024];
    bool NotDurable;
};

// What the text of an error names as the operation that failed, for each
// call that can fail.
QStringList OperationsOf(const QString& call) {
    static const std::map<QString, QStringList> operations = {
        {"open", {"opening", "creating"}},
        {"read", {"reading"}},
        {"pread", {"reading"}},
        {"write", {"writing"}},
        {"pwrite", {"writing"}},
        {"fsync", {"syncing"}},
        {"fstat", {"reading the status"}},
        {"stat", {"reading the status"}},
        {"lstat", {"looking up"}},
        {"readlink", {"reading the link"}},
        {"rename", {"renaming"}},
        {"close", {"closing"}},
        {"ftruncate", {"cutting"}},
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
        QTest::newRow("in place, other's file in a sticky folder")
            << "other" << 0666 << "other" << 01777 << "" << 12;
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
        const auto setUp = [&]() -> std::string {
            folder = base.filePath(QString("run%1").arg(run++));
            if (!QDir(base.path()).mkdir(QFileInfo(folder).fileName()))
                return {};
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
            if (root) {
                const uid_t fileUid = fileOwner == "self" ? Nobody : 0;
                const uid_t folderUid = folderOwner == "self" ? Nobody : 0;
                const QStringList names = Entries(folder);
                for (const QString& name : names)
                    if (::lchown(Native(folder + "/" + name).c_str(), fileUid, fileUid) != 0)
                        return {};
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
        QCOMPARE(inPlace, extra == "hardlink" || folderMode == 0555 || fileOwner == "other");
        restoreFolder();

        int points = 0;
        QStringList calls;
        for (int call = 0; call < FaultInjection::CallCount; ++call) {
            if (counts[call] > 0)
                calls << QString("%1 %2").arg(FaultInjection::Name(call)).arg(counts[call]);
            for (int occurrence = 1; occurrence <= counts[call]; ++occurrence) {
                for (int error : {EIO, ENOSPC, EINTR}) {
                    const QString point = QString("%1 #%2 failing with %3")
                                              .arg(FaultInjection::Name(call))
                                              .arg(occurrence)
                                              .arg(std::strerror(error));
                    const std::string path = setUp();
                    QVERIFY2(!path.empty(), qPrintable(point + ": cannot set up"));
                    const TFile start = snapshot();
                    *Report = {};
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
                        // A failure to write is never called a read error.
                        QVERIFY2(code != 100 || text.contains("reading"),
                                 qPrintable(point + ": a read error from writing: " + text));
                    }
                    if (error == EINTR)
                        QVERIFY2(isNew && code == 0,
                                 qPrintable(point + ": an interrupted call is not made again"));
                    QStringList entries = start.Entries;
                    if (extra == "stray" && (code == 0 || !after.Entries.contains(StrayName)))
                        entries.removeOne(StrayName);
                    QVERIFY2(after.Entries == entries,
                             qPrintable(point + ": folder holds " + after.Entries.join(", ")));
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
    TReport* Report = nullptr;
    int Total = 0;
};

TARVELO_GUILESS_TEST_MAIN(TestTextFileFaults)
#include "tst_textfile_faults.moc"
