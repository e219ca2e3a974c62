// The computer opponent in the place of player 2, driving the main window as a player does.
#pragma once

#include <QObject>
#include <QString>

#include <random>

class TForm1;
class TForm2;
class TTimer;

// The computer opponent, in the place of player 2. It follows the main
// window's state: on its turn it waits a moment that a player can follow,
// puts the waiting stone at the slot it chose, waits a moment more and then
// clicks as a player does. While it is on move the pointer neither aims nor
// clicks; the pause holds it as it holds the move clock; a new game cancels
// its move; after the end of a match it does nothing.
class TComputer : public QObject {
    Q_OBJECT

public:
    // Player 2's name until the player gives another one, in the player's
    // language.
    static QString Name();
    // Each of the two moments of a move.
    static constexpr int MomentMs = 500;

    enum class TPhase {
        Idle,     // not on move, or on move and not yet started
        Thinking, // the first moment: the stone still stands where the turn put it
        Aimed     // the second moment: the stone stands at the chosen slot
    };

    // Takes player 2's place in the window's games. Its random generator,
    // which breaks ties between equally good slots, is seeded from the
    // window's clock, as a new board is.
    TComputer(TForm1& main, TForm2& settings);
    ~TComputer() override;
    TComputer(const TComputer&) = delete;
    TComputer& operator=(const TComputer&) = delete;

    // Player 2 is to move in a match that is on, with no insertion under way.
    bool OnMove() const;
    // The pause picture is shown and the move clock is not counting towards
    // a forced move.
    bool Held() const;
    TPhase Phase() const { return State; }
    // The chosen slot, while Aimed.
    int Slot() const { return ChosenSlot; }

    // Brings the driver in line with the window: starts its move, holds or
    // resumes it, or drops it when it is no longer on move.
    void Sync();
    // The end of a moment (a tick of Timer).
    void TimerTimer();

    // Paces the two moments; runs only while the computer is on move and not
    // held.
    TTimer* Timer;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Aim();
    void Click();
    void Cancel();
    // The move clock's next tick would make the move: move now.
    void BeatTheClock();

    TForm1& Main;
    std::mt19937 Random;
    TPhase State = TPhase::Idle;
    int ChosenSlot = -1;
};
