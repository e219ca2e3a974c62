// A stored match played again by the rules from its initial board and its stones, with every place
// where what is stored disagrees with them.
#pragma once

#include "records/matchstore.h"
#include "rules/rules.h"

#include <string>
#include <vector>

// A move as the rules play it: its points (chain depth included) and each
// run's points and chain depth, as TMoveRow::Runs writes them ("20x1 80x2").
struct TPlayedMove {
    int Points = 0;
    struct TScoredRun {
        int Points;
        int Depth;
        int Type;
    };
    std::vector<TScoredRun> Runs;
    std::string RunsText() const;
};
// Inserts the stone at the slot and resolves every run, on `board`.
TPlayedMove PlayMove(TPole& board, int slot, int stone);

// One move of a replay, as the rules make it from the board before it.
struct TReplayMove {
    int Number = 0;        // 1, 2, ... in the order played
    bool PlayerOne = true; // the player on move by the rules
    int Slot = 0;
    int Stone = 0;     // the stone the record pushes
    int NextStone = 0; // the stone the record gives the next turn
    TPole Before{};
    TPole After{};
    TPlayedMove Played;
    int Total1 = 0; // both totals after the move
    int Total2 = 0;
};

// Where a record and the rules part.
enum class TDisagreementKind {
    BadBoard,   // the initial board holds a cell past 0..7, or a stone over an empty cell
    RunOnBoard, // the initial board holds a run the rules would have removed
    BadNumber,  // the moves are not numbered 1, 2, ... (Stored, Rules: the numbers)
    BadPlayer,  // the move is made by the player not on move
    BadSlot,    // the slot is past 0..14; the replay stops there
    BadStone,   // the stone is past 0..6; the replay stops there
    OtherStone, // the stone pushed is not the one drawn for the turn
    Points,     // the stored points are not the rules' (Stored, Rules: the points)
    Runs,       // the stored runs are not the rules' (Stored, Rules: as TMoveRow::Runs)
    AfterEnd,   // the rules ended the match at an earlier move (Rules: its number)
    Totals,     // the stored final totals are not the rules' ("p1:p2")
    NotWon,     // the record says won where no player leads by the winning difference
    NotEnded,   // the record says unfinished or abandoned where the rules ended the match
};

struct TDisagreement {
    TDisagreementKind Kind;
    int Move = 0; // the move's number, 0 for the match as a whole
    std::string Stored;
    std::string Rules;
    bool operator==(const TDisagreement&) const = default;
};

// A match played again by the rules, move by move, from its initial board.
struct TReplay {
    TMatchStart Start;
    TMatchOutcome Outcome = TMatchOutcome::Unfinished; // as stored
    std::vector<TReplayMove> Moves;                    // those the rules could play
    std::vector<TDisagreement> Disagreements;          // in the order found
    // The rules' totals after the moves played, and whether a player leads
    // by the winning difference then.
    int Total1 = 0;
    int Total2 = 0;
    bool Won = false;
    // The board after `count` moves (0: the initial board).
    const TPole& BoardAfter(int count) const;
    // The disagreements of one move (0: of the match as a whole).
    std::vector<TDisagreement> At(int move) const;
};

// Plays the match's moves from its initial board by the rules, and notes
// every stored value that the rules do not give. A move the rules cannot play
// (a slot or stone past its bounds, a board they do not hold) ends the
// replay there.
TReplay Replay(const TStoredMatch& match);
