#include "computer/computer.h"

#include "choice/choice.h"
#include "toolkit/tapplication.h"
#include "toolkit/tlabel.h"
#include "toolkit/ttimer.h"
#include "windows/unit1.h"
#include "windows/unit2.h"

QString TComputer::Name() {
    return TForm2::ComputerName();
}

QString TComputer::LevelText(TLevel level) {
    switch (level) {
    case TLevel::Easy:
        return tr("úroveň: ľahký");
    case TLevel::Normal:
        return tr("úroveň: stredný");
    case TLevel::Strong:
        return tr("úroveň: silný");
    case TLevel::Master:
        return tr("úroveň: majster");
    }
    return {};
}

TComputer::TComputer(TForm1& main, TLevel level)
    : Timer(new TTimer(this)), Main(main), Random(main.Platform.TickCount()), Playing(level) {
    SetLevel(level);
    Main.Label7->show();
    Timer->SetInterval(MomentMs);
    connect(Timer, &TTimer::OnTimer, this, Handler(this, &TComputer::TimerTimer));
    connect(&Main, &TForm1::TurnChanged, this, Handler(this, &TComputer::TurnChanged));
    connect(&Main, &TForm1::MoveBegun, this, [this] { SetOnMove(false); });
    connect(&Main, &TForm1::MatchEnded, this, [this] { SetOnMove(false); });
    connect(&Main, &TForm1::PauseChanged, this, Handler(this, &TComputer::PauseChanged));
    connect(&Main, &TForm1::MoveClockTicked, this, Handler(this, &TComputer::BeatTheClock));
    connect(&Main, &TForm1::GameReplaced, this, Handler(this, &TComputer::GameReplaced));
    // The game in place when the computer takes over is at its first turn.
    if (HRA1 && !HRA1->KONIEC)
        SetOnMove(!HRA1->STAV().PRVY);
    Sync();
}

TComputer::~TComputer() {
    // The thread of a search still under way is stopped and waited for.
    Main.PlayerInputHeld = false;
    Main.Label7->hide();
}

bool TComputer::OnMove() const {
    return PlayerTwoOnMove && HRA1;
}

bool TComputer::Held() const {
    return Paused && !ClockForcesMove;
}

void TComputer::SetOnMove(bool onMove) {
    PlayerTwoOnMove = onMove;
    Main.PlayerInputHeld = onMove;
    if (!onMove)
        Cancel();
}

void TComputer::TurnChanged(const TStav& state) {
    Cancel();
    SetOnMove(!state.PRVY);
    Sync();
}

void TComputer::PauseChanged(bool paused, bool clockForcesMove) {
    Paused = paused;
    ClockForcesMove = clockForcesMove;
    Sync();
}

void TComputer::GameReplaced() {
    // A new game is on, and not paused; its first turn has been told.
    Paused = false;
    ClockForcesMove = false;
    Cancel();
    Sync();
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
    if (State == TPhase::Idle) {
        State = TPhase::Thinking;
        StartSearch();
    }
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

TPosition TComputer::Position() const {
    const THra::TStav stav = HRA1->STAV();
    return {stav.POLE, stav.TYPKAMENA, stav.BODY2 - stav.BODY1, stav.BODLIMIT};
}

void TComputer::StartSearch() {
    Search = std::make_unique<TSearch>();
    Search->Position = Position();
    TSearch* search = Search.get();
    // The thread draws its ties from a generator of its own.
    Search->Thread = std::jthread([search, level = Playing, seed = Random()](std::stop_token stop) {
        std::mt19937 random(seed);
        search->Slot =
            ChooseSlot(level, search->Position, random, {TSearchLimits{}.ProcessorMs, stop});
    });
}

void TComputer::Aim() {
    const TPosition position = Position();
    if (Search && Search->Position == position) {
        // Mostly done within the first moment. Where it is not (a busy
        // machine, or the move clock cutting the moment short), the search
        // stops now and its deepest finished depth is played, so that the
        // window never waits for it.
        Search->Thread.request_stop();
        Search->Thread.join();
        ChosenSlot = Search->Slot;
    } else {
        ChosenSlot = ChooseSlot(Playing, position, Random);
    }
    Search.reset();
    HRA1->AimAt(ChosenSlot);
    State = TPhase::Aimed;
}

void TComputer::Click() {
    SetOnMove(false);
    Main.Image1Click();
}

void TComputer::Cancel() {
    // Stopping the search ends it within a fraction of a millisecond.
    Search.reset();
    Timer->SetEnabled(false);
    State = TPhase::Idle;
    ChosenSlot = -1;
}

void TComputer::BeatTheClock(int secondsLeft) {
    if (secondsLeft == 0) {
        // The clock has made the move.
        SetOnMove(false);
        return;
    }
    // A clock that counts behind the pause picture makes the move in the end.
    if (Paused && secondsLeft > 0)
        ClockForcesMove = true;
    if (OnMove() && !Held() && secondsLeft == 1) {
        Timer->SetEnabled(false);
        if (State != TPhase::Aimed)
            Aim();
        Click();
        return;
    }
    Sync();
}

void TComputer::SetLevel(TLevel level) {
    Playing = level;
    // Right-aligned under the column of the game's name, in its own place.
    Main.Label7->setText(LevelText(level));
}
