// The match history window TForm3.
#pragma once

#include "ui_unit3.h"

#include <QDialog>

// The match history window: the game draws the table on Image1; a click
// anywhere hides the window until it is shown again.
class TForm3 : public QDialog, public Ui::TForm3 {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    void Image1Click();
};

extern TForm3* Form3;
