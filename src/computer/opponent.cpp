/*
 * Keeps player 2 as the settings have it: the settings' signal and PlayComputer both end in
 * Chosen, and an empty Playing means a person plays.
 */
#include "computer/opponent.h"

#include "computer/computer.h"
#include "toolkit/tapplication.h"
#include "toolkit/tlabel.h"
#include "windows/unit1.h"
#include "windows/unit2.h"

TOpponent::TOpponent(TForm1& main, TForm2& settings) : Main(main), Settings(settings) {
    connect(&Settings, &TForm2::OpponentChosen, this, Handler(this, &TOpponent::Chosen));
}

// Defined here because unique_ptr needs the complete TComputer to delete it.
TOpponent::~TOpponent() = default;

void TOpponent::PlayComputer(TLevel level) {
    const QString name = TComputer::Name();
    SetCaption(Main.Label4, name);
    Settings.Edit2->setText(name);
    Settings.SetOpponent(level);
    Chosen(level);
}

int TOpponent::Level() const {
    // Levels count from 0 (Easy) to 3 (Master), so -1 is free.
    return Playing ? static_cast<int>(Playing->Level()) : -1;
}

void TOpponent::Chosen(std::optional<TLevel> level) {
    // A level change keeps the same TComputer, so a move under way goes on.
    if (!level)
        Playing.reset();
    else if (Playing)
        Playing->SetLevel(*level);
    else
        Playing = std::make_unique<TComputer>(Main, *level);
}
