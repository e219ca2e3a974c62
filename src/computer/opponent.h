// Player 2 as the settings choose it: a player, or the computer at one of its levels.
#pragma once

#include "choice/level.h"

#include <QObject>

#include <memory>
#include <optional>

class TComputer;
class TForm1;
class TForm2;

// Who plays player 2. OK in the settings makes the computer, changes its
// level or lets it go before the new game begins, so that whatever follows
// the new game finds player 2 as chosen.
class TOpponent : public QObject {
    Q_OBJECT

public:
    // A player, as the settings show at first.
    TOpponent(TForm1& main, TForm2& settings);
    ~TOpponent() override;
    TOpponent(const TOpponent&) = delete;
    TOpponent& operator=(const TOpponent&) = delete;

    // The computer takes player 2's place in the game in place, under its
    // own name, and the settings show it chosen: `--computer`, or a start
    // that remembers it.
    void PlayComputer(TLevel level);
    // The computer's level (TLevel), or -1 for a player.
    int Level() const;
    // The computer, while it plays.
    TComputer* Computer() const { return Playing.get(); }

private:
    void Chosen(std::optional<TLevel> level);

    TForm1& Main;
    TForm2& Settings;
    std::unique_ptr<TComputer> Playing;
};
