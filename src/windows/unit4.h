// The rules window TForm4.
#pragma once

#include "ui_unit4.h"

#include <QDialog>

class TPicture;

// The rules window: how to aim, push and score, how a match is won, the
// clock and the pause, with the seven stones as the board shows them and the
// points of their runs. Not modal; closing it only hides it.
class TForm4 : public QDialog, public Ui::TForm4 {
    Q_OBJECT

public:
    // STONES is the sprite strip the game cuts its stone tiles from.
    explicit TForm4(const TPicture& STONES, QWidget* parent = nullptr);
    ~TForm4() override;

    void Button1Click();

    // The rules as the window shows them; the stone pictures are the images
    // "kamen:0" to "kamen:6" of the document.
    static QString RulesHtml();
    // The stone type 0..6 by name, as the table names its pictures.
    static QString StoneName(int type);
    // Where a stone from slot 0..14 enters: "zhora do stĺpca 4", ...
    static QString SlotName(int slot);
};
