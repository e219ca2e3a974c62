// The statistics over a large match database, headless on Qt's offscreen
// platform: 10,000 matches of 40 to 80 moves each, played by the rules
// between a dozen players and against the computer at its four levels,
// written through the game's own store once per run (under a minute).
//
//   build/check/bench/tarvelo_statistics [--matches N] [--check-budgets] [benchmark options]
//
// Rows: the statistics window opened (made, read through the recorder,
// shown and painted), the same window read again, and the database's size.
// Budgets (--check-budgets makes the exit status 1 when one is missed): the
// window opens in at most 100 ms (median), the database of 10,000 matches
// takes less than 20 MB.

#include "records/matchrecorder.h"
#include "records/matchstore.h"
#include "rules/rules.h"
#include "toolkit/random.h"
#include "toolkit/tapplication.h"
#include "windows/unit6.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double OpenBudgetMs = 100.0;
constexpr double SizeBudgetBytes = 20e6;

int MatchCount = 10'000;
std::string DatabasePath;
std::unique_ptr<TMatchRecorder> Recorder;
std::vector<double> OpenMs;
std::vector<double> RefreshMs;

TPole NewBoard(std::mt19937& random) {
    TPole board{};
    do {
        for (auto& row : board)
            for (auto& cell : row)
                cell = static_cast<std::int32_t>(random() % 7);
    } while (HasLineOfThree(board));
    return board;
}

// A move by the rules: its points and runs as a move row keeps them.
void Play(TPole& board, TMoveRow& move) {
    InsertStone(board, move.Slot, move.Stone);
    move.Runs.clear();
    move.Points = ResolveRuns(board, 0, [&](const TRun& run, int depth) {
        const int type = RemoveRun(board, run);
        if (!move.Runs.empty())
            move.Runs += ' ';
        move.Runs +=
            std::to_string(RunPoints(RunLength(run), type, depth)) + 'x' + std::to_string(depth);
    });
}

// The matches as the game would have kept them: most are won, some ended by
// a new game; a quarter against the computer.
void Generate(const std::string& path, int count) {
    static const char* const Names[] = {"Anna", "Boris", "Cyril", "Dana", "Eva",   "Filip",
                                        "Gabo", "Hana",  "Igor",  "Jana", "Karol", "Lucia"};
    static const char* const Computer[] = {"Počítač (ľahký)", "Počítač (stredný)",
                                           "Počítač (silný)", "Počítač (majster)"};
    TMatchStore store(path);
    std::mt19937 random(2027);
    std::int64_t clock = 1'700'000'000'000;
    for (int m = 0; m < count; ++m) {
        TMatchStart start;
        const int first = static_cast<int>(random() % 12);
        start.Name1 = Names[first];
        if (random() % 4 == 0) {
            start.ComputerLevel = static_cast<int>(random() % 4);
            start.Name2 = Computer[start.ComputerLevel];
        } else {
            start.Name2 = Names[(first + 1 + random() % 11) % 12];
        }
        start.MoveLimit = random() % 3 == 0 ? 10 : 0;
        start.Board = NewBoard(random);
        start.PlayerOneFirst = random() % 2 == 0;
        // The generator seeded from a tick count, as the game seeds it.
        TRandom generator;
        generator.Seed(static_cast<std::uint32_t>(random()));
        start.RandomState = generator.State();
        start.FirstStone = generator.Next(7);
        start.StartedAt = clock;
        const std::int64_t id = store.BeginMatch(start);
        const int moves = 40 + static_cast<int>(random() % 41);
        const bool abandoned = random() % 7 == 0;
        TPole board = start.Board;
        bool playerOne = start.PlayerOneFirst;
        int stone = start.FirstStone;
        for (int k = 1; k <= moves; ++k) {
            TMoveRow move;
            move.Number = k;
            move.PlayerOne = playerOne;
            move.Slot = static_cast<int>(random() % 15);
            move.Stone = stone;
            Play(board, move);
            move.Milliseconds = 800 + static_cast<std::int64_t>(random() % 8000);
            move.RandomState = generator.State();
            move.NextStone = generator.Next(7);
            clock += move.Milliseconds + 2000;
            if (k == moves && !abandoned)
                store.Finish(id, move, "line", "digest");
            else
                store.AddMove(id, move);
            playerOne = !playerOne;
            stone = move.NextStone;
        }
        if (!abandoned)
            store.Recorded(id);
        clock += 60'000;
    }
}

double Milliseconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::int64_t DatabaseBytes() {
    std::int64_t bytes = 0;
    for (const char* side : {"", "-wal", "-shm", "-journal"}) {
        struct stat st {};
        if (::stat((DatabasePath + side).c_str(), &st) == 0)
            bytes += st.st_size;
    }
    return bytes;
}

void StatisticsOpen(benchmark::State& state) {
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        auto window = std::make_unique<TForm6>(*Recorder);
        window->Refresh();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            state.SkipWithError("the window was not shown");
        QCoreApplication::processEvents();
        const auto shown = std::chrono::steady_clock::now();
        OpenMs.push_back(Milliseconds(shown - begun));
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["matches"] = MatchCount;
}

void StatisticsRefresh(benchmark::State& state) {
    TForm6 window(*Recorder);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("the window was not shown");
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        window.Refresh();
        QCoreApplication::processEvents();
        RefreshMs.push_back(Milliseconds(std::chrono::steady_clock::now() - begun));
    }
}

void DatabaseSize(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(DatabaseBytes());
    state.counters["MB"] = static_cast<double>(DatabaseBytes()) / 1e6;
    state.counters["bytes/match"] = static_cast<double>(DatabaseBytes()) / MatchCount;
}

} // namespace

int main(int argc, char** argv) {
    bool checkBudgets = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check-budgets") == 0)
            checkBudgets = true;
        else if (std::strcmp(argv[i], "--matches") == 0 && i + 1 < argc)
            MatchCount = std::max(1, std::atoi(argv[++i]));
        else
            rest.push_back(argv[i]);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    TApplication application(qtArgc, argv);
    // A folder in memory where there is one: the figures are the database's,
    // not the disk's syncs while it is made.
    const QString memory = "/dev/shm";
    QTemporaryDir dir(QFileInfo(memory).isWritable() ? memory + "/tarvelo-statistics-XXXXXX"
                                                     : QString());
    if (!dir.isValid())
        return 2;
    DatabasePath = QFile::encodeName(dir.filePath(MatchStoreFileName)).toStdString();
    const auto begun = std::chrono::steady_clock::now();
    Generate(DatabasePath, MatchCount);
    std::printf("%d matches written in %.1f s\n", MatchCount,
                Milliseconds(std::chrono::steady_clock::now() - begun) / 1000);
    Recorder = std::make_unique<TMatchRecorder>(DatabasePath);

    benchmark::RegisterBenchmark("StatisticsOpen", StatisticsOpen)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StatisticsRefresh", StatisticsRefresh)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("DatabaseSize", DatabaseSize)->Iterations(1);
    int benchmarkArgc = static_cast<int>(rest.size());
    benchmark::Initialize(&benchmarkArgc, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Recorder.reset();

    const double open = Median(OpenMs);
    const double bytes = static_cast<double>(DatabaseBytes());
    const bool openPass = !OpenMs.empty() && open <= OpenBudgetMs;
    const bool sizePass = bytes < SizeBudgetBytes * MatchCount / 10'000;
    std::printf("\nOver %d matches:\n", MatchCount);
    std::printf("  %-36s %7.1f ms   budget <= %.0f ms   %s\n", "statistics opened, median", open,
                OpenBudgetMs, openPass ? "kept" : "BROKEN");
    std::printf("  %-36s %7.1f ms\n", "read again, median", Median(RefreshMs));
    std::printf("  %-36s %7.2f MB   budget < %.0f MB    %s\n", "database", bytes / 1e6,
                SizeBudgetBytes / 1e6 * MatchCount / 10'000, sizePass ? "kept" : "BROKEN");
    return checkBudgets && !(openPass && sizePass) ? 1 : 0;
}
