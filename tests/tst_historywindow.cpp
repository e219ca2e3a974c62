#include "testsupport.h"

#include <QFile>
#include <QFontMetrics>
#include <QTimer>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString HistoryName = "Historiazapasov.txt";
const QColor EvenRow(252, 213, 180);
const QColor OddRow(253, 233, 217);
constexpr int ColumnX[3] = {15, 100, 175};

QByteArray CrLf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// The history picture as the file holds it, read without the game.
QImage Picture() {
    return QImage("zapasy.png").convertToFormat(QImage::Format_RGB32);
}

QImage Shown() {
    return Form3->Image1->Canvas().Image().convertToFormat(QImage::Format_RGB32);
}

// Shows the history window as the menu does; returns the error text, empty
// when it was shown without one.
QString ShowHistory() {
    try {
        HRA1->HISTORIA();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

QString At(QPoint p) {
    return QString("(%1, %2)").arg(p.x()).arg(p.y());
}

// Compares the window's picture with the table expected over the history
// picture: each row is its three column texts. Every non-empty text has its
// own extent filled with its row's colour, with the text drawn on it;
// everywhere else the picture's own pixels remain. Returns the first
// difference found, empty when there is none.
QString TableMismatch(const QImage& shown, const QImage& picture, const QList<QStringList>& rows) {
    if (shown.size() != picture.size())
        return "canvas size differs from the picture";
    const QFontMetrics metrics(Form3->Image1->Canvas().Font);
    QRegion texts;
    for (int i = 0; i < rows.size(); ++i) {
        const QColor colour = i % 2 == 0 ? EvenRow : OddRow;
        for (int column = 0; column < 3; ++column) {
            const QString& text = rows[i].value(column);
            if (text.isEmpty())
                continue;
            const QRect extent(ColumnX[column], 29 + 24 * i, metrics.horizontalAdvance(text),
                               metrics.height());
            texts += extent;
            for (const QPoint corner : {extent.topLeft(), extent.topRight()})
                if (shown.pixel(corner) != colour.rgb())
                    return QString("row %1 column %2 \"%3\": no row colour at %4")
                        .arg(i)
                        .arg(column + 1)
                        .arg(text, At(corner));
            if (text.trimmed().isEmpty())
                continue;
            // The text is drawn on its ground.
            bool drawn = false;
            for (int y = extent.top(); y <= extent.bottom() && !drawn; ++y)
                for (int x = extent.left(); x <= extent.right() && !drawn; ++x)
                    drawn = shown.pixel(x, y) != colour.rgb();
            if (!drawn)
                return QString("row %1 column %2 \"%3\": no text drawn")
                    .arg(i)
                    .arg(column + 1)
                    .arg(text);
        }
    }
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (!texts.contains(QPoint(x, y)) && shown.pixel(x, y) != picture.pixel(x, y))
                return "the picture is drawn over at " + At(QPoint(x, y));
    return {};
}

} // namespace

// The history window: shown by the game, drawn afresh from the picture and
// the history file each time, a table of at most ten rows; a click closes it.
class TestHistoryWindow : public QObject {
    Q_OBJECT

private slots:
    void windowIsShownBesideTheGame() {
        TGameDir dir;
        TForms forms;
        dir.Write(HistoryName, CrLf({"Ann 120:40 Bob"}));
        QVERIFY(!THraTestAccess::HasHistoryPicture(*HRA1));
        QCOMPARE(ShowHistory(), QString());
        QVERIFY(Form3->isVisible());
        QVERIFY(!Form3->isModal());
        QCOMPARE(Form3->windowModality(), Qt::NonModal);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(Form3->size(), QSize(245, 269));
        QCOMPARE(Form3->Image1->geometry(), QRect(0, 0, 245, 269));
        QCOMPARE(Form3->windowTitle(), QString::fromUtf8("Hist. zápasov"));
        QVERIFY(THraTestAccess::HasHistoryPicture(*HRA1));
        // The main window still takes the player's click.
        QTest::mouseClick(Form1->windowHandle(), Qt::LeftButton, {},
                          Form1->Image1->mapTo(Form1, QPoint(320, 200)));
        QVERIFY(HRA1->KLIK);
        QVERIFY(Form3->isVisible());
    }

    // Each shape of line is shown twice, on an even and an odd row, before a
    // line of the usual shape that has to stand in the third row: the
    // columns at their places on their rows' colours, an empty column drawing
    // nothing and an empty line still taking its row. How a line splits into
    // the columns is the history's own (tst_historyfile).
    void rows_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("columns");

        QTest::newRow("two spaces") << "Ann 120:40 Bob" << QStringList{"Ann", "120:40", "Bob"};
        QTest::newRow("exactly one space") << "Ann Bob" << QStringList{"Ann", "", "Bob"};
        QTest::newRow("no space") << "AnnBob" << QStringList{"", "", "AnnBob"};
        QTest::newRow("empty line") << "" << QStringList{"", "", ""};
        QTest::newRow("three spaces") << "   " << QStringList{"", "", " "};
        QTest::newRow("UTF-8 names")
            << QString::fromUtf8("Hráč1 300:0 Ľuboš")
            << QStringList{QString::fromUtf8("Hráč1"), "300:0", QString::fromUtf8("Ľuboš")};
    }
    void rows() {
        QFETCH(QString, line);
        QFETCH(QStringList, columns);
        TGameDir dir;
        TForms forms;
        dir.Write(HistoryName, CrLf({line, line, "Zed 5:6 Yul"}));
        QCOMPARE(ShowHistory(), QString());
        const QString mismatch =
            TableMismatch(Shown(), Picture(), {columns, columns, {"Zed", "5:6", "Yul"}});
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // Ten rows at y = 29 .. 245, the last on the odd rows' colour.
    void tenRows() {
        TGameDir dir;
        TForms forms;
        QStringList lines;
        QList<QStringList> rows;
        for (int n = 0; n < 10; ++n) {
            lines << QString("P%1 %2:0 Q%1").arg(n).arg(10 * n);
            rows << QStringList{QString("P%1").arg(n), QString("%1:0").arg(10 * n),
                                QString("Q%1").arg(n)};
        }
        dir.Write(HistoryName, CrLf(lines));
        QCOMPARE(ShowHistory(), QString());
        const QImage shown = Shown();
        QCOMPARE(QColor(shown.pixel(15, 245)), OddRow);
        const QString mismatch = TableMismatch(shown, Picture(), rows);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void showingTwiceEqualsOnce() {
        TGameDir dir;
        TForms forms;
        dir.Write(HistoryName, CrLf({"Ann 120:40 Bob", "Cy 0:300 Dan", "Eve 310:10 Fay"}));
        QCOMPARE(ShowHistory(), QString());
        const QImage once = Shown();
        QCOMPARE(ShowHistory(), QString());
        QVERIFY(Form3->isVisible());
        QCOMPARE(Shown(), once);
        const QString mismatch = TableMismatch(
            once, Picture(),
            {{"Ann", "120:40", "Bob"}, {"Cy", "0:300", "Dan"}, {"Eve", "310:10", "Fay"}});
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    void emptyHistoryShowsThePicture() {
        TGameDir dir;
        TForms forms;
        QCOMPARE(ShowHistory(), QString());
        QCOMPARE(Shown(), Picture());
    }

    // A click anywhere closes the window; showing it again draws the file as
    // it is then, with no row of the earlier showing left.
    void clickClosesAndShowingAgainRedraws_data() {
        QTest::addColumn<QPoint>("click");
        QTest::newRow("top left") << QPoint(0, 0);
        QTest::newRow("on a row's text") << QPoint(20, 35);
        QTest::newRow("middle") << QPoint(122, 134);
        QTest::newRow("bottom right") << QPoint(244, 268);
    }
    void clickClosesAndShowingAgainRedraws() {
        QFETCH(QPoint, click);
        TGameDir dir;
        TForms forms;
        dir.Write(HistoryName, CrLf({"Ann 120:40 Bob", "Cy 0:300 Dan", "Eve 310:10 Fay"}));
        QCOMPARE(ShowHistory(), QString());
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        QTest::mouseClick(Form3->windowHandle(), Qt::LeftButton, {}, click);
        QTRY_VERIFY(!Form3->isVisible());

        dir.Write(HistoryName, CrLf({"Gil 400:0 Hal"}));
        QCOMPARE(ShowHistory(), QString());
        QVERIFY(Form3->isVisible());
        const QString mismatch = TableMismatch(Shown(), Picture(), {{"Gil", "400:0", "Hal"}});
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }

    // The picture is loaded at every showing and covers only its own size.
    void pictureIsReadAtEachShowing() {
        TGameDir dir;
        TForms forms;
        QCOMPARE(ShowHistory(), QString());
        const QImage before = Shown();
        QImage small(120, 100, QImage::Format_RGB32);
        small.fill(QColor(10, 20, 30));
        QVERIFY(small.save(dir.File("zapasy.png")));
        QCOMPARE(ShowHistory(), QString());
        QImage expected = before;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 120; ++x)
                expected.setPixel(x, y, QColor(10, 20, 30).rgb());
        QCOMPARE(Shown(), expected);
    }

    // The window is shown before the picture is loaded; a picture that cannot
    // be loaded leaves what the window showed, and the error box names it.
    void pictureCannotBeLoaded_data() {
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<QByteArray>("picture"); // empty: no file
        QTest::newRow("missing, first showing") << false << QByteArray();
        QTest::newRow("missing, shown before") << true << QByteArray();
        QTest::newRow("not a picture, shown before") << true << QByteArray("not a picture");
    }
    void pictureCannotBeLoaded() {
        QFETCH(bool, shownBefore);
        QFETCH(QByteArray, picture);
        TGameDir dir;
        TForms forms;
        dir.Write(HistoryName, CrLf({"Ann 120:40 Bob", "Cy 0:300 Dan"}));
        QImage before;
        if (shownBefore) {
            QCOMPARE(ShowHistory(), QString());
            before = Shown();
            Form3->Image1Click();
            QVERIFY(!Form3->isVisible());
        }
        if (picture.isEmpty())
            dir.Remove("zapasy.png");
        else
            dir.Write("zapasy.png", picture);

        TModalCatcher boxes;
        QTimer::singleShot(0, Form1, [] { Form1->MenuItem5Click(); });
        QTRY_COMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Text().contains("zapasy.png"), qPrintable(boxes.Text()));
        QVERIFY(Form3->isVisible());
        const QImage now = std::as_const(*Form3->Image1).Canvas().Image();
        if (shownBefore) {
            QCOMPARE(now.convertToFormat(QImage::Format_RGB32), before);
        } else {
            // Nothing drawn: no picture at all, or one plain colour.
            const QImage plain = now.convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < plain.height(); ++y)
                for (int x = 0; x < plain.width(); ++x)
                    QCOMPARE(plain.pixel(x, y), plain.pixel(0, 0));
        }
    }

    // A line of hundreds of kilobytes shows as the start that fits; the
    // lines after it still have their rows.
    void overlongLineShowsWhatFits() {
        TGameDir dir;
        TForms forms;
        const QByteArray start = "Ann 120:40 ";
        const QByteArray next = "Cy 0:300 Dan\r\n";
        dir.Write(HistoryName, start + QByteArray(300, 'B') + "\r\n" + next);
        QCOMPARE(ShowHistory(), QString());
        const QImage fitting = Shown();
        Form3->Image1Click();
        dir.Write(HistoryName, start + QByteArray(600 << 10, 'B') + "\r\n" + next);
        QCOMPARE(ShowHistory(), QString());
        QCOMPARE(Shown(), fitting);
    }

    // A history that is not a file is refused at once; the window shows its
    // picture.
    void historyThatIsNotAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "FIFO";
        QTest::newRow("link to /dev/zero") << "zero";
    }
    void historyThatIsNotAFile() {
        QFETCH(QString, kind);
        TGameDir dir;
        TForms forms;
        dir.Remove(HistoryName);
        const QByteArray path = QFile::encodeName(dir.File(HistoryName));
        if (kind == "FIFO")
            QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        else
            QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
        TModalCatcher boxes;
        QTimer::singleShot(0, Form1, [] { Form1->MenuItem5Click(); });
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Text(),
                 QString("Access denied: \"Historiazapasov.txt\" is not an ordinary file"));
        QVERIFY(Form3->isVisible());
        QCOMPARE(Shown(), Picture());
    }

    void missingHistoryFile() {
        TGameDir dir;
        TForms forms;
        dir.Write(HistoryName, CrLf({"Ann 120:40 Bob", "Cy 0:300 Dan"}));
        QCOMPARE(ShowHistory(), QString());
        QVERIFY(Shown() != Picture());
        dir.Remove(HistoryName);
        TModalCatcher boxes;
        QTimer::singleShot(0, Form1, [] { Form1->MenuItem5Click(); });
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Text(), QString("File not found"));
        QVERIFY(Form3->isVisible());
        QCOMPARE(Shown(), Picture());
        QVERIFY(!QFile::exists(dir.File(HistoryName)));
    }
};

TARVELO_TEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
