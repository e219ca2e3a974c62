// The match history window TForm3.
#pragma once

#include "ui_unit3.h"

#include <vector>

#include <QDialog>
#include <QTimer>

#include <functional>

// The match history window: the game draws the table on Image1; a click
// anywhere hides the window until it is shown again. A row that has a replay
// opens it on a double click, or on Enter where Up and Down have put the
// frame of the chosen row; a click on such a row hides the window once no
// second click can follow.
class TForm3 : public QDialog, public Ui::TForm3 {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    void Image1Click();
    // Tells which rows of the table, 0 the top one, have a replay; the frame
    // goes to the first of them.
    void SetReplayable(std::vector<bool> rows);
    bool Replayable(int row) const;
    // The row the frame marks, -1 for none.
    int ChosenRow() const { return Chosen; }
    void ChooseRow(int row);

signals:
    // The window is being shown: the table is drawn afresh.
    void Shown();
    // The replay of the row is asked for.
    void RowOpened(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The table's row at a point of Image1, or -1.
    static int RowAt(QPoint at);

    std::vector<bool> Rows;
    int Chosen = -1;
    QWidget* Frame; // around the chosen row
    QTimer CloseLater;
    QPoint Pressed;
};

extern TForm3* Form3;
