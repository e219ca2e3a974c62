/*
 * Checks a freshly made game by building it for real and comparing its state, pixels and signals
 * with values worked out independently. Each test makes a TGameDir first and a TForms second,
 * after which Form1 and HRA1 can be used; the failure tests spoil a picture between those two
 * steps, since creation already needs it. State is forced or read through THraTestAccess, one game
 * method or input is run, and the result is read back from the controls. Random behaviour is
 * repeatable because the seed is passed to TForms or set in its Seed before a board is made.
 */
#include "testsupport.h"
#include "toolkit/picturesahead.h"
#include "toolkit/tlabel.h"

#include <QMenuBar>
#include <QPainter>
#include <QSignalSpy>

#include <map>

namespace {
// Tries each inner cell as the middle of both diagonals through it. A diagonal run of three on a 5
// by 5 board has its middle in rows and columns 1 to 3, so no run is missed and no index leaves
// the board. Only equality is tested, so equal empty cells would count too; the caller passes full
// boards.
bool HasDiagonalThree(const TBoard& b) {
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            if ((b[i - 1][j - 1] == b[i][j] && b[i][j] == b[i + 1][j + 1]) ||
                (b[i - 1][j + 1] == b[i][j] && b[i][j] == b[i + 1][j - 1]))
                return true;
    return false;
}

// QImage equality also compares the pixel format, so both sides of a comparison are brought to
// RGB32 first. The same holds for Picture below.
QImage Region(const QImage& image, int x, int y, int w, int h) {
    return image.copy(x, y, w, h).convertToFormat(QImage::Format_RGB32);
}

QImage Picture(const QString& name) {
    return LoadPicture(name).convertToFormat(QImage::Format_RGB32);
}
} // namespace

// The game object from its creation: the board it makes and draws, the
// waiting stone, the turn change, and creation failing for want of a picture.
class TestGame : public QObject {
    Q_OBJECT

private slots:
    void startStates() {
        TGameDir dir;
        TForms forms;
        // Must come first: the checks below dereference HRA1, and a failing QVERIFY leaves the
        // test at once.
        QVERIFY(HRA1);
        QCOMPARE(Form1->Label1->text(), QString("0"));
        QCOMPARE(Form1->Label2->text(), QString("0"));
        QCOMPARE(Form1->Label3->text(), QString("Hráč1"));
        QCOMPARE(Form1->Label4->text(), QString("Hráč2"));
        QVERIFY(Form1->Label5->isHidden());
        QVERIFY(Form1->Image6->isHidden());
        QVERIFY(!Form1->Timer1->Enabled());
        QVERIFY(!Form1->Timer2->Enabled());
        QCOMPARE(Form1->Timer1->Interval(), 400);
        QCOMPARE(Form1->Timer2->Interval(), 1000);
        QVERIFY(!Form1->Image2->isHidden());
        QCOMPARE(Form1->Image2->pos(), QPoint(498, 304));
        // Slot 14 is the place (498, 304) checked just above; every turn starts with the stone
        // there.
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 14);
        QCOMPARE(HRA1->KROK, 0);
        QVERIFY(!HRA1->KLIK);
        QVERIFY(!HRA1->KONIEC);
        QCOMPARE(THraTestAccess::Points1(*HRA1), 0);
        QCOMPARE(THraTestAccess::Points2(*HRA1), 0);
        QCOMPARE(HRA1->TAHLIMIT, 0);
        QCOMPARE(THraTestAccess::WinningDifference(*HRA1), 300);
        QCOMPARE(Form1->ROZDIEL, 300);
        QCOMPARE(Form1->Timer2->Tag, 0);
        for (QAction* item :
             {Form1->MenuItem2, Form1->MenuItem3, Form1->MenuItem4, Form1->MenuItem5})
            QVERIFY(item->isEnabled());
        QVERIFY(Form2->isHidden());
        QVERIFY(Form3->isHidden());
        // The waiting stone shows the stone of its type.
        QCOMPARE(Form1->Image2->Canvas().Image().convertToFormat(QImage::Format_RGB32),
                 THraTestAccess::Tile(*HRA1, THraTestAccess::StoneType(*HRA1)));
    }

    void mainWindowIsFixedAt640By479() {
        TGameDir dir;
        TForms forms;
        QCOMPARE(Form1->centralWidget()->size(), QSize(640, 479));
        QCOMPARE(Form1->Image1->geometry(), QRect(0, 0, 640, 479));
        // Equal minimum and maximum sizes are what keep the window from being resized.
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        QVERIFY(!(Form1->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(Form1->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(Form1->windowTitle(), QString("Tarvelo"));
        // The game's six items first, as the menu shows them without their
        // mnemonics; the menus themselves are tst_help's.
        const QList<QAction*> items = Form1->MenuItem1->actions();
        // first(6) requires at least six actions in the menu; items after those are ignored here.
        QStringList captions;
        for (const QAction* item : items.first(6))
            captions << QString(item->text()).remove('&');
        QCOMPARE(captions, QStringList({"Pokračovať", "Nová hra", "Vrátiť ťah", "História zápasov",
                                        "Štatistiky", "Nastavenia"}));
        QCOMPARE(QString(Form1->MenuItem1->title()).remove('&'), QString("Hra"));
    }

    void pausePictureIsStoredWithTheLayout() {
        TGameDir dir;
        TForms forms;
        QCOMPARE(Form1->Image6->geometry(), QRect(0, 0, 640, 479));
        // Read straight from the assets directory and not through LoadPicture, so the expected
        // pixels don't depend on the loader under test.
        const QImage stored(TARVELO_ASSETS_DIR "/pauza.bmp");
        QCOMPARE(stored.size(), QSize(640, 480));
        // Drawn from its top-left corner without scaling; the control clips
        // the bottom row.
        QCOMPARE(Form1->Image6->Canvas().Image().convertToFormat(QImage::Format_RGB32),
                 stored.convertToFormat(QImage::Format_RGB32));
        // The pause picture is hidden in a new game, so it has to be shown before the window is
        // grabbed.
        Form1->Image6->show();
        const QImage shown = Form1->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The grab covers the whole window including the menu bar, so the picture's offset within
        // the window is needed to cut out the matching part.
        const QPoint origin = Form1->Image6->mapTo(Form1, QPoint(0, 0));
        QCOMPARE(shown.copy(QRect(origin, QSize(640, 479))),
                 stored.copy(0, 0, 640, 479).convertToFormat(QImage::Format_RGB32));
    }

    // The order of the draws: the cells (refilled until the board passes),
    // the stone made with the waiting stone, the first player, the stone of
    // the first turn.
    void randomDrawsComeInTheirOrder_data() {
        // The last seed, 4000000000, is above 2147483647 and so checks that the seed is not
        // squeezed through a signed 32-bit int.
        QTest::addColumn<std::uint32_t>("seed");
        for (std::uint32_t seed : {1u, 2u, 77u, 4000000000u})
            QTest::addRow("seed %u", seed) << seed;
    }
    void randomDrawsComeInTheirOrder() {
        QFETCH(std::uint32_t, seed);
        TGameDir dir;
        TForms forms(seed);
        // The game's own generator, seeded as the new board seeds it.
        TRandom generator;
        // A second generator with the same seed replays the game's draws. It stays in step only
        // while this test draws the same ranges in the same order as the game does.
        generator.Seed(seed);
        const auto random = [&](int n) { return generator.Next(n); };
        TBoard board{};
        do
            for (auto& row : board)
                for (auto& cell : row)
                    cell = random(7);
        while (HasLineOfThree(board));
        // The result is dropped, but the draw must be made: without it the first-player draw would
        // take this number and everything after would be shifted by one.
        random(7);
        // Kept as a statement of its own before the stone's draw, so that the order of the two is
        // fixed.
        const bool firstDraw = random(2) == 0;
        const int stone = random(7);
        QCOMPARE(FormatBoard(THraTestAccess::Board(*HRA1)), FormatBoard(board));
        QCOMPARE(THraTestAccess::StoneType(*HRA1), stone);
        // The turn change inverts the draw: 0 gives the first move to player 2.
        QCOMPARE(THraTestAccess::PlayerOneOnMove(*HRA1), !firstDraw);
    }

    // Makes 3000 boards from fixed seeds, so a failure repeats on the next run. Besides the range
    // and the ban on lines, it checks that the filter is no stricter than intended and that it
    // doesn't favour a stone type in some cell.
    void newBoardsAreFullWithoutLinesOfThree() {
        TGameDir dir;
        TForms forms;
        bool diagonalSeen = false;
        std::map<int, int> counts[5][5];
        const int boards = 3000;
        for (int n = 0; n < boards; ++n) {
            // Has to be set before VYTVORPOLE, which seeds the generator from it; with an
            // unchanged seed all 3000 boards would be the same.
            forms.Seed = 1000 + n;
            HRA1->VYTVORPOLE();
            const TBoard board = THraTestAccess::Board(*HRA1);
            for (int i = 0; i < 5; ++i)
                for (int j = 0; j < 5; ++j) {
                    QVERIFY2(board[i][j] >= 0 && board[i][j] <= 6, FormatBoard(board).c_str());
                    ++counts[i][j][board[i][j]];
                }
            QVERIFY2(!HasLineOfThree(board), FormatBoard(board).c_str());
            diagonalSeen = diagonalSeen || HasDiagonalThree(board);
        }
        // Diagonal threes are allowed on a new board. If none turned up, the filter would be
        // rejecting boards it should accept.
        QVERIFY(diagonalSeen);
        // Every passing board equally likely: exchanging two stone types maps
        // passing boards onto passing boards, so each cell holds every type
        // equally often. A loose chi-square bound (6 degrees of freedom).
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                double chi = 0;
                // 3000 / 7 is about 428.6 stones of each type per cell.
                const double expected = boards / 7.0;
                for (int type = 0; type < 7; ++type) {
                    // A type that never appeared in the cell is read from the map as 0 and adds
                    // about 428.6 to the sum, far over the bound. A type seen 500 times adds 71.4
                    // * 71.4 / 428.6, about 11.9.
                    const double d = counts[i][j][type] - expected;
                    chi += d * d / expected;
                }
                QVERIFY2(chi < 30, qPrintable(QString("cell %1,%2 chi %3").arg(i).arg(j).arg(chi)));
            }
    }

    void boardIsDrawnOverTheBackground() {
        TGameDir dir;
        TForms forms;
        const QImage background = Picture("pozadie.png");
        // Stones in two opposite corners pin down both the origin and the pitch of the grid. The
        // cell at row r, column c is drawn at x = 193 + 50c, y = 66 + 59r, so row 4, column 4 lies
        // at (393, 302).
        THraTestAccess::SetBoard(*HRA1, ParseBoard("0.... ..... ..... ..... ....6"));
        HRA1->VYKRESLIPOLE();
        const QImage drawn = Form1->Image1->Canvas().Image().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(Region(drawn, 193, 66, 50, 59), THraTestAccess::Tile(*HRA1, 0));
        QCOMPARE(Region(drawn, 393, 302, 50, 59), THraTestAccess::Tile(*HRA1, 6));
        // The empty neighbour at row 0, column 1 must show the background untouched, so a stone
        // doesn't spill over its cell.
        QCOMPARE(Region(drawn, 243, 66, 50, 59), Region(background, 243, 66, 50, 59));

        THraTestAccess::SetBoard(*HRA1, ParseBoard("..... ..... ..... ..... ....."));
        // Drawing an empty board has to wipe the two stones drawn before, hence the comparison of
        // the whole picture and not of single cells.
        HRA1->VYKRESLIPOLE();
        QCOMPARE(Form1->Image1->Canvas().Image().convertToFormat(QImage::Format_RGB32), background);
    }

    // The strip holds the seven stones side by side, each 50 wide and 59 high, so type 6 starts at
    // x = 300.
    void tilesAreCutFromTheStrip() {
        TGameDir dir;
        TForms forms;
        const QImage strip = Picture("kamene.bmp");
        for (int type = 0; type < 7; ++type)
            QCOMPARE(THraTestAccess::Tile(*HRA1, type), Region(strip, 50 * type, 0, 50, 59));
    }

    void settingTheStoneMovesItsImage() {
        TGameDir dir;
        TForms forms;
        for (int slot = 0; slot < 15; ++slot) {
            HRA1->NASTAVKAMEN(slot);
            const TSlotPosition at = SlotPosition(slot);
            QCOMPARE(Form1->Image2->pos(), QPoint(at.Left, at.Top));
            QCOMPARE(THraTestAccess::StoneSlot(*HRA1), slot);
        }
    }

    // Each row names who has just moved, so the expected places belong to the other player: after
    // player 1 the on-move panel stands at 464, on player 2's side.
    void turnChangeSwapsPanelsAndArrow_data() {
        QTest::addColumn<bool>("playerOneMoved");
        QTest::addColumn<int>("onMovePanel");
        QTest::addColumn<int>("waitingPanel");
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QString>("arrowPicture");
        QTest::newRow("player 1 moved") << true << 464 << 8 << 340 << "sipkamodry.png";
        QTest::newRow("player 2 moved") << false << 8 << 464 << 264 << "sipkacerveny.png";
    }
    void turnChangeSwapsPanelsAndArrow() {
        QFETCH(bool, playerOneMoved);
        QFETCH(int, onMovePanel);
        QFETCH(int, waitingPanel);
        QFETCH(int, arrow);
        QFETCH(QString, arrowPicture);
        TGameDir dir;
        TForms forms;
        // NOVYTAH flips this flag, so it is set to the player whose move is ending, not to the one
        // about to play.
        THraTestAccess::SetPlayerOneOnMove(*HRA1, playerOneMoved);
        // The stone ended the last move hidden elsewhere.
        HRA1->NASTAVKAMEN(3);
        Form1->Image2->hide();
        // Any value but 0 would do; it makes the reset to 0 checked at the end visible.
        HRA1->KROK = 4;
        HRA1->NOVYTAH();
        QCOMPARE(THraTestAccess::PlayerOneOnMove(*HRA1), !playerOneMoved);
        // The two panels trade places and keep their pictures: Image3 shows hracnarade.png and
        // Image4 hraccakajuci.png whichever player is on move.
        QCOMPARE(Form1->Image3->pos(), QPoint(onMovePanel, 8));
        QCOMPARE(Form1->Image4->pos(), QPoint(waitingPanel, 8));
        QCOMPARE(Form1->Image5->pos(), QPoint(arrow, 370));
        QCOMPARE(Form1->Image5->Canvas().Image().convertToFormat(QImage::Format_RGB32),
                 Picture(arrowPicture));
        QCOMPARE(Form1->Image3->Canvas().Image().convertToFormat(QImage::Format_RGB32),
                 Picture("hracnarade.png"));
        QCOMPARE(Form1->Image4->Canvas().Image().convertToFormat(QImage::Format_RGB32),
                 Picture("hraccakajuci.png"));
        QVERIFY(!Form1->Image2->isHidden());
        QCOMPARE(Form1->Image2->pos(), QPoint(498, 304));
        QCOMPARE(HRA1->KROK, 0);
    }

    void eachPlayerMovesFirstAboutHalfTheTime() {
        TGameDir dir;
        TForms forms;
        int playerOne = 0;
        const int games = 200;
        for (int n = 0; n < games; ++n) {
            // A different seed for each game, set before Novahra makes the board; the step of 7919
            // spreads the seeds out.
            forms.Seed = 500 + 7919 * n;
            Form1->Novahra();
            const bool first = THraTestAccess::PlayerOneOnMove(*HRA1);
            playerOne += first;
            // The same places as in the turn change test, reached here through a new game: 8 and
            // 264 when player 1 is on move, 464 and 340 otherwise.
            QCOMPARE(Form1->Image3->x(), first ? 8 : 464);
            QCOMPARE(Form1->Image5->x(), first ? 264 : 340);
        }
        // A fair draw gives 100 of 200 with a standard deviation of about 7, so the accepted 71 to
        // 129 leaves some four deviations on each side.
        QVERIFY2(playerOne > 70 && playerOne < 130, qPrintable(QString::number(playerOne)));
    }

    // WAIT must put the drawn board on the screen before it blocks, yet must not run other events
    // meanwhile. The first is checked by counting paint events and by the screen recorded at the
    // pause, the second by a timer that is due but must not fire.
    void pauseRepaintsBeforeItBlocks() {
        TGameDir dir;
        TForms forms;
        struct PaintCounter : QObject {
            int Paints = 0;
            bool eventFilter(QObject*, QEvent* event) override {
                Paints += event->type() == QEvent::Paint;
                // False passes the event on, so the image still paints itself while being counted.
                return false;
            }
        } counter;
        Form1->Image1->installEventFilter(&counter);
        bool timerRan = false;
        // Dropped with the test, should it fail before the timer has run.
        QObject scope;
        QTimer::singleShot(0, &scope, [&] { timerRan = true; });
        // Stays -1 if the pause hook is never called, which fails the check below just as a count
        // of 0 would.
        int paintsAtPause = -1;
        forms.OnPause = [&](int) { paintsAtPause = counter.Paints; };
        THraTestAccess::SetBoard(*HRA1, ParseBoard("..... ..... ..... ..... 3...."));
        HRA1->VYKRESLIPOLE();
        HRA1->WAIT(400);
        QVERIFY(paintsAtPause > 0);
        QCOMPARE(forms.Pauses.Milliseconds, std::vector<int>{400});
        // The stone of type 3 is in row 4, column 0, hence (193, 302).
        QCOMPARE(Region(forms.Pauses.Screens.at(0), 193, 302, 50, 59),
                 THraTestAccess::Tile(*HRA1, 3));
        // No event is handled inside the pause.
        QVERIFY(!timerRan);
        // Running the event loop now lets the timer fire, which shows that it was only held back
        // and not lost.
        QTRY_VERIFY(timerRan);
    }

    // What the game tells through the main window's signals over a move
    // that scores, a pause and the end of the match.
    void signalsTellWhatHappens() {
        TGameDir dir;
        TForms forms;
        // The spies are attached once the forms exist, so signals from making the first game are
        // not in their counts.
        QSignalSpy aimed(Form1, &TForm1::StoneAimed);
        QSignalSpy begun(Form1, &TForm1::MoveBegun);
        QSignalSpy drawn(Form1, &TForm1::StageDrawn);
        QSignalSpy scored(Form1, &TForm1::RunScored);
        QSignalSpy turned(Form1, &TForm1::TurnChanged);
        QSignalSpy paused(Form1, &TForm1::PauseChanged);
        QSignalSpy ended(Form1, &TForm1::MatchEnded);
        // Rows run from top to bottom. The type 1 stone enters from above at column 2, counting
        // from 0, and stops in row 1 on top of the two in rows 2 and 3, making three in a column.
        THraTestAccess::SetBoard(*HRA1, ParseBoard("...../...../..1../..1../12034"));
        THraTestAccess::SetPlayerOneOnMove(*HRA1, true);
        THraTestAccess::SetStoneType(*HRA1, 1);
        // 290 is still short of the winning difference of 300; the 20 points of the run bring it
        // to 310 and end the match.
        THraTestAccess::SetPoints(*HRA1, 290, 0);
        // Keeps the shown score in step with the points, because the result is checked both as
        // text and as a number.
        SetCaption(Form1->Label1, "290");

        // The pointer aims, and so do the keys.
        MoveTo(320, 40);
        QCOMPARE(aimed.size(), 1);
        QCOMPARE(aimed.last(), (QList<QVariant>{7, 1}));
        QTest::keyClick(Form1, Qt::Key_Right);
        QCOMPARE(aimed.last(), (QList<QVariant>{8, 1}));
        QTest::keyClick(Form1, Qt::Key_Left);
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 7);
        // One signal from the pointer and one from each of the two keys; the stone is back in slot
        // 7, where the click below expects it.
        QCOMPARE(aimed.size(), 3);

        // P pauses with the move clock stopped and goes on.
        QTest::keyRelease(Form1, Qt::Key_P);
        QCOMPARE(paused.last(), (QList<QVariant>{true, false}));
        QTest::keyRelease(Form1, Qt::Key_P);
        QCOMPARE(paused.last(), (QList<QVariant>{false, false}));
        // Emitted directly, so the menu's effect on the pause is tested without opening a popup
        // that would take the input.
        emit Form1->MenuItem1->aboutToShow();
        QCOMPARE(paused.last(), (QList<QVariant>{true, false}));
        Form1->MenuItem4->trigger();
        // P twice, the menu and the chosen item make four changes. The game has to be running
        // again here for the click that follows to start a move.
        QCOMPARE(paused.size(), 4);

        // The triangle lands on the two in column 3: a run of 20 points,
        // which ends the match at 310:0.
        ClickAt(320, 40);
        // The click alone doesn't announce the move; MoveBegun comes with the timer ticks run
        // below.
        QVERIFY(begun.isEmpty());
        // Must exist before the ticks: the end of the match shows a modal box, which would
        // otherwise wait for a person.
        TModalCatcher boxes;
        TickUntilMoveEnds();
        QCOMPARE(begun.size(), 1);
        const auto move = begun.first().first().value<TTah>();
        QCOMPARE(move.POZ, 7);
        QCOMPARE(move.TYP, 1);
        QVERIFY(move.MILLISEC >= 0);
        QCOMPARE(scored.size(), 1);
        QCOMPARE(scored.first().first().value<TBodovanie>().BODY, 20);
        QVERIFY(drawn.size() >= 3);
        // The last stage drawn must be the final board, so a listener that only follows the
        // signals ends up with the same position as the game.
        QCOMPARE(BoardText(drawn.last().first().value<TKresba>().POLE),
                 BoardText(THraTestAccess::Board(*HRA1)));
        // A move that ends the match hands the turn to nobody, so MatchEnded comes in place of
        // TurnChanged.
        QVERIFY(turned.isEmpty());
        QCOMPARE(ended.size(), 1);
        const auto result = ended.first().first().value<TKoniec>();
        QCOMPARE(result.MENO1, QString("Hráč1"));
        QCOMPARE(result.BODY1, QString("310"));
        QCOMPARE(result.BODY2, QString("0"));
        QCOMPARE(result.STAV.BODY1, 310);
        // The winner is announced once the history holds the match.
        QTRY_COMPARE(boxes.Count(), 1);
        QCOMPARE(boxes.Text(), QString("Vyhral Hráč1 !!!\nKonečné skóre: Hráč1 310 : 0 Hráč2"));

        // A new game tells its first turn before it is in place.
        Form1->Novahra();
        QCOMPARE(turned.size(), 1);
        const auto first = turned.first().first().value<TStav>();
        QCOMPARE(first.POZ, 14);
        QCOMPARE(first.PRVY, THraTestAccess::PlayerOneOnMove(*HRA1));
        QCOMPARE(BoardText(first.POLE), BoardText(THraTestAccess::Board(*HRA1)));
    }

    // A match restored at a turn change stands as it stood, and goes on with
    // the same stones: the move made again draws the same next stone.
    void restoredMatchDrawsTheSameStones() {
        TGameDir dir;
        TForms forms;
        // One whole move: aim at the slot, click to launch, then tick the timer until the move is
        // over, so that the next call starts from a turn change.
        const auto playMove = [](int slot) {
            HRA1->AimAt(slot);
            Form1->Image1Click();
            TickUntilMoveEnds();
        };
        playMove(7);
        playMove(2);
        const TStav before = HRA1->STAV();
        // Taken before the third move, because that move draws from the generator; a later state
        // would lead to other stones. The 11 is the slot the stone is to stand in, chosen to
        // differ from the 14 of an ordinary turn.
        const TObnova restore{before.POLE,      before.BODY1, before.BODY2,          before.PRVY,
                              before.TYPKAMENA, 11,           HRA1->STAVGENERATORA()};
        // The uninterrupted run. Its state and window picture are what the restored match has to
        // reproduce.
        playMove(12);
        const TStav after = HRA1->STAV();
        const QImage shown = ShownWindow();

        HRA1->OBNOV(restore);
        QCOMPARE(BoardText(THraTestAccess::Board(*HRA1)), BoardText(before.POLE));
        QCOMPARE(THraTestAccess::StoneType(*HRA1), before.TYPKAMENA);
        // The restored stone stands in the slot given in the snapshot and is not sent back to 14.
        QCOMPARE(THraTestAccess::StoneSlot(*HRA1), 11);
        QCOMPARE(THraTestAccess::PlayerOneOnMove(*HRA1), before.PRVY);
        QCOMPARE(Form1->Label1->text(), QString::number(before.BODY1));
        playMove(12);
        QCOMPARE(BoardText(THraTestAccess::Board(*HRA1)), BoardText(after.POLE));
        QCOMPARE(THraTestAccess::StoneType(*HRA1), after.TYPKAMENA);
        QCOMPARE(THraTestAccess::PlayerOneOnMove(*HRA1), after.PRVY);
        // Panels, arrow, points and stone as the uninterrupted match showed
        // them.
        QCOMPARE(ShownWindow(), shown);
    }

    void missingPictureFailsCreation_data() {
        QTest::addColumn<QString>("missing");
        QTest::newRow("stones") << "kamene.bmp";
        QTest::newRow("background") << "pozadie.png";
        QTest::newRow("arrow") << "sipkacerveny.png";
    }
    void missingPictureFailsCreation() {
        QFETCH(QString, missing);
        TGameDir dir;
        dir.Remove(missing);
        // Made before the forms, since the box already appears while they are being created.
        TModalCatcher boxes;
        TForms forms;
        QCOMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Text().contains(missing), qPrintable(boxes.Text()));
        QVERIFY(!HRA1);
        // Only the game is missing; the window stays open so that the player can try a new game.
        QVERIFY(Form1->isVisible());
        // Nothing reaches for the missing game.
        Form1->Image1MouseMove(100, 200);
        // With HRA1 null, each of these handlers must return without touching the game; one that
        // didn't would crash the test here. 80 is the code of the P key, used for pausing.
        Form1->Image1Click();
        Form1->Image2Click();
        Form1->Timer1Timer();
        Form1->FormKeyUp(80);
        Form1->MenuItem4Click();
        Form1->MenuItem5Click();
        QVERIFY(!Form1->Timer1->Enabled());
        // A new game fails the same way and is reported again.
        QTimer::singleShot(0, Form1, [] { Form1->MenuItem3->trigger(); });
        // The count includes the box from creation, so 2 means exactly one more.
        QTRY_COMPARE(boxes.Count(), 2);
        QVERIFY(!HRA1);
    }

    void undecodablePictureFailsCreation() {
        TGameDir dir;
        // The file is there but can't be decoded, a different way to fail than a missing one; the
        // message must still name it.
        dir.Write("kamene.bmp", "not a picture");
        TModalCatcher boxes;
        TForms forms;
        QCOMPARE(boxes.Count(), 1);
        QVERIFY2(boxes.Text().contains("kamene.bmp"), qPrintable(boxes.Text()));
        QVERIFY(!HRA1);
    }

    // A new game made after one that could not be made works normally.
    void newGameAfterFailedCreation() {
        TGameDir dir;
        // Read before the file is removed, so that the same bytes can be put back for the second
        // attempt.
        const QByteArray stones = dir.Read("kamene.bmp");
        dir.Remove("kamene.bmp");
        TModalCatcher boxes;
        TForms forms;
        QVERIFY(!HRA1);
        dir.Write("kamene.bmp", stones);
        Form1->MenuItem3->trigger();
        QVERIFY(HRA1);
        // Still only the box from the failed creation: the second attempt reports nothing.
        QCOMPARE(boxes.Count(), 1);
        QVERIFY(!Form1->Image2->isHidden());
    }
};

// Runs each private slot as a test, once per row where a matching _data slot exists. The moc
// output is included after the class because a Q_OBJECT class declared in a .cpp file needs it
// there.
TARVELO_TEST_MAIN(TestGame)
#include "tst_game.moc"
