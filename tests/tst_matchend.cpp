#include "testsupport.h"

#include "toolkit/canvas.h"
#include "toolkit/picturesahead.h"
#include "toolkit/textfile.h"
#include "toolkit/tlabel.h"

#include <QFile>
#include <QMessageBox>
#include <QTimer>

namespace {

const QString HistoryName = "Historiazapasov.txt";
const QString Hrac1 = QString::fromUtf8("Hráč1");
const QString Hrac2 = QString::fromUtf8("Hráč2");

// Column 2 holds 4 4 at its bottom: a 4 dropped into it (slot 7) makes a run
// of three worth 70 points.
const char* const OneRunBoard = "..... ..... 01.23 12423 23456";
const char* const OneRunAfter = "...../...../01.23/12.23/23.56";
constexpr int OneRunStone = 4;
constexpr int OneRunPoints = 70;
// Board points aiming at slot 7, and a click there.
const QPoint ColumnTwo(310, 300);

// The history file as it stands.
QByteArray History() {
    QFile file(HistoryName);
    if (!file.open(QIODevice::ReadOnly))
        return "<no file>";
    return file.readAll();
}

QString Board() {
    return QString::fromStdString(FormatBoard(THraTestAccess::Board(*HRA1)));
}

// A game in the middle of a match: the points on both labels and in the
// game object, the given player on move with the stone and board of a known
// move.
void SetUpMove(bool playerOne, int points1, int points2, const char* board = OneRunBoard,
               int stone = OneRunStone) {
    THraTestAccess::SetPlayerOneOnMove(*HRA1, playerOne);
    THraTestAccess::SetPoints(*HRA1, points1, points2);
    SetCaption(Form1->Label1, QString::number(points1));
    SetCaption(Form1->Label2, QString::number(points2));
    THraTestAccess::SetBoard(*HRA1, ParseBoard(board));
    THraTestAccess::SetStoneType(*HRA1, stone);
}

// The move set up by SetUpMove played from slot 7: the click and the ticks
// to its last, which is left to the event loop, as a box it opens waits
// there.
void PlayTheLastMove() {
    HRA1->NASTAVKAMEN(7);
    Form1->Image1Click();
    Form1->Timer1Timer();
    Form1->Timer1Timer();
    QTimer::singleShot(0, Form1, [] { Form1->Timer1Timer(); });
}

// What the window and the history file showed while a message box was open.
struct TBoxSeen {
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    QByteArray History;
    bool Timer1 = false;
    bool Timer2 = false;
    bool PauseShown = false;
    bool ContinueEnabled = false;
    bool Over = false;
    bool NextMatchShown = false;
    std::size_t Pauses = 0;
};

// Accepts every message box that opens, first noting what the window and the
// history file held at that moment.
class TBoxWatcher {
public:
    explicit TBoxWatcher(const TForms& forms) {
        Catcher.OnBox = [this, &forms](QMessageBox* box) {
            TBoxSeen seen;
            seen.Text = box->text();
            seen.Icon = box->icon();
            seen.Buttons = box->standardButtons();
            seen.History = History();
            seen.Timer1 = Form1->Timer1->Enabled();
            seen.Timer2 = Form1->Timer2->Enabled();
            seen.PauseShown = !Form1->Image6->isHidden();
            seen.ContinueEnabled = Form1->MenuItem4->isEnabled();
            seen.Over = HRA1 && HRA1->KONIEC;
            seen.NextMatchShown = !Form1->Label6->isHidden();
            seen.Pauses = forms.Pauses.Milliseconds.size();
            Boxes.push_back(seen);
            return true;
        };
    }
    std::vector<TBoxSeen> Boxes;

private:
    TModalCatcher Catcher;
};

// The panels, the arrow and the waiting stone as the turn change leaves them
// for the player who moves next; the new arrow is drawn over the one before.
void CheckTurnGoesTo(bool playerOne, const QImage& arrowBefore) {
    QCOMPARE(THraTestAccess::PlayerOneOnMove(*HRA1), playerOne);
    QCOMPARE(Form1->Image3->x(), playerOne ? 8 : 464);
    QCOMPARE(Form1->Image4->x(), playerOne ? 464 : 8);
    QCOMPARE(Form1->Image5->x(), playerOne ? 264 : 340);
    TCanvas arrow([](const QRect&) {});
    arrow.EnsureSize(arrowBefore.size());
    arrow.Draw(0, 0, arrowBefore);
    arrow.Draw(0, 0, LoadPicture(playerOne ? "sipkacerveny.png" : "sipkamodry.png"));
    QCOMPARE(Form1->Image5->Canvas().Image(), arrow.Image());
    QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
    QCOMPARE(Form1->Image2->pos(), QPoint(498, 304));
    QVERIFY(!Form1->Image2->isHidden());
    QCOMPARE(HRA1->KROK, 0);
}

} // namespace

// The end of a match at the turn change: when it comes, what it does in which
// order, the winner's message, and what the main window refuses afterwards.
class TestMatchEnd : public QObject {
    Q_OBJECT

private slots:
    void endOfMatch_data() {
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("playerOne");
        QTest::addColumn<int>("points1");
        QTest::addColumn<int>("points2");
        QTest::addColumn<bool>("ends");

        // The move adds 70 for the player on move.
        QTest::newRow("player 1 reaches the limit") << 300 << true << 230 << 0 << true;
        QTest::newRow("player 1 one point short") << 300 << true << 229 << 0 << false;
        QTest::newRow("player 2 reaches the limit") << 300 << false << 20 << 250 << true;
        QTest::newRow("player 2 one point short") << 300 << false << 20 << 249 << false;
        QTest::newRow("player 1 passes the limit") << 300 << true << 300 << 20 << true;
        QTest::newRow("limit 200 reached") << 200 << true << 150 << 20 << true;
        QTest::newRow("limit 200 one short") << 200 << false << 0 << 129 << false;
        QTest::newRow("limit 400 reached") << 400 << false << 0 << 330 << true;
        QTest::newRow("limit 400 one short") << 400 << true << 329 << 0 << false;
    }
    void endOfMatch() {
        QFETCH(int, limit);
        QFETCH(bool, playerOne);
        QFETCH(int, points1);
        QFETCH(int, points2);
        QFETCH(bool, ends);
        TGameDir dir;
        dir.Write(HistoryName, "old 1:2 line\r\n");
        TForms forms;
        Form1->ROZDIEL = limit;
        Form1->Novahra();
        QCOMPARE(THraTestAccess::WinningDifference(*HRA1), limit);
        SetUpMove(playerOne, points1, points2);
        TBoxWatcher watcher(forms);
        const QImage arrowBefore = Form1->Image5->Canvas().Image().copy();

        MoveTo(ColumnTwo);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 7);
        ClickAt(ColumnTwo);
        QVERIFY(Form1->Timer1->Enabled());
        QCOMPARE(TickUntilMoveEnds(), 3);

        const int final1 = points1 + (playerOne ? OneRunPoints : 0);
        const int final2 = points2 + (playerOne ? 0 : OneRunPoints);
        QCOMPARE(THraTestAccess::Points1(*HRA1), final1);
        QCOMPARE(THraTestAccess::Points2(*HRA1), final2);
        QCOMPARE(Board(), QString(OneRunAfter));
        CheckTurnGoesTo(!playerOne, arrowBefore);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(Form1->Image6->isHidden());
        QCOMPARE(HRA1->KONIEC, ends);
        QCOMPARE(Form1->MenuItem4->isEnabled(), !ends);

        if (!ends) {
            QVERIFY(watcher.Boxes.empty());
            QCOMPARE(History(), QByteArray("old 1:2 line\r\n"));
            // The match goes on: the next player aims.
            MoveTo(QPoint(50, 280));
            QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 1);
            return;
        }
        const QByteArray line = Hrac1.toUtf8() + " " + QByteArray::number(final1) + ":" +
                                QByteArray::number(final2) + " " + Hrac2.toUtf8();
        // The winner is announced from the event loop, once the history,
        // written off the game thread, holds the match.
        QTRY_COMPARE(watcher.Boxes.size(), std::size_t(1));
        const TBoxSeen& box = watcher.Boxes.front();
        // The winner as ever, and the final score below.
        QCOMPARE(box.Text, "Vyhral " + (playerOne ? Hrac1 : Hrac2) + " !!!\n" +
                               QString::fromUtf8("Konečné skóre: ") + Hrac1 + " " +
                               QString::number(final1) + " : " + QString::number(final2) + " " +
                               Hrac2);
        QVERIFY(box.Icon != QMessageBox::Critical);
        QCOMPARE(box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Everything before the message has happened when it opens, the
        // history's line included.
        QCOMPARE(box.History, line + "\r\nold 1:2 line\r\n");
        QVERIFY(!box.Timer1);
        QVERIFY(!box.Timer2);
        QVERIFY(!box.PauseShown);
        QVERIFY(!box.ContinueEnabled);
        QVERIFY(box.Over);
        QCOMPARE(History(), box.History);

        // After the box the match shows as over: neither panel framed as on
        // move, no arrow, and the line on the next match.
        QVERIFY(!box.NextMatchShown);
        const auto picture = [](TImage* image) {
            return image->Canvas().Image().convertToFormat(QImage::Format_RGB32);
        };
        const QImage waiting = picture(Form1->Image4).copy(QRect(QPoint(), Form1->Image3->size()));
        QCOMPARE(picture(Form1->Image3), waiting);
        QVERIFY(Form1->Image5->isHidden());
        QVERIFY(!Form1->Label6->isHidden());
        QCOMPARE(Form1->Label6->text(), QString::fromUtf8("Ďalší zápas začne Nová hra (Ctrl+N)."));
        QVERIFY(
            QRect(QPoint(), Form1->centralWidget()->size()).contains(Form1->Label6->geometry()));
        // The next game shows whose turn it is again.
        Form1->MenuItem3->trigger();
        QVERIFY(picture(Form1->Image3) != waiting);
        QVERIFY(!Form1->Image5->isHidden());
        QVERIFY(Form1->Label6->isHidden());
    }

    // The real timer drives the last move; no tick arrives while the message
    // waits.
    void endInTheEventLoop() {
        TGameDir dir;
        TForms forms;
        SetUpMove(false, 0, 230);
        TBoxWatcher watcher(forms);
        MoveTo(ColumnTwo);
        ClickAt(ColumnTwo);
        QTRY_COMPARE_WITH_TIMEOUT(watcher.Boxes.size(), std::size_t(1), 10000);
        QCOMPARE(watcher.Boxes.front().Text.section(QLatin1Char('\n'), 0, 0),
                 QString("Vyhral " + Hrac2 + " !!!"));
        QVERIFY(!watcher.Boxes.front().Timer1);
        QCOMPARE(watcher.Boxes.front().History,
                 Hrac1.toUtf8() + " 0:300 " + Hrac2.toUtf8() + "\r\n");
        QTest::qWait(1000);
        QCOMPARE(watcher.Boxes.size(), std::size_t(1));
        QCOMPARE(Board(), QString(OneRunAfter));
        QCOMPARE(THraTestAccess::Points2(*HRA1), 300);
    }

    // The first run of the move already makes the lead; the run that the fall
    // after it forms is still removed and scored, at chain depth 2.
    void laterRunsScoreBeforeTheEnd() {
        TGameDir dir;
        TForms forms;
        // A 0 dropped into column 2 completes 0 0 0 in row 2 (10 points); the
        // 5 above falls onto 5 5 in column 0 (2 x 100 points).
        SetUpMove(true, 295, 0, "..... 5.... 00.12 51346 52413", 0);
        TBoxWatcher watcher(forms);
        HRA1->NASTAVKAMEN(7);
        Form1->Image1Click();
        QCOMPARE(TickUntilMoveEnds(), 3);
        QCOMPARE(Board(), QString("...../...../...12/.1346/.2413"));
        QCOMPARE(THraTestAccess::Points1(*HRA1), 505);
        QCOMPARE(Form1->Label1->text(), QString("505"));
        QTRY_COMPARE(watcher.Boxes.size(), std::size_t(1));
        QCOMPARE(watcher.Boxes.front().Text.section(QLatin1Char('\n'), 0, 0),
                 QString("Vyhral " + Hrac1 + " !!!"));
        // Both runs paused twice before the match ended.
        QCOMPARE(watcher.Boxes.front().Pauses, std::size_t(4));
        QCOMPARE(watcher.Boxes.front().History,
                 Hrac1.toUtf8() + " 505:0 " + Hrac2.toUtf8() + "\r\n");
    }

    // P during the last insertion shows the pause picture and starts the move
    // clock; the end hides the picture again and stops the clock.
    void endHidesThePausePicture() {
        TGameDir dir;
        TForms forms;
        SetUpMove(true, 230, 0);
        TBoxWatcher watcher(forms);
        HRA1->NASTAVKAMEN(7);
        Form1->Image1Click();
        Form1->Timer1Timer();
        Form1->FormKeyUp(80);
        QVERIFY(!Form1->Image6->isHidden());
        QVERIFY(Form1->Timer2->Enabled());
        Form1->Timer1Timer();
        Form1->Timer1Timer();
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(HRA1->KONIEC);
        QVERIFY(Form1->Image6->isHidden());
        QTRY_COMPARE(watcher.Boxes.size(), std::size_t(1));
        QVERIFY(!watcher.Boxes.front().PauseShown);
        QVERIFY(!watcher.Boxes.front().Timer2);
        QVERIFY(Form1->Image6->isHidden());
        QVERIFY(!Form1->Timer2->Enabled());
    }

    void afterTheEnd() {
        TGameDir dir;
        TForms forms;
        SetCaption(Form1->Label3, "Ann");
        SetCaption(Form1->Label4, "Bob");
        SetUpMove(true, 230, 0);
        TBoxWatcher watcher(forms);
        HRA1->NASTAVKAMEN(7);
        Form1->Image1Click();
        TickUntilMoveEnds();
        QTRY_COMPARE(watcher.Boxes.size(), std::size_t(1));
        QCOMPARE(watcher.Boxes.front().Text.section(QLatin1Char('\n'), 0, 0),
                 QString("Vyhral Ann !!!"));
        QCOMPARE(watcher.Boxes.front().History, QByteArray("Ann 300:0 Bob\r\n"));
        const QString board = Board();

        // The P key, by the handler and by a real key release.
        Form1->FormKeyUp(80);
        QVERIFY(Form1->Image6->isHidden());
        QVERIFY(!Form1->Timer2->Enabled());
        QTest::keyRelease(Form1, Qt::Key_P);
        QVERIFY(Form1->Image6->isHidden());
        QVERIFY(!Form1->Timer2->Enabled());
        // "Pokračovať" cannot be chosen.
        QVERIFY(!Form1->MenuItem4->isEnabled());
        Form1->MenuItem4->trigger();
        QVERIFY(Form1->Image6->isHidden());
        // No aiming.
        MoveTo(QPoint(50, 280));
        Form1->Image1MouseMove(300, 20);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
        QCOMPARE(Form1->Image2->pos(), QPoint(498, 304));
        // Clicks set the flag but start nothing.
        ClickAt(ColumnTwo);
        QVERIFY(HRA1->KLIK);
        Form1->Image2Click();
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer2->Enabled());
        QTest::qWait(500);
        QCOMPARE(HRA1->KROK, 0);
        QCOMPARE(Board(), board);
        QVERIFY(HRA1->KONIEC);
        QCOMPARE(watcher.Boxes.size(), std::size_t(1));

        // Opening the menu still pauses, and the picture stays.
        Form1->MenuItem1Click();
        QVERIFY(!Form1->Image6->isHidden());
        Form1->FormKeyUp(80);
        Form1->MenuItem4->trigger();
        QVERIFY(!Form1->Image6->isHidden());

        // A new game starts afresh with the same names.
        Form1->MenuItem3Click();
        QVERIFY(!HRA1->KONIEC);
        QCOMPARE(Form1->Label1->text(), QString("0"));
        QCOMPARE(Form1->Label2->text(), QString("0"));
        QCOMPARE(THraTestAccess::Points1(*HRA1), 0);
        QCOMPARE(THraTestAccess::Points2(*HRA1), 0);
        QCOMPARE(Form1->Label3->text(), QString("Ann"));
        QCOMPARE(Form1->Label4->text(), QString("Bob"));
        QVERIFY(Form1->MenuItem4->isEnabled());
        QVERIFY(Form1->Image6->isHidden());
        MoveTo(QPoint(50, 280));
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 1);
        // The key that was refused pauses the new game.
        QTest::keyRelease(Form1, Qt::Key_P);
        QVERIFY(!Form1->Image6->isHidden());
        QCOMPARE(History(), QByteArray("Ann 300:0 Bob\r\n"));
    }

    void moveLimitAfterTheEnd() {
        TGameDir dir;
        TForms forms;
        Form1->Timer2->Tag = 5;
        Form1->Novahra();
        SetUpMove(false, 0, 230);
        TBoxWatcher watcher(forms);
        HRA1->NASTAVKAMEN(7);
        Form1->Timer2->Tag = 2; // the seconds left when the click comes
        Form1->Image1Click();
        QVERIFY(!Form1->Timer2->Enabled());
        TickUntilMoveEnds();
        QTRY_COMPARE(watcher.Boxes.size(), std::size_t(1));
        QVERIFY(!watcher.Boxes.front().Timer2);
        QVERIFY(HRA1->KONIEC);
        QVERIFY(!Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer2->Tag, 5);
        QVERIFY(!Form1->Label5->isHidden());
        QCOMPARE(Form1->Label5->text(), QString("5"));
        Form1->Image1Click();
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(!Form1->Timer1->Enabled());
        // A new game keeps the limit and starts its clock.
        Form1->MenuItem3Click();
        QCOMPARE(HRA1->TAHLIMIT, 5);
        QVERIFY(Form1->Timer2->Enabled());
        QCOMPARE(Form1->Label5->text(), QString("5"));
    }

    // A history written but for an earlier line past the copying bound: the
    // winner is announced, as the match is recorded, and then the box says
    // what was left out.
    void historyWrittenInPartStillAnnouncesTheWinner() {
        TGameDir dir;
        TForms forms;
        dir.Write(HistoryName, QByteArray(TTextFile::MaxCopyLineLength + 1, 'x') + "\r\n");
        SetUpMove(true, 230, 0);
        TBoxWatcher watcher(forms);
        PlayTheLastMove();
        QTRY_COMPARE(watcher.Boxes.size(), std::size_t(2));
        QVERIFY(watcher.Boxes[0].Text.startsWith("Vyhral "));
        QVERIFY(watcher.Boxes[0].History.startsWith(Form1->Label3->text().toUtf8() + " 300:0 "));
        QVERIFY2(
            watcher.Boxes[1].Text.contains("is written, but an earlier line longer than 16 MiB"),
            qPrintable(watcher.Boxes[1].Text));
        QVERIFY(dir.Read(HistoryName).startsWith(Form1->Label3->text().toUtf8() + " 300:0 "));
        QVERIFY(HRA1->KONIEC);
    }

    // The history file is gone when the match ends: the error is reported,
    // the winner is not announced, nothing is written, and the match is over.
    void missingHistoryFile() {
        TGameDir dir(false);
        TForms forms;
        SetUpMove(true, 230, 0);
        TBoxWatcher watcher(forms);
        PlayTheLastMove();
        QTRY_COMPARE(watcher.Boxes.size(), std::size_t(1));
        QCOMPARE(watcher.Boxes[0].Text, QString("File not found"));
        QCOMPARE(watcher.Boxes[0].Icon, QMessageBox::Critical);
        QVERIFY(watcher.Boxes[0].Over);
        QTest::qWait(200);
        QCOMPARE(watcher.Boxes.size(), std::size_t(1));
        QVERIFY(!QFile::exists(dir.File(HistoryName)));
        QVERIFY(HRA1->KONIEC);
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer2->Enabled());
        QVERIFY(!Form1->MenuItem4->isEnabled());
        QCOMPARE(THraTestAccess::Points1(*HRA1), 300);
        // After the failure the board shows the match over.
        QVERIFY(Form1->Image5->isHidden());
        QVERIFY(!Form1->Label6->isHidden());

        QTimer::singleShot(0, Form1, [] { Form1->MenuItem3->trigger(); });
        QTRY_VERIFY(!HRA1->KONIEC);
        QVERIFY(Form1->MenuItem4->isEnabled());
        QCOMPARE(Form1->Label1->text(), QString("0"));
        MoveTo(QPoint(50, 280));
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 1);
        QCOMPARE(watcher.Boxes.size(), std::size_t(1));
    }
};

TARVELO_TEST_MAIN(TestMatchEnd)
#include "tst_matchend.moc"
