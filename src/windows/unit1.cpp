/*
 * Turns pointer, key, menu and timer events into calls on the game held in HRA1, and passes what
 * that game reports on as signals of the window. A push calls CLICK and starts Timer1, whose ticks
 * carry the insertion to its end, resolve the runs and change the turn; Timer2 counts down a
 * limited move and clicks when it runs out. Timer1 running thus marks an insertion under way, and
 * a visible Image6 a pause. HRA1 can be empty after a failed replacement, so the handlers test it
 * before use.
 */
#include "windows/unit1.h"

#include "rules/keyboardaim.h"
#include "toolkit/tapplication.h"
#include "toolkit/tform.h"
#include "toolkit/tlabel.h"
#include "toolkit/tpicture.h"
#include "windows/menubarstyle.h"

#include <QKeyEvent>
#include <QLayout>

#include <optional>

TForm1* Form1 = nullptr;
std::unique_ptr<THra> HRA1;

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent), Timer1(new TTimer(this)), Timer2(new TTimer(this)) {
    // The pictures compiled in with the layouts (layouts.qrc, icons.qrc) are
    // linked in with the window, which is made before anything uses them.
    Q_INIT_RESOURCE(layouts);
    Q_INIT_RESOURCE(icons);
    setupUi(this);
    // setStyle does not take ownership of the style; the window, given as its parent, deletes it.
    MainMenu1->setStyle(new TMenuBarStyle(this));
    SetupForm(this, QPoint(581, 249));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    const QColor silver(0xc0, 0xc0, 0xc0);
    SetLook(Label1, "Times New Roman", 20, silver);
    SetLook(Label2, "Times New Roman", 20, silver);
    SetLook(Label3, "Times New Roman", 20, Qt::red);
    SetLook(Label4, "Times New Roman", 20, Qt::cyan);
    SetLook(Label5, "Arial Narrow", 23, Qt::red);
    SetLook(Label6, "Times New Roman", 17, silver);
    SetLook(Label7, "Times New Roman", 14, Qt::cyan);
    // The move clock stays hidden until a move limit shows it, and whatever
    // shows it sets its text, which sizes it: its font is not loaded before.
    for (QLabel* label : {Label1, Label2, Label3, Label4})
        label->adjustSize();
    // The computer's level and the line on the next match lie over the board
    // image, which takes the pointer beneath them.
    for (QLabel* label : {Label6, Label7})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    Feedback = std::make_unique<TScoreFeedback>(centralwidget, Label1, Image6);
    // Connected to the window's signal, not to a game, so the feedback goes on working when HRA1
    // is replaced.
    connect(this, &TForm1::RunScored, Feedback.get(), &TScoreFeedback::Show);
    Timer1->SetInterval(400);
    Timer2->SetInterval(1000);

    // The pointer's moves and clicks are the player's.
    const auto playerOnly = [this](auto handler) {
        // The flag is read at each event, not when connecting. Only signals wrapped here are
        // filtered: a direct call of Image1Click gets through while the player's input is held.
        return [this, handler](auto... args) {
            if (!PlayerInputHeld)
                handler(args...);
        };
    };
    connect(Image1, &TImage::MouseMove, this, playerOnly(Handler(this, &TForm1::Image1MouseMove)));
    connect(Image1, &TImage::Click, this, playerOnly(Handler(this, &TForm1::Image1Click)));
    connect(Image2, &TImage::Click, this, playerOnly(Handler(this, &TForm1::Image2Click)));
    // The timers are not wrapped: a move must run to its end, and its clock count, while the
    // player's input is held too.
    connect(Timer1, &TTimer::OnTimer, this, Handler(this, &TForm1::Timer1Timer));
    connect(Timer2, &TTimer::OnTimer, this, Handler(this, &TForm1::Timer2Timer));
    connect(MenuItem1, &QMenu::aboutToShow, this, Handler(this, &TForm1::MenuItem1Click));
    connect(MenuItem2, &QAction::triggered, this, Handler(this, &TForm1::MenuItem2Click));
    connect(MenuItem3, &QAction::triggered, this, Handler(this, &TForm1::MenuItem3Click));
    connect(MenuItem4, &QAction::triggered, this, Handler(this, &TForm1::MenuItem4Click));
    connect(MenuItem5, &QAction::triggered, this, Handler(this, &TForm1::MenuItem5Click));
    connect(MenuItem6, &QMenu::aboutToShow, this, Handler(this, &TForm1::MenuItem6Click));
    connect(MenuItem7, &QAction::triggered, this, Handler(this, &TForm1::MenuItem7Click));
    connect(MenuItem8, &QAction::triggered, this, Handler(this, &TForm1::MenuItem8Click));
    connect(MenuItem9, &QAction::triggered, this, Handler(this, &TForm1::MenuItem9Click));
}

TForm1::~TForm1() {
    // HRA1 is global and would outlive the window, but its game holds pointers to the window's
    // controls and hooks that capture this. It has to go before the members and child widgets do.
    HRA1.reset();
    if (Form1 == this)
        Form1 = nullptr;
}

std::unique_ptr<THra> TForm1::NewGame(int moveLimit, int winningDifference) {
    const THraControls controls{.Board = Image1,
                                .WaitingStone = Image2,
                                .OnMovePanel = Image3,
                                .WaitingPanel = Image4,
                                .Arrow = Image5,
                                .PausePicture = Image6,
                                .Points1 = Label1,
                                .Points2 = Label2,
                                .Name1 = Label3,
                                .Name2 = Label4,
                                .MoveCycle = Timer1,
                                .MoveClock = Timer2,
                                .Continue = MenuItem4,
                                .Windows = &Windows,
                                .NextMatch = Label6,
                                .HistoryWriter = [this] { return &HistoryWriter(); }};
    // Each hook only emits the matching signal, so listeners connect once to the window and hear
    // every later game as well.
    THraHooks hooks{
        .ZAMIERENE = [this](int slot, int stone) { emit StoneAimed(slot, stone); },
        .ZACATY = [this](const TTah& move) { emit MoveBegun(move); },
        .VYKRESLENE = [this](const TKresba& drawing) { emit StageDrawn(drawing); },
        .OBODOVANE = [this](const TBodovanie& run) { emit RunScored(run); },
        .NATAHU = [this](const TStav& state) { emit TurnChanged(state); },
        .PAUZOVANE = [this](bool paused, bool clock) { emit PauseChanged(paused, clock); },
        .SKONCENE = [this](const TKoniec& result) { emit MatchEnded(result); },
    };
    return std::make_unique<THra>(controls, moveLimit, winningDifference, Platform,
                                  std::move(hooks));
}

THistoryWriter& TForm1::HistoryWriter() {
    return GivenHistoryWriter ? *GivenHistoryWriter : OwnHistoryWriter;
}

void TForm1::UseHistoryWriter(THistoryWriter* writer) {
    // The lines keep their order across the change.
    HistoryWriter().Wait();
    GivenHistoryWriter = writer;
}

void TForm1::FormCreate() {
    TCanvas& canvas = Image1->Canvas();
    canvas.BrushColor = Qt::white;
    canvas.FillRect(QRect(0, 0, 640, 479));
    // The same difference as the first game's, so that a new game started without the settings
    // dialog keeps 300.
    ROZDIEL = 300;
    HRA1 = NewGame(0, 300);
}

void TForm1::Novahra() {
    SetCaption(Label1, "0");
    SetCaption(Label2, "0");
    Feedback->Clear();
    // The old game is destroyed before the new one is built on the same controls. If building
    // throws, HRA1 stays empty. Signals emitted during the building also find it empty, so their
    // listeners must wait for GameReplaced to use it.
    HRA1.reset();
    // The Tag is taken as the limit and then serves as the first move's countdown: with 10 chosen,
    // the label starts at 10.
    HRA1 = NewGame(static_cast<std::int32_t>(Timer2->Tag), ROZDIEL);
    if (HRA1->TAHLIMIT != 0) {
        Timer2->SetEnabled(true);
        Label5->show();
        SetCaption(Label5, QString::number(Timer2->Tag));
    }
    Image6->hide();
    MenuItem4->setEnabled(true);
    HRA1->KONIEC = false;
    emit GameReplaced();
}

void TForm1::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its release; the pause toggles once per real release.
    if (event->isAutoRepeat())
        return;
    Application->Guard([&] { FormKeyUp(event->key()); });
}

void TForm1::keyPressEvent(QKeyEvent* event) {
    if (!IsPlayKey(event->key())) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    // The key is swallowed here, not passed on to the base class. FormKeyDown does not test
    // PlayerInputHeld itself and relies on this.
    if (PlayerInputHeld)
        return;
    // A held arrow goes on aiming; a held Enter or Space pushes once.
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right ||
                       event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    if (arrow || !event->isAutoRepeat())
        Application->Guard([&] { FormKeyDown(event->key()); });
}

// Keep in step with the switch in FormKeyDown: a key added only here would be taken from the base
// class and do nothing.
bool TForm1::IsPlayKey(int Key) {
    switch (Key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return true;
    default:
        return false;
    }
}

void TForm1::FormKeyDown(int Key) {
    // The pointer aims and clicks only while no insertion is under way, the
    // match is on and the pause picture does not cover the board.
    if (!HRA1 || Timer1->Enabled() || HRA1->KONIEC || !Image6->isHidden())
        return;
    std::optional<TArrow> arrow;
    switch (Key) {
    case Qt::Key_Left:
        arrow = TArrow::Left;
        break;
    case Qt::Key_Right:
        arrow = TArrow::Right;
        break;
    case Qt::Key_Up:
        arrow = TArrow::Up;
        break;
    case Qt::Key_Down:
        arrow = TArrow::Down;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Image1Click();
        return;
    default:
        return;
    }
    // Only the four arrow cases get this far, so the optional holds a value. The step is counted
    // from the slot the stone is at now.
    HRA1->AimAt(SlotAfterArrow(HRA1->POZKAMENA(), *arrow));
}

void TForm1::PlayerAimAt(int slot) {
    if (!PlayerInputHeld && HRA1 && !Timer1->Enabled() && !HRA1->KONIEC && Image6->isHidden())
        HRA1->AimAt(slot);
}

void TForm1::PlayerPush() {
    // A direct call bypasses the filter set on the pointer's signals, so the hold is tested here
    // again.
    if (!PlayerInputHeld && Image6->isHidden())
        Image2Click();
}

void TForm1::FormKeyUp(int Key) {
    // PlayerInputHeld is not tested, so P pauses during the computer's turn too.
    if (Key == Qt::Key_P && HRA1 && !HRA1->KONIEC)
        HRA1->PAUZA();
}

void TForm1::Image1MouseMove(int X, int Y) {
    if (HRA1 && !Timer1->Enabled() && !HRA1->KONIEC)
        HRA1->POHNIKAMEN(X, Y);
}

void TForm1::Image1Click() {
    if (!HRA1)
        return;
    HRA1->CLICK();
    if (!HRA1->KONIEC) {
        Timer1->SetEnabled(true);
        Feedback->Clear();
    }
    // The insertion costs no time of a move; Timer1Timer starts the clock again for the next one.
    Timer2->SetEnabled(false);
}

void TForm1::Image2Click() {
    Image1Click();
}

void TForm1::Timer1Timer() {
    if (!HRA1) {
        // The game in play could not be replaced; nothing is left to step.
        Timer1->SetEnabled(false);
        return;
    }
    if (HRA1->KLIK && HRA1->KROK <= 3)
        HRA1->PUSHKAMEN();
    // Tested afresh after the push and not as an else: a push that brings KROK past 3 is resolved
    // in the same tick.
    if (HRA1->KROK > 3) {
        HRA1->NAJDI_NTICE(0);
        // Stopped only after the runs are resolved, so key aiming is refused until then, and
        // before NOVYTAH, so that it is open again once the turn changes.
        Timer1->SetEnabled(false);
        HRA1->NOVYTAH();
        if (HRA1->TAHLIMIT != 0) {
            // Refills the countdown: a player who pushed with 3 of 10 seconds left hands the next
            // one 10. After the match ends the label is still set, but the clock stays off.
            Timer2->Tag = HRA1->TAHLIMIT;
            if (!HRA1->KONIEC)
                Timer2->SetEnabled(true);
            Label5->show();
            SetCaption(Label5, QString::number(Timer2->Tag));
        }
    }
}

void TForm1::Timer2Timer() {
    // With a limit of 5 the ticks show 4, 3, 2, 1 and 0, and the fifth makes the move.
    Timer2->Tag = Timer2->Tag - 1;
    SetCaption(Label5, QString::number(Timer2->Tag));
    if (Timer2->Tag == 0) {
        Timer2->SetEnabled(false);
        if (HRA1)
            HRA1->CLICK();
        // Started even without a game; Timer1Timer then switches itself off at its first tick.
        Timer1->SetEnabled(true);
        Feedback->Clear();
    }
    emit MoveClockTicked(static_cast<int>(Timer2->Tag));
}

void TForm1::MenuItem1Click() {
    // Sets the pause and does not toggle it, so opening a second menu leaves the game paused.
    // Timer1 is left alone: an insertion under way finishes behind the picture.
    Timer2->SetEnabled(false);
    Image6->show();
    emit PauseChanged(true, false);
}

void TForm1::MenuItem2Click() {
    // Without a game the dialog is shown directly, which leaves the player a way to start a new
    // one.
    if (HRA1)
        HRA1->NASTAVENIA();
    else
        Windows.Settings->show();
}

void TForm1::MenuItem3Click() {
    // The Tag has been counting down, and Novahra would take what is left as the limit: 6 seconds
    // left of 15 would give a game limited to 6.
    if (HRA1)
        Timer2->Tag = HRA1->TAHLIMIT;
    Novahra();
}

void TForm1::MenuItem4Click() {
    if (HRA1)
        HRA1->PAUZA();
}

void TForm1::MenuItem5Click() {
    if (HRA1)
        HRA1->HISTORIA();
}

void TForm1::MenuItem6Click() {
    MenuItem1Click();
}

void TForm1::MenuItem7Click() {
    // Reading the rules costs no time of the move, however they were opened.
    MenuItem1Click();
    if (!Form4)
        Form4 = std::make_unique<TForm4>(TPicture("kamene.bmp"));
    Form4->show();
    Form4->raise();
    Form4->activateWindow();
}

void TForm1::MenuItem8Click() {
    if (!Form5)
        Form5 = std::make_unique<TForm5>();
    // An already open box may lie behind other windows, where show alone changes nothing; raise
    // and activateWindow ask for it to come to the front.
    Form5->show();
    Form5->raise();
    Form5->activateWindow();
}

void TForm1::MenuItem9Click() {
    close();
}
