#include "childprocess.h"
#include "testsupport.h"

#include "toolkit/graphics.h"
#include "toolkit/sysutils.h"

#include <QFile>

#include <cstring>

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
            for (double part : {0.1, 0.5, 0.9})
                QTest::addRow("%s, %g", name, part) << name << part;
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
