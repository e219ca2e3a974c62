// The main window TForm1, its handlers, and the current game HRA1.
#pragma once

#include "engine/hraunit.h"
#include "toolkit/ttimer.h"
#include "ui_unit1.h"
#include "windows/scorefeedback.h"
#include "windows/unit4.h"
#include "windows/unit5.h"

#include <QMainWindow>

#include <cstdint>
#include <memory>

// The main window: board, players' panels, names and points, turn arrow,
// move clock, pause picture, the game menu and the two timers.
class TForm1 : public QMainWindow, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Clears the board image and makes the first game: no move limit, a
    // winning difference of 300.
    void FormCreate();
    // New game: replaces the game with one that takes Timer2's Tag as its
    // move limit and ROZDIEL as its winning difference.
    void Novahra();

    // P pauses and resumes while the match is on.
    void FormKeyUp(int Key);
    // The player's own input, from the pointer, the keys or a screen reader,
    // is ignored while this is set: the computer sets it while it is on move.
    bool PlayerInputHeld = false;
    // Aims where a key or a screen reader asks, as the pointer would aim at
    // the slot: only while no insertion is under way, the match is on and
    // the pause picture does not cover the board.
    void PlayerAimAt(int slot);
    // A screen reader's press of the waiting stone: a click on it, unless
    // the pause picture covers it.
    void PlayerPush();
    // The keys that play as the pointer does, each only while the pointer's
    // move or click would be taken: the arrows aim the waiting stone round
    // the board, Enter and Space push it in.
    void FormKeyDown(int Key);
    static bool IsPlayKey(int Key);
    // The pointer over the board aims while no insertion is under way.
    void Image1MouseMove(int X, int Y);
    // A click on the board starts the insertion and stops the move clock.
    void Image1Click();
    // A click on the waiting stone does the same.
    void Image2Click();
    // One step of the insertion; after the last, the runs, the turn change
    // and the move clock armed for the next player.
    void Timer1Timer();
    // The move clock's second; at 0 it clicks for the player.
    void Timer2Timer();
    // Opening the menu "Hra" pauses.
    void MenuItem1Click();
    // "Nastavenia": the settings dialog.
    void MenuItem2Click();
    // "Nová hra": a new game with the current game's move limit.
    void MenuItem3Click();
    // "Pokračovať": resumes, or pauses.
    void MenuItem4Click();
    // "História zápasov": the history window.
    void MenuItem5Click();
    // Opening the menu "Pomoc" pauses, as "Hra" does.
    void MenuItem6Click();
    // "Pravidlá hry": pauses and shows the rules.
    void MenuItem7Click();
    // "O hre": the about box.
    void MenuItem8Click();
    // "Koniec": closes the window, which ends the program.
    void MenuItem9Click();

    // The rules window and the about box, made when first opened.
    std::unique_ptr<TForm4> Form4;
    std::unique_ptr<TForm5> Form5;

    // Winning difference for the next new game.
    std::int32_t ROZDIEL = 0;
    // The move cycle: every 400 ms tick makes one step of the insertion,
    // and the tick after the last step resolves the runs and changes turn.
    TTimer* Timer1;
    // The move clock, ticking once a second while a move limit is set. Its
    // Tag has two uses: during a match, the seconds left in the current move
    // (at 0 the clock clicks for the player); between games, the move limit
    // that the settings dialog chose and the next new game takes as its
    // TAHLIMIT.
    TTimer* Timer2;
    // The clock and sleep that every game of this window uses.
    TPlatform Platform = TPlatform::System();
    // The settings dialog and the history window, once they are made; every
    // game shows them.
    THraWindows Windows;
    // The points of the last run beside its scorer's total.
    std::unique_ptr<TScoreFeedback> Feedback;
    // Where every game's finished match goes: the writer given, or else a
    // thread of the window's own. UseHistoryWriter(nullptr) goes back to the
    // window's own, once the lines queued for the one given are written.
    THistoryWriter& HistoryWriter();
    void UseHistoryWriter(THistoryWriter* writer);

signals:
    // Novahra has put a new game object in HRA1.
    void GameReplaced();
    // What the current game tells (THraHooks), whichever game that is; the
    // first turn and drawing of a new game come before GameReplaced.
    void StoneAimed(int slot, int stone);
    void MoveBegun(const TTah& move);
    void StageDrawn(const TKresba& drawing);
    void RunScored(const TBodovanie& run);
    void TurnChanged(const TStav& state);
    // The game paused or went on: P, "Pokračovať", or a menu opened, which
    // stops the move clock. clockForcesMove: the clock counts behind the
    // pause picture and will make the move.
    void PauseChanged(bool paused, bool clockForcesMove);
    void MatchEnded(const TKoniec& result);
    // Moves were taken back ("Vrátiť ťah"); the game stands as before them.
    void MovesTakenBack(int count);
    // A second of the move clock, with the seconds left in the move; at 0 the
    // clock has made the move.
    void MoveClockTicked(int secondsLeft);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<THra> NewGame(int moveLimit, int winningDifference);

    THistoryThread OwnHistoryWriter;
    THistoryWriter* GivenHistoryWriter = nullptr;
};

extern TForm1* Form1;
// The current game; empty only after making one has failed.
extern std::unique_ptr<THra> HRA1;
