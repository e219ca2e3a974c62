#include "engine/hraunit.h"

#include "rules/screenlayout.h"
#include "toolkit/canvas.h"
#include "toolkit/sysutils.h"
#include "toolkit/tapplication.h"
#include "toolkit/textfile.h"
#include "toolkit/tform.h"
#include "toolkit/timage.h"
#include "toolkit/tlabel.h"
#include "toolkit/ttimer.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <cstdlib>
#include <exception>
#include <vector>

namespace {
const QColor EvenRowColor = QColor::fromRgb(HistoryEvenRowRgb);
const QColor OddRowColor = QColor::fromRgb(HistoryOddRowRgb);

// The file holds what was written all the same.
bool Written(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const EWritten&) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

TKamen::TKamen(TImage* OBR, int INDEX, const TPicture* B) : POZ(14), TYP(INDEX), BMP(B), C2(OBR) {
    C2->Canvas().Draw(0, 0, *BMP);
    C2->show();
}

void TKamen::PREKRESLI(int INDEX, const TPicture* B) {
    TYP = INDEX;
    BMP = B;
    C2->Canvas().Draw(0, 0, *BMP);
}

THra::THra(const THraControls& controls, int TAHLIMIT1, int BODLIMIT1, TPlatform platform,
           THraHooks HOOKS1)
    : HOOKS(std::move(HOOKS1)), Platform(std::move(platform)) {
    IMAGE = controls.Board;
    C = &IMAGE->Canvas();
    // The pictures with words are the language's: the catalogue names the
    // file of the translated one.
    //: The board's background picture, whose legend has a heading: the file
    //: of the translation's own picture.
    PNG = TPicture(tr("pozadie.png"));
    C->Draw(0, 0, PNG);
    HRAC1 = controls.OnMovePanel;
    HRAC2 = controls.WaitingPanel;
    SIPKA = controls.Arrow;
    PNG1 = TPicture("hracnarade.png");
    HRAC1->Canvas().Draw(0, 0, PNG1);
    PNG2 = TPicture("hraccakajuci.png");
    HRAC2->Canvas().Draw(0, 0, PNG2);
    SIPKA->Canvas().Draw(0, 0, PNG3.Get("sipkacerveny.png"));
    // As a match left over shows them.
    SIPKA->show();
    DALSI = controls.NextMatch;
    if (DALSI)
        DALSI->hide();
    {
        const TPicture strip("kamene.bmp");
        // Tiles are opaque 24-bit pictures, kept in the canvas's own layout
        // so that drawing one is a plain copy; their high-resolution pixels
        // are cut from those of the strip.
        for (int k = 0; k < 7; ++k)
            BMP[k] = strip.Copy(QRect(CellWidth * k, 0, CellWidth, CellHeight));
    }
    VYTVORPOLE();
    const int RAN = Random(7);
    KAMEN = std::make_unique<TKamen>(controls.WaitingStone, RAN, &BMP[RAN]);
    KLIK = false;
    KROK = 0;
    BODYLAB1 = controls.Points1;
    BODYLAB2 = controls.Points2;
    BODY1 = 0;
    BODY2 = 0;
    NAZOVHRACA1 = controls.Name1;
    NAZOVHRACA2 = controls.Name2;
    TAHLIMIT = TAHLIMIT1;
    BODLIMIT = BODLIMIT1;
    TIMER1 = controls.MoveCycle;
    TIMER2 = controls.MoveClock;
    PAUZAIMG = controls.PausePicture;
    POKRACOVAT = controls.Continue;
    Windows = controls.Windows;
    ZAPISOVAC = controls.HistoryWriter;
    PRVY = Random(2) == 0;
    NOVYTAH();
}

THra::~THra() = default;

int THra::Random(int n) {
    return RandGen.Next(n);
}

void THra::NOVYTAH() {
    NASTAVKAMEN(14);
    TAHGENERATOR = RandGen.State();
    const int RAN = Random(7);
    KAMEN->PREKRESLI(RAN, &BMP[RAN]);
    KAMEN->C2->show();
    KROK = 0;
    if (PRVY) {
        HRAC2->move(PanelXPlayer1, HRAC2->y());
        HRAC1->move(PanelXPlayer2, HRAC1->y());
        SIPKA->move(ArrowXPlayer2, SIPKA->y());
        SIPKA->Canvas().Draw(0, 0, PNG3.Get("sipkamodry.png"));
    } else {
        HRAC1->move(PanelXPlayer1, HRAC1->y());
        HRAC2->move(PanelXPlayer2, HRAC2->y());
        SIPKA->move(ArrowXPlayer1, SIPKA->y());
        SIPKA->Canvas().Draw(0, 0, PNG3.Get("sipkacerveny.png"));
    }
    PRVY = !PRVY;

    // End of the match: a lead of at least the winning difference.
    const std::int64_t D = std::llabs(std::int64_t{BODY1} - std::int64_t{BODY2});
    if (D < BODLIMIT) {
        TurnClock.start();
        if (HOOKS.NATAHU)
            HOOKS.NATAHU(STAV());
        return;
    }
    TIMER1->SetEnabled(false);
    TIMER2->SetEnabled(false);
    PAUZAIMG->hide();
    POKRACOVAT->setEnabled(false);
    KONIEC = true;
    if (HOOKS.SKONCENE)
        HOOKS.SKONCENE(
            {NAZOVHRACA1->text(), BODYLAB1->text(), BODYLAB2->text(), NAZOVHRACA2->text(), STAV()});
    // The winner is announced once the history holds the match; the game
    // goes on meanwhile. A history that is written (though not known to be
    // on disk yet, or without an over-long earlier line) still records it:
    // the winner is announced, then the failure shown. A history not
    // written shows its failure alone. Then the board shows the match over.
    ZAPISDOSUBORU([this, alive = std::weak_ptr<int>(Alive),
                   window = QPointer<QWidget>(IMAGE->window()),
                   text = VYHRAL()](std::exception_ptr error) {
        if (!error || Written(error))
            ShowMessage(window.data(), text);
        if (!alive.expired())
            DOHRANE();
        if (error)
            std::rethrow_exception(error);
    });
}

QString THra::VYHRAL() const {
    // The lead is at least the winning difference, so the totals differ.
    const QLabel* winner = BODY1 > BODY2 ? NAZOVHRACA1 : NAZOVHRACA2;
    //: The second line of the winner's box: both names with their points.
    const QString score = tr("Konečné skóre: %1 %2 : %3 %4")
                              .arg(NAZOVHRACA1->text(), QString::number(BODY1),
                                   QString::number(BODY2), NAZOVHRACA2->text());
    return tr("Vyhral %1 !!!").arg(winner->text()) + QLatin1Char('\n') + score;
}

void THra::DOHRANE() {
    HRAC1->Canvas().Draw(0, 0, PNG2);
    SIPKA->hide();
    if (DALSI)
        DALSI->show();
}

void THra::FillBoard() {
    for (auto& row : POLE)
        for (auto& cell : row)
            cell = Random(7);
}

void THra::VYTVORPOLE() {
    RandGen.Seed(Platform.TickCount());
    FillBoard();
    KONTROLAPOLA();
    VYKRESLIPOLE();
}

void THra::KONTROLAPOLA() {
    // Filling again until the board passes keeps every passing board
    // equally likely.
    while (HasLineOfThree(POLE))
        FillBoard();
}

void THra::VYKRESLIPOLE() {
    PX = BoardLeft;
    PY = BoardTop;
    // The background, then the tile of every stone of POLE over its cell.
    std::vector<TCell> cells;
    cells.reserve(25);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            cells.push_back({QRect(PX + CellWidth * j, PY + CellHeight * i, CellWidth, CellHeight),
                             POLE[i][j] != EmptyCell ? &BMP[POLE[i][j]] : nullptr});
    BoardDrawing.Draw(*C, PNG, cells);
    TellDrawn();
}

void THra::TellDrawn() {
    // The board's first drawing comes before the waiting stone, and the first
    // turn tells the board.
    if (HOOKS.VYKRESLENE && KAMEN)
        HOOKS.VYKRESLENE({POLE, KAMEN->POZ, KAMEN->TYP, !KAMEN->C2->isHidden()});
}

void THra::NASTAVKAMEN(int POZ) {
    KAMEN->POZ = POZ;
    const TSlotPosition at = SlotPosition(POZ);
    KAMEN->C2->move(at.Left, at.Top);
}

void THra::WAIT(int MILLISEC) {
    // Every change since the last frame (drawn cells, moved or hidden
    // controls, new texts) is marked for repainting; painting those parts now
    // puts the window on screen as it stands.
    QWidget* window = IMAGE->window();
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
    // The window system takes the pixels during the pause, so that the
    // repaint after it need not wait for that.
    Platform.Sleep(MILLISEC, [window] { WaitForWindowSystem(window); });
}

void THra::AimAt(int POZ) {
    NASTAVKAMEN(POZ);
    if (HOOKS.ZAMIERENE)
        HOOKS.ZAMIERENE(POZ, KAMEN->TYP);
}

void THra::POHNIKAMEN(int X, int Y) {
    const int slot = SlotAtPointer(X, Y);
    if (slot >= 0)
        AimAt(slot);
}

void THra::CLICK() {
    KLIK = true;
}

void THra::PUSHKAMEN() {
    KROK = KROK + 1;
    if (KROK == 1 && HOOKS.ZACATY)
        HOOKS.ZACATY({KAMEN->POZ, KAMEN->TYP, TurnClock.elapsed(), RandGen.State()});
    if (IsTopSlot(KAMEN->POZ))
        POSUNDOLE();
    else if (RowEntryOf(KAMEN->POZ) == TRowEntry::Left)
        POSUNVPRAVO();
    else
        POSUNVLAVO();
}

void THra::POSUNVPRAVO() {
    PushFromSide();
}

void THra::POSUNVLAVO() {
    PushFromSide();
}

void THra::PushFromSide() {
    if (KROK == 3) {
        KAMEN->C2->hide();
        TellDrawn();
        return;
    }
    if (KROK != 2)
        return;
    const int slot = KAMEN->POZ;
    // POM (pomocný, the stone held aside): the stone pushed out of a full row.
    const auto show = [this, slot](TRowPushStage stage, int POM) {
        switch (stage) {
        case TRowPushStage::GapFound:
            // A full row: the stone pushed out waits at the row's other end.
            if (POM != EmptyCell)
                NASTAVKAMEN(OppositeSlot(slot));
            else
                KAMEN->C2->hide();
            break;
        case TRowPushStage::RowPushed:
            VYKRESLIPOLE();
            break;
        case TRowPushStage::StoneIn:
            if (POM != EmptyCell)
                KAMEN->PREKRESLI(POM, &BMP[POM]);
            VYKRESLIPOLE();
            break;
        case TRowPushStage::StoneFallen:
            VYKRESLIPOLE();
            break;
        }
    };
    PushIntoRow(POLE, slot, KAMEN->TYP, {show, [this](int column) { GRAVITACIA_STLPEC(column); }});
}

void THra::POSUNDOLE() {
    const int STLPEC = FedColumn(KAMEN->POZ); // stĺpec: the column the stone drops into
    if (KROK == 2) {
        // A full column loses its bottom stone, and the stone goes in at the
        // next step.
        if (StartColumnDrop(POLE, STLPEC, KAMEN->TYP) == EmptyCell) {
            KAMEN->C2->hide();
            KROK = 3;
        }
        VYKRESLIPOLE();
    } else if (KROK == 3) {
        PushColumnDown(POLE, STLPEC, KAMEN->TYP);
        KAMEN->C2->hide();
        VYKRESLIPOLE();
    }
}

void THra::GRAVITACIA_STLPEC(int J) {
    WAIT(400);
    CloseLowestGap(POLE, J);
}

void THra::NAJDI_NTICE(int POCETNTIC) {
    ResolveRuns(POLE, POCETNTIC, [this](const TRun& run, int CISNTICE) {
        ODSTRAN_GRAVITACIA(run.IZ, run.IK, run.JZ, run.JK, run.N, CISNTICE);
    });
}

void THra::ODSTRAN_GRAVITACIA(int IZ, int IK, int JZ, int JK, int N, int CISNTICE) {
    const TRun run{IZ, IK, JZ, JK, N};
    WAIT(400);
    RemoveRun(POLE, run, [&](int TYP) {
        OBODUJ(RunLength(run), TYP, CISNTICE);
        VYKRESLIPOLE();
    });
    WAIT(400);
    VYKRESLIPOLE();
}

void THra::OBODUJ(int N, int TYP, int CISNTICE) {
    const int BODY = RunPoints(N, TYP, CISNTICE);
    if (PRVY) {
        BODY1 += BODY;
        SetCaption(BODYLAB1, QString::number(BODY1));
    } else {
        BODY2 += BODY;
        SetCaption(BODYLAB2, QString::number(BODY2));
    }
    if (HOOKS.OBODOVANE)
        HOOKS.OBODOVANE({BODY, CISNTICE, PRVY, BODY1, BODY2});
}

QString THra::MENO(bool PRVY1) const {
    return (PRVY1 ? NAZOVHRACA1 : NAZOVHRACA2)->text();
}

void THra::ZAPISDOSUBORU(THistoryDone done) {
    const std::string line =
        HistoryLine(NAZOVHRACA1->text().toStdString(), BODYLAB1->text().toStdString(),
                    BODYLAB2->text().toStdString(), NAZOVHRACA2->text().toStdString());
    if (THistoryWriter* writer = ZAPISOVAC ? ZAPISOVAC() : nullptr) {
        writer->Add(HistoryFileName, line, std::move(done));
        return;
    }
    // A history not written throws from here: nothing follows.
    std::exception_ptr written;
    try {
        AddToHistory(HistoryFileName, line);
    } catch (const EWritten&) {
        written = std::current_exception();
    }
    if (done)
        done(written);
    else if (written)
        std::rethrow_exception(written);
}

void THra::HISTORIA() {
    QWidget* window = Windows->History;
    window->show();
    window->raise();
    window->activateWindow();
    //: The history window's picture, whose columns have headings: the file
    //: of the translation's own picture.
    PNG4 = std::make_unique<TPicture>(tr("zapasy.png"));
    TCanvas& canvas = Windows->HistoryTable->Canvas();
    canvas.Draw(0, 0, *PNG4);
    // A line still on its way to the file is shown with the rest.
    if (THistoryWriter* writer = ZAPISOVAC ? ZAPISOVAC() : nullptr)
        writer->Wait();
    TTextFile F(HistoryFileName);
    F.Reset();
    int i = 0;
    while (!F.Eof() && i < HistoryRows) {
        const std::array<QString, 3> columns = HistoryColumns(QString::fromUtf8(F.ReadLn()));
        canvas.BrushColor = i % 2 == 0 ? EvenRowColor : OddRowColor;
        const int y = HistoryFirstRowY + HistoryRowHeight * i;
        for (int column = 0; column < 3; ++column)
            canvas.TextOut(HistoryColumnX[column], y, columns[column]);
        ++i;
    }
    F.Close();
}

void THra::PAUZA() {
    TIMER2->SetEnabled(!TIMER2->Enabled());
    PAUZAIMG->setVisible(PAUZAIMG->isHidden());
    if (HOOKS.PAUZOVANE)
        HOOKS.PAUZOVANE(!PAUZAIMG->isHidden(), TIMER2->Enabled() && TAHLIMIT != 0);
}

void THra::OBNOV(const TObnova& O) {
    POLE = O.POLE;
    BODY1 = O.BODY1;
    BODY2 = O.BODY2;
    SetCaption(BODYLAB1, QString::number(BODY1));
    SetCaption(BODYLAB2, QString::number(BODY2));
    VYKRESLIPOLE();
    if (!RandGen.Restore(O.GENERATOR))
        RandGen.Seed(Platform.TickCount());
    PRVY = !O.PRVY;
    NOVYTAH();
    if (KAMEN->TYP != O.TYPKAMENA && O.TYPKAMENA >= 0 && O.TYPKAMENA < 7)
        KAMEN->PREKRESLI(O.TYPKAMENA, &BMP[O.TYPKAMENA]);
    NASTAVKAMEN(O.POZ);
}

void THra::NASTAVENIA() {
    QWidget* window = Windows->Settings;
    window->show();
    window->raise();
    window->activateWindow();
}
