#include "childprocess.h"
#include "historyfiles.h"
#include "visibleskip.h"

#include "history/history.h"
#include "toolkit/sysutils.h"
#include "toolkit/textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include <pthread.h>
#include <sys/mman.h>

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

// Runs body in a forked child that exits with its result; the child's id.
pid_t RunAsync(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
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
        // Lines longer than the history window shows are the player's data:
        // they are kept whole, as many as there are.
        const QByteArray longLine(TTextFile::MaxLineLength + 100000, 'x');
        row("over-long line kept whole", longLine + "\n" + CrLf(Numbered("a", 3)),
            CrLf(QByteArrayList{line, longLine} + Numbered("a", 3)));
        const QByteArray firstLine = QByteArray(2 * 1024 * 1024 - 2, 'y');
        row("a 2 MiB first line and nine matches",
            CrLf(QByteArrayList{firstLine} + Numbered("a", 9)),
            CrLf(QByteArrayList{line, firstLine} + Numbered("a", 8)));
        const QByteArrayList three = {QByteArray(5200, 'p'), QByteArray(5200, 'q'),
                                      QByteArray(5200, 'r')};
        row("three 5,200-byte lines", CrLf(three), CrLf(QByteArrayList{line} + three));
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

    // Past the bounds of what is copied (a line of more than 16 MiB, a file
    // of more than 64 MiB before its ninth line ends) the history is still
    // written, with the line cut there, and a box says what was left out.
    void pastTheCopyBoundsABoxSaysSo_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("kept");
        const QByteArray longest(TTextFile::MaxCopyLineLength, 'x');
        QTest::newRow("a line just over 16 MiB") << longest + "yz" << longest;
        const QByteArray big(15 * 1024 * 1024, 'b');
        QByteArray many;
        for (int i = 0; i < 5; ++i)
            many += big + "\n";
        QTest::newRow("the fifth line ends past 64 MiB")
            << many << big + "\r\n" + big + "\r\n" + big + "\r\n" + big + "\r\n";
    }
    void pastTheCopyBoundsABoxSaysSo() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, kept);
        TWorkDir dir;
        QVERIFY(Put(dir.File(HistoryName), first + "\r\nsecond 1:0 b\r\n"));
        const QString text = Add();
        QVERIFY2(text.contains("is written, but an earlier line longer than 16 MiB"),
                 qPrintable(text));
        const QByteArray after = Bytes(dir.File(HistoryName));
        QVERIFY(after.startsWith("Ann 300:0 Bob\r\n" + kept));
    }

    // The lines are copied through a small buffer: a 16 MiB line costs the
    // writer no more than a few MiB of memory.
    void longLinesCostNoMemory() {
        TWorkDir dir;
        const QByteArray line(TTextFile::MaxCopyLineLength, 'x');
        QVERIFY(Put(dir.File(HistoryName), line + "\r\n" + line + "\r\n"));
        const int status = RunInChild([] {
            QFile clear("/proc/self/clear_refs");
            if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
                return ChildSetupFailed;
            clear.close();
            const auto peak = [] {
                QFile proc("/proc/self/status");
                if (!proc.open(QIODevice::ReadOnly))
                    return -1L;
                for (const QByteArray& row : proc.readAll().split('\n'))
                    if (row.startsWith("VmHWM:"))
                        return row.mid(6).trimmed().split(' ').value(0).toLong();
                return -1L;
            };
            const long before = peak();
            if (!Add().isEmpty())
                return 1;
            return peak() - before < 4 * 1024 ? 0 : 2;
        });
        QCOMPARE(status, 0);
        QCOMPARE(Bytes(dir.File(HistoryName)), "Ann 300:0 Bob\r\n" + line + "\r\n" + line + "\r\n");
    }

    // Twelve matches in a row keep the ten newest, newest first.
    void recordsAccumulate() {
        TWorkDir dir;
        QVERIFY(Put(dir.File(HistoryName), {}));
        for (int match = 1; match <= 12; ++match) {
            const std::string number = std::to_string(match);
            std::string name = "p";
            name += number;
            QCOMPARE(Add(HistoryLine(name, number, "0", "q")), QString());
        }
        QByteArrayList expected;
        for (int match = 12; match >= 3; --match)
            expected << "p" + QByteArray::number(match) + " " + QByteArray::number(match) + ":0 q";
        QCOMPARE(Bytes(dir.File(HistoryName)), CrLf(expected));
    }

    // Two instances of the game end their matches at the same instant, 300
    // times: each writes before or after the other, never between its
    // reading and its writing, so every match is kept, in the order of the
    // rounds, and neither is told of a failure.
    void twoInstancesEndingAtOnceKeepEveryLine() {
        TWorkDir dir;
        QVERIFY(Put(dir.File(HistoryName), {}));
        constexpr int Rounds = 300;
        struct TShared {
            pthread_barrier_t Barrier;
            int Failures;
            char Text[1024];
        };
        auto* shared = static_cast<TShared*>(::mmap(
            nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        QVERIFY(shared != MAP_FAILED);
        struct TUnmap {
            TShared* Shared;
            ~TUnmap() {
                pthread_barrier_destroy(&Shared->Barrier);
                ::munmap(Shared, sizeof(TShared));
            }
        };
        pthread_barrierattr_t attributes;
        QCOMPARE(pthread_barrierattr_init(&attributes), 0);
        QCOMPARE(pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED), 0);
        QCOMPARE(pthread_barrier_init(&shared->Barrier, &attributes, 2), 0);
        pthread_barrierattr_destroy(&attributes);
        const TUnmap unmap{shared};
        shared->Failures = 0;
        shared->Text[0] = '\0';
        const auto fail = [&](const std::string& text) {
            if (shared->Failures++ == 0)
                std::snprintf(shared->Text, sizeof shared->Text, "%s", text.c_str());
        };
        const auto lineOf = [](int instance, int round) {
            return std::string(instance == 0 ? "Ann" : "Bob") + std::to_string(round) + " " +
                   std::to_string(round) + ":0 x";
        };
        // The history after a round: both of its lines on top, in either
        // order, the two of the round before below them.
        const auto check = [&](int round) {
            std::ifstream in(HistoryName, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            std::vector<std::string> lines;
            for (std::size_t at = 0; at < bytes.size();) {
                const std::size_t end = bytes.find("\r\n", at);
                if (end == std::string::npos) {
                    fail("round " + std::to_string(round) + ": an unterminated line");
                    return;
                }
                lines.push_back(bytes.substr(at, end - at));
                at = end + 2;
            }
            const std::size_t count = std::min<std::size_t>(HistoryKept, 2 * (round + 1));
            bool right = lines.size() == count;
            for (int back = 0; right && 2 * back + 1 < static_cast<int>(count); ++back) {
                const std::set<std::string> pair{lines[2 * back], lines[2 * back + 1]};
                right =
                    pair == std::set<std::string>{lineOf(0, round - back), lineOf(1, round - back)};
            }
            if (!right)
                fail("round " + std::to_string(round) + ": the history holds\n" + bytes);
        };
        pid_t children[2] = {-1, -1};
        for (int instance = 0; instance < 2; ++instance) {
            children[instance] = RunAsync([&, instance] {
                for (int round = 0; round < Rounds; ++round) {
                    pthread_barrier_wait(&shared->Barrier);
                    const QString text = Add(lineOf(instance, round));
                    if (!text.isEmpty())
                        fail("round " + std::to_string(round) + ": " + text.toStdString());
                    pthread_barrier_wait(&shared->Barrier);
                    if (instance == 0)
                        check(round);
                    pthread_barrier_wait(&shared->Barrier);
                }
                return 0;
            });
            QVERIFY(children[instance] > 0);
        }
        for (const pid_t child : children) {
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        QVERIFY2(shared->Failures == 0, qPrintable(QString("%1 failures, the first: %2")
                                                       .arg(shared->Failures)
                                                       .arg(QString::fromUtf8(shared->Text))));
    }

    // The file is never made: without it nothing is recorded. Files that
    // cannot be written, are not regular files or keep their kind,
    // permissions and links are the text file's own cases (tst_textfile).
    void missingFile() {
        TWorkDir dir;
        QCOMPARE(AddCode(), 2);
        QCOMPARE(Add(), QString("File not found"));
        QCOMPARE(Entries(dir.Path()), QStringList());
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
