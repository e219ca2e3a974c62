/*
 * Runs TTextFile against real files in temporary folders and checks the lines read, the bytes
 * written, the numeric error codes and the entries left behind. A typical test fetches a row from
 * its "_data" function, puts a file in place, goes through Rewrite, WriteLn and Close or through
 * Reset, Eof and ReadLn, then compares the folder with its earlier state. Steps that need another
 * user, a resource limit or protection against blocking run in a child process, whose int result
 * carries the error code back. Tests that need root, or rights the process lacks, are skipped. The
 * state folder is set up once in initTestCase, before any test uses it.
 */
#include "childprocess.h"
#include "historyfiles.h"
#include "toolkit/sysutils.h"
#include "toolkit/textfile.h"
#include "visibleskip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Nine bytes: seven characters of text and a CR LF. Tests put it in place as the earlier content
// and compare against it to show that a failed or abandoned write changed nothing.
const QByteArray OldHistory = "1 2:0 2\r\n";

// The code of the EInOutError thrown by op, 0 when it throws nothing.
int ErrorCodeOf(const std::function<void()>& op) {
    // Exceptions of other types pass through to the caller. Since 0 means that nothing was thrown,
    // the tables of the tests use 0 as the expected code of an operation that succeeds.
    try {
        op();
    } catch (const EInOutError& e) {
        return e.ErrorCode;
    }
    return 0;
}

// Close is part of the write: the new content appears under the path when Close succeeds. If
// WriteLn or Close throws, the exception leaves through the destructor of the local file, and
// callers then check that the old content is still there.
void RewriteWith(const std::string& path, const QByteArrayList& lines) {
    TTextFile file(path);
    file.Rewrite();
    for (const QByteArray& line : lines)
        file.WriteLn(std::string_view(line.constData(), static_cast<std::size_t>(line.size())));
    file.Close();
}

// Eof has to be asked before each ReadLn, because ReadLn past the end returns an empty string
// instead of throwing, which looks just like a blank line. A file with no bytes gives an empty
// list, while one lone LF gives a list with one empty line.
QByteArrayList ReadAllLines(const std::string& path) {
    TTextFile file(path);
    file.Reset();
    QByteArrayList lines;
    while (!file.Eof())
        lines << QByteArray::fromStdString(file.ReadLn());
    file.Close();
    return lines;
}

// Sets the umask for the length of a scope. The umask belongs to the whole process, so the
// destructor puts back the value that umask returned; otherwise files made by later tests would
// get other permissions.
struct TUmask {
    explicit TUmask(mode_t mask) : Old(::umask(mask)) {}
    ~TUmask() { ::umask(Old); }
    mode_t Old;
};

// The sticky folder below which each user running a part of a test has
// their XDG_STATE_HOME.
QString StateBase;

// Runs the body as the ordinary user of RunUnprivileged, with a state folder
// of that user's.
int AsPlayer(const std::function<int()>& body) {
    // The state folder is set inside the callback, so the setting is made by the process that runs
    // the body. StateBase must have been filled by initTestCase before this is called. The body's
    // int is handed back as the result, which is how callers receive an error code.
    return RunUnprivileged([&] {
        UseStateHome(StateBase);
        return body();
    });
}

// Gives the text stored in the link itself, without following it. readlink adds no closing NUL, so
// the length it returns is what bounds the bytes. On failure a readable marker comes back, so a
// comparison with the expected target fails and shows the reason.
QByteArray LinkValue(const QString& path) {
    char value[4096];
    const ssize_t n = ::readlink(Native(path).c_str(), value, sizeof value);
    return n < 0 ? QByteArray("<not a link>") : QByteArray(value, n);
}

// stat follows links, so for a link this is the mode of its target. The mask keeps the permission
// bits along with set-user-ID, set-group-ID and sticky, and drops the file type. 0 is returned
// when stat fails.
mode_t ModeOf(const QString& path) {
    struct stat st;
    return ::stat(Native(path).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

// Qt Test runs the private slots as tests. A slot named like a test with "_data" added fills that
// test's table, and the test then runs once for each row. initTestCase runs once before them.
// Column names in the tables must match the variable names given to QFETCH.
class TestTextFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void read_data();
    void read();
    void readAcrossChunks_data();
    void readAcrossChunks();
    void overlongLines_data();
    void overlongLines();
    void hugeFileIsReadOnlyAtItsStart();
    void readErrorIsReported();

    void write_data();
    void write();
    void rewriteKeepsPermissions_data();
    void rewriteKeepsPermissions();
    void newFileFollowsUmask_data();
    void newFileFollowsUmask();
    void rewriteKeepsOwner();
    void rewriteThroughSymlink_data();
    void rewriteThroughSymlink();
    void othersFoldersFollowNoLink_data();
    void othersFoldersFollowNoLink();
    void journalPutBackOnlyAfterTheChecks_data();
    void journalPutBackOnlyAfterTheChecks();
    void missingFileIsCreatedOnClose();
    void abandonedWriterChangesNothing_data();
    void abandonedWriterChangesNothing();
    void moveKeepsTheOpenFile();
    void reopeningClosesFirst();

    void openErrors_data();
    void openErrors();
    void nonRegularFilesFailAtOnce_data();
    void nonRegularFilesFailAtOnce();
    void wrongState_data();
    void wrongState();
    void tooManyOpenFiles();
    void unwritableTarget_data();
    void unwritableTarget();
    void rewriteKeepsTheFile_data();
    void rewriteKeepsTheFile();
    void strayTemporaryFileIsLeftAlone_data();
    void strayTemporaryFileIsLeftAlone();
    void killsLeaveAtMostOneStrayEach();
    void nameTooLongForATemporaryFile_data();
    void nameTooLongForATemporaryFile();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void fullDisk_data();
    void fullDisk();

private:
    // Deletes its folder when the test object is destroyed, so the path copied into StateBase
    // stays valid while the tests run.
    QTemporaryDir States;
};

void TestTextFile::initTestCase() {
    // QVERIFY and QCOMPARE return from the function at the first failure, so the steps below rely
    // on the folder existing.
    QVERIFY(States.isValid());
    // A temporary folder is made with mode 0700, which would shut out the ordinary user that
    // AsPlayer switches to. 01777 lets any user create entries there, while the sticky bit keeps
    // users from removing each other's.
    QCOMPARE(::chmod(Native(States.path()).c_str(), 01777), 0);
    StateBase = States.path();
    UseStateHome(StateBase);
}

// Expected lines for raw bytes. CR LF, a lone LF and a lone CR each end a line; text after the
// last terminator is a line too, but a terminator at the very end does not start another one.
void TestTextFile::read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("lines");

    QTest::newRow("empty file") << QByteArray() << QByteArrayList{};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArrayList{"a", "b"};
    QTest::newRow("LF") << QByteArray("a\nb\n") << QByteArrayList{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << QByteArrayList{"a", "b"};
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\r\n") << QByteArrayList{"a", "b", "c", "d"};
    QTest::newRow("last line unterminated")
        << QByteArray("a\r\nlast") << QByteArrayList{"a", "last"};
    // One terminator makes one empty line, not two: the line before it is empty, and nothing
    // follows it.
    QTest::newRow("only LF") << QByteArray("\n") << QByteArrayList{""};
    QTest::newRow("only CR LF") << QByteArray("\r\n") << QByteArrayList{""};
    QTest::newRow("only CR") << QByteArray("\r") << QByteArrayList{""};
    QTest::newRow("CR CR") << QByteArray("\r\r") << QByteArrayList{"", ""};
    // A CR takes in at most the one LF right after it. Here CR LF ends the first empty line and
    // the remaining LF ends a second.
    QTest::newRow("CR LF LF") << QByteArray("\r\n\n") << QByteArrayList{"", ""};
    // The pair joins only in the order CR, LF. Turned round, the LF ends one line and the CR ends
    // another.
    QTest::newRow("LF CR is two ends") << QByteArray("\n\r") << QByteArrayList{"", ""};
    // The first CR is followed by a CR, so it ends a line alone; the second CR joins with the LF.
    // Three bytes give two empty lines.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << QByteArrayList{"", ""};
    QTest::newRow("blank lines inside")
        << QByteArray("a\n\n\r\nb") << QByteArrayList{"a", "", "", "b"};
    // The explicit length of 6 counts a, NUL, b, CR, LF, NUL. Without it the QByteArray would stop
    // at the first NUL. The final NUL has no terminator and is still a line of one byte.
    QTest::newRow("NUL bytes") << QByteArray("a\0b\r\n\0", 6)
                               << QByteArrayList{QByteArray("a\0b", 3), QByteArray("\0", 1)};
    QTest::newRow("invalid UTF-8")
        << QByteArray("\xC3\x28\r\n\xFF\xFE") << QByteArrayList{"\xC3\x28", "\xFF\xFE"};
    // The literals are split before the digits because a hex escape takes in every hex digit that
    // follows: "\x8D1" would be read as one escape and not as the byte 8D and the letter 1.
    QTest::newRow("UTF-8") << QByteArray("Hr\xC3\xA1\xC4\x8D"
                                         "1 3:1 Hr\xC3\xA1\xC4\x8D"
                                         "2\r\n")
                           << QByteArrayList{"Hr\xC3\xA1\xC4\x8D"
                                             "1 3:1 Hr\xC3\xA1\xC4\x8D"
                                             "2"};
    QTest::newRow("blanks kept") << QByteArray("  a \t\r\n") << QByteArrayList{"  a \t"};
    // Byte 1A ended a text file under DOS. Here it is kept as content, both inside a line and as
    // the whole last line.
    QTest::newRow("Ctrl-Z is data")
        << QByteArray("a\x1A\r\n\x1A") << QByteArrayList{"a\x1A", "\x1A"};
}

void TestTextFile::read() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, bytes));

    // The first pass asks Eof before every line. The second pass below calls ReadLn without it, so
    // ReadLn has to fetch data by itself.
    QCOMPARE(ReadAllLines(Native(path)), lines);

    // Without asking Eof in between, and past the end.
    TTextFile file(Native(path));
    file.Reset();
    QByteArrayList got;
    for (qsizetype i = 0; i < lines.size(); ++i)
        got << QByteArray::fromStdString(file.ReadLn());
    QCOMPARE(got, lines);
    // Eof must become true once the last line is taken, also for an unterminated one. A further
    // ReadLn gives an empty string without throwing, and does not disturb the end state.
    QVERIFY(file.Eof());
    QCOMPARE(file.ReadLn(), std::string());
    QVERIFY(file.Eof());
    file.Close();

    // Two complete reads have left the bytes on disk as they were.
    QCOMPARE(Bytes(path), bytes);
}

void TestTextFile::readAcrossChunks_data() {
    // The first terminator starts at the given offset: at the ends of the
    // reader's 64 KiB chunks, and where a line is longest.
    QTest::addColumn<int>("offset");
    // Doubles as the row's name, so the control characters are spelled out as CR and LF there; the
    // column itself holds the raw bytes.
    QTest::addColumn<QByteArray>("terminator");

    // 65536 is 64 KiB. At offset 65535 a CR LF is split: the CR is the last byte of the first
    // chunk and the LF the first byte of the second, so a reader that forgot the CR would report
    // an extra empty line. Offset 131071 does the same at the second boundary.
    for (int offset : {4095, 4096, 8191, 65535, 65536, 65537, 131071, 131072}) {
        for (const char* terminator : {"\r\n", "\n", "\r"}) {
            const QByteArray shown = QByteArray(terminator).replace('\r', "CR").replace('\n', "LF");
            QTest::addRow("%d %s", offset, shown.constData()) << offset << QByteArray(terminator);
        }
    }
}

void TestTextFile::readAcrossChunks() {
    QFETCH(int, offset);
    QFETCH(QByteArray, terminator);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    // Lines of 99 bytes and one LF lead up to a line of the longest length
    // kept whole, or shorter, that ends at the offset.
    const int length = std::min<int>(offset, TTextFile::MaxLineLength);
    QByteArrayList lines;
    QByteArray bytes;
    // Fills the gap before the long line exactly. With 150 bytes to fill, the first round adds 99
    // + 1 and leaves 50; the second adds min(99, 49) = 49 and its LF, which leaves 0. The 1
    // subtracted is the room for that LF. When length equals offset the loop does not run.
    while (bytes.size() + length < offset) {
        const QByteArray line(std::min<qsizetype>(99, offset - length - bytes.size() - 1), 'p');
        lines << line;
        bytes += line + "\n";
    }
    const QByteArray first(length, 'x');
    const QByteArray last(length, 'y');
    bytes += first;
    // Guards the arithmetic above: the terminator under test has to start at this very byte, or
    // the row would no longer test the boundary it names.
    QCOMPARE(bytes.size(), offset);
    // Two terminators in a row give an empty line after the long one, so a CR LF counted twice or
    // a terminator lost at the boundary shifts the list. The last line is long as well and has no
    // terminator.
    bytes += terminator + terminator + "second" + terminator + last;
    QVERIFY(Put(path, bytes));

    QCOMPARE(ReadAllLines(Native(path)), lines + QByteArrayList({first, "", "second", last}));
}

void TestTextFile::overlongLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArrayList>("lines");

    // The limit counts the bytes of a line without its terminator. Bytes beyond it are dropped up
    // to the next line end, and reading goes on with the following line.
    const int most = TTextFile::MaxLineLength;
    const QByteArray full(most, 'a');
    QTest::newRow("longest line kept") << full + "\r\nb" << QByteArrayList{full, "b"};
    QTest::newRow("one byte more") << full + "x\r\nb" << QByteArrayList{full, "b"};
    QTest::newRow("much longer, LF") << full + QByteArray(300000, 'x') + "\nb\n"
                                     << QByteArrayList{full, "b"};
    // After the cut the reader must skip "x" and exactly one CR LF. The second CR LF is a blank
    // line of its own, so the result has three entries.
    QTest::newRow("cut just before a CR LF")
        << full + "x\r\n\r\nc" << QByteArrayList{full, "", "c"};
    // With no terminator to skip to, the rest of the file belongs to the cut line, and no further
    // line comes after it.
    QTest::newRow("no line end at all") << full + QByteArray(200000, 'x') << QByteArrayList{full};
    // A two-byte letter across the cut is dropped whole; a complete one at
    // the end stays.
    QTest::newRow("letter across the cut") << QByteArray(most - 1, 'a') + "\xC3\xA1zz\nb"
                                           << QByteArrayList{QByteArray(most - 1, 'a'), "b"};
    // The limit falls after F0 9F, the first half of the letter. Those two bytes go as well, so
    // the line ends up two bytes shorter than the limit.
    QTest::newRow("four-byte letter across the cut")
        << QByteArray(most - 2, 'a') + "\xF0\x9F\x98\x80z\nb"
        << QByteArrayList{QByteArray(most - 2, 'a'), "b"};
    // Here the letter's second byte is exactly the last one allowed, so the letter is complete and
    // the line keeps its full length. Only the z is dropped.
    QTest::newRow("letter ends at the cut")
        << QByteArray(most - 2, 'a') + "\xC3\xA1z\nb"
        << QByteArrayList{QByteArray(most - 2, 'a') + "\xC3\xA1", "b"};
    // 80 is a continuation byte with no lead byte before it, so it is not the start of a cut
    // letter. The first 80 lies within the limit and stays, the second lies beyond it and goes.
    QTest::newRow("invalid bytes at the cut stay")
        << QByteArray(most - 1, 'a') + "\x80\x80\nb"
        << QByteArrayList{QByteArray(most - 1, 'a') + "\x80", "b"};
}

void TestTextFile::overlongLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, bytes));

    QCOMPARE(ReadAllLines(Native(path)), lines);

    // The history cycle keeps the cut lines and only them.
    TTextFile file(Native(path));
    // Reads at most nine lines and writes them back, as a cycle that keeps a bounded history
    // would. The rows hold at most three lines, so everything read is kept.
    file.Reset();
    QByteArrayList kept;
    while (!file.Eof() && kept.size() < 9)
        kept << QByteArray::fromStdString(file.ReadLn());
    file.Close();
    RewriteWith(Native(path), kept);
    // The written file has the shortened lines, each ended by CR LF whatever ended it before, and
    // nothing of the dropped bytes.
    QCOMPARE(Bytes(path), lines.join("\r\n") + "\r\n");
}

// However large the file, only its first MaxReadBytes are read: a sparse file
// of 64 GiB of NUL bytes is one line, cut, and then the end.
void TestTextFile::hugeFileIsReadOnlyAtItsStart() {
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, "first\n"));
    // truncate lengthens the file without storing data, so the gap reads as NUL bytes and takes
    // almost no disk space. The off_t matters, because shifting a plain int 64 by 30 bits would
    // overflow.
    QVERIFY(::truncate(Native(path).c_str(), off_t{64} << 30) == 0);
    QCOMPARE(ReadAllLines(Native(path)),
             (QByteArrayList{"first", QByteArray(TTextFile::MaxLineLength, '\0')}));

    // Short lines past the limit are not there either.
    QByteArray many;
    // Each line is 16 characters and an LF, 17 bytes. The loop stops once the text has at least
    // MaxReadBytes bytes, and it is written twice so that plenty lies beyond the limit.
    while (many.size() < qsizetype(TTextFile::MaxReadBytes))
        many += "0123456789abcdef\n";
    QVERIFY(Put(path, many + many));
    const QByteArrayList lines = ReadAllLines(Native(path));
    // Whole lines within the limit, and one more for the piece at its end. With a limit of 100
    // bytes that would be 100 / 17 = 5 whole lines of 85 bytes together and a sixth of 15 bytes.
    // The sum relies on the limit not being a multiple of 17.
    QCOMPARE(lines.size(), qsizetype(TTextFile::MaxReadBytes / 17 + 1));
    // Takes the expected piece from the source text: with the same limit of 100 and six lines it
    // starts at 6 * 17 - 17 = 85 and is 100 % 17 = 15 bytes long.
    QCOMPARE(lines.last(), many.mid(lines.size() * 17 - 17, TTextFile::MaxReadBytes % 17));
}

void TestTextFile::readErrorIsReported() {
    // Reading this file from offset 0 fails with EIO: nothing is mapped there.
    TTextFile file("/proc/self/mem");
    // The open has to succeed for the test to mean anything, so a system that refuses it is
    // skipped and not counted as a failure.
    if (ErrorCodeOf([&] { file.Reset(); }) != 0)
        TARVELO_SKIP("/proc/self/mem cannot be opened here");
    // Eof has to read ahead to know whether data is left, so it is the call that meets the failing
    // read. It must report code 100 and not answer that the file has ended.
    QCOMPARE(ErrorCodeOf([&] { file.Eof(); }), 100);
    file.Close();
}

void TestTextFile::write_data() {
    QTest::addColumn<QByteArray>("old");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("bytes");

    // A Rewrite followed directly by Close is a valid write of no lines: it empties the file and
    // does not leave the old content.
    QTest::newRow("no lines") << OldHistory << QByteArrayList{} << QByteArray();
    QTest::newRow("one line") << OldHistory << QByteArrayList{"A 1:2 B"}
                              << QByteArray("A 1:2 B\r\n");
    QTest::newRow("empty lines") << OldHistory << QByteArrayList{"", ""} << QByteArray("\r\n\r\n");
    // The expected bytes contain a NUL, so their length is given: 3 + 2 for the first line, 3 + 2
    // for the second and 6 + 2 for the third make 18.
    QTest::newRow("bytes kept") << OldHistory
                                << QByteArrayList{QByteArray("a\0b", 3), "\xFF\xC3\x28",
                                                  "Hr\xC3\xA1\xC4\x8D"}
                                << QByteArray("a\0b\r\n\xFF\xC3\x28\r\nHr\xC3\xA1\xC4\x8D\r\n", 18);
    QTest::newRow("old content longer")
        << OldHistory.repeated(1000) << QByteArrayList{"x"} << QByteArray("x\r\n");
    QTest::newRow("old file empty") << QByteArray() << QByteArrayList{"x"} << QByteArray("x\r\n");

    QByteArrayList many;
    // 5000 lines of 100 characters and CR LF come to 510000 bytes. Each line carries its number,
    // so lost, doubled or swapped output would show in the comparison.
    for (int i = 0; i < 5000; ++i)
        many << QByteArray::number(i).rightJustified(100, '.');
    QTest::newRow("several buffers") << OldHistory << many << many.join("\r\n") + "\r\n";
}

void TestTextFile::write() {
    QFETCH(QByteArray, old);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, old));

    RewriteWith(Native(path), lines);

    QCOMPARE(Bytes(path), bytes);
    // The history must be the sole entry, so no temporary file remains after a successful Close.
    QCOMPARE(Entries(dir.path()), QStringList{HistoryName});
    QCOMPARE(ReadAllLines(Native(path)), lines);
}

void TestTextFile::rewriteKeepsPermissions_data() {
    QTest::addColumn<int>("mode");

    // Modes such as 0664 and 0620 have bits that a umask of 022 would clear. A replacement file
    // created under the umask alone would therefore differ, and the old mode has to be given to it
    // explicitly.
    for (int mode : {0640, 0600, 0644, 0664, 0604, 0755, 0620})
        QTest::addRow("%04o", mode) << mode;
}

void TestTextFile::rewriteKeepsPermissions() {
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, OldHistory));
    // chmod is not affected by the umask, so the file really has the row's mode before the
    // rewrite.
    QCOMPARE(::chmod(Native(path).c_str(), static_cast<mode_t>(mode)), 0);

    RewriteWith(Native(path), {"A 1:2 B"});

    QCOMPARE(ModeOf(path), static_cast<mode_t>(mode));
    QCOMPARE(Bytes(path), QByteArray("A 1:2 B\r\n"));
}

void TestTextFile::newFileFollowsUmask_data() {
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("mode");

    // A new file gets 0666 less the bits of the umask: 022 gives 0644, 002 gives 0664 and 077
    // gives 0600.
    QTest::newRow("022") << 022 << 0644;
    QTest::newRow("002") << 002 << 0664;
    QTest::newRow("077") << 077 << 0600;
}

void TestTextFile::newFileFollowsUmask() {
    QFETCH(int, umask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    {
        // The inner block ends the changed umask before the comparison, which could otherwise
        // leave the function with it still in force only until the scope unwinds.
        TUmask mask(static_cast<mode_t>(umask));
        RewriteWith(Native(path), {"A 1:2 B"});
    }
    QCOMPARE(ModeOf(path), static_cast<mode_t>(mode));
}

void TestTextFile::rewriteKeepsOwner() {
    if (::geteuid() != 0)
        TARVELO_SKIP("giving a file to another owner needs root");
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, OldHistory));
    // The file belongs to another user while the test writes as root. A file made by root would
    // belong to root, so a rewrite that replaces the file has to hand over owner and group too.
    QCOMPARE(::chown(Native(path).c_str(), Nobody, Nobody), 0);
    QCOMPARE(::chmod(Native(path).c_str(), 0640), 0);

    RewriteWith(Native(path), {"A 1:2 B"});

    struct stat st;
    QCOMPARE(::stat(Native(path).c_str(), &st), 0);
    QCOMPARE(st.st_uid, Nobody);
    QCOMPARE(st.st_gid, static_cast<gid_t>(Nobody));
    QCOMPARE(st.st_mode & 07777, static_cast<mode_t>(0640));
}

void TestTextFile::rewriteThroughSymlink_data() {
    // Links are made in order as "name -> value"; "@" in a value stands for
    // the test folder. Rewrite opens the first link.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("targetExists");

    QTest::newRow("relative, same folder")
        << QStringList{"b/link -> Historiazapasov.txt"} << "b/Historiazapasov.txt" << true;
    QTest::newRow("relative, other folder")
        << QStringList{"a/link -> ../b/Historiazapasov.txt"} << "b/Historiazapasov.txt" << true;
    QTest::newRow("absolute") << QStringList{"a/link -> @/b/Historiazapasov.txt"}
                              << "b/Historiazapasov.txt" << true;
    QTest::newRow("chain") << QStringList{"a/link -> link2", "a/link2 -> ../b/Historiazapasov.txt"}
                           << "b/Historiazapasov.txt" << true;
    // The link points to a file that does not exist. Rewrite must create that file in folder b,
    // and must not put an ordinary file in the link's place.
    QTest::newRow("dangling") << QStringList{"a/link -> ../b/Historiazapasov.txt"}
                              << "b/Historiazapasov.txt" << false;
}

void TestTextFile::rewriteThroughSymlink() {
    QFETCH(QStringList, links);
    QFETCH(QString, target);
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("a"));
    QVERIFY(QDir(dir.path()).mkpath("b"));
    if (targetExists)
        QVERIFY(Put(dir.filePath(target), OldHistory));
    QStringList names;
    QStringList values;
    for (const QString& link : links) {
        // Splits "a/link -> @/b/x" into the name "a/link" and a value that starts with the path of
        // the temporary folder. symlink does not check its target, so a chain can name link2
        // before it is made.
        names << link.section(" -> ", 0, 0);
        values << link.section(" -> ", 1).replace('@', dir.path());
        QCOMPARE(
            ::symlink(Native(values.last()).c_str(), Native(dir.filePath(names.last())).c_str()),
            0);
    }
    const QStringList aBefore = Entries(dir.filePath("a"));
    // What folder b must hold afterwards. In the dangling row b is empty at this point and the
    // write adds the target, so its name is appended to the expected list.
    QStringList bBefore = Entries(dir.filePath("b"));
    if (!targetExists)
        bBefore << QFileInfo(target).fileName();

    RewriteWith(Native(dir.filePath(names.first())), {"A 1:2 B"});

    // The links must hold the same text as before: the write goes to the file at the end of the
    // chain, and replaces none of the links on the way.
    for (qsizetype i = 0; i < names.size(); ++i)
        QCOMPARE(LinkValue(dir.filePath(names[i])), QFile::encodeName(values[i]));
    QVERIFY(!QFileInfo(dir.filePath(target)).isSymLink());
    QCOMPARE(Bytes(dir.filePath(target)), QByteArray("A 1:2 B\r\n"));
    QCOMPARE(Entries(dir.filePath("a")), aBefore);
    QCOMPARE(Entries(dir.filePath("b")), bBefore);
}

// The rows cover the ways someone else could change a folder: by owning it, by mode 01777, or by
// group write permission in 0775. The sticky bit alone does not make a folder acceptable.
void TestTextFile::othersFoldersFollowNoLink_data() {
    // The folder's owner ("other" is a second user) and mode, and how the
    // history's name was planted there: a symbolic or a hard link to a file
    // of the player's outside the folder.
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("planted");
    QTest::newRow("another user's folder, symbolic link") << "other" << 0755 << "symbolic";
    QTest::newRow("another user's folder, hard link") << "other" << 0755 << "hard";
    QTest::newRow("sticky folder anyone may write in") << "self" << 01777 << "symbolic";
    QTest::newRow("folder the group may write in") << "self" << 0775 << "symbolic";
    QTest::newRow("folder the group may write in, hard link") << "self" << 0775 << "hard";
}

// A folder that someone else can change is no place to follow a link: the
// history's name there is not followed to the player's files, for reading
// or for writing, and every file outside the folder stays as it was.
void TestTextFile::othersFoldersFollowNoLink() {
    QFETCH(QString, owner);
    QFETCH(int, mode);
    QFETCH(QString, planted);
    if (owner == "other" && ::geteuid() != 0)
        TARVELO_SKIP("a folder of a second user needs root to set up");
    QTemporaryDir dir;
    const QString notes = dir.filePath("notes.txt");
    const QByteArray content = "the player's own notes\nline 2\n";
    QVERIFY(Put(notes, content));
    const QString shared = dir.filePath("shared");
    QVERIFY(QDir(dir.path()).mkdir("shared"));
    const QString path = shared + "/" + HistoryName;
    // A symbolic link is recognised by its type. A hard link looks like an ordinary file and gives
    // itself away only by its count of names, hence the two different texts expected below.
    if (planted == "symbolic")
        QCOMPARE(::symlink(Native(notes).c_str(), Native(path).c_str()), 0);
    else
        QCOMPARE(::link(Native(notes).c_str(), Native(path).c_str()), 0);
    if (owner == "other") {
        // lchown acts on the link and not on its target. The folder changes hands after the entry
        // has been made in it.
        QCOMPARE(::lchown(Native(path).c_str(), Nobody, Nobody), 0);
        QCOMPARE(::chown(Native(shared).c_str(), Nobody, Nobody), 0);
    }
    QCOMPARE(::chmod(Native(shared).c_str(), static_cast<mode_t>(mode)), 0);
    const QString expected = planted == "symbolic" ? " is a link" : " has other names";

    // Reading is tried first and writing second, on the same planted name. Both must be refused,
    // so the second round also shows that the first changed nothing.
    for (const bool writing : {false, true}) {
        // Starts empty in each round. If no exception comes, it stays empty and the check of the
        // text below fails, so an operation that is let through cannot pass unnoticed.
        QString text;
        try {
            if (writing)
                RewriteWith(Native(path), {"A 1:2 B"});
            else
                ReadAllLines(Native(path));
        } catch (const EInOutError& e) {
            QCOMPARE(e.ErrorCode, 5);
            text = e.what();
        }
        QVERIFY2(text.contains(expected) && text.contains("in a folder that others can change"),
                 qPrintable(text));
    }
    QCOMPARE(Bytes(notes), content);
    if (planted == "symbolic")
        QCOMPARE(LinkValue(path), QFile::encodeName(notes));
    // No temporary file and no journal may have been left in the shared folder by the refused
    // write.
    QCOMPARE(Entries(shared), QStringList{HistoryName});
}

namespace {

// A complete journal, as the game writes one, holding `old`.
QByteArray JournalOf(const QByteArray& old) {
    // A 64-bit FNV-1a hash over the content: each byte is XORed in first, then the value is
    // multiplied, wrapping at 64 bits. The cast to unsigned char matters, since a negative char
    // would be sign-extended and change the upper bits too.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : old) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // The parts are a heading with the length in bytes, the content itself, and the hash as 16 hex
    // digits with leading zeros. For the 18 bytes planted below the heading is "tarvelo journal
    // 18". Length and hash have to match the content for the journal to count as complete.
    return "tarvelo journal " + QByteArray::number(old.size()) + "\n" + old +
           QByteArray::number(static_cast<qulonglong>(hash), 16).rightJustified(16, '0') + "\n";
}

} // namespace

void TestTextFile::journalPutBackOnlyAfterTheChecks_data() {
    // Where the journal lies ("beside" the history, or in the "state"
    // folder), whose it is, what the history's name is in a sticky folder
    // anyone may write in ("file", a "hard link" or a "symbolic link" to a
    // file of the player's outside it, as another user could plant them),
    // the state folder's mode, and whether the journal is put back.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("stateMode");
    QTest::addColumn<bool>("putBack");
    // Text expected in the exception. When it is empty the read must succeed, even if the journal
    // is ignored.
    QTest::addColumn<QString>("refusal");

    QTest::newRow("the player's journal beside the file") << "beside"
                                                          << "self"
                                                          << "file" << 0700 << true << "";
    QTest::newRow("the player's journal in the state folder") << "state"
                                                              << "self"
                                                              << "file" << 0700 << true << "";
    // A journal that fails its own checks is no error for the reader: it is passed over, and the
    // history is read as it stands.
    QTest::newRow("another user's journal beside the file") << "beside"
                                                            << "other"
                                                            << "file" << 0700 << false << "";
    QTest::newRow("a journal in a state folder others may write in")
        << "state"
        << "self"
        << "file" << 0777 << false << "";
    // Here the history's name itself is refused, before the journal is used, even though the
    // journal is the player's own.
    QTest::newRow("the player's journal beside a hard link")
        << "beside"
        << "self"
        << "hard link" << 0700 << false << " has other names";
    QTest::newRow("the player's journal in the state folder, a hard link")
        << "state"
        << "self"
        << "hard link" << 0700 << false << " has other names";
    QTest::newRow("the player's journal beside a symbolic link")
        << "beside"
        << "self"
        << "symbolic link" << 0700 << false << " is a link";
}

// A journal is put back only into a file that has passed the checks of the
// history itself, from a journal of the player's own in a place only the
// player can change: no file outside the folder is touched, whatever is
// planted there.
void TestTextFile::journalPutBackOnlyAfterTheChecks() {
    QFETCH(QString, where);
    QFETCH(QString, owner);
    QFETCH(QString, history);
    QFETCH(int, stateMode);
    QFETCH(bool, putBack);
    QFETCH(QString, refusal);
    if (::geteuid() != 0)
        TARVELO_SKIP("a journal of a second user and a sticky folder need root to set up");
    QTemporaryDir dir;
    QCOMPARE(::chmod(Native(dir.path()).c_str(), 0755), 0);
    const QString shared = dir.filePath("shared");
    QVERIFY(QDir(dir.path()).mkdir("shared"));
    // Anyone may create entries in this folder, which is what makes planted links and journals
    // possible. The sticky bit still keeps users from removing or renaming what belongs to others.
    QCOMPARE(::chmod(Native(shared).c_str(), 01777), 0);
    const QString path = shared + "/" + HistoryName;
    const QString notes = dir.filePath("notes.txt");
    const QByteArray content = QByteArray("the player's own notes, line 1\n").repeated(6);
    QVERIFY(Put(notes, content));
    if (history == "file")
        QVERIFY(Put(path, OldHistory));
    else if (history == "hard link")
        QCOMPARE(::link(Native(notes).c_str(), Native(path).c_str()), 0);
    else
        QCOMPARE(::symlink(Native(notes).c_str(), Native(path).c_str()), 0);
    struct stat st;
    // The journal in the state folder is named after the device and inode of the history, so the
    // history must exist first. stat follows a symbolic link and then gives the numbers of the
    // notes file.
    QCOMPARE(::stat(Native(path).c_str(), &st), 0);

    const QByteArray planted = "planted 9:0 text\r\n";
    const QString state = StateBase + "/journals";
    QVERIFY(QDir().mkpath(state + "/tarvelo"));
    // Beside the history the name is a dot, the history's name and ".journal". In the state folder
    // it is made of numbers: device 42 and inode 1234 give "42-1234.journal" below "tarvelo".
    const QString journal = where == "beside" ? shared + "/." + HistoryName + ".journal"
                                              : state + "/tarvelo/" + QString::number(st.st_dev) +
                                                    "-" + QString::number(st.st_ino) + ".journal";
    QVERIFY(Put(journal, JournalOf(planted)));
    // The test runs as root, so uid 0 is the player here and the other user is Nobody.
    const uid_t uid = owner == "self" ? 0 : Nobody;
    QCOMPARE(::chown(Native(journal).c_str(), uid, uid), 0);
    // The rows share this folder, so its mode is set anew each time and a 0777 from one row does
    // not carry over to the next. It is set after the journal has been placed.
    QCOMPARE(::chmod(Native(state + "/tarvelo").c_str(), static_cast<mode_t>(stateMode)), 0);
    QCOMPARE(::chmod(Native(state).c_str(), 0700), 0);
    const QByteArray historyBefore = Bytes(path);

    ::setenv("XDG_STATE_HOME", Native(state).c_str(), 1);
    QString text;
    QByteArrayList lines;
    try {
        lines = ReadAllLines(Native(path));
    } catch (const EInOutError& e) {
        text = e.what();
    }
    // The usual state folder is restored before the first check, because a failed check returns at
    // once and would leave later tests with this one's folder.
    UseStateHome(StateBase);

    // Holds for every row: the file outside the shared folder is the one a planted link would lead
    // to, and a journal put back through that link would overwrite it.
    QCOMPARE(Bytes(notes), content);
    // A refused history ends the test here. The journal must still exist, as it has neither been
    // put back nor thrown away.
    if (!refusal.isEmpty()) {
        QVERIFY2(text.contains(refusal), qPrintable(text));
        QVERIFY(QFile::exists(journal));
        return;
    }
    // From here on no exception is allowed. The journal either becomes the content of the history
    // and is removed, or it stays where it is and the history keeps its old bytes.
    QCOMPARE(text, QString());
    QCOMPARE(lines, putBack ? QByteArrayList{"planted 9:0 text"} : QByteArrayList{"1 2:0 2"});
    QCOMPARE(Bytes(path), putBack ? planted : historyBefore);
    QCOMPARE(QFile::exists(journal), !putBack);
}

void TestTextFile::missingFileIsCreatedOnClose() {
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    TTextFile file(Native(path));
    file.Rewrite();
    file.WriteLn("A 1:2 B");
    // Until Close the file must not exist under its final name, so nobody can see a half-written
    // history.
    QVERIFY(!QFile::exists(path));
    file.Close();
    QCOMPARE(Bytes(path), QByteArray("A 1:2 B\r\n"));
    QCOMPARE(Entries(dir.path()), QStringList{HistoryName});
}

void TestTextFile::abandonedWriterChangesNothing_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("lines");

    QTest::newRow("existing, nothing written") << true << 0;
    QTest::newRow("existing, lines written") << true << 3;
    // 20000 lines of 7 characters and CR LF are 180000 bytes, so data has gone beyond memory by
    // the time the writer is dropped.
    QTest::newRow("existing, buffers written") << true << 20000;
    QTest::newRow("missing, lines written") << false << 3;
}

void TestTextFile::abandonedWriterChangesNothing() {
    QFETCH(bool, exists);
    QFETCH(int, lines);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    if (exists)
        QVERIFY(Put(path, OldHistory));
    const QStringList before = Entries(dir.path());
    {
        // The block ends without Close, so the destructor has to discard the write: the listing
        // and the old content must be the same as before, with no temporary file left.
        TTextFile file(Native(path));
        file.Rewrite();
        for (int i = 0; i < lines; ++i)
            file.WriteLn("A 1:2 B");
    }
    QCOMPARE(Entries(dir.path()), before);
    if (exists)
        QCOMPARE(Bytes(path), OldHistory);
}

void TestTextFile::moveKeepsTheOpenFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, OldHistory));
    // Constructing the object opens nothing, so an empty name is harmless here and serves as a
    // target for the move assignment.
    TTextFile moved("");
    {
        TTextFile file(Native(path));
        file.Rewrite();
        file.WriteLn("A 1:2 B");
        // The source is destroyed at the end of this block while the write is still pending. Its
        // destructor must no longer own the write, or it would discard the line already written.
        moved = std::move(file);
    }
    QCOMPARE(Bytes(path), OldHistory);
    QVERIFY(moved.IsOpen());
    moved.WriteLn("C 3:4 D");
    TTextFile last(std::move(moved));
    // The object moved from must report itself closed. Both lines then arrive through the last
    // owner, which shows that the buffer moved along with the open file.
    QVERIFY(!moved.IsOpen());
    last.Close();
    QCOMPARE(Bytes(path), QByteArray("A 1:2 B\r\nC 3:4 D\r\n"));
    QCOMPARE(Entries(dir.path()), QStringList{HistoryName});
}

void TestTextFile::reopeningClosesFirst() {
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, OldHistory));
    TTextFile file(Native(path));
    file.Rewrite();
    file.WriteLn("A 1:2 B");
    // Reset on an open writer completes the write as Close would, so the line just written is what
    // it reads back.
    file.Reset();
    QCOMPARE(file.ReadLn(), std::string("A 1:2 B"));
    file.Rewrite();
    file.WriteLn("C 3:4 D");
    // The second Rewrite first finishes the pending one, which puts the C line in the file, and
    // then starts empty. The Close that follows writes no lines, hence the empty file at the end.
    file.Rewrite();
    file.Close();
    QCOMPARE(Bytes(path), QByteArray());
    QCOMPARE(Entries(dir.path()), QStringList{HistoryName});
}

void TestTextFile::openErrors_data() {
    // The folder holds "file" (a regular file) and "folder".
    QTest::addColumn<bool>("rewrite");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("code");

    // Code 2 stands for a file that is not found in an existing folder, 3 for a path whose folder
    // part is missing or is not a folder, and 5 for a target that may not be opened that way.
    QTest::newRow("Reset missing file") << false << "missing.txt" << 2;
    QTest::newRow("Reset in missing folder") << false << "nowhere/missing.txt" << 3;
    QTest::newRow("Reset below a file") << false << "file/missing.txt" << 3;
    QTest::newRow("Reset a folder") << false << "folder" << 5;
    QTest::newRow("Reset empty name") << false << "" << 2;
    QTest::newRow("Rewrite in missing folder") << true << "nowhere/new.txt" << 3;
    QTest::newRow("Rewrite below a file") << true << "file/new.txt" << 3;
    QTest::newRow("Rewrite a folder") << true << "folder" << 5;
    QTest::newRow("Rewrite a folder, trailing slash") << true << "folder/" << 5;
    QTest::newRow("Rewrite empty name") << true << "" << 2;
}

void TestTextFile::openErrors() {
    QFETCH(bool, rewrite);
    QFETCH(QString, name);
    QFETCH(int, code);
    QTemporaryDir dir;
    QVERIFY(Put(dir.filePath("file"), OldHistory));
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QStringList before = Entries(dir.path());

    // The empty name is passed on as it is. Joined to the folder, it would name the folder itself
    // and test something else.
    TTextFile file(name.isEmpty() ? std::string() : Native(dir.filePath(name)));
    QCOMPARE(ErrorCodeOf([&] { rewrite ? file.Rewrite() : file.Reset(); }), code);
    QVERIFY(!file.IsOpen());
    // An open that failed leaves the object closed, so Close answers with 103, the code for a file
    // that is not open.
    QCOMPARE(ErrorCodeOf([&] { file.Close(); }), 103);

    QCOMPARE(Entries(dir.path()), before);
    QCOMPARE(Entries(dir.filePath("folder")), QStringList{});
    QCOMPARE(Bytes(dir.filePath("file")), OldHistory);
}

void TestTextFile::nonRegularFilesFailAtOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("rewrite");

    for (const char* kind :
         {"FIFO", "link to /dev/zero", "link to /dev/null", "socket", "folder"}) {
        // Each kind is tried both ways, since an open for reading and one for writing can block or
        // succeed on different kinds: a FIFO, for example, makes a plain open wait for the other
        // end.
        QTest::addRow("Reset %s", kind) << kind << false;
        QTest::addRow("Rewrite %s", kind) << kind << true;
    }
}

// Nothing waits for a writer or a reader, nothing is read without end, and
// the text says what is wrong.
void TestTextFile::nonRegularFilesFailAtOnce() {
    QFETCH(QString, kind);
    QFETCH(bool, rewrite);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    const std::string native = Native(path);
    if (kind == "FIFO") {
        QCOMPARE(::mkfifo(native.c_str(), 0644), 0);
    } else if (kind.startsWith("link to ")) {
        // mid(8) cuts off "link to ", which is eight characters, and leaves the device path.
        QCOMPARE(::symlink(qPrintable(kind.mid(8)), native.c_str()), 0);
    } else if (kind == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is an array of fixed size and strcpy does not check it. The strict comparison
        // keeps one byte for the closing NUL, so a long temporary path fails here.
        QVERIFY(native.size() < sizeof address.sun_path);
        std::strcpy(address.sun_path, native.c_str());
        // bind creates the socket's entry in the folder. The entry outlives the descriptor, which
        // can therefore be closed right away.
        const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::close(fd);
        QCOMPARE(bound, 0);
    } else {
        QVERIFY(QDir(dir.path()).mkdir(HistoryName));
    }
    const QStringList before = Entries(dir.path());

    // A child that would block is ended by the alarm.
    const int status = RunInChild([&] {
        ::alarm(10);
        TTextFile file(native);
        try {
            rewrite ? file.Rewrite() : file.Reset();
        } catch (const EInOutError& e) {
            // The child has one number to answer with, so the text and the closed state are
            // checked in it. The error code goes back only if both are right; otherwise a distinct
            // value makes the comparison fail. 0 means that the open was wrongly allowed.
            const bool says = std::strstr(e.what(), "is not an ordinary file") != nullptr;
            return says && !file.IsOpen() ? e.ErrorCode : ChildOtherException;
        }
        return 0;
    });

    QCOMPARE(status, 5);
    QCOMPARE(Entries(dir.path()), before);
}

void TestTextFile::wrongState_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("code");

    // The test picks its setup by searching these names for "reading", "writing" and a leading
    // "closed", so their wording matters: "closed after writing" does a full write and then Close.
    for (const char* state : {"never opened", "closed after reading", "closed after writing"}) {
        for (const char* operation : {"Eof", "ReadLn", "WriteLn", "Close"})
            QTest::addRow("%s, %s", state, operation) << state << operation << 103;
    }
    // 103 means not open, 104 not open for reading and 105 not open for writing.
    QTest::newRow("reading, WriteLn") << "reading"
                                      << "WriteLn" << 105;
    QTest::newRow("writing, Eof") << "writing"
                                  << "Eof" << 104;
    QTest::newRow("writing, ReadLn") << "writing"
                                     << "ReadLn" << 104;
}

void TestTextFile::wrongState() {
    QFETCH(QString, state);
    QFETCH(QString, operation);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, OldHistory));

    TTextFile file(Native(path));
    if (state.contains("reading"))
        file.Reset();
    if (state.contains("writing")) {
        file.Rewrite();
        file.WriteLn("A 1:2 B");
    }
    if (state.startsWith("closed"))
        file.Close();
    // Taken after the setup, because a finished write has already changed the file. In the state
    // "writing" it is still the old history, as the new line waits for Close.
    const QByteArray contentBefore = Bytes(path);
    const bool openBefore = file.IsOpen();

    QCOMPARE(ErrorCodeOf([&] {
                 if (operation == "Eof")
                     file.Eof();
                 else if (operation == "ReadLn")
                     file.ReadLn();
                 else if (operation == "WriteLn")
                     file.WriteLn("x");
                 else
                     file.Close();
             }),
             code);

    // A misuse leaves an open file usable.
    QCOMPARE(file.IsOpen(), openBefore);
    QCOMPARE(Bytes(path), contentBefore);
    // The reader must still be at its first line, and below the writer must still hold its line:
    // the wrong call used up nothing and added nothing.
    if (state == "reading")
        QCOMPARE(file.ReadLn(), std::string("1 2:0 2"));
    if (state == "writing") {
        file.Close();
        QCOMPARE(Bytes(path), QByteArray("A 1:2 B\r\n"));
    }
}

void TestTextFile::tooManyOpenFiles() {
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    QVERIFY(Put(path, OldHistory));
    const std::string native = Native(path);

    const int status = RunInChild([&] {
        // Sets the soft and the hard limit to 16 descriptors. This happens in a child, so neither
        // the limit nor the descriptors opened below affect the tests that follow.
        const rlimit few{16, 16};
        if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
            return ChildSetupFailed;
        // Opens until nothing more can be opened and keeps every descriptor, so the next open in
        // this process must fail. The errno check makes sure that the limit was the cause.
        while (::open("/dev/null", O_RDONLY) >= 0) {
        }
        if (errno != EMFILE)
            return ChildSetupFailed;
        const int reset = ErrorCodeOf([&] { TTextFile(native).Reset(); });
        const int rewrite = ErrorCodeOf([&] { TTextFile(native).Rewrite(); });
        // One number has to stand for two results, so it is returned only when Reset and Rewrite
        // agree; the parent then compares it with 4.
        return reset == rewrite ? reset : ChildOtherException;
    });

    QCOMPARE(status, 4);
    QCOMPARE(Bytes(path), OldHistory);
    QCOMPARE(Entries(dir.path()), QStringList{HistoryName});
}

void TestTextFile::unwritableTarget_data() {
    // Run as an ordinary user who owns the folder and the file.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("viaLink");
    QTest::addColumn<int>("code");

    // The user owns the folder and could replace a read-only file by a rename, which needs no
    // permission on the file itself. The write must respect the file's mode all the same and fail
    // with 5.
    QTest::newRow("read-only file") << true << 0444 << 0755 << false << 5;
    QTest::newRow("file without permissions") << true << 0000 << 0755 << false << 5;
    QTest::newRow("link to read-only file") << true << 0444 << 0755 << true << 5;
    // Rewritten in place, as a plain rewrite would.
    QTest::newRow("writable file, read-only folder") << true << 0644 << 0555 << false << 0;
    QTest::newRow("read-only file and folder") << true << 0444 << 0555 << false << 5;
    QTest::newRow("missing file, read-only folder") << false << 0 << 0555 << false << 5;
    // Shows that the user can write where nothing forbids it.
    QTest::newRow("writable file and folder") << true << 0644 << 0755 << false << 0;
}

void TestTextFile::unwritableTarget() {
    QFETCH(bool, exists);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(bool, viaLink);
    QFETCH(int, code);
    // As root the test hands folder and file to Nobody and switches user for the write. Otherwise
    // the present user owns them already.
    const bool root = ::geteuid() == 0;
    QTemporaryDir dir;
    const QString folder = dir.filePath("games");
    const QString path = folder + "/" + HistoryName;
    QVERIFY(QDir(dir.path()).mkdir("games"));
    if (exists)
        QVERIFY(Put(path, OldHistory));
    if (viaLink)
        QCOMPARE(::symlink(HistoryName, Native(folder + "/link").c_str()), 0);
    if (root) {
        // The temporary folder has mode 0700, so without this the other user could not reach
        // anything below it.
        QCOMPARE(::chmod(Native(dir.path()).c_str(), 0755), 0);
        QCOMPARE(::chown(Native(folder).c_str(), Nobody, Nobody), 0);
        if (exists)
            QCOMPARE(::chown(Native(path).c_str(), Nobody, Nobody), 0);
    }
    if (exists)
        QCOMPARE(::chmod(Native(path).c_str(), static_cast<mode_t>(fileMode)), 0);
    // The folder's mode comes last: in a folder of mode 0555 an ordinary user could no longer
    // create the file or the link.
    QCOMPARE(::chmod(Native(folder).c_str(), static_cast<mode_t>(folderMode)), 0);
    const QStringList before = Entries(folder);

    // Restores the folder so that it can be cleaned up.
    struct TRestore {
        std::string Folder;
        // Declared after the temporary folder and so destroyed before it: write permission is back
        // by the time the contents are to be deleted, also when a check returns early.
        ~TRestore() { ::chmod(Folder.c_str(), 0755); }
    } restore{Native(folder)};

    // Failure can be expected only where permissions bind the user. The check looks at the file if
    // it lacks the owner's write bit, 0200, and otherwise at the folder.
    if (!root && code != 0) {
        const bool fileProtected = exists && !(fileMode & 0200);
        if (::access(Native(fileProtected ? path : folder).c_str(), W_OK) == 0)
            TARVELO_SKIP("this user may write read-only files and folders but is not root, so it "
                         "cannot switch to an ordinary user");
    }

    const std::string opened = Native(viaLink ? folder + "/link" : path);
    const std::string nativeFolder = Native(folder);
    const int status = AsPlayer([&] {
        // Tells a path that cannot be reached apart from a write that is refused. Without this,
        // both could come back as an error code and a setup problem could pass for the expected
        // result.
        if (::access(nativeFolder.c_str(), X_OK) != 0)
            return ChildCannotReach;
        return ErrorCodeOf([&] { RewriteWith(opened, {"A 1:2 B"}); });
    });
    if (status == ChildCannotDrop)
        TARVELO_SKIP("cannot switch to uid/gid 65534 (nobody)");
    QVERIFY2(status != ChildCannotReach, "uid 65534 cannot reach the test folder");

    QCOMPARE(status, code);
    if (exists) {
        // The mode is compared before it is changed for the reading below, so it still shows what
        // the write left.
        QCOMPARE(ModeOf(path), static_cast<mode_t>(fileMode));
        // Readable again for a check by a user who is not root.
        QCOMPARE(::chmod(Native(path).c_str(), 0644), 0);
        QCOMPARE(Bytes(path), code == 0 ? QByteArray("A 1:2 B\r\n") : OldHistory);
    }
    QCOMPARE(Entries(folder), before);
    if (viaLink)
        QCOMPARE(LinkValue(folder + "/link"), QByteArray(HistoryName));
}

void TestTextFile::rewriteKeepsTheFile_data() {
    // The file and its folder, with the owner of each: "self" is the user
    // who writes, "other" another one. Where the replace would change the
    // file's owner or links, or cannot be made, the file is rewritten in
    // place.
    QTest::addColumn<QString>("fileOwner");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QString>("folderOwner");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("hardLink");
    QTest::addColumn<bool>("inPlace");

    // The one row where the file is replaced: the writer owns file and folder, and the file has a
    // single name.
    QTest::newRow("own file and folder") << "self" << 0644 << "self" << 0755 << false << false;
    QTest::newRow("read-only folder") << "self" << 0644 << "self" << 0555 << false << true;
    // A replacement would belong to the writer, who is not root and cannot give it back to its
    // owner. Writing into the existing file keeps the owner.
    QTest::newRow("other's file, own folder") << "other" << 0666 << "self" << 0755 << false << true;
    QTest::newRow("other's file, sticky folder")
        << "other" << 0666 << "other" << 01777 << false << true;
    QTest::newRow("other's file, other's writable folder")
        << "other" << 0666 << "other" << 0777 << false << true;
    // A rename would bind the new content to one name and leave the other with the old. Writing in
    // place keeps both names on the same file.
    QTest::newRow("hard link") << "self" << 0644 << "self" << 0755 << true << true;
    QTest::newRow("hard link, read-only folder")
        << "self" << 0644 << "self" << 0555 << true << true;
}

void TestTextFile::rewriteKeepsTheFile() {
    QFETCH(QString, fileOwner);
    QFETCH(int, fileMode);
    QFETCH(QString, folderOwner);
    QFETCH(int, folderMode);
    QFETCH(bool, hardLink);
    QFETCH(bool, inPlace);
    if (::geteuid() != 0)
        TARVELO_SKIP("files of two users need root to set up");
    QTemporaryDir dir;
    QCOMPARE(::chmod(Native(dir.path()).c_str(), 0755), 0);
    const QString folder = dir.filePath("games");
    const QString path = folder + "/" + HistoryName;
    QVERIFY(QDir(dir.path()).mkdir("games"));
    // Longer than the new content, so that an in-place rewrite cuts it.
    const QByteArray old = OldHistory.repeated(20);
    QVERIFY(Put(path, old));
    if (hardLink)
        QCOMPARE(::link(Native(path).c_str(), Native(folder + "/link").c_str()), 0);
    // The writer is nobody; the other user is root.
    const uid_t fileUid = fileOwner == "self" ? Nobody : 0;
    QCOMPARE(::chown(Native(path).c_str(), fileUid, fileUid), 0);
    // The mode is set after the owner, and for the folder likewise. 0666 on a file of the other
    // user is what permits the writer to change it.
    QCOMPARE(::chmod(Native(path).c_str(), static_cast<mode_t>(fileMode)), 0);
    const uid_t folderUid = folderOwner == "self" ? Nobody : 0;
    QCOMPARE(::chown(Native(folder).c_str(), folderUid, folderUid), 0);
    QCOMPARE(::chmod(Native(folder).c_str(), static_cast<mode_t>(folderMode)), 0);
    struct TRestore {
        std::string Folder;
        ~TRestore() { ::chmod(Folder.c_str(), 0755); }
    } restore{Native(folder)};
    // Remembers owner, mode, link count and inode, to tell afterwards whether the same file was
    // written or another took its place.
    struct stat before;
    QCOMPARE(::stat(Native(path).c_str(), &before), 0);
    const QStringList entries = Entries(folder);

    const std::string native = Native(path);
    const int status =
        AsPlayer([&] { return ErrorCodeOf([&] { RewriteWith(native, {"A 1:2 B"}); }); });
    if (status == ChildCannotDrop)
        TARVELO_SKIP("cannot switch to uid/gid 65534 (nobody)");

    QCOMPARE(status, 0);
    // The old content is 20 * 9 = 180 bytes and the new one 9. If an in-place write did not
    // shorten the file, 171 old bytes would follow.
    QCOMPARE(Bytes(path), QByteArray("A 1:2 B\r\n"));
    struct stat after;
    QCOMPARE(::stat(Native(path).c_str(), &after), 0);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_nlink, before.st_nlink);
    // A replacement is a different file that exists alongside the old one until the rename, so its
    // inode differs. An equal inode shows that the write went into the existing file.
    QCOMPARE(after.st_ino == before.st_ino, inPlace);
    if (hardLink)
        QCOMPARE(Bytes(folder + "/link"), QByteArray("A 1:2 B\r\n"));
    QCOMPARE(Entries(folder), entries);
}

void TestTextFile::strayTemporaryFileIsLeftAlone_data() {
    QTest::addColumn<QString>("stray");
    QTest::addColumn<bool>("hardLink");

    // The rows with a hard link force the write in place and the others let it replace the file,
    // so the entry must survive both ways of writing.
    QTest::newRow("file") << "file" << false;
    QTest::newRow("file, in-place rewrite") << "file" << true;
    QTest::newRow("link to the history") << "link" << false;
    QTest::newRow("link, in-place rewrite") << "link" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("FIFO") << "FIFO" << false;
}

// What stands under the name an older version gave its temporary file, as
// someone may put there, is not the write's: it stays as it was, and the
// write replaces the history all the same.
void TestTextFile::strayTemporaryFileIsLeftAlone() {
    QFETCH(QString, stray);
    QFETCH(bool, hardLink);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    const QString temp = dir.filePath(QString(".") + HistoryName + ".tmp");
    QVERIFY(Put(path, OldHistory));
    if (hardLink)
        QCOMPARE(::link(Native(path).c_str(), Native(dir.filePath("link")).c_str()), 0);
    if (stray == "file")
        QVERIFY(Put(temp, "half a histo"));
    else if (stray == "link")
        QCOMPARE(::symlink(HistoryName, Native(temp).c_str()), 0);
    else if (stray == "FIFO")
        QCOMPARE(::mkfifo(Native(temp).c_str(), 0600), 0);
    else
        QVERIFY(QDir(dir.path()).mkdir(QFileInfo(temp).fileName()));
    // Taken with the stray entry in place, so the comparison below fails if the write removes it
    // or adds anything of its own.
    const QStringList expected = Entries(dir.path());
    struct stat before;
    QCOMPARE(::stat(Native(path).c_str(), &before), 0);

    RewriteWith(Native(path), {"A 1:2 B"});

    QCOMPARE(Bytes(path), QByteArray("A 1:2 B\r\n"));
    QCOMPARE(Entries(dir.path()), expected);
    if (stray == "file")
        QCOMPARE(Bytes(temp), QByteArray("half a histo"));
    // The link must still exist and still lead to the history: a write that used this name would
    // have gone through it or replaced it.
    if (stray == "link")
        QCOMPARE(LinkValue(temp), QByteArray(HistoryName));
    struct stat after;
    QCOMPARE(::stat(Native(path).c_str(), &after), 0);
    QCOMPARE(after.st_ino == before.st_ino, hardLink);
}

// Killed at any moment of a write, the game leaves the old or the new
// content, and each kill at most one temporary file: only one killed between
// giving the complete new content its temporary name and the rename. No
// later write removes what it did not make.
void TestTextFile::killsLeaveAtMostOneStrayEach() {
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    const std::string native = Native(path);
    // 50 lines of 9 bytes. The second content swaps each 1 for an x, so both have 450 bytes and a
    // mixture of the two cannot go undetected by the comparison below.
    const QByteArray first = OldHistory.repeated(50);
    QByteArray second = first;
    second.replace('1', 'x');
    QVERIFY(Put(path, first));
    int strays = 0;
    // A temporary name is a dot, the history's name, a dot, 12 hex digits and ".tmp". Any other
    // leftover entry fails the test.
    const QRegularExpression strayName("^\\.Historiazapasov\\.txt\\.[0-9a-f]{12}\\.tmp$");
    // The delay before each kill varies between 200 and 3199 microseconds, to hit different
    // moments of a write. Round 0 waits 200; round 1 waits 200 + 7919 % 3000 = 2119.
    for (int kill = 0; kill < 150; ++kill) {
        // Empties the output buffers before the fork, as the child would otherwise inherit a copy
        // of text that has not been printed yet.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Writes the two contents by turns until it is killed.
            for (bool flip = true;; flip = !flip) {
                TTextFile file(native);
                file.Rewrite();
                const QByteArray& content = flip ? second : first;
                // Splitting at LF leaves a CR at the end of each line and an empty piece after the
                // last. The empty piece is skipped and the CR cut off, since WriteLn adds CR LF
                // itself; the bytes then match the content exactly.
                for (const QByteArray& line : content.split('\n'))
                    if (!line.isEmpty())
                        file.WriteLn(line.chopped(1).toStdString());
                file.Close();
            }
        }
        // Must come before the kill: a failed fork gives -1, and a signal sent to -1 goes to every
        // process the user may signal.
        QVERIFY(pid > 0);
        ::usleep(static_cast<useconds_t>(200 + (kill * 7919) % 3000));
        ::kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that nothing changes the folder while it is examined,
        // and no dead child remains in the process table.
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        const QByteArray now = Bytes(path);
        QVERIFY2(now == first || now == second, "the history is neither the old nor the new one");
        QStringList entries = Entries(dir.path());
        entries.removeOne(HistoryName);
        for (const QString& name : entries)
            QVERIFY2(strayName.match(name).hasMatch(), qPrintable(name));
        // Strays of earlier rounds stay, since later writes do not remove them. The count may
        // therefore grow by one per kill at most, and is carried over to the next round.
        QVERIFY2(entries.size() <= strays + 1, qPrintable(entries.join(", ")));
        strays = static_cast<int>(entries.size());
    }
    qInfo("%d of 150 kills left a temporary file", strays);
    QStringList before = Entries(dir.path());
    // An undisturbed write at the end neither clears away the strays nor adds one.
    RewriteWith(native, {"A 1:2 B"});
    QCOMPARE(Entries(dir.path()), before);
}

void TestTextFile::nameTooLongForATemporaryFile_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("existing file") << true;
    QTest::newRow("new file") << false;
}

// A name of 252 bytes is allowed, its temporary name of 270 is not: the file
// is written all the same.
void TestTextFile::nameTooLongForATemporaryFile() {
    QFETCH(bool, exists);
    QTemporaryDir dir;
    // The temporary name would add a dot, another dot, 12 digits and ".tmp", 18 bytes in all: 252
    // + 18 = 270, beyond the usual limit of 255 bytes for one name.
    const QString name(252, 'h');
    const QString path = dir.filePath(name);
    if (exists)
        QVERIFY(Put(path, OldHistory.repeated(3)));

    RewriteWith(Native(path), {"A 1:2 B"});

    QCOMPARE(Bytes(path), QByteArray("A 1:2 B\r\n"));
    QCOMPARE(Entries(dir.path()), QStringList{name});
}

void TestTextFile::fileSizeLimit_data() {
    // The old file is far below the limit, the new content above it.
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("code");

    // Each line takes its length and 2 bytes for CR LF: 1000 lines of 48 make 50000 bytes, against
    // a limit of 4096. Code 101 is expected whether the failure appears in WriteLn or in Close.
    QTest::newRow("fails at Close") << 1000 << 48 << 4096 << 101;
    QTest::newRow("fails in WriteLn") << 10000 << 48 << 4096 << 101;
    // 4095 + 2 = 4097 bytes is one above the limit. In the row below, 4094 + 2 = 4096 meets it
    // exactly and must succeed.
    QTest::newRow("one byte too many") << 1 << 4095 << 4096 << 101;
    QTest::newRow("just fits") << 1 << 4094 << 4096 << 0;
}

void TestTextFile::fileSizeLimit() {
    QFETCH(int, lines);
    QFETCH(int, lineLength);
    QFETCH(int, limit);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString path = dir.filePath(HistoryName);
    const QByteArray old = "0123456789";
    QVERIFY(Put(path, old));
    const std::string native = Native(path);
    const std::string line(static_cast<std::size_t>(lineLength), 'w');

    const int status = RunInChild([&] {
        const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
        // the write call fail with an error that TTextFile can report.
        if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &size) != 0)
            return ChildSetupFailed;
        TTextFile file(native);
        file.Rewrite();
        // Covers WriteLn and Close together, so the row need not say which of them meets the
        // limit. An exception leaves the loop at once and Close is not reached.
        const int failed = ErrorCodeOf([&] {
            for (int i = 0; i < lines; ++i)
                file.WriteLn(line);
            file.Close();
        });
        // A failed writer is no longer open.
        if (failed != 0 && ErrorCodeOf([&] { file.Close(); }) != 103)
            return ChildOtherException;
        return failed;
    });

    QCOMPARE(status, code);
    if (code == 0)
        QCOMPARE(Bytes(path), QByteArray::fromStdString(line) + "\r\n");
    else
        QCOMPARE(Bytes(path), old);
    QCOMPARE(Entries(dir.path()), QStringList{HistoryName});
}

void TestTextFile::fullDisk_data() {
    QTest::addColumn<bool>("fill");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("code");

    // 64 lines of 1000 bytes and CR LF are 64128 bytes, far more than the 16 KiB of the file
    // system. The old ten bytes must survive this failure.
    QTest::newRow("room for part of it") << false << 64 << 101;
    // The old file's own room is enough for the new content in place.
    QTest::newRow("no room for a second copy") << true << 1 << 0;
    // Shows that the small file system takes what fits.
    QTest::newRow("fits") << false << 2 << 0;
}

void TestTextFile::fullDisk() {
    QFETCH(bool, fill);
    QFETCH(int, lines);
    QFETCH(int, code);
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath("small");
    QVERIFY(QDir(dir.path()).mkdir("small"));
    if (::mount("tmpfs", Native(mountPoint).c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                "size=16k,mode=0755") != 0)
        TARVELO_SKIP(qPrintable(QString("cannot mount a 16 KiB tmpfs (needs root and mount "
                                        "permission): %1")
                                    .arg(std::strerror(errno))));
    // Declared after the temporary folder and so destroyed first: the file system is detached
    // before the folder is deleted. MNT_DETACH works even if something in it is still in use.
    struct TUnmount {
        std::string Path;
        ~TUnmount() { ::umount2(Path.c_str(), MNT_DETACH); }
    } unmount{Native(mountPoint)};

    const QString path = mountPoint + "/" + HistoryName;
    const QByteArray old = "0123456789";
    QVERIFY(Put(path, old));
    if (fill) {
        QFile filler(mountPoint + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(512, 'f');
        // flush hands each block to the file system at once, so a lack of space shows up here and
        // ends the loop, instead of staying hidden in QFile's buffer.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Taken after the filler is made, so the filler counts as an expected entry and a leftover
    // temporary file would still stand out.
    const QStringList before = Entries(mountPoint);
    QByteArrayList content;
    for (int i = 0; i < lines; ++i)
        content << QByteArray(1000, 'n');

    QCOMPARE(ErrorCodeOf([&] { RewriteWith(Native(path), content); }), code);

    // Either the whole new content or the whole old one: a partial write is not accepted for any
    // of the codes.
    if (code == 0)
        QCOMPARE(Bytes(path), content.join("\r\n") + "\r\n");
    else
        QCOMPARE(Bytes(path), old);
    QCOMPARE(Entries(mountPoint), before);
}

// The class has Q_OBJECT and is defined in a source file, so moc's output has to be included here,
// after the definition; without it the class's meta-object code would be undefined at link time.
TARVELO_GUILESS_TEST_MAIN(TestTextFile)
#include "tst_textfile.moc"
