// What the kept matches add up to: for each pair of names, each name, and the computer at each
// level.
#pragma once

#include "records/matchstore.h"

#include <cstdint>
#include <string>
#include <vector>

// Two names that have played each other. Between players the names come in
// alphabetical order, whoever was player 1; against the computer, the
// player first and the computer second, one pair for each level.
struct TPairKey {
    std::string Name1;
    std::string Name2;
    int ComputerLevel = -1;
    bool operator==(const TPairKey&) const = default;
};

struct TPairStatistics {
    TPairKey Pair;
    int Matches = 0;
    int Wins1 = 0; // of Pair.Name1
    int Wins2 = 0;
    // Ended by a new game, or still in progress: neither won nor lost. A match
    // ends only with one player ahead by its winning difference, so there are
    // no draws.
    int Unfinished = 0;
    std::int64_t Points1 = 0; // every match's points, unfinished ones too
    std::int64_t Points2 = 0;
    int LargestMargin = 0; // of a won match
    int LongestChain = 0;
    int BestMove = 0;
    std::int64_t LastPlayed = 0; // the most recent match's start
};

struct TNameStatistics {
    std::string Name;
    int Matches = 0;
    int Wins = 0;
    int Losses = 0;
    // The share of wins among the matches won by either side, 0..1; 0
    // while none was.
    double WinShare() const { return Wins + Losses > 0 ? double(Wins) / (Wins + Losses) : 0.0; }
};

// The matches against the computer at one level, whoever played them.
struct TLevelStatistics {
    int Level = 0;
    int Matches = 0;
    int PlayerWins = 0;
    int ComputerWins = 0;
    int Unfinished = 0;
};

struct TStatistics {
    // Pairs and names by their most recent match, the most recent first;
    // levels from the lowest, only those played.
    std::vector<TPairStatistics> Pairs;
    std::vector<TNameStatistics> Names; // the players; the computer is counted by level
    std::vector<TLevelStatistics> Levels;
};

// The pair a match was played by; `swapped` tells whether its player 1 is
// the pair's Name2.
TPairKey PairOf(const TMatchSummary& match, bool* swapped = nullptr);

// Adds up `matches`, given the most recent first (as TMatchStore::Summaries
// gives them). A match without a move (a new game replaced at once, or the
// one just begun) was not played: it counts nowhere.
TStatistics CountStatistics(const std::vector<TMatchSummary>& matches);

// The matches of `pair` that have a move, in the order they are given.
std::vector<TMatchSummary> MatchesOf(const std::vector<TMatchSummary>& matches,
                                     const TPairKey& pair);
