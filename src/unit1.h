#pragma once

#include "hraunit.h"
#include "toolkit/ttimer.h"
#include "ui_unit1.h"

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

    void FormCreate();
    void Novahra();

    void FormKeyUp(int Key);
    void Image1MouseMove(int X, int Y);
    void Image1Click();
    void Image2Click();
    void Timer1Timer();
    void Timer2Timer();
    void MenuItem1Click();
    void MenuItem2Click();
    void MenuItem3Click();
    void MenuItem4Click();
    void MenuItem5Click();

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

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<THra> NewGame(int moveLimit, int winningDifference);
};

extern TForm1* Form1;
// The current game; empty only after making one has failed.
extern std::unique_ptr<THra> HRA1;
