/*
 * Sums match summaries in one pass into totals by pair, by name and by computer level, and picks
 * out one pair's matches. PairOf decides the pair for both jobs, so a pair's totals and its list
 * of matches agree. Pairs and names get their entry at the first match that has them, so the
 * results keep the order of the input.
 */
#include "records/matchstatistics.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>

TPairKey PairOf(const TMatchSummary& match, bool* swapped) {
    // "Bo" against "Al" gives the pair Al, Bo with `swapped` true; equal names stay as they are.
    const bool swap = match.ComputerLevel < 0 && match.Name2 < match.Name1;
    if (swapped)
        *swapped = swap;
    if (swap)
        return {match.Name2, match.Name1, match.ComputerLevel};
    return {match.Name1, match.Name2, match.ComputerLevel};
}

TStatistics CountStatistics(const std::vector<TMatchSummary>& matches) {
    TStatistics statistics;
    std::map<std::tuple<std::string, std::string, int>, std::size_t> pairs;
    std::unordered_map<std::string, std::size_t> names;
    std::map<int, TLevelStatistics> levels;
    const auto name = [&](const std::string& text) -> TNameStatistics& {
        // The map holds an index, not a pointer, since push_back may move the entries; the size
        // before the push is the new entry's index.
        const auto [at, added] = names.try_emplace(text, statistics.Names.size());
        if (added)
            statistics.Names.push_back({text});
        return statistics.Names[at->second];
    };
    for (const TMatchSummary& match : matches) {
        if (match.Moves == 0)
            continue;
        bool swapped = false;
        const TPairKey key = PairOf(match, &swapped);
        const auto [at, added] = pairs.try_emplace(
            std::tuple(key.Name1, key.Name2, key.ComputerLevel), statistics.Pairs.size());
        if (added)
            statistics.Pairs.push_back({key});
        TPairStatistics& pair = statistics.Pairs[at->second];
        // Points follow the pair's order: a swapped match of 30 to 50 counts as 50 to 30.
        const int points1 = swapped ? match.Total2 : match.Total1;
        const int points2 = swapped ? match.Total1 : match.Total2;
        const bool won = match.Outcome == TMatchOutcome::Won;
        ++pair.Matches;
        pair.Points1 += points1;
        pair.Points2 += points2;
        pair.LongestChain = std::max(pair.LongestChain, match.LongestChain);
        pair.BestMove = std::max(pair.BestMove, match.BestMove);
        pair.LastPlayed = std::max(pair.LastPlayed, match.StartedAt);
        if (won) {
            (points1 > points2 ? pair.Wins1 : pair.Wins2) += 1;
            pair.LargestMargin = std::max(pair.LargestMargin, std::abs(points1 - points2));
        } else {
            ++pair.Unfinished;
        }

        const bool computer = match.ComputerLevel >= 0;
        TNameStatistics& first = name(key.Name1);
        ++first.Matches;
        if (won)
            (points1 > points2 ? first.Wins : first.Losses) += 1;
        // `first` is done with by here: adding the second name may move the entries and leave that
        // reference dangling.
        if (!computer) {
            TNameStatistics& second = name(key.Name2);
            ++second.Matches;
            if (won)
                (points2 > points1 ? second.Wins : second.Losses) += 1;
        } else {
            // A match against the computer is never swapped, so points1 are the player's.
            TLevelStatistics& level = levels[match.ComputerLevel];
            level.Level = match.ComputerLevel;
            ++level.Matches;
            if (!won)
                ++level.Unfinished;
            else
                (points1 > points2 ? level.PlayerWins : level.ComputerWins) += 1;
        }
    }
    // The map is sorted by level, which puts the lowest first.
    for (const auto& entry : levels)
        statistics.Levels.push_back(entry.second);
    return statistics;
}

std::vector<TMatchSummary> MatchesOf(const std::vector<TMatchSummary>& matches,
                                     const TPairKey& pair) {
    std::vector<TMatchSummary> chosen;
    // Leaves out matches without a move as CountStatistics does, so the list is as long as the
    // pair's Matches.
    for (const TMatchSummary& match : matches)
        if (match.Moves > 0 && PairOf(match) == pair)
            chosen.push_back(match);
    return chosen;
}
