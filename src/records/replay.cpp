/*
 * Plays a stored match again and collects the places where the record and the rules part. Replay
 * carries one working board, the player on move and the drawn stone from row to row. PlayMove
 * changes that board and returns the scored runs, which are compared with the stored points and
 * runs. A mismatch is noted and play goes on, but a board, slot or stone the rules cannot play
 * ends the replay.
 */
#include "records/replay.h"

#include <algorithm>
#include <cstdlib>

std::string TPlayedMove::RunsText() const {
    std::string text;
    for (const TScoredRun& run : Runs) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(run.Points) + 'x' + std::to_string(run.Depth);
    }
    return text;
}

TPlayedMove PlayMove(TPole& board, int slot, int stone) {
    TPlayedMove played;
    InsertStone(board, slot, stone);
    // The callback takes the place of ResolveRuns' own removal, so it has to call RemoveRun;
    // otherwise the next search would find the same run again without end.
    played.Points = ResolveRuns(board, 0, [&](const TRun& run, int depth) {
        const int type = RemoveRun(board, run);
        // Three stones of type 1 at depth 1 give 20 * 1 * 1 and four at depth 2 give 20 * 2 * 2,
        // which RunsText writes as "20x1 80x2".
        played.Runs.push_back({RunPoints(RunLength(run), type, depth), depth, type});
    });
    return played;
}

const TPole& TReplay::BoardAfter(int count) const {
    if (count <= 0 || Moves.empty())
        return Start.Board;
    // A count past the end means the last board: with three moves, a count of 9 gives index 2.
    return Moves[static_cast<std::size_t>(std::min<int>(count, static_cast<int>(Moves.size())) - 1)]
        .After;
}

std::vector<TDisagreement> TReplay::At(int move) const {
    std::vector<TDisagreement> found;
    for (const TDisagreement& disagreement : Disagreements)
        if (disagreement.Move == move)
            found.push_back(disagreement);
    return found;
}

namespace {

// The rules can play on the board: cells 0..7 and no stone over an empty
// cell.
bool Playable(const TPole& board) {
    for (const auto& row : board)
        for (const std::int32_t cell : row)
            if (cell < 0 || cell > EmptyCell)
                return false;
    // Row 4 has nothing below it. A board that passes has its gaps only above the stones, the
    // settled state that DropOntoColumn needs.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            if (board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] !=
                    EmptyCell &&
                OverEmptyCell(board, row, column))
                return false;
    return true;
}

std::string Score(int total1, int total2) {
    return std::to_string(total1) + ':' + std::to_string(total2);
}

bool Leads(int total1, int total2, int difference) {
    // Widened to 64 bits so that the subtraction cannot overflow an int.
    return std::llabs(std::int64_t{total1} - std::int64_t{total2}) >= difference;
}

} // namespace

TReplay Replay(const TStoredMatch& match) {
    TReplay replay;
    replay.Start = match.Start;
    replay.Outcome = match.Outcome;
    const auto disagree = [&](TDisagreementKind kind, int move, std::string stored,
                              std::string rules) {
        replay.Disagreements.push_back({kind, move, std::move(stored), std::move(rules)});
    };
    if (!Playable(match.Start.Board)) {
        disagree(TDisagreementKind::BadBoard, 0, {}, {});
        return replay;
    }
    // This does not stop the replay: a run that the first insertion leaves standing is scored with
    // the first move.
    if (FirstRun(match.Start.Board))
        disagree(TDisagreementKind::RunOnBoard, 0, {}, {});

    TPole board = match.Start.Board;
    bool playerOne = match.Start.PlayerOneFirst;
    int drawn = match.Start.FirstStone;
    int endedAt = 0; // the move after which a player led by the winning difference
    bool stopped = false;
    for (const TMoveRow& row : match.Moves) {
        const int number = static_cast<int>(replay.Moves.size()) + 1;
        if (row.Number != number)
            disagree(TDisagreementKind::BadNumber, number, std::to_string(row.Number),
                     std::to_string(number));
        if (endedAt != 0)
            disagree(TDisagreementKind::AfterEnd, number, {}, std::to_string(endedAt));
        // Turns alternate whatever the row says, and the points go to the player on move by the
        // rules.
        if (row.PlayerOne != playerOne)
            disagree(TDisagreementKind::BadPlayer, number, {}, {});
        // The slot and stone checks come before PlayMove, which picks a row or column by the slot
        // and indexes StonePoints by the stone.
        if (row.Slot < 0 || row.Slot > 14) {
            disagree(TDisagreementKind::BadSlot, number, std::to_string(row.Slot), {});
            stopped = true;
            break;
        }
        if (row.Stone < 0 || row.Stone > 6) {
            disagree(TDisagreementKind::BadStone, number, std::to_string(row.Stone), {});
            stopped = true;
            break;
        }
        if (row.Stone != drawn)
            disagree(TDisagreementKind::OtherStone, number, std::to_string(row.Stone),
                     std::to_string(drawn));

        TReplayMove move;
        move.Number = number;
        move.PlayerOne = playerOne;
        move.Slot = row.Slot;
        move.Stone = row.Stone;
        move.NextStone = row.NextStone;
        move.Before = board;
        move.Played = PlayMove(board, row.Slot, row.Stone);
        move.After = board;
        if (row.Points != move.Played.Points)
            disagree(TDisagreementKind::Points, number, std::to_string(row.Points),
                     std::to_string(move.Played.Points));
        if (const std::string runs = move.Played.RunsText(); row.Runs != runs)
            disagree(TDisagreementKind::Runs, number, row.Runs, runs);
        (playerOne ? replay.Total1 : replay.Total2) += move.Played.Points;
        move.Total1 = replay.Total1;
        move.Total2 = replay.Total2;
        replay.Moves.push_back(std::move(move));
        // Only the first such move is kept. The AfterEnd check stands earlier in the loop, so it
        // first reports the row after this one.
        if (endedAt == 0 && Leads(replay.Total1, replay.Total2, match.Start.WinningDifference))
            endedAt = number;
        playerOne = !playerOne;
        drawn = row.NextStone;
    }
    // Judged on the last totals, so it can be false with endedAt set, when later moves cut the
    // lead.
    replay.Won = Leads(replay.Total1, replay.Total2, match.Start.WinningDifference);
    // After a stop the totals cover only part of the match and cannot be held against the stored
    // final ones.
    if (stopped)
        return replay;
    if (match.Outcome != TMatchOutcome::Unfinished &&
        (match.Total1 != replay.Total1 || match.Total2 != replay.Total2))
        disagree(TDisagreementKind::Totals, 0, Score(match.Total1, match.Total2),
                 Score(replay.Total1, replay.Total2));
    if (match.Outcome == TMatchOutcome::Won && !replay.Won)
        disagree(TDisagreementKind::NotWon, 0, {}, Score(replay.Total1, replay.Total2));
    if (match.Outcome != TMatchOutcome::Won && endedAt != 0)
        disagree(TDisagreementKind::NotEnded, 0, {}, std::to_string(endedAt));
    return replay;
}
