// The computer opponent in the place of player 2, driving the main window as a player does.
#pragma once

#include "choice/choice.h"

#include <QObject>
#include <QString>

#include <memory>
#include <random>
#include <thread>

struct TStav;
class TForm1;
class TTimer;

// The computer opponent, in the place of player 2. It follows the game
// through the main window's signals: on its turn it waits a moment that a player can follow,
// puts the waiting stone at the slot it chose, waits a moment more and then
// clicks as a player does. While it is on move neither the pointer nor the
// keys aim or push; the pause holds it as it holds the move clock; a new game
// cancels its move; after the end of a match it does nothing. It plays at one
// of four levels, shown apart from player 2's name (which stays in the
// players' font), below the right-hand column.
class TComputer : public QObject {
    Q_OBJECT

public:
    // Player 2's name until the player gives another one, in the player's
    // language.
    static QString Name();
    // The level as the window shows it: "úroveň: stredný".
    static QString LevelText(TLevel level);
    // Each of the two moments of a move.
    static constexpr int MomentMs = 500;

    enum class TPhase {
        Idle,     // not on move, or on move and not yet started
        Thinking, // the first moment: the stone still stands where the turn put it
        Aimed     // the second moment: the stone stands at the chosen slot
    };

    // Takes player 2's place in the window's games from the game in place
    // on, whatever player 2's name; gives it back when destroyed. Its random
    // generator, which breaks ties between equally good slots, is seeded
    // from the window's clock, as a new board is.
    explicit TComputer(TForm1& main, TLevel level = TLevel::Normal);
    ~TComputer() override;
    TComputer(const TComputer&) = delete;
    TComputer& operator=(const TComputer&) = delete;

    // Player 2 is to move in a match that is on, and has not moved yet.
    bool OnMove() const;
    // The game is paused, and the move clock is not counting towards a
    // forced move.
    bool Held() const;
    TPhase Phase() const { return State; }
    // The chosen slot, while Aimed.
    int Slot() const { return ChosenSlot; }
    TLevel Level() const { return Playing; }
    // The level it plays at from its next move on, and shows.
    void SetLevel(TLevel level);
    // The choice is being made on a thread of its own.
    bool Searching() const { return Search != nullptr; }

    // Brings the driver in line with the window: starts its move, holds or
    // resumes it, or drops it when it is no longer on move.
    void Sync();
    // The end of a moment (a tick of Timer).
    void TimerTimer();

    // Paces the two moments; runs only while the computer is on move and not
    // held.
    TTimer* Timer;

private:
    void SetOnMove(bool onMove);
    void TurnChanged(const TStav& state);
    void PauseChanged(bool paused, bool clockForcesMove);
    void GameReplaced();
    // The position player 2 is to move in.
    TPosition Position() const;
    // Starts choosing the slot on a thread of its own, during the first
    // moment, so the window goes on drawing while the strong level searches.
    void StartSearch();
    void Aim();
    void Click();
    void Cancel();
    // A second of the move clock: when its next tick would make the move,
    // move now.
    void BeatTheClock(int secondsLeft);

    // A choice in the making: the position, and the slot once the thread
    // has ended.
    struct TSearch {
        TPosition Position;
        int Slot = -1;
        std::jthread Thread;
    };

    TForm1& Main;
    std::mt19937 Random;
    TLevel Playing;
    bool PlayerTwoOnMove = false;
    bool Paused = false;
    bool ClockForcesMove = false;
    TPhase State = TPhase::Idle;
    int ChosenSlot = -1;
    std::unique_ptr<TSearch> Search;
};
