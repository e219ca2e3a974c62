/*
 * Steps through a stored match, or plays it, on a game board, showing what the rules make of the
 * record. The match is replayed once, at construction; after that, Shown counts the completed
 * moves and Underway marks one that is half played. Buttons, keys and the list jump through
 * ShowAfter, which stops play and has Stand put the game object in that position. While playing,
 * Ticker calls PlayTick, which takes a move through the game object in stages. The texts follow
 * the board by a separate timer, TextsLater, which calls Told.
 */
#include "windows/replaywindow.h"

#include "toolkit/tapplication.h"
#include "toolkit/tform.h"
#include "toolkit/tlabel.h"
#include "windows/scorefeedback.h"
#include "windows/unit4.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLayout>
#include <QLocale>
#include <QStyle>

#include <algorithm>
#include <limits>

// The replay is made from the parameter, not from Stored, so it does not depend on the order in
// which the members are initialised. The timers and the action have this window as parent, and Qt
// deletes them with it.
TReplayWindow::TReplayWindow(const TStoredMatch& match, const QString& source, TPlatform platform,
                             QWidget* parent)
    : QDialog(parent), Stored(match), Replayed_(Replay(match)), Ticker(new TTimer(this)),
      MoveClock(new TTimer(this)), Continue(new QAction(this)), Announcer(nullptr) {
    setupUi(this);
    SetupForm(this, QPoint(420, 200));
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(tr("Záznam zápasu: %1").arg(source));
    // The game area looks as the main window's does.
    const QColor silver(0xc0, 0xc0, 0xc0);
    SetLook(Label1, "Times New Roman", 20, silver);
    SetLook(Label2, "Times New Roman", 20, silver);
    SetLook(Label3, "Times New Roman", 20, Qt::red);
    SetLook(Label4, "Times New Roman", 20, Qt::cyan);
    SetCaption(Label3, Name(true));
    SetCaption(Label4, Name(false));
    // Made before the game object and before ShowAfter(0) below: the scoring hook draws through it
    // and ShowAfter clears it.
    Feedback = std::make_unique<TScoreFeedback>(GameArea, Label1, Image6);
    // Of a fixed size, the move's text changes without a new layout.
    MoveLabel->setFixedSize(300, 96);

    // The status the screen reader is told, drawing nothing, beneath the
    // board.
    Announcer = new QWidget(GameArea);
    Announcer->setObjectName(QStringLiteral("Announcer"));
    Announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    Announcer->setGeometry(0, 0, 1, 1);
    Announcer->lower();

    const struct {
        QToolButton* Button;
        QStyle::StandardPixmap Icon;
        QString Name;
    } buttons[] = {
        {StartButton, QStyle::SP_MediaSkipBackward, tr("Na začiatok (Home)")},
        {BackButton, QStyle::SP_MediaSeekBackward, tr("Ťah späť (šípka vľavo)")},
        {PlayButton, QStyle::SP_MediaPlay, tr("Prehrať alebo zastaviť (medzerník)")},
        {ForwardButton, QStyle::SP_MediaSeekForward, tr("Ťah vpred (šípka vpravo)")},
        {EndButton, QStyle::SP_MediaSkipForward, tr("Na koniec (End)")},
    };
    for (const auto& button : buttons) {
        button.Button->setIcon(style()->standardIcon(button.Icon));
        // The buttons show an icon alone, so the name goes to the tool tip and to the screen
        // reader.
        button.Button->setText(QString());
        button.Button->setToolTip(button.Name);
        button.Button->setAccessibleName(button.Name);
    }
    connect(StartButton, &QToolButton::clicked, this, Handler(this, &TReplayWindow::ToStart));
    connect(BackButton, &QToolButton::clicked, this, Handler(this, &TReplayWindow::StepBack));
    connect(PlayButton, &QToolButton::clicked, this, Handler(this, &TReplayWindow::PlayPause));
    connect(ForwardButton, &QToolButton::clicked, this, Handler(this, &TReplayWindow::StepForward));
    connect(EndButton, &QToolButton::clicked, this, Handler(this, &TReplayWindow::ToEnd));
    // The entries are in the order of Speeds, because Speed uses the index of the box as an index
    // into it.
    for (const double speed : Speeds)
        SpeedBox->addItem(tr("rýchlosť %1×").arg(QLocale().toString(speed)));
    // Chosen before the signal is connected, so Speed does not run for it; the ticker gets its
    // first interval further down.
    SpeedBox->setCurrentIndex(1);
    SpeedBox->setAccessibleName(tr("Rýchlosť prehrávania (+ a −)"));
    SpeedBox->setToolTip(SpeedBox->accessibleName());
    connect(SpeedBox, &QComboBox::currentIndexChanged, this, &TReplayWindow::Speed);
    ContinueButton->setVisible(CanContinue());
    connect(ContinueButton, &QPushButton::clicked, this, [this] {
        Application->Guard([this] {
            // Stops play and takes a half-played move back before the signal goes out, so that the
            // ticker is at rest when its receivers run. They are given the whole stored match, not
            // the position shown.
            ShowAfter(Shown);
            emit ContinueAsked(Stored);
        });
    });

    // The match, its result by the rules, and what the record says against
    // them.
    QStringList about{tr("%1 – %2").arg(Name(true), Name(false))};
    if (match.Start.StartedAt > 0)
        about << QLocale().toString(QDateTime::fromMSecsSinceEpoch(match.Start.StartedAt),
                                    QLocale::ShortFormat);
    about << tr("Rozdiel na výhru: %1").arg(match.Start.WinningDifference);
    const QString score = tr("%1 : %2").arg(Replayed_.Total1).arg(Replayed_.Total2);
    // The replay decides before the stored outcome does. A match stored as abandoned whose moves
    // win by the rules is shown as won, and one stored as won that the rules do not confirm falls
    // through to the unfinished text.
    if (Replayed_.Won)
        about << tr("Vyhral %1, %2").arg(Name(Replayed_.Total1 > Replayed_.Total2), score);
    else if (match.Outcome == TMatchOutcome::Abandoned)
        about << tr("Nedohraný, prerušený novou hrou, %1").arg(score);
    else
        about << tr("Nedohraný, %1").arg(score);
    MatchLabel->setText(about.join(QLatin1Char('\n')));
    // The first few here, each at its move too.
    QStringList faults;
    constexpr int ShownFaults = 3;
    for (const TDisagreement& disagreement : Replayed_.Disagreements)
        if (faults.size() < ShownFaults)
            faults << QStringLiteral("• ") + DisagreementText(disagreement);
    // With five disagreements, three are listed and this line gives the remaining 2.
    if (Replayed_.Disagreements.size() > ShownFaults)
        faults << tr("… a ďalšie: %1")
                      .arg(static_cast<int>(Replayed_.Disagreements.size()) - ShownFaults);
    if (faults.isEmpty()) {
        DisagreementLabel->setText(tr("Záznam súhlasí s pravidlami."));
    } else {
        DisagreementLabel->setText(tr("Záznam nesúhlasí s pravidlami; ukazuje sa, čo dávajú "
                                      "pravidlá:") +
                                   QLatin1Char('\n') + faults.join(QLatin1Char('\n')));
        QPalette palette = DisagreementLabel->palette();
        palette.setColor(QPalette::WindowText, Qt::darkRed);
        DisagreementLabel->setPalette(palette);
    }
    // Otherwise the list would scroll by itself whenever its current row changes; Told decides
    // when and where it scrolls.
    MoveList->setAutoScroll(false);
    // Row 0 is the position before the first move, so row n is the position after n moves. The
    // click handler below and Told both use the row as a count of moves without converting it.
    MoveList->addItem(tr("Začiatok"));
    for (const TReplayMove& move : Replayed_.Moves) {
        QString text = MoveText(move);
        if (!Replayed_.At(move.Number).empty())
            text = QStringLiteral("⚠ ") + text;
        MoveList->addItem(text);
    }
    // Listens for clicks, not for changes of the current row: Told sets that row itself, and would
    // otherwise call ShowAfter again and stop the play.
    connect(MoveList, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        Application->Guard([&] { ShowAfter(MoveList->row(item)); });
    });

    // The board shows each step at once; its texts once the steps rest, so
    // that a held key steps at the pace of the board, and the screen reader
    // hears where the steps stopped.
    TextsLater.setSingleShot(true);
    TextsLater.setInterval(TextsAfterMilliseconds);
    connect(&TextsLater, &QTimer::timeout, this, &TReplayWindow::Told);
    Ticker->SetInterval(400);
    connect(Ticker, &TTimer::OnTimer, this, Handler(this, &TReplayWindow::PlayTick));

    // The game object draws on the window's controls. It never ends its
    // match: no lead reaches its winning difference.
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
                                .MoveCycle = Ticker,
                                .MoveClock = MoveClock,
                                .Continue = Continue,
                                .Windows = &NoWindows};
    // Its pauses go at the chosen speed.
    TPlatform paced{
        platform.TickCount,
        [this, sleep = platform.Sleep](int milliseconds, const std::function<void()>& meanwhile) {
            // Pace is read at each pause, so a new speed holds from the next one on. At a pace of
            // 2 a pause of 100 ms takes 50.
            sleep(static_cast<int>(milliseconds / Pace), meanwhile);
        }};
    THraHooks hooks;
    hooks.OBODOVANE = [this](const TBodovanie& run) { Feedback->Show(run); };
    Hra = std::make_unique<THra>(controls, 0, std::numeric_limits<std::int32_t>::max(),
                                 std::move(paced), std::move(hooks));
    // Comes last because it needs the game object, the feedback and the replayed moves. The list
    // and the label get their first state when TextsLater runs out.
    ShowAfter(0);
}

TReplayWindow::~TReplayWindow() = default;

QString TReplayWindow::Name(bool playerOne) const {
    return QString::fromStdString(playerOne ? Stored.Start.Name1 : Stored.Start.Name2);
}

// The record must be unfinished both by its own outcome and by the rules, and a single
// disagreement anywhere in it is enough to refuse.
bool TReplayWindow::CanContinue() const {
    return Stored.Outcome != TMatchOutcome::Won && !Replayed_.Won &&
           Replayed_.Disagreements.empty();
}

// Puts the game object in the position after `count` moves, with the stone at `slot`. The count
// must lie between 0 and the number of moves, as it indexes them unchecked; ShowAfter clamps it
// first. With 5 moves and a count of 2, the points come from moves[1], and the player and stone on
// turn from moves[2].
void TReplayWindow::Stand(int count, int slot) {
    const std::vector<TReplayMove>& moves = Replayed_.Moves;
    const int made = static_cast<int>(moves.size());
    // The state at the start of the match, with no points and the record's first player and stone.
    // It stays as it is only for a count of 0 in a record without moves.
    TObnova state{Replayed_.BoardAfter(count), 0,    0, Stored.Start.PlayerOneFirst,
                  Stored.Start.FirstStone,     slot, {}};
    if (count > 0) {
        // After the last move there is no next one to read, so the turn passes to the other player
        // and the stone is the one the replay says comes next.
        const TReplayMove& last = moves[static_cast<std::size_t>(count - 1)];
        state.BODY1 = last.Total1;
        state.BODY2 = last.Total2;
        state.PRVY = !last.PlayerOne;
        state.TYPKAMENA = last.NextStone;
    }
    if (count < made) {
        // The stone the record pushes, whatever was drawn.
        state.PRVY = moves[static_cast<std::size_t>(count)].PlayerOne;
        state.TYPKAMENA = moves[static_cast<std::size_t>(count)].Stone;
    }
    Hra->OBNOV(state);
}

// Brings the window to rest after `count` moves from whatever it was doing. Counts out of range
// are allowed: with 20 moves, -1 gives 0 and 21 gives 20, so stepping past either end stays there.
void TReplayWindow::ShowAfter(int count) {
    Ticker->SetEnabled(false);
    ShowPlaying(false);
    Underway = false;
    Feedback->Clear();
    Shown = std::clamp(count, 0, static_cast<int>(Replayed_.Moves.size()));
    Stand(Shown, 14);
    // Starting a running timer begins its wait anew, so quick steps keep putting the texts off
    // until the last of them.
    TextsLater.start();
}

// Shown does not yet count a move under way, so one more completes it: with 4 shown and the fifth
// half played, this stands after 5.
void TReplayWindow::StepForward() {
    // A move under way is shown done.
    ShowAfter(Shown + 1);
}

// With 4 shown and the fifth half played, the first call stands after 4 and the next after 3.
void TReplayWindow::StepBack() {
    // A move under way is taken back to its start.
    ShowAfter(Underway ? Shown : Shown - 1);
}

void TReplayWindow::ToStart() {
    ShowAfter(0);
}

void TReplayWindow::ToEnd() {
    ShowAfter(static_cast<int>(Replayed_.Moves.size()));
}

// Pausing leaves Underway, Shown and the game object alone, which lets the next tick carry on in
// the middle of a move.
void TReplayWindow::PlayPause() {
    if (Playing()) {
        // Paused between two stages; the next press goes on from there.
        Ticker->SetEnabled(false);
        ShowPlaying(false);
        // Must run before Tell, which builds on the label's new text. It also stops the waiting
        // TextsLater, which would soon replace the paused message.
        ShowTexts();
        Tell(tr("Zastavené. %1").arg(MoveLabel->text()));
        return;
    }
    // At the end, playing begins again from the start. ShowAfter stops the ticker, so it has to
    // come before the ticker is enabled.
    if (!Underway && Shown == static_cast<int>(Replayed_.Moves.size()))
        ShowAfter(0);
    Ticker->SetEnabled(true);
    ShowPlaying(true);
}

// The button's own property remembers the state shown. Before it is first set it reads as false,
// which agrees with the play icon given in the constructor.
void TReplayWindow::ShowPlaying(bool playing) {
    // Set only when it changes: a step repaints no button.
    if (PlayButton->property("playing").toBool() == playing)
        return;
    PlayButton->setProperty("playing", playing);
    PlayButton->setIcon(
        style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
}

// Does one stage of a move per tick. The first tick places the stone, later ones push it, and the
// tick that brings KROK above 3 also resolves the runs and counts the move.
void TReplayWindow::PlayTick() {
    const int made = static_cast<int>(Replayed_.Moves.size());
    if (!Underway) {
        // Reached when play starts on a record without moves: the first tick ends it.
        if (Shown >= made) {
            ShowAfter(made);
            return;
        }
        // The stone waits at its slot for a tick, as after the player's
        // click, then goes in a step a tick, as in play.
        Underway = true;
        Feedback->Clear();
        // Shown is also the index of the move to play next. The position has to be set before
        // CLICK, so that the game pushes the record's stone at the record's slot.
        Stand(Shown, Replayed_.Moves[static_cast<std::size_t>(Shown)].Slot);
        Hra->CLICK();
        return;
    }
    if (Hra->KROK <= 3)
        Hra->PUSHKAMEN();
    if (Hra->KROK > 3) {
        Hra->NAJDI_NTICE(0);
        Underway = false;
        // Raised before Stand, which is to show the position with this move completed.
        ++Shown;
        // The board stands as the rules made it, the next stone as the
        // record has it.
        Stand(Shown, 14);
        TextsLater.start();
        // Ends the play without ShowAfter, which would also clear the feedback of the last move.
        if (Shown == made) {
            Ticker->SetEnabled(false);
            ShowPlaying(false);
        }
    }
}

void TReplayWindow::ShowTexts() {
    TextsLater.stop();
    Told();
}

// Brings the list and the texts to Shown. Disagreements that belong to no single move are kept
// under number 0 and divided here: those about the starting board are told at the start, the
// others after the last move.
void TReplayWindow::Told() {
    // The list scrolls a page at a time: a step within the page repaints
    // two of its rows only.
    const int before = MoveList->currentRow();
    MoveList->setCurrentRow(Shown);
    QListWidgetItem* current = MoveList->item(Shown);
    // Its items are wider than the list, which scrolls across them too.
    const QRect row = MoveList->visualItemRect(current);
    // The rectangle is in the viewport's coordinates, so a negative top means a row above the
    // visible part. Going forward, the row is put at the top with the coming moves below it; going
    // back, at the bottom. With no current row yet, `before` is -1 and counts as going forward.
    if (row.top() < 0 || row.bottom() > MoveList->viewport()->height())
        MoveList->scrollToItem(current, Shown > before ? QAbstractItemView::PositionAtTop
                                                       : QAbstractItemView::PositionAtBottom);
    const int made = static_cast<int>(Replayed_.Moves.size());
    QString text;
    if (Shown == 0) {
        text = tr("Začiatok zápasu. Na ťahu: %1.").arg(Name(Stored.Start.PlayerOneFirst));
        for (const TDisagreement& disagreement : Replayed_.At(0))
            if (disagreement.Kind == TDisagreementKind::BadBoard ||
                disagreement.Kind == TDisagreementKind::RunOnBoard)
                text += QLatin1Char(' ') + DisagreementText(disagreement);
    } else {
        const TReplayMove& move = Replayed_.Moves[static_cast<std::size_t>(Shown - 1)];
        // One pass, so that a name holding "%4" stays as it is.
        text = tr("Ťah %1 z %2: %3 Body %4: %5, %6: %7.")
                   .arg(QString::number(Shown), QString::number(made), MoveText(move, false),
                        Name(true), QString::number(move.Total1), Name(false),
                        QString::number(move.Total2));
        for (const TDisagreement& disagreement : Replayed_.At(move.Number))
            text += QLatin1Char(' ') + DisagreementText(disagreement);
    }
    // Without moves the start is also the end; the second condition keeps the closing texts out of
    // the starting one.
    if (Shown == made && made > 0) {
        if (Replayed_.Won)
            text +=
                QLatin1Char(' ') + tr("Vyhral %1.").arg(Name(Replayed_.Total1 > Replayed_.Total2));
        for (const TDisagreement& disagreement : Replayed_.At(0))
            if (disagreement.Kind != TDisagreementKind::BadBoard &&
                disagreement.Kind != TDisagreementKind::RunOnBoard)
                text += QLatin1Char(' ') + DisagreementText(disagreement);
    }
    Tell(text);
}

// The label and the announcer are changed together, so the screen reader is told what is on the
// screen. PlayPause relies on this when it reads the label back.
void TReplayWindow::Tell(const QString& text) {
    MoveLabel->setText(text);
    Announcer->setAccessibleName(text);
}

// The text last told, which trails the board until TextsLater has run out.
QString TReplayWindow::Status() const {
    return Announcer->accessibleName();
}

// An index of -1, which the box gives when nothing is chosen, is ignored. The interval is 400 ms
// divided by the pace, so 200 at a pace of 2 and 800 at 0.5; no speed may be 0. If the ticker is
// running, its current wait begins anew at the new length.
void TReplayWindow::Speed(int index) {
    if (index < 0 || index >= static_cast<int>(Speeds.size()))
        return;
    Pace = Speeds[static_cast<std::size_t>(index)];
    Ticker->SetInterval(static_cast<int>(400 / Pace));
}

// Told passes false for `numbered`, as its own sentence already gives the number.
QString TReplayWindow::MoveText(const TReplayMove& move, bool numbered) const {
    QString points;
    if (move.Played.Runs.empty()) {
        points = tr("bez bodov");
    } else {
        QStringList runs;
        for (const TPlayedMove::TScoredRun& run : move.Played.Runs)
            runs << TScoreFeedback::Text(run.Points, run.Depth);
        points = tr("%1 bodov (%2)").arg(move.Played.Points).arg(runs.join(QStringLiteral(", ")));
    }
    const QString text = tr("%1: %2, %3, %4.")
                             .arg(Name(move.PlayerOne), TForm4::SlotName(move.Slot),
                                  TForm4::StoneName(move.Stone), points);
    // The text goes in last, so a "%1" in a player's name is not taken for a place to fill.
    return numbered ? tr("%1. %2").arg(move.Number).arg(text) : text;
}

// What the Stored and Rules strings hold depends on the kind: a number, a stone, a list of runs or
// a score.
QString TReplayWindow::DisagreementText(const TDisagreement& d) const {
    const QString stored = QString::fromStdString(d.Stored);
    const QString rules = QString::fromStdString(d.Rules);
    // std::stoi throws when the text does not begin with a number. Only OtherStone uses this;
    // BadStone prints the stored text as it stands.
    const auto stone = [](const std::string& text) { return TForm4::StoneName(std::stoi(text)); };
    switch (d.Kind) {
    case TDisagreementKind::BadBoard:
        return tr("Začiatočná plocha má políčko, aké hra nepozná; záznam sa nedá prehrať.");
    case TDisagreementKind::RunOnBoard:
        return tr("Začiatočná plocha obsahuje rad troch, ktorý by pravidlá odstránili.");
    case TDisagreementKind::BadNumber:
        return tr("Ťah %1 je v zázname očíslovaný %2.").arg(rules, stored);
    case TDisagreementKind::BadPlayer:
        return tr("Ťah %1 je v zázname pripísaný hráčovi, ktorý nebol na ťahu.").arg(d.Move);
    case TDisagreementKind::BadSlot:
        return tr("Ťah %1 vkladá kameň na miesto %2, aké hra nemá; ďalej sa záznam nedá "
                  "prehrať.")
            .arg(d.Move)
            .arg(stored);
    case TDisagreementKind::BadStone:
        return tr("Ťah %1 vkladá kameň %2, aký hra nemá; ďalej sa záznam nedá prehrať.")
            .arg(d.Move)
            .arg(stored);
    case TDisagreementKind::OtherStone:
        return tr("Ťah %1 vkladá kameň %2, hoci na ťahu bol kameň %3.")
            .arg(QString::number(d.Move), stone(d.Stored), stone(d.Rules));
    case TDisagreementKind::Points:
        return tr("Ťah %1 má v zázname %2 bodov, podľa pravidiel %3.")
            .arg(QString::number(d.Move), stored, rules);
    case TDisagreementKind::Runs:
        return tr("Ťah %1 má v zázname rady „%2“, podľa pravidiel „%3“.")
            .arg(QString::number(d.Move), stored, rules);
    case TDisagreementKind::AfterEnd:
        return tr("Ťah %1 nasleduje po konci zápasu, ktorý podľa pravidiel skončil ťahom %2.")
            .arg(QString::number(d.Move), rules);
    case TDisagreementKind::Totals:
        // Works on copies, since replace changes the string in place: "1200:950" becomes "1200 :
        // 950".
        return tr("Záznam uvádza konečné skóre %1, podľa pravidiel je %2.")
            .arg(QString(stored).replace(QLatin1Char(':'), QStringLiteral(" : ")),
                 QString(rules).replace(QLatin1Char(':'), QStringLiteral(" : ")));
    case TDisagreementKind::NotWon:
        return tr("Záznam uvádza výhru, no podľa pravidiel nikto nevedie o %1 bodov (skóre %2).")
            .arg(QString::number(Stored.Start.WinningDifference),
                 QString(rules).replace(QLatin1Char(':'), QStringLiteral(" : ")));
    case TDisagreementKind::NotEnded:
        return tr("Záznam uvádza nedohraný zápas, no podľa pravidiel skončil ťahom %1.").arg(rules);
    }
    // A kind without a case above gives an empty text.
    return {};
}

// Keys not used here go on to QDialog, which keeps its own handling, such as Escape closing the
// window.
void TReplayWindow::keyPressEvent(QKeyEvent* event) {
    if (!Key(event->key()))
        QDialog::keyPressEvent(event);
}

// Returns true for a key it knows even when nothing moves, as with Left at the start, so that the
// key is not handled a second time.
bool TReplayWindow::Key(int key) {
    const auto guarded = [](auto&& call) { Application->Guard(call); };
    switch (key) {
    case Qt::Key_Right:
        guarded([this] { StepForward(); });
        return true;
    case Qt::Key_Left:
        guarded([this] { StepBack(); });
        return true;
    case Qt::Key_Home:
        guarded([this] { ToStart(); });
        return true;
    case Qt::Key_End:
        guarded([this] { ToEnd(); });
        return true;
    case Qt::Key_Space:
        guarded([this] { PlayPause(); });
        return true;
    case Qt::Key_Plus:
        // Held within the entries: with 4 of them, index 3 stays 3. The box signals only a real
        // change, and Speed then sets the pace.
        SpeedBox->setCurrentIndex(std::min(SpeedBox->currentIndex() + 1, SpeedBox->count() - 1));
        return true;
    case Qt::Key_Minus:
        SpeedBox->setCurrentIndex(std::max(SpeedBox->currentIndex() - 1, 0));
        return true;
    default:
        return false;
    }
}
