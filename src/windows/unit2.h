// The settings dialog TForm2.
#pragma once

#include "choice/level.h"
#include "ui_unit2.h"

#include <QDialog>

#include <optional>

// The settings dialog: players' names, time limit per move, the winning
// difference and the opponent, written straight into the main window. Not
// modal; closing it only hides it, and its controls keep what was entered.
class TForm2 : public QDialog, public Ui::TForm2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    // OK: the names and the move limit go to the main window, and a new
    // game starts with them.
    void Button1Click();
    // "Bez časového limitu" checked: no move limit, the clock hidden.
    void RadioButton1Change();
    // 200, 300 and 400 points checked: the winning difference of the next
    // new game.
    void RadioButton4Change();
    void RadioButton5Change();
    void RadioButton6Change();

    // The opponent as the options show it: the computer's level, or none
    // for a player. Setting it checks the options as the player does (player
    // 2's name follows) and changes nothing in the main window.
    std::optional<TLevel> CheckedOpponent() const;
    void SetOpponent(std::optional<TLevel> level);
    // Player 2's name while the computer plays, until the player gives
    // another one.
    static QString ComputerName();

signals:
    // OK, after the names and the move limit and before the new game: the
    // opponent checked, the computer's level or none for a player.
    void OpponentChosen(std::optional<TLevel> level);

private:
    // "Počítač" or "Hráč" checked: the levels can be chosen with the
    // computer alone, and player 2's name follows the opponent while it is
    // the other one's default.
    void OpponentToggled(bool computer);
};

extern TForm2* Form2;
