// Every match of the main window kept in the match database: saved at every move, resumed at the
// next start, moves taken back.
#pragma once

#include "engine/hraunit.h"
#include "history/historywriter.h"
#include "records/matchstore.h"

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TForm1;
class TForm6;
class TMatchRecorder;

// Follows the main window's games through its signals and keeps each match
// in the database: a match row when a game begins, a move row when a move's
// last pause has ended, the end with its history line. The database's work
// runs on the recorder's thread, in order, and so does the writing of the
// history, for which the keeper is the main window's writer: a match's end
// goes to the database, its line to the history and the database learns it
// is there, one after the other under the data folder's lock, while the game
// thread goes on to announce the winner.
// Moves taken back are told through the main window's MovesTakenBack.
class TMatchKeeper : public QObject, public THistoryWriter {
    Q_OBJECT

public:
    // The database being opened before there is a main window, and its
    // unfinished match being read, on the recorder's thread.
    struct TOpening {
        std::unique_ptr<TMatchRecorder> Recorder;
        // The unfinished match read ahead, until Unfinished takes it.
        std::optional<std::future<std::optional<TStoredMatch>>> UnfinishedAhead;
        std::future<std::optional<TStoredMatch>> Unfinished;
    };
    // Opens the database at `path` and reads what Unfinished returns, on the
    // recorder's thread while the caller goes on; `read` is given the match
    // there, as soon as it is read.
    static TOpening OpenAhead(const std::string& path,
                              std::function<void(const std::optional<TStoredMatch>&)> read);

    // Keeps the games of `main` in the database at `path`. `computerLevel`
    // tells the computer's level (TLevel) as player 2, or -1 for none.
    TMatchKeeper(TForm1& main, const std::string& path, std::function<int()> computerLevel);
    // The same with the database opened ahead; Unfinished returns what it read.
    TMatchKeeper(TForm1& main, TOpening opening, std::function<int()> computerLevel);
    ~TMatchKeeper() override;
    TMatchKeeper(const TMatchKeeper&) = delete;
    TMatchKeeper& operator=(const TMatchKeeper&) = delete;

    // What opening the database found, in one line for the player; empty
    // when all was well.
    QString Notice() const;
    // The line for the player when the data folder cannot be written, so
    // that no match is kept.
    static QString NotKeptNotice();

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

    // Any match of the database by its id, as stored.
    std::optional<TStoredMatch> Match(std::int64_t id);
    // The matches of the history's lines, newest first (0 where the
    // database knows none); see TMatchStore::MatchesOfHistory.
    std::vector<std::int64_t> MatchesOfHistory(const std::vector<std::string>& lines);
    // The id of the database's most recent match, 0 for none.
    std::int64_t CurrentMatchId();
    // The main window's match as it stands: in progress, or finished; before
    // the first move of a new game, the match won before it, if any.
    TStoredMatch CurrentMatch() const;
    // A match from elsewhere (a file) goes on here as a new match of this
    // database: its moves are kept as this match's own, then as Resume.
    void Continue(const TStoredMatch& match);

    // The moves of the current match so far.
    const std::vector<TMoveRow>& Moves() const { return Kept; }

    // "Štatistiky": the statistics window, made when first opened, read
    // anew each time it opens.
    void ShowStatistics();
    TForm6* Statistics() const { return StatisticsWindow.get(); }

    // The history's writer (THistoryWriter), on the recorder's thread: the
    // line of a match that has just ended goes with its end.
    void Add(const std::string& fileName, const std::string& line, THistoryDone done) override;
    void Wait() override;

signals:
    // The statistics window's choice of a match to see again.
    void ReplayRequested(qint64 matchId);

private:
    void GameReplaced();
    void MoveBegun(const TTah& move);
    void RunScored(const TBodovanie& run);
    void TurnChanged(const TStav& state);
    void MatchEnded(const TKoniec& result);
    // The move under way, once its turn has changed.
    TMoveRow MoveRow(int nextStone) const;
    // A finished match whose line may be missing from the history gets it.
    static void WritePendingLine(TMatchRecorder& recorder);
    // The database at `path` being opened, with nothing read ahead.
    static TOpening Opened(const std::string& path);
    // The match as it stood after its first `count` moves.
    TObnova StateAfter(int count) const;
    void UpdateMenu();

    TForm1& Main;
    std::function<int()> ComputerLevel;
    std::unique_ptr<TMatchRecorder> Recorder;
    // The unfinished match read ahead, until Unfinished takes it.
    std::optional<std::future<std::optional<TStoredMatch>>> UnfinishedAhead;
    TMatchStart Start;                             // the current match's beginning
    std::vector<TMoveRow> Kept;                    // its moves
    std::optional<TTah> Underway;                  // the move under way, since it began
    std::vector<std::pair<int, int>> UnderwayRuns; // its runs: points and chain depth
    // The last move of the match that has just ended, and its line, until
    // the game gives the line to the history (Add).
    struct TEnding {
        TMoveRow Last;
        std::string Line;
    };
    std::optional<TEnding> Ending;
    int AimSaved = 14;                        // the aim the database holds for the current match
    bool Resuming = false;                    // the new game being made is a resumed match
    bool Recording = false;                   // the current game has a match row, and is on
    bool Won = false;                         // the current game's match was won
    std::optional<TStoredMatch> LastWon;      // the match won before the current game
    std::unique_ptr<TForm6> StatisticsWindow; // after the recorder it reads through
};
