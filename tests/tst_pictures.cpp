#include "childprocess.h"
#include "testsupport.h"

#include "toolkit/picturesahead.h"
#include "toolkit/sysutils.h"

#include <QFile>

#include <cstring>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The exception's type and text LoadPicture throws, or "loaded".
QString LoadResult(const QString& name) {
    try {
        LoadPicture(name);
    } catch (const EFOpenError& e) {
        return QString("open error: ") + e.what();
    } catch (const EInvalidGraphic& e) {
        return QString("invalid: ") + e.what();
    }
    return "loaded";
}

} // namespace

// Pictures come only from regular files, opened without waiting, and only
// when decoded completely.
class TestPictures : public QObject {
    Q_OBJECT

private slots:
    void partOfAPictureIsAnError_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("part");
        for (const char* name : {"kamene.bmp", "pozadie.png", "zapasy.png"}) {
            for (double part : {0.1, 0.5, 0.9}) {
                const QByteArray row = QByteArray(name) + ", " + QByteArray::number(part);
                QTest::newRow(row.constData()) << name << part;
            }
        }
        QTest::newRow("kamene.bmp, last byte missing") << "kamene.bmp" << -1.0;
    }
    void partOfAPictureIsAnError() {
        QFETCH(QString, name);
        QFETCH(double, part);
        TGameDir dir;
        QCOMPARE(LoadResult(name), QString("loaded"));
        const QByteArray whole = dir.Read(name);
        dir.Write(name, whole.left(part < 0 ? whole.size() - 1 : qsizetype(whole.size() * part)));
        const QString result = LoadResult(name);
        QVERIFY2(result.startsWith("invalid: ") && result.contains("\"" + name + "\""),
                 qPrintable(result));
    }

    void onlyRegularFiles_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"FIFO", "link to /dev/zero", "folder"})
            QTest::newRow(kind) << kind;
    }
    void onlyRegularFiles() {
        QFETCH(QString, kind);
        TGameDir dir;
        dir.Remove("kamene.bmp");
        const std::string path = QFile::encodeName(dir.File("kamene.bmp")).toStdString();
        if (kind == "FIFO")
            QCOMPARE(::mkfifo(path.c_str(), 0644), 0);
        else if (kind == "folder")
            QCOMPARE(::mkdir(path.c_str(), 0755), 0);
        else
            QCOMPARE(::symlink("/dev/zero", path.c_str()), 0);
        // A child that would block is ended by the alarm.
        const int status = RunInChild([] {
            ::alarm(10);
            const QString result = LoadResult("kamene.bmp");
            return result.startsWith("open error: ") && result.contains("\"kamene.bmp\"") &&
                           result.contains("not an ordinary file")
                       ? 0
                       : ChildOtherException;
        });
        QCOMPARE(status, 0);
    }

    // Pictures read ahead are the files' own, and every one of them is taken
    // by the first game object: a file the creation no longer reads would be
    // left over. Only the second player's arrow waits for a first turn of
    // player 2.
    void creationTakesThePicturesReadAhead() {
        TGameDir dir;
        std::vector<QImage> loaded;
        std::vector<QString> names;
        for (const char* name : CreationPictures) {
            names.emplace_back(name);
            loaded.push_back(LoadPicture(name));
        }
        {
            TPicturesAhead ahead(names);
            for (std::size_t i = 0; i < names.size(); ++i)
                QCOMPARE(LoadPicture(names[i]), loaded[i]);
            QVERIFY(ahead.Untaken().empty());
        }
        std::set<bool> arrowTaken;
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            TPicturesAhead ahead(names);
            TForms forms(seed, false);
            QVERIFY(HRA1);
            const std::vector<QString> left = ahead.Untaken();
            QVERIFY2(left.empty() || left == std::vector<QString>{"sipkamodry.png"},
                     qPrintable(QStringList(left.begin(), left.end()).join(", ")));
            arrowTaken.insert(left.empty());
        }
        QCOMPARE(arrowTaken.size(), std::size_t{2});
    }

    // A file that changed, went or came after it was read ahead is loaded
    // as it is at the load, with that load's errors.
    void readAheadGivesWayToTheFileAsItIs_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replaced by another picture") << "replace"
                                                     << "zapasy";
        QTest::newRow("rewritten in place") << "rewrite"
                                            << "zapasy";
        QTest::newRow("removed") << "remove"
                                 << "open error";
        QTest::newRow("cut short") << "cut"
                                   << "invalid";
        QTest::newRow("missing when read, there at the load") << "appear"
                                                              << "pozadie";
        QTest::newRow("unchanged") << "none"
                                   << "pozadie";
    }
    void readAheadGivesWayToTheFileAsItIs() {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        TGameDir dir;
        const QByteArray background = dir.Read("pozadie.png");
        const QByteArray other = dir.Read("zapasy.png");
        const QImage backgroundPicture = LoadPicture("pozadie.png");
        const QImage otherPicture = LoadPicture("zapasy.png");
        if (change == "appear")
            dir.Remove("pozadie.png");
        TPicturesAhead ahead({"pozadie.png"});
        ahead.Wait();
        if (change == "replace") {
            dir.Write("new.png", other);
            QCOMPARE(::rename("new.png", "pozadie.png"), 0);
        } else if (change == "rewrite") {
            QFile file("pozadie.png");
            QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            QCOMPARE(file.write(other), other.size());
        } else if (change == "remove") {
            dir.Remove("pozadie.png");
        } else if (change == "cut") {
            dir.Write("pozadie.png", background.left(background.size() / 2));
        } else if (change == "appear") {
            dir.Write("pozadie.png", background);
        }
        QImage picture;
        QString result;
        try {
            picture = LoadPicture("pozadie.png");
            result = picture == backgroundPicture ? "pozadie"
                     : picture == otherPicture    ? "zapasy"
                                                  : "other pixels";
        } catch (const EFOpenError& e) {
            result = "open error";
            QCOMPARE(QString(e.what()), QString("Unable to open file \"pozadie.png\""));
        } catch (const EInvalidGraphic& e) {
            result = "invalid";
            QVERIFY2(QString(e.what()).contains("\"pozadie.png\""), e.what());
        }
        QCOMPARE(result, expected);
        QVERIFY(ahead.Untaken().empty());
    }

    // Half a stone strip makes no game, as a missing one does; the window
    // still opens.
    void halfAStoneStripFailsCreation_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("half the file") << "half";
        QTest::newRow("FIFO") << "FIFO";
    }
    void halfAStoneStripFailsCreation() {
        QFETCH(QString, kind);
        TGameDir dir;
        const QByteArray stones = dir.Read("kamene.bmp");
        if (kind == "half") {
            dir.Write("kamene.bmp", stones.left(stones.size() / 2));
        } else {
            dir.Remove("kamene.bmp");
            QCOMPARE(::mkfifo("kamene.bmp", 0644), 0);
        }
        TModalCatcher boxes;
        TForms forms;
        QCOMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Text().contains("kamene.bmp"), qPrintable(boxes.Text()));
        QVERIFY(!HRA1);
        QVERIFY(Form1->isVisible());
    }
};

TARVELO_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
