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
    TTimer* Timer1;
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
