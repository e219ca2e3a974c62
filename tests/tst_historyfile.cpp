#include "childprocess.h"
#include "historyfiles.h"
#include "visibleskip.h"

#include "history.h"
#include "toolkit/sysutils.h"
#include "toolkit/textfile.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lines joined, each followed by CR LF.
QByteArray CrLf(const QByteArrayList& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Lines "<tag>1 10:0 x1" .. "<tag>n ...", each distinct.
QByteArrayList Numbered(const QByteArray& tag, int count) {
    QByteArrayList lines;
    for (int n = 1; n <= count; ++n)
        lines << tag + QByteArray::number(n) + " " + QByteArray::number(10 * n) + ":0 x" +
                     QByteArray::number(n);
    return lines;
}

mode_t ModeOf(const QString& path) {
    struct stat st;
    return ::stat(Native(path).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A temporary working directory, as the game's, for the time of a test; the
// previous one comes back on destruction.
class TWorkDir {
public:
    TWorkDir() : Previous(QDir::currentPath()) { QDir::setCurrent(Dir.path()); }
    ~TWorkDir() { QDir::setCurrent(Previous); }
    QString Path() const { return Dir.path(); }
    QString File(const QString& name) const { return Dir.filePath(name); }

private:
    QTemporaryDir Dir;
    QString Previous;
};

// Adds the line to the history file of the working directory; returns the
// error text, empty when the write succeeded.
QString Add(const std::string& line = "Ann 300:0 Bob") {
    try {
        AddToHistory(HistoryFileName, line);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// The I/O error code of adding a line, 0 when it succeeds.
int AddCode() {
    try {
        AddToHistory(HistoryFileName, "Ann 300:0 Bob");
    } catch (const EInOutError& error) {
        return error.ErrorCode;
    }
    return 0;
}

} // namespace

// The history as text and file, without any window: the line of a finished
// match, the new line on top of at most nine earlier ones kept byte for
// byte, the old file untouched whenever the write cannot be completed, and a
// line split into the history window's three columns.
class TestHistoryFile : public QObject {
    Q_OBJECT

private slots:
    // Names are made fit for the space-separated history line.
    void namesForHistory_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("no spaces") << QByteArray("Hráč1") << QByteArray("Hráč1");
        QTest::newRow("three words") << QByteArray("a b c") << QByteArray("a_b_c");
        QTest::newRow("leading and trailing") << QByteArray(" ab ") << QByteArray("_ab_");
        QTest::newRow("one space") << QByteArray(" ") << QByteArray("_");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("tab kept") << QByteArray("a\tb") << QByteArray("a\tb");
    }
    void namesForHistory() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, written);
        const std::string original = name.toStdString();
        QCOMPARE(QByteArray::fromStdString(VYMAZMEDZ(original)), written);
        QCOMPARE(QByteArray::fromStdString(original), name);
    }

    void historyLine_data() {
        QTest::addColumn<QByteArray>("name1");
        QTest::addColumn<QByteArray>("points1");
        QTest::addColumn<QByteArray>("points2");
        QTest::addColumn<QByteArray>("name2");
        QTest::addColumn<QByteArray>("line");
        const auto row = [](const char* name, const QByteArray& name1, const QByteArray& name2,
                            const QByteArray& line) {
            QTest::newRow(name) << name1 << QByteArray("120") << QByteArray("0") << name2 << line;
        };
        QTest::newRow("default players") << QByteArray("Hr\xc3\xa1\xc4\x8d"
                                                       "1")
                                         << QByteArray("340") << QByteArray("20")
                                         << QByteArray("Hr\xc3\xa1\xc4\x8d"
                                                       "2")
                                         << QByteArray("Hr\xc3\xa1\xc4\x8d"
                                                       "1 340:20 Hr\xc3\xa1\xc4\x8d"
                                                       "2");
        row("spaces inside names", "A B C", "x y", "A_B_C 120:0 x_y");
        row("spaces at the start and end", " Ann", "Bob ", "_Ann 120:0 Bob_");
        row("one-space names", " ", " ", "_ 120:0 _");
        row("empty first name", "", "Bob", " 120:0 Bob");
        row("empty second name", "Ann", "", "Ann 120:0 ");
        row("both names empty", "", "", " 120:0 ");
        row("tab and colon kept", "a\tb", "c:d", "a\tb 120:0 c:d");
        row("non-ASCII names", "\xc4\xbdubo\xc5\xa1",
            "\xc5\xbd"
            "ofia \xc3\x93",
            "\xc4\xbdubo\xc5\xa1 120:0 \xc5\xbd"
            "ofia_\xc3\x93");
    }
    void historyLine() {
        QFETCH(QByteArray, name1);
        QFETCH(QByteArray, points1);
        QFETCH(QByteArray, points2);
        QFETCH(QByteArray, name2);
        QFETCH(QByteArray, line);
        QCOMPARE(QByteArray::fromStdString(HistoryLine(name1.toStdString(), points1.toStdString(),
                                                       points2.toStdString(), name2.toStdString())),
                 line);
    }

    void addToHistory_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QByteArray line = "Ann 300:0 Bob";
        const auto row = [&](const char* name, const QByteArray& before, const QByteArray& after) {
            QTest::newRow(name) << before << after;
        };
        row("empty file", {}, CrLf({line}));
        row("nine lines", CrLf(Numbered("a", 9)), CrLf(QByteArrayList{line} + Numbered("a", 9)));
        row("ten lines", CrLf(Numbered("a", 10)), CrLf(QByteArrayList{line} + Numbered("a", 9)));
        row("twelve lines", CrLf(Numbered("a", 12)), CrLf(QByteArrayList{line} + Numbered("a", 9)));
        row("LF only", "a 1:2 b\nc 3:4 d\n", CrLf({line, "a 1:2 b", "c 3:4 d"}));
        row("CR only", "a 1:2 b\rc 3:4 d\r", CrLf({line, "a 1:2 b", "c 3:4 d"}));
        row("mixed terminators", "a\r\nb\nc\rd\r\n", CrLf({line, "a", "b", "c", "d"}));
        row("last line without terminator", "a 1:2 b\r\nc 3:4 d",
            CrLf({line, "a 1:2 b", "c 3:4 d"}));
        row("ten lines, the last unterminated", CrLf(Numbered("a", 9)) + "a10 100:0 x10",
            CrLf(QByteArrayList{line} + Numbered("a", 9)));
        // Blank lines are lines: they are kept and count toward the nine.
        row("blank lines count", "\r\na\n\rb\r\n\r\n\r\n\r\nc\r\n\r\n\r\nd\r\n",
            CrLf({line, "", "a", "", "b", "", "", "", "c", ""}));
        row("old lines keep their spaces", "  a  1:2 b  \r\n\t x\r\n",
            CrLf({line, "  a  1:2 b  ", "\t x"}));
        row("invalid UTF-8 in old lines", "\xff\xfe 1:2 \xc3\r\nok \xc3\x28 \x80\xbf\r\n",
            CrLf({line, "\xff\xfe 1:2 \xc3", "ok \xc3\x28 \x80\xbf"}));
        // An over-long line is kept as the start the history window can show.
        const QByteArray longest(TTextFile::MaxLineLength, 'x');
        row("over-long line kept cut",
            longest + QByteArray(100000, 'x') + "\n" + CrLf(Numbered("a", 3)),
            CrLf(QByteArrayList{line, longest} + Numbered("a", 3)));
    }
    void addToHistory() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        TWorkDir dir;
        QVERIFY(Put(dir.File(HistoryName), before));
        const QStringList entries = Entries(dir.Path());
        QCOMPARE(Add(), QString());
        QCOMPARE(Bytes(dir.File(HistoryName)), after);
        QCOMPARE(Entries(dir.Path()), entries);
    }

    // Twelve matches in a row keep the ten newest, newest first.
    void recordsAccumulate() {
        TWorkDir dir;
        QVERIFY(Put(dir.File(HistoryName), {}));
        for (int match = 1; match <= 12; ++match)
            QCOMPARE(Add(HistoryLine("p" + std::to_string(match), std::to_string(match), "0", "q")),
                     QString());
        QByteArrayList expected;
        for (int match = 12; match >= 3; --match)
            expected << "p" + QByteArray::number(match) + " " + QByteArray::number(match) + ":0 q";
        QCOMPARE(Bytes(dir.File(HistoryName)), CrLf(expected));
    }

    // The file is never made: without it nothing is recorded.
    void missingFile() {
        TWorkDir dir;
        QCOMPARE(AddCode(), 2);
        QCOMPARE(Add(), QString("File not found"));
        QCOMPARE(Entries(dir.Path()), QStringList());
    }

    void readOnlyFile() {
        TWorkDir dir;
        const QByteArray old = CrLf(Numbered("old", 3));
        QVERIFY(Put(dir.File(HistoryName), old));
        const QString path = dir.File(HistoryName);
        const bool root = ::geteuid() == 0;
        if (root) {
            // The folder is writable for the ordinary user, so that only the
            // file's own protection stands in the way.
            QCOMPARE(::chown(Native(dir.Path()).c_str(), Nobody, Nobody), 0);
            QCOMPARE(::chown(Native(path).c_str(), Nobody, Nobody), 0);
        }
        QCOMPARE(::chmod(Native(path).c_str(), 0444), 0);
        if (!root && ::access(Native(path).c_str(), W_OK) == 0)
            TARVELO_SKIP("this user may write read-only files but is not root, so it cannot "
                         "switch to an ordinary user");
        const QStringList before = Entries(dir.Path());

        const auto attempt = [] {
            if (::access(".", W_OK) != 0 || ::access(HistoryFileName, R_OK) != 0)
                return ChildCannotReach;
            return AddCode();
        };
        const int status = RunUnprivileged(attempt);
        if (status == ChildCannotDrop)
            TARVELO_SKIP("cannot switch to uid/gid 65534 (nobody)");
        QVERIFY2(status != ChildCannotReach, "the ordinary user cannot reach the test folder");

        QCOMPARE(status, 5); // Access denied
        QCOMPARE(ModeOf(path), mode_t(0444));
        QCOMPARE(Bytes(path), old);
        QCOMPARE(Entries(dir.Path()), before);
    }

    // A file-size limit stops the write after part of the new content.
    void writeFailsPartWay() {
        TWorkDir dir;
        const QByteArray old = CrLf(Numbered("old", 9));
        QVERIFY(Put(dir.File(HistoryName), old));
        const QStringList before = Entries(dir.Path());
        const rlim_t limit = 48;
        QVERIFY(old.size() > qsizetype(limit));

        const int status = RunInChild([&] {
            const rlimit size{limit, limit};
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &size) != 0)
                return ChildSetupFailed;
            return AddCode();
        });

        QCOMPARE(status, 101); // Disk write error
        QCOMPARE(Bytes(dir.File(HistoryName)), old);
        QCOMPARE(Entries(dir.Path()), before);
    }

    // A history that is not a file is refused at once, with a text that
    // says so, and nothing is made in its place.
    void historyThatIsNotAFile() {
        TWorkDir dir;
        QCOMPARE(::mkfifo(Native(dir.File(HistoryName)).c_str(), 0644), 0);
        const QStringList before = Entries(dir.Path());
        QCOMPARE(Add(), QString("Access denied: \"Historiazapasov.txt\" is not an ordinary file"));
        QCOMPARE(Entries(dir.Path()), before);
    }

    void fileKeepsItsKindAndPermissions_data() {
        QTest::addColumn<bool>("viaLink");
        QTest::addColumn<int>("mode");
        QTest::newRow("plain file") << false << 0600;
        QTest::newRow("symbolic link") << true << 0640;
    }
    void fileKeepsItsKindAndPermissions() {
        QFETCH(bool, viaLink);
        QFETCH(int, mode);
        TWorkDir dir;
        const QByteArray old = CrLf({"old 1:0 line"});
        QString target = dir.File(HistoryName);
        if (viaLink) {
            QVERIFY(QDir(dir.Path()).mkdir("store"));
            target = dir.File("store/matches.txt");
            QCOMPARE(::symlink("store/matches.txt", Native(dir.File(HistoryName)).c_str()), 0);
        }
        QVERIFY(Put(target, old));
        QCOMPARE(::chmod(Native(target).c_str(), static_cast<mode_t>(mode)), 0);
        const QStringList before = Entries(dir.Path());

        QCOMPARE(Add(), QString());

        QCOMPARE(Bytes(dir.File(HistoryName)), CrLf({"Ann 300:0 Bob", "old 1:0 line"}));
        QCOMPARE(ModeOf(target), static_cast<mode_t>(mode));
        QCOMPARE(Entries(dir.Path()), before);
        const QFileInfo info(dir.File(HistoryName));
        QCOMPARE(info.isSymLink(), viaLink);
        if (viaLink) {
            QCOMPARE(info.symLinkTarget(), QFileInfo(target).absoluteFilePath());
            QCOMPARE(Entries(dir.File("store")), QStringList{"matches.txt"});
        }
    }

    // The history window's columns, for every shape of line.
    void historyColumns_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("two spaces") << "Ann 120:40 Bob" << QStringList{"Ann", "120:40", "Bob"};
        QTest::newRow("more than two spaces")
            << "Ann 120:40 Bob Cy D" << QStringList{"Ann", "120:40", "Bob Cy D"};
        QTest::newRow("exactly one space") << "Ann Bob" << QStringList{"Ann", "", "Bob"};
        QTest::newRow("no space") << "AnnBob" << QStringList{"", "", "AnnBob"};
        QTest::newRow("empty line") << "" << QStringList{"", "", ""};
        QTest::newRow("begins with a space") << " 120:40 Bob" << QStringList{"", "120:40", "Bob"};
        QTest::newRow("ends with a space") << "Ann 120:40 " << QStringList{"Ann", "120:40", ""};
        QTest::newRow("two spaces together") << "Ann  Bob" << QStringList{"Ann", "", "Bob"};
        QTest::newRow("three spaces") << "   " << QStringList{"", "", " "};
        QTest::newRow("UTF-8 names")
            << QString::fromUtf8("Hráč1 300:0 Ľuboš")
            << QStringList{QString::fromUtf8("Hráč1"), "300:0", QString::fromUtf8("Ľuboš")};
    }
    void historyColumns() {
        QFETCH(QString, line);
        QFETCH(QStringList, columns);
        const std::array<QString, 3> split = HistoryColumns(line);
        QCOMPARE((QStringList{split[0], split[1], split[2]}), columns);
    }
};

TARVELO_GUILESS_TEST_MAIN(TestHistoryFile)
#include "tst_historyfile.moc"
