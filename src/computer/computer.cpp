#include "computer/computer.h"

#include "choice/choice.h"
#include "toolkit/tapplication.h"
#include "toolkit/tlabel.h"
#include "toolkit/ttimer.h"
#include "windows/unit1.h"
#include "windows/unit2.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>

QString TComputer::Name() {
    return tr("Počítač");
}

QString TComputer::NameWithLevel(const QString& name, TLevel level) {
    QString word;
    switch (level) {
    case TLevel::Easy:
        word = tr("ľahký");
        break;
    case TLevel::Normal:
        word = tr("stredný");
        break;
    case TLevel::Strong:
        word = tr("silný");
        break;
    }
    //: A player's name and the computer's level beside it.
    return tr("%1 (%2)").arg(name, word);
}

TComputer::TComputer(TForm1& main, TForm2& settings, TLevel level)
    : Timer(new TTimer(this)), Main(main), Random(main.Platform.TickCount()), Playing(level),
      NameFont(main.Label4->font()) {
    const QString name = Name();
    ShowName(NameWithLevel(name, Playing));
    settings.Edit2->setText(name);
    settings.ShowComputerLevels(Playing);
    connect(&settings, &TForm2::ComputerLevelChosen, this, &TComputer::LevelChosen);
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
    // The keys that aim and push.
    Main.installEventFilter(this);
    Sync();
}

// The thread of a search still under way is stopped and waited for.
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
        // Long done after the first moment; when the move clock cuts the
        // moment short, at most the search's own time limit away.
        Search->Thread.join();
        ChosenSlot = Search->Slot;
    } else {
        ChosenSlot = ChooseSlot(Playing, position, Random);
    }
    Search.reset();
    HRA1->NASTAVKAMEN(ChosenSlot);
    State = TPhase::Aimed;
}

void TComputer::Click() {
    State = TPhase::Idle;
    ChosenSlot = -1;
    Main.Image1Click();
}

void TComputer::Cancel() {
    // Stopping the search ends it within a fraction of a millisecond.
    Search.reset();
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
        return watched != Main.Image6 && watched != &Main && OnMove();
    case QEvent::KeyPress:
        return watched == &Main && OnMove() &&
               TForm1::IsPlayKey(static_cast<QKeyEvent*>(event)->key());
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        if (watched == Main.Image6)
            Sync();
        return false;
    default:
        return false;
    }
}

void TComputer::LevelChosen(TLevel level) {
    Playing = level;
    ShowName(NameWithLevel(Main.Label4->text(), level));
}

void TComputer::ShowName(const QString& name) {
    // The name with its level is longer than a player's: it is drawn smaller
    // where it would reach the points beside it.
    const int room = Main.Label2->x() - Main.Label4->x() - NameGap;
    QFont font = NameFont;
    while (font.pixelSize() > MinimumNamePixels &&
           QFontMetrics(font).horizontalAdvance(name) > room)
        font.setPixelSize(font.pixelSize() - 1);
    Main.Label4->setFont(font);
    SetCaption(Main.Label4, name);
}
