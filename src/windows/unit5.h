// The about box TForm5.
#pragma once

#include "ui_unit5.h"

#include <QDialog>

// The about box: the game's version, its licence (GPL-3.0-or-later), and the
// history file that the game keeps in its working directory. Not modal;
// closing it only hides it.
class TForm5 : public QDialog, public Ui::TForm5 {
    Q_OBJECT

public:
    explicit TForm5(QWidget* parent = nullptr);
    ~TForm5() override;

    // Shows where the history file lies now; the game keeps it in its
    // working directory, which the launcher makes the player's data folder.
    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;
};
