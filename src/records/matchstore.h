// The matches kept in a database beside the history: the one in progress and every finished one.
#pragma once

#include "rules/rules.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The database's name in the data folder, beside the history.
inline constexpr const char* MatchStoreFileName = "Zapasy.sqlite";

// A match as it began: enough, with its moves, to replay it without the
// random generator.
struct TMatchStart {
    std::string Name1;
    std::string Name2;
    int MoveLimit = 0; // seconds per move, 0 for none
    int WinningDifference = 300;
    int ComputerLevel = -1;     // the computer's level (TLevel) as player 2, -1 for none
    TPole Board{};              // the initial board
    bool PlayerOneFirst = true; // who moves first
    int FirstStone = 0;         // the first waiting stone
    // The generator's state at the first turn change, before it drew the
    // first stone.
    std::string RandomState;
    std::int64_t StartedAt = 0; // milliseconds since the epoch
};

// One move as it was made.
struct TMoveRow {
    int Number = 0;        // 1, 2, ... within its match
    bool PlayerOne = true; // who made it
    int Slot = 0;          // 0..14
    int Stone = 0;         // 0..6
    int Points = 0;        // what it earned, every run included
    // Each run's points and chain depth, "20x1 80x2"; empty for none.
    std::string Runs;
    std::int64_t Milliseconds = 0; // from the turn change to the push
    int NextStone = 0;             // the stone drawn for the next turn
    // The generator's state as the move left it, before the next turn
    // change drew NextStone.
    std::string RandomState;
};

// How a match ended.
enum class TMatchOutcome {
    Unfinished, // still in progress
    Won,        // a player led by the winning difference
    Abandoned,  // a new game was started instead
};

// What opening the database found wrong with the file it kept aside.
enum class TStoreProblem {
    None,         // all was well, or there was no database yet
    NotADatabase, // not an SQLite database, or another program's
    Truncated,    // cut short or damaged
    NewerVersion, // written by a newer version of the game
    Locked,       // another program held it beyond BusyMilliseconds
    BadRows,      // rows past their bounds, an impossible board, moves the rules do not make
};

// A board as its 25 cells row by row, top row first, each the digit of its
// stone or 7 for an empty cell.
std::string StoredBoardText(const TPole& board);
// The board of a text, when it is one the game can have: 25 digits 0..7, no
// stone over an empty cell and no run left to remove.
std::optional<TPole> StoredBoardOf(const std::string& text);

// A match read back.
struct TStoredMatch {
    std::int64_t Id = 0;
    TMatchStart Start;
    std::vector<TMoveRow> Moves;
    TMatchOutcome Outcome = TMatchOutcome::Unfinished;
    std::string HistoryLine;     // as written to the history, once won
    int AimedSlot = 14;          // where the waiting stone was aimed when last saved
    std::string HistoryBefore;   // the digest given to Finish
    bool Recorded = false;       // Recorded() was called
    std::int64_t FinishedAt = 0; // milliseconds since the epoch, once won or abandoned
    int Total1 = 0;              // the final totals, once won or abandoned
    int Total2 = 0;
};

// A match as the statistics count it.
struct TMatchSummary {
    std::int64_t Id = 0;
    std::string Name1;
    std::string Name2;
    int ComputerLevel = -1; // as in TMatchStart
    TMatchOutcome Outcome = TMatchOutcome::Unfinished;
    int Total1 = 0; // the totals, so far while it is unfinished
    int Total2 = 0;
    std::int64_t StartedAt = 0;  // milliseconds since the epoch
    std::int64_t FinishedAt = 0; // once won or abandoned
    int Moves = 0;
    int BestMove = 0;              // the most points a move earned
    int LongestChain = 0;          // the deepest run's chain depth
    std::int64_t Milliseconds = 0; // the moves' time in all
};

// The database of the matches. Every call runs one transaction, committed
// before it returns; a failure throws EInOutError naming the database and
// what failed. The opening and every transaction hold the lock of the
// database's folder (TFolderLock), as every write of the history does, so
// that no two games write the matches and the history at once. Not
// thread-safe: one thread uses it (TMatchRecorder's).
class TMatchStore {
public:
    // The bounds of what a row may hold; a database past them is kept aside,
    // and a write past them refused.
    static constexpr std::size_t MaxNameBytes = 256;
    static constexpr std::size_t MaxRunsBytes = 1024;
    static constexpr std::size_t MaxRandomStateBytes = 64 * 1024;
    static constexpr std::size_t MaxHistoryLineBytes = 4096;
    static constexpr std::size_t MaxHistoryBeforeBytes = 256;
    static constexpr int MaxMovesPerMatch = 100'000;
    static constexpr int MaxMoveLimit = 3600; // seconds
    static constexpr int MaxWinningDifference = 1'000'000;
    static constexpr int MaxComputerLevel = 99;
    static constexpr int MaxMovePoints = 1'000'000;
    static constexpr int MaxTotal = 1'000'000'000;
    // How long opening waits for another program's lock before taking the
    // database for locked, and a call for another connection's transaction.
    static constexpr int BusyMilliseconds = 1500;
    // The schema's version (PRAGMA user_version) and the file's mark
    // (PRAGMA application_id, "Trvl").
    static constexpr int SchemaVersion = 2;
    static constexpr std::int32_t ApplicationId = 0x5472766c;

    // Opens the database at `path`, making it if there is none; a database
    // of an older version is brought to this one, its matches kept. A file that
    // cannot be used (not a database, truncated, of a newer version, locked
    // by another program, or holding rows that break the rules or their
    // bounds) is kept aside under "<path>.<YYYYMMDD-HHMMSS>.bad" (never
    // deleted) and a new database made; Notice() then says in one line what
    // was found. A file of another user, or a link, is refused as the
    // history is (EInOutError).
    explicit TMatchStore(const std::string& path);
    ~TMatchStore();
    TMatchStore(const TMatchStore&) = delete;
    TMatchStore& operator=(const TMatchStore&) = delete;

    // What opening found and did, in one line; empty when all was well.
    const std::string& Notice() const;
    // What opening found wrong, and where it kept the file: the path of the
    // ".bad" file, empty when nothing was kept aside.
    TStoreProblem Problem() const;
    std::string KeptAside() const;

    // A new match; any match still unfinished is marked abandoned. Returns
    // its id.
    std::int64_t BeginMatch(const TMatchStart& start);
    void AddMove(std::int64_t match, const TMoveRow& move);
    // Takes back the match's moves from `number` on.
    void TakeBack(std::int64_t match, int number);
    void SetAim(std::int64_t match, int slot);
    // The match was won; `historyLine` is the line the history gets, and
    // `historyBefore` a digest of the history as it was before (so that a
    // start after a kill can tell whether the line was written).
    void Finish(std::int64_t match, const std::string& historyLine,
                const std::string& historyBefore);
    // The match's last move and its end, in one transaction: a kill leaves
    // either both or neither.
    void Finish(std::int64_t match, const TMoveRow& last, const std::string& historyLine,
                const std::string& historyBefore);
    // The finished match's line is in the history.
    void Recorded(std::int64_t match);
    // A finished match whose line may not be in the history yet: the oldest,
    // when there are several.
    struct TPendingLine {
        std::int64_t Match = 0;
        std::string HistoryLine;
        std::string HistoryBefore;
    };
    std::optional<TPendingLine> PendingLine();
    // Marks the match abandoned.
    void Abandon(std::int64_t match);

    // The most recent match, when it is unfinished; its moves agree with the
    // rules (a match whose moves do not is kept aside as a bad file is).
    std::optional<TStoredMatch> Unfinished();
    // Any match by id, for replays and statistics, as stored: its moves are
    // not checked against the rules.
    std::optional<TStoredMatch> Match(std::int64_t id);
    // The most recent match's id, whatever its outcome; 0 when there is none.
    std::int64_t Current();
    // The finished matches the history's lines (newest first) were written
    // for: for each line, the most recent match with that line not given to
    // a line before it, or 0 where none is.
    std::vector<std::int64_t> MatchesOfHistory(const std::vector<std::string>& lines);
    // Every match summed up for the statistics, the most recent first.
    std::vector<TMatchSummary> Summaries();
    // The computer's level in the most recent match, whatever its outcome;
    // -1 between players, and when there is none.
    int LastComputerLevel();

    struct TImpl;

private:
    std::unique_ptr<TImpl> Impl;
};
