#include "childprocess.h"
#include "testsupport.h"

#include "toolkit/sysutils.h"
#include "toolkit/textfile.h"
#include "toolkit/tlabel.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString HistoryName = "Historiazapasov.txt";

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

void SetLabels(const QString& name1, const QString& points1, const QString& points2,
               const QString& name2) {
    SetCaption(Form1->Label3, name1);
    SetCaption(Form1->Label1, points1);
    SetCaption(Form1->Label2, points2);
    SetCaption(Form1->Label4, name2);
}

// Records the match as its end does; returns the error text, empty when the
// write succeeded.
QString Record() {
    try {
        HRA1->ZAPISDOSUBORU();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Everything in a folder, hidden names included, so that a temporary file
// left behind shows up.
QStringList Entries(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::string Native(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

mode_t ModeOf(const QString& path) {
    struct stat st;
    return ::stat(Native(path).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The I/O error code of the history write, 0 when it succeeds.
int RecordCode() {
    try {
        HRA1->ZAPISDOSUBORU();
    } catch (const EInOutError& error) {
        return error.ErrorCode;
    }
    return 0;
}

} // namespace

// What the end of a match leaves in the history file: the new line on top,
// at most nine earlier lines kept byte for byte, and the old file untouched
// whenever the write cannot be completed.
class TestHistory : public QObject {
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

    void record_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name1");
        QTest::addColumn<QString>("points1");
        QTest::addColumn<QString>("points2");
        QTest::addColumn<QString>("name2");
        QTest::addColumn<QByteArray>("after");

        const QByteArray hrac1 = "Hr\xc3\xa1\xc4\x8d"
                                 "1";
        const QByteArray hrac2 = "Hr\xc3\xa1\xc4\x8d"
                                 "2";
        const QByteArray winner = hrac1 + " 340:20 " + hrac2;
        const auto row = [&](const char* name, const QByteArray& before, const QByteArray& after) {
            QTest::newRow(name) << before << QString::fromUtf8(hrac1) << "340"
                                << "20" << QString::fromUtf8(hrac2) << after;
        };

        row("empty file", {}, CrLf({winner}));
        row("nine lines", CrLf(Numbered("a", 9)), CrLf(QByteArrayList{winner} + Numbered("a", 9)));
        row("ten lines", CrLf(Numbered("a", 10)), CrLf(QByteArrayList{winner} + Numbered("a", 9)));
        row("twelve lines", CrLf(Numbered("a", 12)),
            CrLf(QByteArrayList{winner} + Numbered("a", 9)));
        row("LF only", "a 1:2 b\nc 3:4 d\n", CrLf({winner, "a 1:2 b", "c 3:4 d"}));
        row("CR only", "a 1:2 b\rc 3:4 d\r", CrLf({winner, "a 1:2 b", "c 3:4 d"}));
        row("mixed terminators", "a\r\nb\nc\rd\r\n", CrLf({winner, "a", "b", "c", "d"}));
        row("last line without terminator", "a 1:2 b\r\nc 3:4 d",
            CrLf({winner, "a 1:2 b", "c 3:4 d"}));
        row("ten lines, the last unterminated", CrLf(Numbered("a", 9)) + "a10 100:0 x10",
            CrLf(QByteArrayList{winner} + Numbered("a", 9)));
        // Blank lines are lines: they are kept and count toward the nine.
        row("blank lines count", "\r\na\n\rb\r\n\r\n\r\n\r\nc\r\n\r\n\r\nd\r\n",
            CrLf({winner, "", "a", "", "b", "", "", "", "c", ""}));
        row("old lines keep their spaces", "  a  1:2 b  \r\n\t x\r\n",
            CrLf({winner, "  a  1:2 b  ", "\t x"}));
        row("invalid UTF-8 in old lines", "\xff\xfe 1:2 \xc3\r\nok \xc3\x28 \x80\xbf\r\n",
            CrLf({winner, "\xff\xfe 1:2 \xc3", "ok \xc3\x28 \x80\xbf"}));

        const auto names = [](const char* name, const QString& name1, const QString& name2,
                              const QByteArray& line) {
            QTest::newRow(name) << CrLf({"old 1:0 line"}) << name1 << "120"
                                << "0" << name2 << CrLf({line, "old 1:0 line"});
        };
        names("spaces inside names", "A B C", "x y", "A_B_C 120:0 x_y");
        names("spaces at the start and end", " Ann", "Bob ", "_Ann 120:0 Bob_");
        names("one-space names", " ", " ", "_ 120:0 _");
        names("empty first name", "", "Bob", " 120:0 Bob");
        names("empty second name", "Ann", "", "Ann 120:0 ");
        names("both names empty", "", "", " 120:0 ");
        names("tab and colon kept", "a\tb", "c:d", "a\tb 120:0 c:d");
        names("non-ASCII names", QString::fromUtf8("Ľuboš"), QString::fromUtf8("Žofia Ó"),
              "\xc4\xbdubo\xc5\xa1 120:0 \xc5\xbd"
              "ofia_\xc3\x93");
    }
    void record() {
        QFETCH(QByteArray, before);
        QFETCH(QString, name1);
        QFETCH(QString, points1);
        QFETCH(QString, points2);
        QFETCH(QString, name2);
        QFETCH(QByteArray, after);
        TGameDir dir;
        TForms forms;
        dir.Write(HistoryName, before);
        const QStringList entries = Entries(dir.Path());
        SetLabels(name1, points1, points2, name2);
        QCOMPARE(Record(), QString());
        QCOMPARE(dir.Read(HistoryName), after);
        QCOMPARE(Entries(dir.Path()), entries);
    }

    // Ten matches in a row keep the ten newest, newest first.
    void recordsAccumulate() {
        TGameDir dir;
        TForms forms;
        for (int match = 1; match <= 12; ++match) {
            SetLabels("p" + QString::number(match), QString::number(match), "0", "q");
            QCOMPARE(Record(), QString());
        }
        QByteArrayList expected;
        for (int match = 12; match >= 3; --match)
            expected << "p" + QByteArray::number(match) + " " + QByteArray::number(match) + ":0 q";
        QCOMPARE(dir.Read(HistoryName), CrLf(expected));
    }

    // The error reaches the application's error box; the file is not made.
    void missingFile() {
        TGameDir dir(false);
        TForms forms;
        const QStringList before = Entries(dir.Path());
        TModalCatcher boxes;
        QTimer::singleShot(0, Form1, [] { HRA1->ZAPISDOSUBORU(); });
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Text(), QString("File not found"));
        QVERIFY(!QFile::exists(dir.File(HistoryName)));
        QCOMPARE(Entries(dir.Path()), before);
    }

    void readOnlyFile() {
        TGameDir dir;
        TForms forms;
        const QByteArray old = CrLf(Numbered("old", 3));
        dir.Write(HistoryName, old);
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
            TARVELO_SKIP(
                "this user may write read-only files but is not root, so it cannot switch to "
                "an ordinary user");
        const QStringList before = Entries(dir.Path());
        SetLabels("Ann", "300", "0", "Bob");

        const auto attempt = [] {
            if (::access(".", W_OK) != 0 || ::access("Historiazapasov.txt", R_OK) != 0)
                return ChildCannotReach;
            return RecordCode();
        };
        const int status = RunUnprivileged(attempt);
        if (status == ChildCannotDrop)
            TARVELO_SKIP("cannot switch to uid/gid 65534 (nobody)");
        QVERIFY2(status != ChildCannotReach, "the ordinary user cannot reach the test folder");

        QCOMPARE(status, 5); // Access denied
        QCOMPARE(ModeOf(path), mode_t(0444));
        QCOMPARE(dir.Read(HistoryName), old);
        QCOMPARE(Entries(dir.Path()), before);
    }

    // A file-size limit stops the write after part of the new content.
    void writeFailsPartWay() {
        TGameDir dir;
        TForms forms;
        const QByteArray old = CrLf(Numbered("old", 9));
        dir.Write(HistoryName, old);
        const QStringList before = Entries(dir.Path());
        SetLabels("Ann", "300", "0", "Bob");
        const rlim_t limit = 48;
        QVERIFY(old.size() > qsizetype(limit));

        const int status = RunInChild([&] {
            const rlimit size{limit, limit};
            if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &size) != 0)
                return ChildSetupFailed;
            return RecordCode();
        });

        QCOMPARE(status, 101); // Disk write error
        QCOMPARE(dir.Read(HistoryName), old);
        QCOMPARE(Entries(dir.Path()), before);
    }

    // The history window's error box is open when a match ends: the end's
    // own box, the error of a failed write or the winner, comes when the
    // first is closed, never on top of it and never lost.
    void matchEndsBehindAnOpenErrorBox_data() {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("second");
        QTest::newRow("history missing") << false << "File not found";
        QTest::newRow("history written") << true << "Vyhral Ann !!!";
    }
    void matchEndsBehindAnOpenErrorBox() {
        QFETCH(bool, history);
        QFETCH(QString, second);
        TGameDir dir(history);
        TForms forms;
        dir.Remove("zapasy.png");
        SetLabels("Ann", "300", "0", "Bob");
        THraTestAccess::SetPoints(*HRA1, 300, 0);

        QStringList texts;
        int mostOpen = 0;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            int open = 0;
            QMessageBox* box = nullptr;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* candidate = qobject_cast<QMessageBox*>(widget);
                    candidate && candidate->isVisible()) {
                    ++open;
                    box = candidate;
                }
            mostOpen = std::max(mostOpen, open);
            if (!box || box->property("seen").toBool())
                return;
            box->setProperty("seen", true);
            texts << box->text();
            if (texts.size() == 1) {
                // The move's tick, run in the open box's loop.
                QTimer::singleShot(0, [] { Application->Guard([] { HRA1->NOVYTAH(); }); });
                QTimer::singleShot(100, box, [box] { box->button(QMessageBox::Ok)->click(); });
            } else {
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start(10);
        QTimer::singleShot(0, Form1, [] { Form1->MenuItem5Click(); });
        QTRY_COMPARE(texts.size(), 2);
        QTest::qWait(100);
        QCOMPARE(texts, QStringList({"Unable to open file \"zapasy.png\"", second}));
        QCOMPARE(mostOpen, 1);
        QVERIFY(HRA1->KONIEC);
        if (history)
            QCOMPARE(dir.Read(HistoryName), CrLf({"Ann 300:0 Bob"}));
    }

    // A history that is not a file is refused at once, with a text that
    // says so, and nothing is made in its place.
    void historyThatIsNotAFile() {
        TGameDir dir;
        TForms forms;
        dir.Remove(HistoryName);
        QCOMPARE(::mkfifo(Native(dir.File(HistoryName)).c_str(), 0644), 0);
        const QStringList before = Entries(dir.Path());
        SetLabels("Ann", "300", "0", "Bob");
        QCOMPARE(Record(),
                 QString("Access denied: \"Historiazapasov.txt\" is not an ordinary file"));
        QCOMPARE(Entries(dir.Path()), before);
    }

    // An over-long line is kept as the start the history window can show.
    void overlongLineIsKeptCut() {
        TGameDir dir;
        TForms forms;
        const QByteArray longest(TTextFile::MaxLineLength, 'x');
        dir.Write(HistoryName, longest + QByteArray(100000, 'x') + "\n" + CrLf(Numbered("a", 3)));
        SetLabels("Ann", "300", "0", "Bob");
        QCOMPARE(Record(), QString());
        QCOMPARE(dir.Read(HistoryName),
                 CrLf(QByteArrayList{"Ann 300:0 Bob", longest} + Numbered("a", 3)));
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
        TGameDir dir;
        TForms forms;
        const QByteArray old = CrLf({"old 1:0 line"});
        QString target = dir.File(HistoryName);
        if (viaLink) {
            QVERIFY(QDir(dir.Path()).mkdir("store"));
            target = dir.File("store/matches.txt");
            dir.Remove(HistoryName);
            QCOMPARE(::symlink("store/matches.txt", Native(dir.File(HistoryName)).c_str()), 0);
        }
        dir.Write(viaLink ? "store/matches.txt" : HistoryName, old);
        QCOMPARE(::chmod(Native(target).c_str(), static_cast<mode_t>(mode)), 0);
        const QStringList before = Entries(dir.Path());

        SetLabels("Ann", "300", "0", "Bob");
        QCOMPARE(Record(), QString());

        QCOMPARE(dir.Read(HistoryName), CrLf({"Ann 300:0 Bob", "old 1:0 line"}));
        QCOMPARE(ModeOf(target), static_cast<mode_t>(mode));
        QCOMPARE(Entries(dir.Path()), before);
        const QFileInfo info(dir.File(HistoryName));
        QCOMPARE(info.isSymLink(), viaLink);
        if (viaLink) {
            QCOMPARE(info.symLinkTarget(), QFileInfo(target).absoluteFilePath());
            QCOMPARE(Entries(dir.File("store")), QStringList{"matches.txt"});
        }
    }
};

TARVELO_TEST_MAIN(TestHistory)
#include "tst_history.moc"
