#pragma once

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

    void Button1Click();
    void RadioButton1Change();
    void RadioButton4Change();
    void RadioButton5Change();
    void RadioButton6Change();
};

extern TForm2* Form2;
