#include "testsupport.h"

#include "toolkit/tlabel.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace {

const QString HistoryName = "Historiazapasov.txt";

// The lines joined, each followed by CR LF.
QByteArray CrLf(const QByteArrayList& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

void SetLabels(const QString& name1, const QString& points1, const QString& points2,
               const QString& name2) {
    SetCaption(Form1->Label3, name1);
    SetCaption(Form1->Label1, points1);
    SetCaption(Form1->Label2, points2);
    SetCaption(Form1->Label4, name2);
}

// Records the match as its end does, and waits for the line to be written;
// returns the texts of the boxes the write showed.
QStringList Record() {
    TModalCatcher boxes;
    HRA1->ZAPISDOSUBORU();
    Form1->HistoryWriter().Wait();
    // A failure comes through the event loop.
    QTest::qWait(50);
    return boxes.Texts;
}

} // namespace

// The game's record of a finished match: the line made from its labels, and
// the errors of the write through the application's error box.
class TestHistory : public QObject {
    Q_OBJECT

private slots:
    // The match's line is made from the four labels as they stand at the
    // end; what the line and the file do with them is the history's own
    // (tst_historyfile).
    void recordReadsTheLabels() {
        TGameDir dir;
        TForms forms;
        dir.Write(HistoryName, CrLf({"old 1:0 line"}));
        SetLabels("Ann Lee", "340", "20", QString::fromUtf8("Ľuboš"));
        QCOMPARE(Record(), QStringList());
        QCOMPARE(dir.Read(HistoryName),
                 CrLf({"Ann_Lee 340:20 \xc4\xbdubo\xc5\xa1", "old 1:0 line"}));
    }

    // The error reaches the application's error box; the file is not made.
    void missingFile() {
        TGameDir dir(false);
        TForms forms;
        const QStringList before =
            QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        TModalCatcher boxes;
        QTimer::singleShot(0, Form1, [] { HRA1->ZAPISDOSUBORU(); });
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Text(), QString("File not found"));
        QVERIFY(!QFile::exists(dir.File(HistoryName)));
        QCOMPARE(QDir(dir.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
    }

    // The history window's error box is open when a match ends: the end's
    // own box, the winner once the history holds the match or the error of a
    // write that failed alone, comes when the first is closed, never on top
    // of it and never lost.
    void matchEndsBehindAnOpenErrorBox_data() {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QStringList>("then");
        const QString winner = QString::fromUtf8("Vyhral Ann !!!\nKonečné skóre: Ann 300 : 0 Bob");
        QTest::newRow("history missing") << false << QStringList{"File not found"};
        QTest::newRow("history written") << true << QStringList{winner};
    }
    void matchEndsBehindAnOpenErrorBox() {
        QFETCH(bool, history);
        QFETCH(QStringList, then);
        TGameDir dir(history);
        TForms forms;
        dir.Remove("zapasy.png");
        SetLabels("Ann", "300", "0", "Bob");
        THraTestAccess::SetPoints(*HRA1, 300, 0);

        TModalCatcher boxes;
        boxes.OnBox = [&](QMessageBox* box) {
            if (boxes.Count() > 1)
                return true;
            // The move's tick, run in the open box's loop.
            QTimer::singleShot(0, [] { Application->Guard([] { HRA1->NOVYTAH(); }); });
            QTimer::singleShot(100, box, [box] { box->button(QMessageBox::Ok)->click(); });
            return false;
        };
        QTimer::singleShot(0, Form1, [] { Form1->MenuItem5Click(); });
        QTRY_COMPARE(boxes.Count(), 1 + int(then.size()));
        QTest::qWait(100);
        QCOMPARE(boxes.Texts, QStringList{"Unable to open file \"zapasy.png\""} + then);
        QCOMPARE(boxes.MostOpen, 1);
        QVERIFY(HRA1->KONIEC);
        Form1->HistoryWriter().Wait();
        if (history)
            QCOMPARE(dir.Read(HistoryName), CrLf({"Ann 300:0 Bob"}));
    }
};

TARVELO_TEST_MAIN(TestHistory)
#include "tst_history.moc"
