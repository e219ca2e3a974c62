// The computer opponent's strength and speed, headless: whole matches by the
// game's rules between the computer and a player that always takes the most
// points at once, at each winning difference, and the time of every decision
// the computer makes in them.
//
//   build/check/bench/tarvelo_tournament [--matches N] [--seed S] [--check-budgets]
//
// N matches at each difference (default 1000), who moves first drawn at
// random for each match. Budgets: the computer wins at least 70 % of the
// matches at every difference, and no decision takes more than 20 ms of the
// thread's processor time. The wall-clock times are reported beside them: on
// a loaded machine a decision that the scheduler interrupts takes longer on
// the clock than its own work.

#include "choice.h"
#include "rules.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double WinBudget = 0.70;
constexpr double DecisionBudgetMs = 20.0;
// A match that lasts this long is counted as drawn; none has come near it.
constexpr int MoveCap = 5000;

// A new board as the game makes one: random stones until no three are equal
// in a line.
TPole NewBoard(std::mt19937& random) {
    std::uniform_int_distribution<int> stone(0, 6);
    TPole board{};
    do {
        for (auto& row : board)
            for (auto& cell : row)
                cell = stone(random);
    } while (HasLineOfThree(board));
    return board;
}

int MovePoints(TPole& board, int slot, int type) {
    InsertStone(board, slot, type);
    return ResolveRuns(board);
}

// The opponent: the slot of the most points at once, ties drawn at random.
int GreedySlot(const TPole& board, int type, std::mt19937& random) {
    int best = -1;
    int tied = 0;
    int chosen = 0;
    for (int slot = 0; slot < 15; ++slot) {
        TPole after = board;
        const int points = MovePoints(after, slot, type);
        if (points > best) {
            best = points;
            tied = 0;
        }
        if (points == best && std::uniform_int_distribution<int>(0, tied++)(random) == 0)
            chosen = slot;
    }
    return chosen;
}

double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct TResults {
    int Matches = 0;
    int Wins = 0;
    int Losses = 0;
    int Drawn = 0;
    long Moves = 0;
    std::vector<double> DecisionMs;
    std::vector<double> DecisionWallMs;
};

void PlayMatch(int difference, std::mt19937& game, std::mt19937& computerRandom,
               std::mt19937& greedyRandom, TResults& results) {
    TPole board = NewBoard(game);
    std::uniform_int_distribution<int> stone(0, 6);
    bool computerOnMove = std::uniform_int_distribution<int>(0, 1)(game) == 0;
    int computerPoints = 0;
    int greedyPoints = 0;
    ++results.Matches;
    for (int move = 0; move < MoveCap; ++move) {
        const int type = stone(game);
        int slot = 0;
        if (computerOnMove) {
            const auto start = std::chrono::steady_clock::now();
            const double startCpu = ThreadMs();
            slot = ChooseSlot({board, type, computerPoints - greedyPoints, difference},
                              computerRandom);
            results.DecisionMs.push_back(ThreadMs() - startCpu);
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            results.DecisionWallMs.push_back(took.count());
        } else {
            slot = GreedySlot(board, type, greedyRandom);
        }
        const int points = MovePoints(board, slot, type);
        (computerOnMove ? computerPoints : greedyPoints) += points;
        ++results.Moves;
        if (std::abs(computerPoints - greedyPoints) >= difference) {
            ++(computerPoints > greedyPoints ? results.Wins : results.Losses);
            return;
        }
        computerOnMove = !computerOnMove;
    }
    ++results.Drawn;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

} // namespace

int main(int argc, char** argv) {
    int matches = 1000;
    unsigned seed = 20261221;
    bool checkBudgets = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--matches") == 0 && i + 1 < argc)
            matches = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--check-budgets") == 0)
            checkBudgets = true;
        else {
            std::fprintf(stderr, "usage: %s [--matches N] [--seed S] [--check-budgets]\n", argv[0]);
            return 2;
        }
    }

    bool withinBudgets = true;
    std::vector<double> cpu;
    std::vector<double> wall;
    std::printf("Decision times: processor time of the thread (cpu) and wall clock (wall), ms.\n");
    std::printf("%-10s %7s %5s %5s %5s %7s %11s %8s %8s %8s %8s\n", "difference", "matches", "won",
                "lost", "drawn", "won %", "moves/match", "cpu mean", "cpu max", "wall p99",
                "wall max");
    for (const int difference : {200, 300, 400}) {
        std::mt19937 game(seed + static_cast<unsigned>(difference));
        std::mt19937 computerRandom(seed * 3 + static_cast<unsigned>(difference));
        std::mt19937 greedyRandom(seed * 7 + static_cast<unsigned>(difference));
        TResults results;
        for (int m = 0; m < matches; ++m)
            PlayMatch(difference, game, computerRandom, greedyRandom, results);
        const double won = 100.0 * results.Wins / std::max(1, results.Matches);
        double mean = 0;
        for (const double ms : results.DecisionMs)
            mean += ms;
        mean /= static_cast<double>(std::max<std::size_t>(1, results.DecisionMs.size()));
        const double max = Percentile(results.DecisionMs, 1.0);
        std::printf("%-10d %7d %5d %5d %5d %6.1f%% %11.1f %8.3f %8.3f %8.3f %8.3f\n", difference,
                    results.Matches, results.Wins, results.Losses, results.Drawn, won,
                    static_cast<double>(results.Moves) / std::max(1, results.Matches), mean, max,
                    Percentile(results.DecisionWallMs, 0.99),
                    Percentile(results.DecisionWallMs, 1.0));
        if (won < 100.0 * WinBudget || max > DecisionBudgetMs)
            withinBudgets = false;
        cpu.insert(cpu.end(), results.DecisionMs.begin(), results.DecisionMs.end());
        wall.insert(wall.end(), results.DecisionWallMs.begin(), results.DecisionWallMs.end());
    }
    std::printf("\n%zu decisions: cpu max %.3f ms (budget %.0f ms), wall max %.3f ms\n", cpu.size(),
                Percentile(cpu, 1.0), DecisionBudgetMs, Percentile(wall, 1.0));
    std::printf("budgets (won at least %.0f %% at every difference, cpu max within %.0f ms): %s\n",
                100.0 * WinBudget, DecisionBudgetMs, withinBudgets ? "PASS" : "FAIL");
    return checkBudgets && !withinBudgets ? 1 : 0;
}
