// Speed of the game's hot paths, measured on the real main window on the
// offscreen platform, with a fixed seed and pauses that return at once.
//
// README section:
//
//   ## Benchmarks
//
//   `./check` builds the benchmark but does not run it. To run it:
//
//       cmake --build build/check --target tarvelo_bench
//       build/check/bench/tarvelo_bench
//       build/check/bench/tarvelo_bench --check-budgets   # exit code 1 when a budget is broken
//
//   It measures one drawing of a full board against a plain row-by-row copy
//   of the same pixels (budget: at most 2 times the copy), aiming over every
//   pointer position of the window against the bare slot lookup, and a whole
//   move whose inserted stone sets off a chain of four runs; nothing between
//   two of the move's pauses may take more than 1 ms. The pauses themselves
//   do not sleep; the window repaint that precedes each one is counted. The
//   usual Google Benchmark options apply (--benchmark_filter=...,
//   --benchmark_repetitions=...). A summary table with the ratios and the
//   budgets' PASS/FAIL closes the output.

#include "hraunit.h"
#include "toolkit/tapplication.h"
#include "unit1.h"
#include "unit2.h"
#include "unit3.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <vector>

using TBoard = std::array<std::array<int, 5>, 5>;

// Reaches the game object's private state: the board, the player on move,
// the points and the waiting stone.
struct THraTestAccess {
    static TBoard Board(const THra& game) {
        TBoard board{};
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                board[i][j] = game.POLE[i][j];
        return board;
    }
    static void SetBoard(THra& game, const TBoard& board) {
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                game.POLE[i][j] = board[i][j];
    }
    static void SetPlayerOneOnMove(THra& game, bool first) { game.PRVY = first; }
    static void SetPoints(THra& game, int one, int two) {
        game.BODY1 = one;
        game.BODY2 = two;
    }
    static int Points1(const THra& game) { return game.BODY1; }
    static int Points2(const THra& game) { return game.BODY2; }
    static int WinningDifference(const THra& game) { return game.BODLIMIT; }
    static void SetStoneType(THra& game, int type) { game.KAMEN->PREKRESLI(type, &game.BMP[type]); }
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WindowWidth = 640;
constexpr int WindowHeight = 479;
constexpr int PixelBytes = 4;
constexpr int CanvasStride = WindowWidth * PixelBytes;
constexpr int TileStride = CellWidth * PixelBytes;
constexpr std::size_t BackgroundBytes = std::size_t{CanvasStride} * WindowHeight;
constexpr std::size_t TileBytes = std::size_t{TileStride} * CellHeight;
constexpr std::size_t BoardImageBytes = BackgroundBytes + 25 * TileBytes;
constexpr int PointerPositions = WindowWidth * WindowHeight;

constexpr double DrawingBudgetRatio = 2.0;
constexpr double StepBudgetNs = 1e6;

// A board written as five rows of five characters, top row first: a digit is
// a stone type, '.' an empty cell, '/' separates the rows.
TBoard ParseBoard(const char* text) {
    TBoard board{};
    int n = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '/')
            continue;
        if (n < 25)
            board[n / 5][n % 5] = *c == '.' ? EmptyCell : *c - '0';
        ++n;
    }
    if (n != 25) {
        std::fprintf(stderr, "tarvelo_bench: board text \"%s\" has %d cells\n", text, n);
        std::exit(2);
    }
    return board;
}

// A full board with every stone type on it, for the drawing.
constexpr const char* FullBoard = "01234/56012/34560/12345/60123";

// A full, settled board without a run. A stone of type 1 dropped into the
// full column 2 (slot 7) pushes the column down by one, and four runs follow
// one from the fall of the other: 1 1 1 in row 4, then 0 0 0 in row 2 at
// columns 2 to 4, then 1 1 1 in row 2 at columns 1 to 3, then 3 3 3 in
// column 3 at rows 2 to 4. At chain depths 1 to 4 they earn
// 20 + 20 + 60 + 160 points, and each pauses twice.
constexpr const char* ChainBoard = "52036/21612/56500/34131/11030";
constexpr int ChainSlot = 7;
constexpr int ChainStone = 1;
constexpr const char* ChainResult = "...../5...6/22..2/566.1/345.0";
constexpr int ChainPoints = 260;
constexpr int ChainRuns = 4;

// The time of the game's thread on the processor, which a step does not
// gain while another program runs in its place.
double ThreadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

struct TStamp {
    Clock::time_point Wall;
    double CpuNs;
};
TStamp Now() {
    return {Clock::now(), ThreadCpuNs()};
}

// Every pause of the game lands here: it only notes when it was called.
std::vector<TStamp> PauseStamps;

// What the benchmarks found, for the summary; NaN where one did not run.
struct TResults {
    double FloorNs = std::numeric_limits<double>::quiet_NaN();
    double DrawingNs = std::numeric_limits<double>::quiet_NaN();
    double SlotLookupNs = std::numeric_limits<double>::quiet_NaN();
    double AimingNs = std::numeric_limits<double>::quiet_NaN();
    double MoveNs = std::numeric_limits<double>::quiet_NaN();
    double TypicalLongestStepNs = std::numeric_limits<double>::quiet_NaN();
    double LongestStepNs = std::numeric_limits<double>::quiet_NaN();
    double LongestStepCpuNs = std::numeric_limits<double>::quiet_NaN();
    long long MovesOverBudget = 0;
    std::vector<double> StepMedianNs;
    long long Moves = 0;
};
TResults Results;

double Nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

std::string FormatDuration(double ns) {
    if (std::isnan(ns))
        return "not run";
    char text[32];
    if (ns < 1e3)
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    else if (ns < 1e6)
        std::snprintf(text, sizeof text, "%.1f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.3f ms", ns / 1e6);
    return text;
}

// A floor's time with what it is, or "not run".
std::string FormatFloor(double ns, const char* what) {
    return std::isnan(ns) ? FormatDuration(ns) : FormatDuration(ns) + " " + what;
}

std::string FormatRatio(double ratio) {
    if (std::isnan(ratio))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2fx", ratio);
    return text;
}

THra& Game() {
    return *HRA1;
}

// The floor of the board drawing: the same bytes as the background and the
// 25 tiles, copied row by row between buffers of the pictures' and the
// canvas's sizes.
void BM_BoardCopyFloor(benchmark::State& state) {
    std::vector<unsigned char> background(BackgroundBytes, 0x40);
    std::vector<unsigned char> canvas(BackgroundBytes, 0xff);
    std::array<std::vector<unsigned char>, 7> tiles;
    for (std::size_t k = 0; k < tiles.size(); ++k)
        tiles[k].assign(TileBytes, static_cast<unsigned char>(0x10 * k));
    const TBoard board = ParseBoard(FullBoard);

    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (int row = 0; row < WindowHeight; ++row)
            std::memcpy(canvas.data() + row * CanvasStride, background.data() + row * CanvasStride,
                        CanvasStride);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                const unsigned char* tile = tiles[board[i][j]].data();
                unsigned char* at = canvas.data() + (BoardTop + CellHeight * i) * CanvasStride +
                                    (BoardLeft + CellWidth * j) * PixelBytes;
                for (int row = 0; row < CellHeight; ++row)
                    std::memcpy(at + row * CanvasStride, tile + row * TileStride, TileStride);
            }
        benchmark::DoNotOptimize(canvas.data());
        benchmark::ClobberMemory();
    }
    const double ns = Nanoseconds(Clock::now() - start) / static_cast<double>(state.iterations());
    Results.FloorNs = ns;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(BoardImageBytes));
}

// One drawing of a full board: the background and 25 tiles into the board
// image's canvas.
void BM_BoardDrawing(benchmark::State& state) {
    THra& game = Game();
    THraTestAccess::SetBoard(game, ParseBoard(FullBoard));

    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        game.VYKRESLIPOLE();
        benchmark::ClobberMemory();
    }
    const double ns = Nanoseconds(Clock::now() - start) / static_cast<double>(state.iterations());
    Results.DrawingNs = ns;
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(BoardImageBytes));
    if (!std::isnan(Results.FloorNs)) {
        state.counters["floor_us"] = Results.FloorNs / 1e3;
        state.counters["ratio"] = ns / Results.FloorNs;
    }
    // Lets the window show what was drawn before the next benchmark.
    QCoreApplication::processEvents();
}

// The floor of aiming: the bare pointer-to-slot lookup over the same
// positions, without moving the waiting stone.
void BM_SlotLookupFloor(benchmark::State& state) {
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        int sum = 0;
        for (int y = 0; y < WindowHeight; ++y)
            for (int x = 0; x < WindowWidth; ++x) {
                int x1 = x;
                int y1 = y;
                benchmark::DoNotOptimize(x1);
                benchmark::DoNotOptimize(y1);
                sum += SlotAtPointer(x1, y1);
            }
        benchmark::DoNotOptimize(sum);
    }
    const double ns = Nanoseconds(Clock::now() - start) / static_cast<double>(state.iterations());
    Results.SlotLookupNs = ns;
    state.counters["ns_per_call"] = ns / PointerPositions;
}

// Aiming over every pointer position of the window, row by row: the waiting
// stone follows to each slot aimed at.
void BM_Aiming(benchmark::State& state) {
    THra& game = Game();
    Form1->Image2->show();

    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        for (int y = 0; y < WindowHeight; ++y)
            for (int x = 0; x < WindowWidth; ++x)
                game.POHNIKAMEN(x, y);
        benchmark::ClobberMemory();
    }
    const double ns = Nanoseconds(Clock::now() - start) / static_cast<double>(state.iterations());
    Results.AimingNs = ns;
    state.counters["ns_per_call"] = ns / PointerPositions;
    if (!std::isnan(Results.SlotLookupNs))
        state.counters["ratio"] = ns / Results.SlotLookupNs;
    QCoreApplication::processEvents();
}

// Puts the chain board and its stone in place, as at the click that starts
// the move, and lets the window show it.
void PrepareChainMove(THra& game) {
    THraTestAccess::SetBoard(game, ParseBoard(ChainBoard));
    THraTestAccess::SetPoints(game, 0, 0);
    THraTestAccess::SetPlayerOneOnMove(game, true);
    THraTestAccess::SetStoneType(game, ChainStone);
    game.NASTAVKAMEN(ChainSlot);
    Form1->Image2->show();
    game.KROK = 0;
    game.KLIK = false;
    game.VYKRESLIPOLE();
    QCoreApplication::processEvents();
    game.CLICK();
    PauseStamps.clear();
}

// The move as the move timer runs it, without the ticks in between: the
// insertion step by step, the runs, the next turn.
void RunMove(THra& game) {
    while (game.KROK <= 3)
        game.PUSHKAMEN();
    game.NAJDI_NTICE(0);
    game.NOVYTAH();
}

// A whole move on the chain board: insertion, four runs with their falls and
// points, and the change of turn. The time excludes the board's reset.
void BM_WholeMove(benchmark::State& state) {
    THra& game = Game();
    const int expectedPauses = 2 * ChainRuns;
    std::vector<std::vector<double>> steps(expectedPauses + 1);
    std::vector<double> longestPerMove;
    double longest = 0;
    double longestCpu = 0;
    long long overBudget = 0;

    for (auto _ : state) {
        PrepareChainMove(game);
        const TStamp start = Now();
        RunMove(game);
        const TStamp end = Now();
        state.SetIterationTime(std::chrono::duration<double>(end.Wall - start.Wall).count());

        if (static_cast<int>(PauseStamps.size()) != expectedPauses) {
            state.SkipWithError("the chain move paused a different number of times");
            break;
        }
        TStamp previous = start;
        double longestHere = 0;
        for (std::size_t k = 0; k <= PauseStamps.size(); ++k) {
            const TStamp at = k < PauseStamps.size() ? PauseStamps[k] : end;
            const double gap = Nanoseconds(at.Wall - previous.Wall);
            steps[k].push_back(gap);
            longestHere = std::max(longestHere, gap);
            longestCpu = std::max(longestCpu, at.CpuNs - previous.CpuNs);
            previous = at;
        }
        longestPerMove.push_back(longestHere);
        longest = std::max(longest, longestHere);
        if (longestHere > StepBudgetNs)
            ++overBudget;
    }
    if (longestPerMove.empty())
        return;

    // A move's time is the sum of its steps; the pauses cost nothing here.
    double total = 0;
    for (const std::vector<double>& step : steps)
        for (double gap : step)
            total += gap;
    Results.MoveNs = total / static_cast<double>(longestPerMove.size());
    Results.TypicalLongestStepNs = Median(longestPerMove);
    Results.LongestStepNs = longest;
    Results.LongestStepCpuNs = longestCpu;
    Results.MovesOverBudget = overBudget;
    Results.StepMedianNs.clear();
    for (const std::vector<double>& step : steps)
        Results.StepMedianNs.push_back(Median(step));
    Results.Moves = static_cast<long long>(longestPerMove.size());

    state.counters["pauses"] = expectedPauses;
    state.counters["longest_step_ms"] = Results.TypicalLongestStepNs / 1e6;
    state.counters["longest_step_max_ms"] = longest / 1e6;
    state.counters["longest_step_max_cpu_ms"] = longestCpu / 1e6;
    state.counters["budget_ratio"] = Results.TypicalLongestStepNs / StepBudgetNs;
}

// Plays the chain move once and checks that it does what the benchmark
// claims: at least three runs (two pauses each), the expected board and
// points, and no end of the match.
bool CheckChainMove() {
    THra& game = Game();
    if (THraTestAccess::WinningDifference(game) <= ChainPoints) {
        std::fprintf(stderr, "tarvelo_bench: the winning difference %d would end the match\n",
                     THraTestAccess::WinningDifference(game));
        return false;
    }
    PrepareChainMove(game);
    RunMove(game);
    const int pauses = static_cast<int>(PauseStamps.size());
    const TBoard board = THraTestAccess::Board(game);
    const bool ok = pauses >= 6 && pauses == 2 * ChainRuns && board == ParseBoard(ChainResult) &&
                    THraTestAccess::Points1(game) == ChainPoints &&
                    THraTestAccess::Points2(game) == 0 && !game.KONIEC;
    if (!ok) {
        std::string shown;
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                shown += '/';
            for (int j = 0; j < 5; ++j)
                shown += board[i][j] == EmptyCell ? '.' : static_cast<char>('0' + board[i][j]);
        }
        std::fprintf(stderr,
                     "tarvelo_bench: the chain move does not form %d runs: %d pauses (want %d), "
                     "board %s (want %s), points %d:%d (want %d:0)\n",
                     ChainRuns, pauses, 2 * ChainRuns, shown.c_str(), ChainResult,
                     THraTestAccess::Points1(game), THraTestAccess::Points2(game), ChainPoints);
    }
    return ok;
}

// The pictures the game reads from its working directory, copied into a
// temporary one that is the working directory while it exists.
class TPictureDir {
public:
    TPictureDir() : Previous(QDir::currentPath()) {
        const char* const pictures[] = {"pozadie.png",      "hracnarade.png", "hraccakajuci.png",
                                        "sipkacerveny.png", "sipkamodry.png", "kamene.bmp",
                                        "zapasy.png"};
        for (const char* picture : pictures)
            if (!QFile::copy(QString(TARVELO_ASSETS_DIR) + "/" + picture, Dir.filePath(picture)))
                Failed = true;
        QDir::setCurrent(Dir.path());
    }
    ~TPictureDir() { QDir::setCurrent(Previous); }
    TPictureDir(const TPictureDir&) = delete;
    TPictureDir& operator=(const TPictureDir&) = delete;
    bool Ok() const { return Dir.isValid() && !Failed; }

private:
    QTemporaryDir Dir;
    QString Previous;
    bool Failed = false;
};

// The program's windows made as the program makes them, with a fixed seed
// and pauses that only note their time; the main window is shown.
bool MakeWindows() {
    PauseStamps.reserve(64);
    Form1 = new TForm1;
    Form1->Platform.TickCount = [] { return std::uint32_t{1}; };
    Form1->Platform.Sleep = [](int) { PauseStamps.push_back(Now()); };
    try {
        Form1->FormCreate();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvelo_bench: cannot start a game: %s\n", error.what());
        return false;
    }
    if (!HRA1) {
        std::fprintf(stderr, "tarvelo_bench: no game was made\n");
        return false;
    }
    Form2 = new TForm2;
    Form3 = new TForm3;
    Form1->show();
    QElapsedTimer waited;
    waited.start();
    while (!(Form1->windowHandle() && Form1->windowHandle()->isExposed()) &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    return true;
}

void DestroyWindows() {
    delete Form3;
    delete Form2;
    delete Form1;
}

struct TRow {
    std::string Name;
    std::string Measured;
    std::string Against;
    std::string Ratio;
    std::string Result;
};

// Prints the summary; returns false when a budget was broken.
bool PrintSummary() {
    bool budgetsKept = true;
    std::vector<TRow> rows;

    const double drawingRatio = Results.DrawingNs / Results.FloorNs;
    std::string drawingResult = "not run";
    if (!std::isnan(drawingRatio)) {
        const bool pass = drawingRatio <= DrawingBudgetRatio;
        budgetsKept = budgetsKept && pass;
        drawingResult = pass ? "PASS (<= 2x)" : "FAIL (> 2x)";
    }
    rows.push_back({"board drawing, 25 stones", FormatDuration(Results.DrawingNs),
                    FormatFloor(Results.FloorNs, "row copy"), FormatRatio(drawingRatio),
                    drawingResult});

    rows.push_back({"aiming, 640 x 479 positions", FormatDuration(Results.AimingNs),
                    FormatFloor(Results.SlotLookupNs, "slot lookup"),
                    FormatRatio(Results.AimingNs / Results.SlotLookupNs), "report only"});
    rows.push_back({"aiming, per call", FormatDuration(Results.AimingNs / PointerPositions),
                    FormatFloor(Results.SlotLookupNs / PointerPositions, "slot lookup"),
                    FormatRatio(Results.AimingNs / Results.SlotLookupNs), "report only"});

    rows.push_back({"whole move, " + std::to_string(ChainRuns) + " runs, no sleep",
                    FormatDuration(Results.MoveNs), std::to_string(2 * ChainRuns) + " pauses", "-",
                    "report only"});

    std::string stepResult = "not run";
    if (!std::isnan(Results.TypicalLongestStepNs)) {
        const bool pass = Results.TypicalLongestStepNs <= StepBudgetNs;
        budgetsKept = budgetsKept && pass;
        stepResult = pass ? "PASS (<= 1 ms)" : "FAIL (> 1 ms)";
    }
    rows.push_back({"longest step of a move, median", FormatDuration(Results.TypicalLongestStepNs),
                    "1 ms budget", FormatRatio(Results.TypicalLongestStepNs / StepBudgetNs),
                    stepResult});
    const std::string overBudget = std::isnan(Results.LongestStepNs)
                                       ? std::string("report only")
                                       : "report only, " + std::to_string(Results.MovesOverBudget) +
                                             " of " + std::to_string(Results.Moves) + " moves over";
    rows.push_back({"longest step in any move", FormatDuration(Results.LongestStepNs),
                    "1 ms budget", FormatRatio(Results.LongestStepNs / StepBudgetNs), overBudget});
    rows.push_back({"  the same, thread CPU time", FormatDuration(Results.LongestStepCpuNs),
                    "1 ms budget", FormatRatio(Results.LongestStepCpuNs / StepBudgetNs),
                    "report only"});

    std::size_t widths[5] = {4, 8, 13, 5, 6};
    for (const TRow& row : rows) {
        widths[0] = std::max(widths[0], row.Name.size());
        widths[1] = std::max(widths[1], row.Measured.size());
        widths[2] = std::max(widths[2], row.Against.size());
        widths[3] = std::max(widths[3], row.Ratio.size());
        widths[4] = std::max(widths[4], row.Result.size());
    }
    const auto print = [&](const TRow& row) {
        std::printf("%-*s  %*s  %-*s  %*s  %s\n", static_cast<int>(widths[0]), row.Name.c_str(),
                    static_cast<int>(widths[1]), row.Measured.c_str(), static_cast<int>(widths[2]),
                    row.Against.c_str(), static_cast<int>(widths[3]), row.Ratio.c_str(),
                    row.Result.c_str());
    };
    std::printf("\nSummary\n");
    print({"name", "measured", "floor/budget", "ratio", "result"});
    for (const TRow& row : rows)
        print(row);

    if (!Results.StepMedianNs.empty()) {
        std::printf("\nSteps of the move (median over %lld moves), from its start through each "
                    "pause to its end:\n ",
                    Results.Moves);
        for (double ns : Results.StepMedianNs)
            std::printf(" %s", FormatDuration(ns).c_str());
        std::printf("\n");
    }
    std::printf("\nA step is the time from the start of a move to its first pause, between two\n"
                "pauses, or from the last pause to the end of the move; the budget judges each\n"
                "move's longest step, median over the moves, as a single move can lose the\n"
                "processor to another program.\n");
    std::printf("\nBudgets: %s\n", budgetsKept ? "all kept" : "BROKEN");
    std::fflush(stdout);
    return budgetsKept;
}

} // namespace

int main(int argc, char** argv) {
    bool checkBudgets = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check-budgets") == 0)
            checkBudgets = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt gets the program name only; the arguments are the benchmark's.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TApplication application(qtArgc, qtArgv);
    application.setApplicationName("Tarvelo");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    TPictureDir pictures;
    if (!pictures.Ok()) {
        std::fprintf(stderr, "tarvelo_bench: cannot copy the pictures from %s\n",
                     TARVELO_ASSETS_DIR);
        return 2;
    }
    if (!MakeWindows()) {
        DestroyWindows();
        return 2;
    }
    if (!CheckChainMove()) {
        DestroyWindows();
        return 2;
    }

    // Floors first: the measured benchmarks report their ratio to them.
    benchmark::RegisterBenchmark("BM_BoardCopyFloor", BM_BoardCopyFloor)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_BoardDrawing", BM_BoardDrawing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SlotLookupFloor", BM_SlotLookupFloor)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Aiming", BM_Aiming)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_WholeMove", BM_WholeMove)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);

    const bool budgetsKept = PrintSummary();
    DestroyWindows();
    return checkBudgets && !budgetsKept ? 1 : 0;
}
