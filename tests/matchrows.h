// Matches and moves made by the rules, for the tests of the match database.
#pragma once

#include "records/matchstore.h"
#include "rules/rules.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// A full board with no line of three, as a new game deals it.
inline TPole NewBoard(std::mt19937& random) {
    TPole board{};
    do {
        for (auto& row : board)
            for (auto& cell : row)
                cell = static_cast<std::int32_t>(random() % 7);
    } while (HasLineOfThree(board));
    return board;
}

inline TMatchStart NewStart(std::uint32_t seed, int level = -1) {
    std::mt19937 random(seed);
    TMatchStart start;
    start.Name1 = "Hráč " + std::to_string(seed);
    start.Name2 = level >= 0 ? "Počítač" : "Druhý";
    start.MoveLimit = 10;
    start.WinningDifference = 300;
    start.ComputerLevel = level;
    start.Board = NewBoard(random);
    start.PlayerOneFirst = seed % 2 == 0;
    start.FirstStone = static_cast<int>(random() % 7);
    start.RandomState = std::to_string(seed) + " 0";
    start.StartedAt = 1'700'000'000'000 + seed;
    return start;
}

// `count` moves into random slots as the rules make them, from the start's
// board and stone.
inline std::vector<TMoveRow> Moves(const TMatchStart& start, int count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<TMoveRow> moves;
    TPole board = start.Board;
    bool playerOne = start.PlayerOneFirst;
    int stone = start.FirstStone;
    for (int number = 1; number <= count; ++number) {
        TMoveRow move;
        move.Number = number;
        move.PlayerOne = playerOne;
        move.Slot = static_cast<int>(random() % 15);
        move.Stone = stone;
        InsertStone(board, move.Slot, move.Stone);
        move.Points = ResolveRuns(board, 0, [&](const TRun& run, int depth) {
            const int type = RemoveRun(board, run);
            if (!move.Runs.empty())
                move.Runs += ' ';
            move.Runs += std::to_string(RunPoints(RunLength(run), type, depth)) + 'x' +
                         std::to_string(depth);
        });
        move.Milliseconds = 300 + number;
        move.NextStone = static_cast<int>(random() % 7);
        move.RandomState = std::to_string(seed) + ' ' + std::to_string(number);
        stone = move.NextStone;
        playerOne = !playerOne;
        moves.push_back(move);
    }
    return moves;
}

// Moves of which two score (where there are six or more), so that the runs
// and points of a table's row have something to be wrong about.
inline std::vector<TMoveRow> ScoringMoves(const TMatchStart& start, int count) {
    for (std::uint32_t seed = 1;; ++seed) {
        std::vector<TMoveRow> moves = Moves(start, count, seed);
        int scored = 0;
        for (const TMoveRow& move : moves)
            scored += move.Points > 0 ? 1 : 0;
        if (scored >= std::min(2, count / 3))
            return moves;
    }
}

inline bool Same(const TMoveRow& a, const TMoveRow& b) {
    return a.Number == b.Number && a.PlayerOne == b.PlayerOne && a.Slot == b.Slot &&
           a.Stone == b.Stone && a.Points == b.Points && a.Runs == b.Runs &&
           a.Milliseconds == b.Milliseconds && a.NextStone == b.NextStone &&
           a.RandomState == b.RandomState;
}

inline bool Same(const TMatchStart& a, const TMatchStart& b) {
    return a.Name1 == b.Name1 && a.Name2 == b.Name2 && a.MoveLimit == b.MoveLimit &&
           a.WinningDifference == b.WinningDifference && a.ComputerLevel == b.ComputerLevel &&
           a.Board == b.Board && a.PlayerOneFirst == b.PlayerOneFirst &&
           a.FirstStone == b.FirstStone && a.RandomState == b.RandomState &&
           a.StartedAt == b.StartedAt;
}

// `a` holds exactly the first `count` moves of `b`.
inline bool SameMoves(const std::vector<TMoveRow>& a, const std::vector<TMoveRow>& b,
                      std::size_t count) {
    if (a.size() != count || b.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!Same(a[i], b[i]))
            return false;
    return true;
}
