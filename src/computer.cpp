#include "computer.h"

#include "choice.h"
#include "toolkit/tapplication.h"
#include "toolkit/tlabel.h"
#include "toolkit/ttimer.h"
#include "unit1.h"
#include "unit2.h"

#include <QEvent>

QString TComputer::Name() {
    return tr("Počítač");
}

TComputer::TComputer(TForm1& main, TForm2& settings)
    : Timer(new TTimer(this)), Main(main), Random(main.Platform.TickCount()) {
    const QString name = Name();
    SetCaption(Main.Label4, name);
    settings.Edit2->setText(name);
    Timer->SetInterval(MomentMs);
    connect(Timer, &TTimer::OnTimer, this, Handler(this, &TComputer::TimerTimer));
    // Connected after the window's own handlers, so these run once the
    // window has handled the tick or the new game.
    connect(Main.Timer1, &TTimer::OnTimer, this, Handler(this, &TComputer::Sync));
    connect(Main.Timer2, &TTimer::OnTimer, this, Handler(this, &TComputer::BeatTheClock));
    connect(&Main, &TForm1::GameReplaced, this, [this] {
        Cancel();
        Sync();
    });
    // The pointer over the board and the waiting stone, and the pause picture
    // showing or hiding.
    Main.Image1->installEventFilter(this);
    Main.Image2->installEventFilter(this);
    Main.Image6->installEventFilter(this);
    Sync();
}

TComputer::~TComputer() = default;

bool TComputer::OnMove() const {
    if (!HRA1 || HRA1->KONIEC || HRA1->STAV().PRVY)
        return false;
    // The ticks of a move cycle left running by a new game step nothing
    // until the next click.
    return !(Main.Timer1->Enabled() && HRA1->KLIK);
}

bool TComputer::Held() const {
    const bool clockForcesMove = Main.Timer2->Enabled() && Main.Timer2->Tag > 0;
    return !Main.Image6->isHidden() && !clockForcesMove;
}

void TComputer::Sync() {
    if (!OnMove()) {
        Cancel();
        return;
    }
    if (Held()) {
        // A moment begins afresh when the game goes on, as a second of the
        // move clock does.
        Timer->SetEnabled(false);
        return;
    }
    if (State == TPhase::Idle)
        State = TPhase::Thinking;
    Timer->SetEnabled(true);
}

void TComputer::TimerTimer() {
    Timer->SetEnabled(false);
    if (!OnMove() || Held()) {
        Sync();
        return;
    }
    if (State == TPhase::Thinking) {
        Aim();
        Timer->SetEnabled(true);
    } else if (State == TPhase::Aimed) {
        Click();
    }
}

void TComputer::Aim() {
    const THra::TStav stav = HRA1->STAV();
    ChosenSlot =
        ChooseSlot({stav.POLE, stav.TYPKAMENA, stav.BODY2 - stav.BODY1, stav.BODLIMIT}, Random);
    HRA1->NASTAVKAMEN(ChosenSlot);
    State = TPhase::Aimed;
}

void TComputer::Click() {
    State = TPhase::Idle;
    ChosenSlot = -1;
    Main.Image1Click();
}

void TComputer::Cancel() {
    Timer->SetEnabled(false);
    State = TPhase::Idle;
    ChosenSlot = -1;
}

void TComputer::BeatTheClock() {
    if (OnMove() && !Held() && Main.Timer2->Enabled() && Main.Timer2->Tag == 1) {
        Timer->SetEnabled(false);
        if (State != TPhase::Aimed)
            Aim();
        Click();
        return;
    }
    Sync();
}

bool TComputer::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return watched != Main.Image6 && OnMove();
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (watched == Main.Image6)
            Sync();
        return false;
    default:
        return false;
    }
}
