#include "testsupport.h"
#include "toolkit/picturesahead.h"

#include <QList>
#include <QPoint>
#include <QStringList>

namespace {
constexpr bool Shown = false;
constexpr bool Hidden = true;

// What one call of PUSHKAMEN leaves behind, and what its pauses showed.
struct TStep {
    QString Board;
    int Krok = 0;
    int Slot = 0; // the waiting stone's slot
    QPoint Pos;   // where its image stands
    bool Hidden = false;
    int Type = 0;       // its type, and the tile its image shows
    QStringList Pauses; // the board at each pause, in the game and on screen
};
using TSteps = QList<TStep>;

TStep Step(const char* board, int krok, int slot, QPoint pos, bool hidden, int type,
           const QStringList& pauses = {}) {
    QStringList canonical;
    for (const QString& pause : pauses)
        canonical << Canonical(pause);
    return {Canonical(board), krok, slot, pos, hidden, type, canonical};
}

QString Describe(const QString& board, const QString& drawn, int krok, int slot, QPoint pos,
                 bool hidden, int type, const QString& picture, const QStringList& pauses) {
    return QString("KROK %1; board %2 drawn %3; stone at slot %4 (%5,%6) %7, type %8 showing "
                   "%9; pauses [%10]")
        .arg(krok)
        .arg(board, drawn)
        .arg(slot)
        .arg(pos.x())
        .arg(pos.y())
        .arg(hidden ? "hidden" : "shown")
        .arg(type)
        .arg(picture, pauses.join(", "));
}

QString Expected(const TStep& step) {
    QStringList pauses;
    for (const QString& pause : step.Pauses)
        pauses << QString("400 ms: %1 drawn %1, no waiting stone").arg(pause);
    return Describe(step.Board, step.Board, step.Krok, step.Slot, step.Pos, step.Hidden, step.Type,
                    QString(QChar('0' + step.Type)), pauses);
}
} // namespace

Q_DECLARE_METATYPE(TSteps)

// Inserting the waiting stone step by step: pushes into rows, drops into
// columns, the stone pushed out of a full row, and falls shown by a pause.
class TestInsertion : public QObject {
    Q_OBJECT

private slots:
    // Each row calls PUSHKAMEN as the move cycle does, until KROK passes 3,
    // and checks after every call the board (as held and as drawn), KROK,
    // the waiting stone and its image, and what each pause showed.
    void insertionSteps_data() {
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("stone");
        QTest::addColumn<QString>("before");
        QTest::addColumn<TSteps>("steps");

        {
            // The gap in column 2 has an empty cell below it: the board with
            // the row pushed is shown before the 5 falls.
            const char* before = "..... ..... 3...0 25.13 40.62";
            const char* after = "..... ..... 3...0 62.13 40562";
            QTest::newRow("slot 1, gap over an empty cell")
                << 1 << 6 << before
                << TSteps{
                       Step(before, 1, 1, {94, 245}, Shown, 6),
                       Step(after, 2, 1, {94, 245}, Hidden, 6, {"..... ..... 3...0 62513 40.62"}),
                       Step(after, 3, 1, {94, 245}, Hidden, 6),
                       Step(after, 4, 1, {94, 245}, Hidden, 6)};
        }
        {
            // The same from the other side.
            const char* before = "..... ..... 0...3 31.52 26.04";
            const char* after = "..... ..... 0...3 31.26 26504";
            QTest::newRow("slot 13, gap over an empty cell")
                << 13 << 6 << before
                << TSteps{
                       Step(before, 1, 13, {493, 245}, Shown, 6),
                       Step(after, 2, 13, {493, 245}, Hidden, 6, {"..... ..... 0...3 31526 26.04"}),
                       Step(after, 3, 13, {493, 245}, Hidden, 6),
                       Step(after, 4, 13, {493, 245}, Hidden, 6)};
        }
        {
            // A full row loses its far stone; the image shows it at the
            // other end of the row for one step, and the third call runs
            // the other side's routine.
            const char* before = "..... ..... 14402 35126 02651";
            const char* after = "..... ..... 44023 35126 02651";
            QTest::newRow("slot 12, full row") << 12 << 3 << before
                                               << TSteps{Step(before, 1, 12, {488, 186}, Shown, 3),
                                                         Step(after, 2, 2, {98, 186}, Shown, 1),
                                                         Step(after, 3, 2, {98, 186}, Hidden, 1),
                                                         Step(after, 4, 2, {98, 186}, Hidden, 1)};
        }
        {
            const char* before = "20613 41205 53140 16352 04261";
            const char* after = "06135 41205 53140 16352 04261";
            QTest::newRow("slot 10, full top row")
                << 10 << 5 << before
                << TSteps{Step(before, 1, 10, {478, 68}, Shown, 5),
                          Step(after, 2, 4, {106, 68}, Shown, 2),
                          Step(after, 3, 4, {106, 68}, Hidden, 2),
                          Step(after, 4, 4, {106, 68}, Hidden, 2)};
        }
        {
            // The bottom row has nothing below it: no fall is looked for,
            // so there is no pause.
            const char* before = "..... ..... ..... ..... 12345";
            const char* after = "..... ..... ..... ..... 61234";
            QTest::newRow("slot 0, full bottom row")
                << 0 << 6 << before
                << TSteps{Step(before, 1, 0, {90, 304}, Shown, 6),
                          Step(after, 2, 14, {498, 304}, Shown, 5),
                          Step(after, 3, 14, {498, 304}, Hidden, 5),
                          Step(after, 4, 14, {498, 304}, Hidden, 5)};
        }
        {
            // The cell below the gap holds a stone: the push is made at once.
            const char* before = "..... ..... ..... 12.34 50615";
            const char* after = "..... ..... ..... 61234 50615";
            QTest::newRow("slot 1, gap over a stone")
                << 1 << 6 << before
                << TSteps{Step(before, 1, 1, {94, 245}, Shown, 6),
                          Step(after, 2, 1, {94, 245}, Hidden, 6),
                          Step(after, 3, 1, {94, 245}, Hidden, 6),
                          Step(after, 4, 1, {94, 245}, Hidden, 6)};
        }
        {
            // The entry cell is the gap: nothing moves sideways, the 2 is
            // shown in (0, 0) and then falls onto the column's top stone.
            const char* before = ".3..1 .5..5 .2.43 31.60 14256";
            const char* after = ".3..1 .5..5 22.43 31.60 14256";
            QTest::newRow("slot 4, entry cell empty")
                << 4 << 2 << before
                << TSteps{
                       Step(before, 1, 4, {106, 68}, Shown, 2),
                       Step(after, 2, 4, {106, 68}, Hidden, 2, {"23..1 .5..5 .2.43 31.60 14256"}),
                       Step(after, 3, 4, {106, 68}, Hidden, 2),
                       Step(after, 4, 4, {106, 68}, Hidden, 2)};
        }
        {
            const char* before = "..... ..... ..... 4.... 12...";
            const char* after = "..... ..... ..... 4.... 12..5";
            QTest::newRow("slot 13, entry cell empty")
                << 13 << 5 << before
                << TSteps{
                       Step(before, 1, 13, {493, 245}, Shown, 5),
                       Step(after, 2, 13, {493, 245}, Hidden, 5, {"..... ..... ..... 4...5 12..."}),
                       Step(after, 3, 13, {493, 245}, Hidden, 5),
                       Step(after, 4, 13, {493, 245}, Hidden, 5)};
        }
        {
            // The entry cell is the gap and the cell below it is empty, while
            // the neighbouring column holds a stone there.
            const char* before = "..... 3.... 1234. 23451 34512";
            const char* after = "..... 3.... 12340 23451 34512";
            QTest::newRow("slot 11, entry cell empty")
                << 11 << 0 << before
                << TSteps{
                       Step(before, 1, 11, {483, 127}, Shown, 0),
                       Step(after, 2, 11, {483, 127}, Hidden, 0, {"..... 3...0 1234. 23451 34512"}),
                       Step(after, 3, 11, {483, 127}, Hidden, 0),
                       Step(after, 4, 11, {483, 127}, Hidden, 0)};
        }
        {
            // A full column loses its bottom stone in step 2, with the image
            // still above it, and takes the stone in step 3.
            const char* before = "02541 34162 10325 65304 21630";
            const char* removed = "02541 34162 10325 65304 21.30";
            const char* after = "02041 34562 10125 65304 21330";
            QTest::newRow("slot 7, full column") << 7 << 0 << before
                                                 << TSteps{Step(before, 1, 7, {293, 7}, Shown, 0),
                                                           Step(removed, 2, 7, {293, 7}, Shown, 0),
                                                           Step(after, 3, 7, {293, 7}, Hidden, 0),
                                                           Step(after, 4, 7, {293, 7}, Hidden, 0)};
        }
        {
            // A column with room takes the stone at once and skips to KROK 3,
            // so the third call ends the insertion.
            const char* before = "..... 1...0 23.26 50143 36241";
            const char* after = "..... 1..40 23.26 50143 36241";
            QTest::newRow("slot 8, column with room")
                << 8 << 4 << before
                << TSteps{Step(before, 1, 8, {343, 7}, Shown, 4),
                          Step(after, 3, 8, {343, 7}, Hidden, 4),
                          Step(after, 4, 8, {343, 7}, Hidden, 4)};
        }
        {
            const char* before = "..... ..... .1... .20.. .3455";
            const char* after = "..... ..... .1... .20.. 63455";
            QTest::newRow("slot 5, empty column") << 5 << 6 << before
                                                  << TSteps{Step(before, 1, 5, {193, 7}, Shown, 6),
                                                            Step(after, 3, 5, {193, 7}, Hidden, 6),
                                                            Step(after, 4, 5, {193, 7}, Hidden, 6)};
        }
    }
    void insertionSteps() {
        QFETCH(int, slot);
        QFETCH(int, stone);
        QFETCH(QString, before);
        QFETCH(TSteps, steps);
        TGameDir dir;
        TForms forms;
        THraTestAccess::SetBoard(*HRA1, ParseBoard(before.toStdString()));
        THraTestAccess::SetStoneType(*HRA1, stone);
        HRA1->NASTAVKAMEN(slot);
        HRA1->VYKRESLIPOLE();
        QCOMPARE(HRA1->KROK, 0);

        QStringList pauseBoards;
        QList<QRect> stonePlaces; // where the waiting-stone image stood at each pause
        forms.OnPause = [&](int) {
            pauseBoards << BoardText(THraTestAccess::Board(*HRA1));
            stonePlaces << Form1->Image2->geometry();
        };
        // What a pause's screen shows where the waiting stone stands: the
        // background when the stone is hidden.
        const QImage ground = LoadPicture("pozadie.png").convertToFormat(QImage::Format_RGB32);
        const auto stoneShown = [&](const QImage& screen, const QRect& place) {
            const QImage shown = screen.copy(place);
            return shown == ground.copy(place) ? QString("no waiting stone")
                                               : QString("waiting stone %1").arg(TileShown(shown));
        };
        for (qsizetype call = 0; call < steps.size(); ++call) {
            stonePlaces.clear();
            pauseBoards.clear();
            const std::size_t firstPause = forms.Pauses.Screens.size();
            HRA1->PUSHKAMEN();
            QStringList pauses;
            for (std::size_t n = firstPause; n < forms.Pauses.Screens.size(); ++n)
                pauses << QString("%1 ms: %2 drawn %3, %4")
                              .arg(forms.Pauses.Milliseconds[n])
                              .arg(pauseBoards.value(qsizetype(n - firstPause)),
                                   DrawnBoard(forms.Pauses.Screens[n]),
                                   stoneShown(forms.Pauses.Screens[n],
                                              stonePlaces.value(qsizetype(n - firstPause))));
            const QString observed =
                Describe(BoardText(THraTestAccess::Board(*HRA1)),
                         DrawnBoard(Form1->Image1->Canvas().Image()), HRA1->KROK,
                         THraTestAccess::StoneSlot(*HRA1), Form1->Image2->pos(),
                         Form1->Image2->isHidden(), THraTestAccess::StoneType(*HRA1),
                         QString(TileShown(Form1->Image2->Canvas().Image())), pauses);
            QCOMPARE(QString("call %1: %2").arg(call + 1).arg(observed),
                     QString("call %1: %2").arg(call + 1).arg(Expected(steps[call])));
        }
        // The move cycle stops calling once KROK has passed 3.
        QVERIFY(HRA1->KROK > 3);
    }

    // The fall of one column as the game makes it: a pause on the board as
    // it stands, then the rules' fall (its cases are the rules' own), and
    // nothing drawn; a full column only pauses.
    void gravityPausesThenFalls_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("full column") << 2 << "51336"
                                     << "51336";
        QTest::newRow("A . B . C") << 0 << "4.2.1"
                                   << ".4.21";
    }
    void gravityPausesThenFalls() {
        QFETCH(int, column);
        QFETCH(QString, before);
        QFETCH(QString, after);
        TGameDir dir;
        TForms forms;
        THraTestAccess::SetBoard(*HRA1, WithColumn(column, before.toStdString()));
        HRA1->VYKRESLIPOLE();
        const QImage drawing = Form1->Image1->Canvas().Image().copy();
        QStringList pauseBoards;
        forms.OnPause = [&](int) { pauseBoards << BoardText(THraTestAccess::Board(*HRA1)); };

        HRA1->GRAVITACIA_STLPEC(column);

        QCOMPARE(forms.Pauses.Milliseconds, std::vector<int>{400});
        QCOMPARE(pauseBoards, QStringList{BoardText(WithColumn(column, before.toStdString()))});
        QCOMPARE(BoardText(THraTestAccess::Board(*HRA1)),
                 BoardText(WithColumn(column, after.toStdString())));
        QVERIFY(Form1->Image1->Canvas().Image() == drawing);
    }
};

TARVELO_TEST_MAIN(TestInsertion)
#include "tst_insertion.moc"
