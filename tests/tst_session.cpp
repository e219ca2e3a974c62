// One game at a time for a data folder: a later start finds the first, which shows its window and
// opens the match file the later one was given.
#include "app/session.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

// Runs both instances in one process: each data row sends one request from a second
// TSingleInstance to the first and checks which callbacks fire, and with what bytes.
class TestSession : public QObject {
    Q_OBJECT

private slots:
    void laterStartAsksTheFirst_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("show only") << QByteArray();
        QTest::newRow("a match file") << QByteArray("/tmp/zápas 1.tarvelo");
        QTest::newRow("a long path") << QByteArray("/" + QByteArray(4000, 'a'));
    }
    void laterStartAsksTheFirst() {
        QFETCH(QByteArray, path);
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        // Neither instance is given a folder, so both must be built while this fresh directory is
        // current.
        QVERIFY(QDir::setCurrent(dir.path()));
        {
            TSingleInstance first;
            QVERIFY(!first.AnotherRuns());
            int shown = 0;
            std::vector<std::string> opened;
            first.ShowAsked = [&] { ++shown; };
            first.OpenAsked = [&](const std::string& asked) { opened.push_back(asked); };
            {
                TSingleInstance later;
                QVERIFY(later.AnotherRuns());
                if (path.isEmpty())
                    later.AskToShow();
                else
                    later.AskToOpen(path.toStdString());
            }
            // The later instance is already destroyed here, so its request must outlive it;
            // QTRY_COMPARE runs the event loop until the callback has counted. A path also shows
            // the window once, so both kinds of row expect 1.
            QTRY_COMPARE(shown, 1);
            if (path.isEmpty()) {
                QVERIFY(opened.empty());
            } else {
                QTRY_COMPARE(opened.size(), std::size_t{1});
                QCOMPARE(QByteArray::fromStdString(opened.front()), path);
            }
        }
        // Leaves the temporary directory before its destructor removes it.
        QVERIFY(QDir::setCurrent(previous));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
