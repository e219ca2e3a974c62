// The computer opponent's levels, headless: whole matches by the game's rules
// between easy and a beginner, every level and a player that always takes
// the most points at once, and each level and those below it, at each
// winning difference, and the processor time of every decision the levels
// make in them.
//
//   build/check/bench/tarvelo_tournament [--matches N] [--seed S] [--threads T]
//                                        [--pairing A-B]... [--difference D]...
//                                        [--check-budgets]
//
// N matches a pairing at each difference (default 1000); the two players
// move first in turn, match by match, so that the first mover's advantage
// falls to each alike. Each match has generators of its own, made from the
// seed, the pairing, the difference and the match's number, so the matches
// are the same however many threads play them; only the strong and master
// levels' deepest search can differ, when their time runs out. --pairing
// plays only the pairings named (beginner, greedy, easy, normal, strong,
// master; e.g. master-strong), --difference only the differences named (200,
// 300 or 400), so that a trial of master, some 15 s of processor time a match
// at 400, can go where the figures tell apart.
//
// Budgets (--check-budgets makes the exit status 1 when one is missed):
// master wins at least 58 % against strong at 200 and 300 and 70 % at 400;
// strong at least 70 % against normal at 400 and 65 % at 300; normal at
// least 90 % against greedy and easy at most 60 % against greedy at every
// difference; easy wins 40 to 60 % against the beginner at every difference
// and takes the most points at once in at least 80 % of the positions where
// a move takes 100 or more; no strong decision takes more than 20 ms of its
// thread's processor time, and no master decision more than its own limit.
// Only the budgets of the pairings and differences played are judged.

#include "choice/choice.h"
#include "rules/rules.h"

#include <time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The processor time of a decision: strong stops at StrongProcessorMs, and
// within this it has never yet needed to; master stops at its own
// MasterProcessorMs, a little more than what it may take.
constexpr double StrongBudgetMs = 20.0;
constexpr double MasterBudgetMs = MasterProcessorMs + 1.0;
// A match that lasts this long is counted as drawn; none has come near it.
constexpr int MoveCap = 5000;
constexpr int AllDifferences[] = {200, 300, 400};

// Greedy takes the most points at once; the beginner does so half the time
// and otherwise plays a slot drawn at random.
enum class TPlayer { Greedy, Beginner, Easy, Normal, Strong, Master };
constexpr TPlayer Players[] = {TPlayer::Greedy, TPlayer::Beginner, TPlayer::Easy,
                               TPlayer::Normal, TPlayer::Strong,   TPlayer::Master};

const char* NameOf(TPlayer player) {
    switch (player) {
    case TPlayer::Greedy:
        return "greedy";
    case TPlayer::Beginner:
        return "beginner";
    case TPlayer::Easy:
        return "easy";
    case TPlayer::Normal:
        return "normal";
    case TPlayer::Strong:
        return "strong";
    case TPlayer::Master:
        return "master";
    }
    return "?";
}

struct TPairing {
    TPlayer A;
    TPlayer B;
};

// Easy against the beginner, every level against greedy, then each level
// against the ones below it that tell something.
const std::vector<TPairing> AllPairings = {
    {TPlayer::Easy, TPlayer::Beginner}, {TPlayer::Easy, TPlayer::Greedy},
    {TPlayer::Normal, TPlayer::Greedy}, {TPlayer::Strong, TPlayer::Greedy},
    {TPlayer::Master, TPlayer::Greedy}, {TPlayer::Normal, TPlayer::Easy},
    {TPlayer::Strong, TPlayer::Easy},   {TPlayer::Strong, TPlayer::Normal},
    {TPlayer::Master, TPlayer::Strong}};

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

double ThreadMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct TDecisions {
    std::vector<double> Cpu;
    std::vector<double> Wall;
    // Strong and master: the searches that finished at each depth.
    std::array<long, 5> Depths{};
    // Easy: the positions where a move takes 100 points or more, and those
    // where it took the most.
    long BigOffers = 0;
    long BigTaken = 0;

    void Add(const TDecisions& other) {
        Cpu.insert(Cpu.end(), other.Cpu.begin(), other.Cpu.end());
        Wall.insert(Wall.end(), other.Wall.begin(), other.Wall.end());
        for (std::size_t depth = 0; depth < Depths.size(); ++depth)
            Depths[depth] += other.Depths[depth];
        BigOffers += other.BigOffers;
        BigTaken += other.BigTaken;
    }
};

struct TTally {
    int Matches = 0;
    int WinsA = 0;
    int WinsB = 0;
    int Drawn = 0;
    int FirstMoverWins = 0;
    long Moves = 0;
    TDecisions DecisionsA;
    TDecisions DecisionsB;
};

int Decide(TPlayer player, const TPosition& position, std::mt19937& random, TDecisions& decisions) {
    if (player == TPlayer::Greedy)
        return GreedySlot(position.Board, position.Stone, random);
    if (player == TPlayer::Beginner)
        return std::bernoulli_distribution(0.5)(random)
                   ? GreedySlot(position.Board, position.Stone, random)
                   : std::uniform_int_distribution<int>(0, 14)(random);
    const auto start = std::chrono::steady_clock::now();
    const double startCpu = ThreadMs();
    int slot = 0;
    if (player == TPlayer::Strong || player == TPlayer::Master) {
        const TStrongChoice choice =
            player == TPlayer::Strong ? StrongSlot(position, random) : MasterSlot(position, random);
        slot = choice.Slot;
        ++decisions.Depths[static_cast<std::size_t>(choice.Depth)];
    } else {
        slot =
            ChooseSlot(player == TPlayer::Easy ? TLevel::Easy : TLevel::Normal, position, random);
    }
    decisions.Cpu.push_back(ThreadMs() - startCpu);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    decisions.Wall.push_back(took.count());
    if (player == TPlayer::Easy) {
        const int most = BestImmediatePoints(position.Board, position.Stone);
        if (most >= 100) {
            TPole after = position.Board;
            ++decisions.BigOffers;
            decisions.BigTaken += MovePoints(after, slot, position.Stone) == most;
        }
    }
    return slot;
}

void PlayMatch(const TPairing& pairing, int difference, int number, unsigned seed, TTally& tally) {
    std::seed_seq seeds{seed, static_cast<unsigned>(pairing.A), static_cast<unsigned>(pairing.B),
                        static_cast<unsigned>(difference), static_cast<unsigned>(number)};
    std::mt19937 game(seeds);
    std::mt19937 randomA(game());
    std::mt19937 randomB(game());
    TPole board = NewBoard(game);
    std::uniform_int_distribution<int> stone(0, 6);
    const bool aFirst = number % 2 == 0;
    bool aOnMove = aFirst;
    int pointsA = 0;
    int pointsB = 0;
    ++tally.Matches;
    for (int move = 0; move < MoveCap; ++move) {
        const int type = stone(game);
        const int slot = aOnMove ? Decide(pairing.A, {board, type, pointsA - pointsB, difference},
                                          randomA, tally.DecisionsA)
                                 : Decide(pairing.B, {board, type, pointsB - pointsA, difference},
                                          randomB, tally.DecisionsB);
        (aOnMove ? pointsA : pointsB) += MovePoints(board, slot, type);
        ++tally.Moves;
        if (std::abs(pointsA - pointsB) >= difference) {
            const bool aWon = pointsA > pointsB;
            ++(aWon ? tally.WinsA : tally.WinsB);
            tally.FirstMoverWins += aWon == aFirst;
            return;
        }
        aOnMove = !aOnMove;
    }
    ++tally.Drawn;
}

// Wilson's 95 % interval of a share, in per cent.
void Interval(int wins, int matches, double& low, double& high) {
    const double n = std::max(1, matches);
    const double p = wins / n;
    const double z = 1.959964;
    const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
    const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
    low = 100 * (centre - half);
    high = 100 * (centre + half);
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[at];
}

double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (const double value : values)
        sum += value;
    return sum / static_cast<double>(std::max<std::size_t>(1, values.size()));
}

bool ParsePairing(const char* text, TPairing& pairing) {
    const char* dash = std::strchr(text, '-');
    if (!dash)
        return false;
    const std::string a(text, dash);
    const std::string b(dash + 1);
    for (const TPairing& known : AllPairings)
        for (const bool swapped : {false, true}) {
            const TPairing p = swapped ? TPairing{known.B, known.A} : known;
            if (a == NameOf(p.A) && b == NameOf(p.B)) {
                pairing = known;
                return true;
            }
        }
    return false;
}

double LoadAverage() {
    double load = -1;
    if (std::FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
}

} // namespace

int main(int argc, char** argv) {
    int matches = 1000;
    unsigned seed = 20261221;
    int threads = 4;
    bool checkBudgets = false;
    std::vector<TPairing> pairings;
    std::vector<int> differences;
    for (int i = 1; i < argc; ++i) {
        TPairing pairing{};
        if (std::strcmp(argv[i], "--matches") == 0 && i + 1 < argc)
            matches = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
            threads = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--pairing") == 0 && i + 1 < argc &&
                 ParsePairing(argv[i + 1], pairing)) {
            pairings.push_back(pairing);
            ++i;
        } else if (std::strcmp(argv[i], "--difference") == 0 && i + 1 < argc &&
                   std::find(std::begin(AllDifferences), std::end(AllDifferences),
                             std::atoi(argv[i + 1])) != std::end(AllDifferences)) {
            differences.push_back(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--check-budgets") == 0)
            checkBudgets = true;
        else {
            std::fprintf(stderr,
                         "usage: %s [--matches N] [--seed S] [--threads T] [--pairing A-B]... "
                         "[--difference D]... [--check-budgets]\n",
                         argv[0]);
            return 2;
        }
    }
    if (pairings.empty())
        pairings = AllPairings;
    if (differences.empty())
        differences.assign(std::begin(AllDifferences), std::end(AllDifferences));

    // Every match of every pairing and difference, handed out to the threads
    // one at a time.
    struct TJob {
        std::size_t Pairing;
        int Difference;
    };
    std::vector<TJob> jobs;
    for (std::size_t p = 0; p < pairings.size(); ++p)
        for (const int difference : differences)
            jobs.push_back({p, difference});
    std::vector<TTally> tallies(jobs.size());
    std::mutex merging;
    std::atomic<long> next{0};
    const double loadBefore = LoadAverage();
    const auto started = std::chrono::steady_clock::now();
    {
        std::vector<std::jthread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                std::vector<TTally> own(jobs.size());
                for (long k; (k = next++) < static_cast<long>(jobs.size()) * matches;) {
                    const std::size_t job = static_cast<std::size_t>(k / matches);
                    PlayMatch(pairings[jobs[job].Pairing], jobs[job].Difference,
                              static_cast<int>(k % matches), seed, own[job]);
                }
                const std::lock_guard lock(merging);
                for (std::size_t j = 0; j < jobs.size(); ++j) {
                    TTally& into = tallies[j];
                    into.Matches += own[j].Matches;
                    into.WinsA += own[j].WinsA;
                    into.WinsB += own[j].WinsB;
                    into.Drawn += own[j].Drawn;
                    into.FirstMoverWins += own[j].FirstMoverWins;
                    into.Moves += own[j].Moves;
                    into.DecisionsA.Add(own[j].DecisionsA);
                    into.DecisionsB.Add(own[j].DecisionsB);
                }
            });
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

    bool withinBudgets = true;
    std::map<TPlayer, TDecisions> byPlayer;
    std::printf("%d matches a pairing at each difference, first mover alternating; seed %u, %d "
                "threads, %.0f s; load average %.1f before, %.1f after, on %u processors.\n\n",
                matches, seed, threads, took.count(), loadBefore, LoadAverage(),
                std::thread::hardware_concurrency());
    std::printf("%-16s %5s %7s %15s %6s %9s %6s\n", "pairing A-B", "diff", "A won %",
                "95 % interval", "drawn", "1st won %", "moves");
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        const TPairing& pairing = pairings[jobs[j].Pairing];
        const int difference = jobs[j].Difference;
        const TTally& tally = tallies[j];
        double low = 0;
        double high = 0;
        Interval(tally.WinsA, tally.Matches, low, high);
        const double won = 100.0 * tally.WinsA / std::max(1, tally.Matches);
        const std::string name = std::string(NameOf(pairing.A)) + "-" + NameOf(pairing.B);
        std::printf("%-16s %5d %7.1f %6.1f - %6.1f %6d %9.1f %6.1f\n", name.c_str(), difference,
                    won, low, high, tally.Drawn,
                    100.0 * tally.FirstMoverWins / std::max(1, tally.Matches - tally.Drawn),
                    static_cast<double>(tally.Moves) / std::max(1, tally.Matches));
        const auto is = [&](TPlayer a, TPlayer b) { return pairing.A == a && pairing.B == b; };
        if (is(TPlayer::Strong, TPlayer::Normal) && difference == 400 && won < 70)
            withinBudgets = false;
        if (is(TPlayer::Strong, TPlayer::Normal) && difference == 300 && won < 65)
            withinBudgets = false;
        if (is(TPlayer::Normal, TPlayer::Greedy) && won < 90)
            withinBudgets = false;
        if (is(TPlayer::Easy, TPlayer::Greedy) && won > 60)
            withinBudgets = false;
        if (is(TPlayer::Easy, TPlayer::Beginner) && (won < 40 || won > 60))
            withinBudgets = false;
        if (is(TPlayer::Master, TPlayer::Strong) && won < (difference == 400 ? 70 : 58))
            withinBudgets = false;
        byPlayer[pairing.A].Add(tally.DecisionsA);
        byPlayer[pairing.B].Add(tally.DecisionsB);
    }
    std::printf("\nDecision times, ms: processor time of the deciding thread (cpu) and wall "
                "clock (wall).\n");
    std::printf("%-8s %10s %9s %9s %9s %9s %9s\n", "level", "decisions", "cpu mean", "cpu p99",
                "cpu max", "wall p99", "wall max");
    for (const TPlayer player : Players) {
        const auto found = byPlayer.find(player);
        if (player == TPlayer::Greedy || player == TPlayer::Beginner || found == byPlayer.end())
            continue;
        const TDecisions& d = found->second;
        std::printf("%-8s %10zu %9.3f %9.3f %9.3f %9.3f %9.3f\n", NameOf(player), d.Cpu.size(),
                    Mean(d.Cpu), Percentile(d.Cpu, 0.99), Percentile(d.Cpu, 1.0),
                    Percentile(d.Wall, 0.99), Percentile(d.Wall, 1.0));
        const auto share = [&](long part) {
            return 100.0 * static_cast<double>(part) /
                   static_cast<double>(std::max<std::size_t>(1, d.Cpu.size()));
        };
        if (player == TPlayer::Strong) {
            std::printf("         three moves deep in %.2f %% of its decisions, two in %.2f %%\n",
                        share(d.Depths[3]), share(d.Depths[2]));
            if (Percentile(d.Cpu, 1.0) > StrongBudgetMs)
                withinBudgets = false;
        }
        if (player == TPlayer::Master) {
            std::printf("         four moves deep in %.2f %% of its decisions, three in %.2f %%, "
                        "two in %.2f %%\n",
                        share(d.Depths[4]), share(d.Depths[3]), share(d.Depths[2]));
            if (Percentile(d.Cpu, 0.99) > MasterBudgetMs || Percentile(d.Cpu, 1.0) > MasterBudgetMs)
                withinBudgets = false;
        }
        if (player == TPlayer::Easy) {
            const double taken = 100.0 * static_cast<double>(d.BigTaken) /
                                 static_cast<double>(std::max(1L, d.BigOffers));
            std::printf("         took the most points at once in %.1f %% of the %ld positions "
                        "offering 100 or more\n",
                        taken, d.BigOffers);
            if (taken < 80)
                withinBudgets = false;
        }
    }
    std::printf("\nbudgets (master-strong at least 58 %% at 200 and 300 and 70 %% at 400, "
                "strong-normal at least 70 %% at 400 and 65 %% at 300, normal-greedy at least "
                "90 %%, easy-greedy at most 60 %%, easy-beginner 40 to 60 %%, easy taking the "
                "most of 100 or more in 80 %% of such positions, strong decisions within %.0f ms "
                "and master's within %.0f ms of cpu): %s\n",
                StrongBudgetMs, MasterBudgetMs, withinBudgets ? "PASS" : "FAIL");
    return checkBudgets && !withinBudgets ? 1 : 0;
}
