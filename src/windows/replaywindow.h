// The replay of a stored match: its boards rebuilt by the rules, drawn by a game object of its own.
#pragma once

#include "engine/hraunit.h"
#include "records/replay.h"
#include "toolkit/ttimer.h"
#include "ui_replaywindow.h"

#include <QAction>
#include <QDialog>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <vector>

class TScoreFeedback;

// A replay window: the match's initial board, then each move with the stages
// and pauses of play, drawn by a game object of its own on the window's own
// controls, which never ends its match nor writes the history. What is shown
// is always the rules' board and points; a stored value that disagrees is
// said plainly beside it. Right and Left step one move, Home and End go to
// the start and the end, Space plays and pauses.
class TReplayWindow : public QDialog, public Ui::TReplayWindow {
    Q_OBJECT

public:
    // `source` names where the match came from (a file, the history) in the
    // title. The game object pauses through `platform`, its pauses shortened
    // by the speed chosen.
    TReplayWindow(const TStoredMatch& match, const QString& source, TPlatform platform,
                  QWidget* parent = nullptr);
    ~TReplayWindow() override;

    // The speeds offered, as multiples of play's pace; 1 is chosen first.
    static constexpr std::array<double, 4> Speeds = {0.5, 1, 2, 4};

    // Shows the board after `count` moves (0: the initial board) at once, and
    // stops playing.
    void ShowAfter(int count);
    void StepForward();
    void StepBack();
    void ToStart();
    void ToEnd();
    // Plays from where the replay stands, each move with its stages, until
    // the end or the next press; at the end it starts again from the start.
    void PlayPause();
    // One tick of playing: the next stage of the move under way, or the next
    // move begun.
    void PlayTick();

    // The moves shown so far, 0..Replayed().Moves.size(), and whether a move
    // is being played now, its stages part shown.
    int Position() const { return Shown; }
    bool Playing() const { return Ticker->Enabled(); }
    // The pace of playing: one stage a tick.
    const TTimer& PaceTimer() const { return *Ticker; }
    bool MoveUnderway() const { return Underway; }
    const TReplay& Replayed() const { return Replayed_; }
    const TStoredMatch& Match() const { return Stored; }
    // The game object that draws the replay.
    const THra& Game() const { return *Hra; }
    // The match can go on at home as a new game: it is unfinished by the
    // rules and its record agrees with them.
    bool CanContinue() const;

    // A move's line: "3. Hráč1: zhora do stĺpca 2, guľa, 80 bodov (+20, +60 ×2).",
    // without "3. " where not `numbered`.
    QString MoveText(const TReplayMove& move, bool numbered = true) const;
    // A disagreement in words, for the player.
    QString DisagreementText(const TDisagreement& disagreement) const;
    // What the screen reader was last told.
    QString Status() const;
    // The moment shown is told and its move marked in the list, now; a step
    // leaves them for TextsAfterMilliseconds, which further steps restart.
    void ShowTexts();
    static constexpr int TextsAfterMilliseconds = 60;

signals:
    // "Dohrať ako novú hru": the match is to go on at home.
    void ContinueAsked(const TStoredMatch& match);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Key(int key);
    // The game object draws the replay standing after `count` moves: the
    // board, the totals, who is on move and the stone in hand, at `slot`.
    void Stand(int count, int slot);
    // Tells the moment shown: the move just made, or the start.
    void Told();
    void Tell(const QString& text);
    void Speed(int index);
    // The play button shows pause while playing.
    void ShowPlaying(bool playing);
    QString Name(bool playerOne) const;

    TStoredMatch Stored;
    TReplay Replayed_;
    TTimer* Ticker;     // the pace of playing, one stage a tick
    TTimer* MoveClock;  // the game object's move clock; the replay keeps none
    QAction* Continue;  // the game object's "Pokračovať"; the replay has no menu
    QWidget* Announcer; // what the screen reader is told, as its accessible name
    QTimer TextsLater;  // see ShowTexts
    THraWindows NoWindows;
    std::unique_ptr<TScoreFeedback> Feedback; // the points of the last run beside the total
    double Pace = 1;
    int Shown = 0;
    bool Underway = false;
    std::unique_ptr<THra> Hra;
};
