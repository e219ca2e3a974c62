#include "historyfiles.h"
#include "visibleskip.h"

#include "history.h"
#include "toolkit/sysutils.h"
#include "toolkit/textfile.h"

#include <QTemporaryDir>
#include <QTest>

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
