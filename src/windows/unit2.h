// The settings dialog TForm2.
#pragma once

#include "choice/level.h"
#include "ui_unit2.h"

#include <QDialog>

// The settings dialog: players' names, time limit per move and the winning
// difference, written straight into the main window. Not modal; closing it
// only hides it, and its controls keep what was entered.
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

    // When the computer plays: the group "Počítač" with its four levels,
    // `level` checked, below the winning difference; the dialog grows to
    // hold it. Without it the dialog stays as it is.
    void ShowComputerLevels(TLevel level);
    TLevel CheckedLevel() const;
    QGroupBox* RadioGroup3 = nullptr;
    QRadioButton* RadioButton8 = nullptr;  // "Ľahký"
    QRadioButton* RadioButton9 = nullptr;  // "Stredný"
    QRadioButton* RadioButton10 = nullptr; // "Silný"
    QRadioButton* RadioButton11 = nullptr; // "Majster"

signals:
    // OK with the levels shown, after the names and before the new game:
    // the level checked.
    void ComputerLevelChosen(TLevel level);
};

extern TForm2* Form2;
