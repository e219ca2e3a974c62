// Every match of the main window kept in the match database: saved at every move, resumed at the
// next start, moves taken back.
#pragma once

#include "engine/hraunit.h"
#include "records/matchstore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TForm1;
class TMatchRecorder;

// Follows the main window's games through its signals and keeps each match
// in the database: a match row when a game begins, a move row when a move's
// last pause has ended, the end with its history line. The database's work
// runs on the recorder's thread, in order; the end of a match waits for it,
// so that the database knows the match finished before the history is
// written.
// Moves taken back are told through the main window's MovesTakenBack.
class TMatchKeeper : public QObject {
    Q_OBJECT

public:
    // Keeps the games of `main` in the database at `path`. `computerLevel`
    // tells the computer's level (TLevel) as player 2, or -1 for none.
    TMatchKeeper(TForm1& main, const std::string& path, std::function<int()> computerLevel);
    ~TMatchKeeper() override;
    TMatchKeeper(const TMatchKeeper&) = delete;
    TMatchKeeper& operator=(const TMatchKeeper&) = delete;

    // What opening the database found, in one line for the player; empty
    // when all was well.
    QString Notice() const;

    // The match left unfinished by the last run, if any; a finished match
    // whose line did not reach the history gets it first.
    std::optional<TStoredMatch> Unfinished();
    // Brings `match` back in the main window as it stood after its last
    // move, paused (unless it has none). Without it the window's current
    // game is recorded as a new match.
    void Resume(const TStoredMatch& match);
    // The computer's level (TLevel) in the most recent match, finished or
    // not, or -1 for a player: the opponent the player chose last.
    int LastComputerLevel();
    void RecordCurrentGame();

    // Takes back the last move (against the computer, the player's last move
    // and its answer); between players, the other player agrees first.
    // Nothing happens where it cannot: see CanTakeBack.
    void TakeBack();
    // A move can be taken back now: the match is on, no move is under way,
    // and there is a move to take back (against the computer, one of the
    // player's own).
    bool CanTakeBack() const;
    // How many moves TakeBack takes back; 0 for none.
    int MovesToTakeBack() const;

    // The window closes or the program ends: a move under way is completed
    // by the rules, the aim saved, and everything written; nothing is kept
    // after it.
    void Close();
    // The session may end: the aim saved and everything written.
    void Save();

    // The moves of the current match so far.
    const std::vector<TMoveRow>& Moves() const { return Kept; }

private:
    void GameReplaced();
    void MoveBegun(const TTah& move);
    void RunScored(const TBodovanie& run);
    void TurnChanged(const TStav& state);
    void MatchEnded(const TKoniec& result);
    // The move under way, once its turn has changed.
    TMoveRow MoveRow(int nextStone) const;
    // A finished match whose line may be missing from the history gets it.
    void WritePendingLine();
    // The match as it stood after its first `count` moves.
    TObnova StateAfter(int count) const;
    void UpdateMenu();

    TForm1& Main;
    std::function<int()> ComputerLevel;
    std::unique_ptr<TMatchRecorder> Recorder;
    TMatchStart Start;                             // the current match's beginning
    std::vector<TMoveRow> Kept;                    // its moves
    std::optional<TTah> Underway;                  // the move under way, since it began
    std::vector<std::pair<int, int>> UnderwayRuns; // its runs: points and chain depth
    int AimSaved = 14;      // the aim the database holds for the current match
    bool Resuming = false;  // the new game being made is a resumed match
    bool Recording = false; // the current game has a match row, and is on
};
