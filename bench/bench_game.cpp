// Speed of the game where the player sees it: the real main window on an X
// server of the benchmark's own (Xvfb, Qt's xcb platform), with a fixed seed.
//
//   - A frame of a move: the board drawn, the pause's synchronous repaint
//     with its flush to the server, and a round trip that waits until the
//     server has taken the pixels. Against the floor, Qt repainting only the
//     board's changed cells (the drawing excluded), and beside the repaint of
//     the whole window. The three alternate frame by frame, each after 20 ms
//     standing for the pause before it.
//   - A whole move with a chain of four runs, driven through the event loop
//     by the real move timer: the work the game thread does between two
//     pauses, and between a pause or a tick and the next wait for events
//     (the frame painted there included). The pauses note their time and
//     sleep 20 ms, which is as much as the game's 400 ms to the processor
//     and the server (see PauseStandIn); the timer's ticks come at their
//     real 400 ms. The moves take turns with the frames, one move after
//     each share of them, so that the stretches and the floor they are held
//     against are measured over the same stretch of time.
//   - The end of a match, over histories of 1 KiB, 1 MiB, 16 MiB and 64 MiB,
//     with the keeper of the matches as the program has it: the game
//     thread's stretch after the last pause, the winner's box following
//     once the history holds the match.
//   - A step of a replay: a replay window of a match of the rules', one
//     move on or back as Right and Left make it (the board drawn, the totals
//     and panels set), its repaint and the round trip, alternating with the
//     frames of play after the same stand-in for a pause; its median is held
//     against the median of a move's last frame in play, which shows the same:
//     the board after the runs and the turn changed. The move's texts, which
//     wait until the steps rest, are timed apart.
//   - The board drawing alone (the whole board, and a move's step of nine
//     cells) and aiming over every pointer position, with
//     Google Benchmark (its usual options apply to these and to the ends).
//
//   tarvelo_bench [--frames N] [--moves N] [--ends N] [--stretches]
//                 [--check-budgets] [benchmark options]
//
// --ends is the count of match ends at each size of the history (7).
// --stretches prints each busy stretch of the moves (wall/CPU microseconds,
// one line per tick or paint, the pauses' stretches marked "p").
// With --check-budgets the exit status is 1 when a budget is broken, 2 when
// a measurement could not be made.
#include "common/chainmove.h"
#include "common/xserver.h"
#include "keeper/matchkeeper.h"
#include "records/replay.h"
#include "testsupport.h"
#include "toolkit/tform.h"
#include "toolkit/tlabel.h"
#include "windows/replaywindow.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int WindowWidth = 640;
constexpr int WindowHeight = 479;
constexpr int PointerPositions = WindowWidth * WindowHeight;

constexpr double FrameBudgetRatio = 1.5;
// A replay's step against the frame of play that shows the same (a move's
// last, with the turn change): no dearer.
constexpr double ReplayStepBudgetRatio = 1.0;
// The moves of the match the replay steps through.
constexpr int ReplayMoves = 60;
// The median stretch against the floor of a frame: Qt repainting the cells
// that changed.
constexpr double StepMedianBudgetRatio = 0.75;
// The worst stretch in the game thread's own processor time: on a busy
// machine its wall time is mostly the scheduler's, whose other work the
// thread waits behind. The wall figure is printed beside it.
constexpr double StepWorstBudgetNs = 2e6;

// A full board with every stone type on it; its changed form is the same
// board after the run in row 2, columns 1 to 3, has vanished and the stones
// above have fallen: nine cells differ, as after a typical run.
constexpr const char* FullBoard = "01234/56012/34560/12345/60123";
TBoard AfterRun(const TBoard& board) {
    TBoard after = board;
    for (int j = 1; j <= 3; ++j) {
        for (int k = 2; k >= 1; --k)
            after[k][j] = board[k - 1][j];
        after[0][j] = EmptyCell;
    }
    return after;
}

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
double Nanoseconds(Clock::duration d) {
    return std::chrono::duration<double, std::nano>(d).count();
}

// Processor time of every thread of a process so far, in ns, from the
// scheduler's own accounting.
double ProcessCpuNs(pid_t pid) {
    double total = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    QDir dir(QString::fromStdString(tasks));
    for (const QString& task : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream schedstat(tasks + task.toStdString() + "/schedstat");
        double ns = 0;
        if (schedstat >> ns)
            total += ns;
    }
    return total;
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    file >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

struct TSpread {
    double Median = std::numeric_limits<double>::quiet_NaN();
    double Min = std::numeric_limits<double>::quiet_NaN();
    double Max = std::numeric_limits<double>::quiet_NaN();
    std::size_t Count = 0;
};
TSpread Spread(std::vector<double> values) {
    TSpread s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.Median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    s.Min = values.front();
    s.Max = values.back();
    s.Count = n;
    return s;
}

std::string Us(double ns) {
    if (std::isnan(ns))
        return "not run";
    char text[32];
    if (ns < 1e6)
        std::snprintf(text, sizeof text, "%.0f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    return text;
}
std::string SpreadText(const TSpread& s) {
    return Us(s.Median) + " (" + Us(s.Min) + " .. " + Us(s.Max) + ")";
}

THra& Game() {
    return *HRA1;
}

// Every pause of the game lands here with the work that belongs to the
// pause (the wait for the X server to take the frame's pixels), which it
// does as the game's own pause does.
using TPauseWork = std::function<void()>;
std::function<void(const TPauseWork&)> OnPause;

// What stands for a pause before each measured frame and stretch. The game's
// pauses last 400 ms; after one, the processor's caches have gone cold and
// the server has long finished the last frame, and 20 ms are as much: the
// same work costs about 1.6 times as much as back to back.
constexpr std::chrono::milliseconds PauseStandIn{20};

// Waits until the server has handled every request Qt sent it so far: the
// pixels of the frame are then in the server's screen.
xcb_connection_t* Connection = nullptr;
void RoundTrip() {
    std::free(xcb_get_input_focus_reply(Connection, xcb_get_input_focus(Connection), nullptr));
}

// Runs the event loop for a while, so that what is pending is painted.
void Settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    RoundTrip();
}

// ---------------------------------------------------------------- frames

struct TFrameResults {
    std::vector<double> Game, Floor, Whole, Turn;
    // The floor's processor time in the game thread.
    std::vector<double> FloorCpu;
    double GameServerNs = 0, FloorServerNs = 0, WholeServerNs = 0, TurnServerNs = 0;
};

// The cells in which two boards differ.
QRegion ChangedCells(const TBoard& one, const TBoard& other) {
    QRegion cells;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (one[i][j] != other[i][j])
                cells += QRect(BoardLeft + CellWidth * j, BoardTop + CellHeight * i, CellWidth,
                               CellHeight);
    return cells;
}

TFrameResults MeasureFrames(int frames, pid_t server) {
    THra& game = Game();
    TImage* board = Form1->Image1;
    const TBoard boards[2] = {ParseBoard(FullBoard), AfterRun(ParseBoard(FullBoard))};
    const QRegion changedCells = ChangedCells(boards[0], boards[1]);
    int shown = 0;
    THraTestAccess::SetBoard(game, boards[shown]);
    game.VYKRESLIPOLE();
    Settle(50);

    TFrameResults results;
    // Each frame finds the backing store as its own kind leaves it: a
    // pause's frame after a pause, which waited for the server to take the
    // pixels before it (what the previous frame sent is waited for in the
    // stand-in for that pause), and Qt's repaints after a repaint of Qt's,
    // which leaves that wait to the next repaint.
    const auto timed = [&](std::vector<double>& into, double& serverNs, bool afterPause,
                           auto&& frame, std::vector<double>* cpuInto = nullptr) {
        if (afterPause)
            WaitForWindowSystem(Form1);
        std::this_thread::sleep_for(PauseStandIn);
        shown = 1 - shown;
        THraTestAccess::SetBoard(game, boards[shown]);
        const double serverBefore = ProcessCpuNs(server);
        const TStamp start = Now();
        frame();
        RoundTrip();
        const TStamp end = Now();
        into.push_back(Nanoseconds(end.Wall - start.Wall));
        if (cpuInto)
            cpuInto->push_back(end.CpuNs - start.CpuNs);
        serverNs += ProcessCpuNs(server) - serverBefore;
    };
    OnPause = [](const TPauseWork& meanwhile) { meanwhile(); };
    for (int k = 0; k < frames; ++k) {
        // The frame as a pause gives it: the drawing, the repaint of what
        // changed, the flush, the wait for the server inside the pause.
        timed(results.Game, results.GameServerNs, true, [&] {
            game.VYKRESLIPOLE();
            game.WAIT(0);
        });
        // The whole window repainted after the drawing, as a repaint of the
        // window without regard to what changed does it.
        timed(results.Whole, results.WholeServerNs, false, [&] {
            game.VYKRESLIPOLE();
            Form1->repaint();
        });
        // The floor: the same cells already drawn, only Qt's repaint of them.
        {
            shown = 1 - shown;
            THraTestAccess::SetBoard(game, boards[shown]);
            game.VYKRESLIPOLE();
            shown = 1 - shown;
        }
        timed(
            results.Floor, results.FloorServerNs, false, [&] { board->repaint(changedCells); },
            &results.FloorCpu);
        // The last frame of a move: the board after its runs and the turn
        // changed (the panels, the arrow and the next stone), painted as the
        // event loop paints it. No lead ends the match here.
        THraTestAccess::SetPoints(game, 0, 0);
        timed(results.Turn, results.TurnServerNs, true, [&] {
            game.VYKRESLIPOLE();
            game.NOVYTAH();
            QCoreApplication::sendPostedEvents(Form1, QEvent::UpdateRequest);
        });
    }
    return results;
}

// Frames measured in turns: the server's time stays a sum until the end.
void Append(TFrameResults& all, const TFrameResults& more) {
    all.Game.insert(all.Game.end(), more.Game.begin(), more.Game.end());
    all.Floor.insert(all.Floor.end(), more.Floor.begin(), more.Floor.end());
    all.FloorCpu.insert(all.FloorCpu.end(), more.FloorCpu.begin(), more.FloorCpu.end());
    all.Whole.insert(all.Whole.end(), more.Whole.begin(), more.Whole.end());
    all.Turn.insert(all.Turn.end(), more.Turn.begin(), more.Turn.end());
    all.TurnServerNs += more.TurnServerNs;
    all.GameServerNs += more.GameServerNs;
    all.FloorServerNs += more.FloorServerNs;
    all.WholeServerNs += more.WholeServerNs;
}

// ----------------------------------------------------------------- moves

// The game thread's busy stretches, from the first event it handles after
// it last waited to the next wait, cut at every pause. Only the stretches in
// which the move timer ticked, the main window was painted or a pause began
// or ended belong to the move.
class TStretchRecorder : public QObject {
public:
    TStretchRecorder() {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { End(false); });
        qApp->installEventFilter(this);
        connect(Form1->Timer1, &TTimer::OnTimer, this, [this] { Marked = true; });
    }
    ~TStretchRecorder() override { qApp->removeEventFilter(this); }

    bool Recording = false;
    // Prints every stretch as wall/CPU microseconds, "p" before one that ends
    // at a pause.
    bool Verbose = false;
    std::vector<double> WallNs;
    std::vector<double> CpuNs;
    // Whether each stretch began when a pause ended.
    std::vector<bool> BeganAtPause;
    int Pauses = 0;

    // The pause's own work, as the game's sleep does it, in the pause.
    std::vector<double> PauseWorkNs;

    void Pause(const TPauseWork& meanwhile) {
        End(true);
        ++Pauses;
        const Clock::time_point from = Clock::now();
        meanwhile();
        PauseWorkNs.push_back(Nanoseconds(Clock::now() - from));
        std::this_thread::sleep_until(from + PauseStandIn);
        Begin();
        Marked = true;
        AfterPause = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!Busy)
            Begin();
        if (event->type() == QEvent::UpdateRequest && watched == Form1)
            Marked = true;
        return false;
    }

private:
    void Begin() {
        Busy = true;
        Marked = false;
        AfterPause = false;
        Start = Now();
    }
    void End(bool pause) {
        if (!Busy)
            return;
        const TStamp end = Now();
        if (Recording && (Marked || pause)) {
            if (Verbose)
                std::printf("%s%.0f/%.0f%s", pause ? "p" : "",
                            Nanoseconds(end.Wall - Start.Wall) / 1e3,
                            (end.CpuNs - Start.CpuNs) / 1e3, pause ? " " : "\n");
            WallNs.push_back(Nanoseconds(end.Wall - Start.Wall));
            CpuNs.push_back(end.CpuNs - Start.CpuNs);
            BeganAtPause.push_back(AfterPause);
        }
        Busy = false;
    }

    bool Busy = false;
    bool Marked = false;
    bool AfterPause = false;
    TStamp Start{};
};

// Puts the chain board and its stone in place, as before the click that
// starts the move, and lets the window show it.
// Starts a move with a click and runs the event loop, as in play, until
// `over` says the move is over (checked every 20 ms), or for 10 s at most.
void PlayMove(const std::function<bool()>& over) {
    QEventLoop loop;
    QTimer check;
    check.setInterval(20);
    QElapsedTimer since;
    since.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (over() || since.elapsed() > 10'000)
            loop.quit();
    });
    check.start();
    Form1->Image1Click();
    loop.exec();
}

void PrepareChainMove(THra& game) {
    THraTestAccess::SetBoard(game, ParseBoard(ChainBoard));
    THraTestAccess::SetPoints(game, 0, 0);
    SetCaption(Form1->Label1, "0");
    SetCaption(Form1->Label2, "0");
    THraTestAccess::SetPlayerOneOnMove(game, true);
    THraTestAccess::SetStoneType(game, ChainStone);
    game.NASTAVKAMEN(ChainSlot);
    Form1->Image2->show();
    game.KROK = 0;
    game.VYKRESLIPOLE();
    Settle(30);
}

struct TMoveResults {
    std::vector<double> WallNs, CpuNs, PauseWorkNs;
    std::vector<double> MoveCpuNs, MoveServerNs;
    bool Ok = true;
    std::string Problem;
};

TMoveResults MeasureMoves(int moves, pid_t server, bool verbose) {
    THra& game = Game();
    TMoveResults results;
    TStretchRecorder recorder;
    recorder.Verbose = verbose;
    OnPause = [&recorder](const TPauseWork& meanwhile) { recorder.Pause(meanwhile); };
    for (int m = 0; m < moves && results.Ok; ++m) {
        PrepareChainMove(game);
        recorder.Pauses = 0;
        const double cpuBefore = ProcessCpuNs(getpid());
        const double serverBefore = ProcessCpuNs(server);
        recorder.Recording = true;
        PlayMove([] { return !Form1->Timer1->Enabled(); });
        // The frame the last tick drew is painted once the loop is back.
        Settle(60);
        recorder.Recording = false;
        results.MoveCpuNs.push_back(ProcessCpuNs(getpid()) - cpuBefore);
        results.MoveServerNs.push_back(ProcessCpuNs(server) - serverBefore);
        const TBoard board = THraTestAccess::Board(game);
        if (recorder.Pauses != 2 * ChainRuns || board != ParseBoard(ChainResult) ||
            THraTestAccess::Points1(game) != ChainPoints || game.KONIEC) {
            results.Ok = false;
            results.Problem =
                "the chain move did not play as expected: " + std::to_string(recorder.Pauses) +
                " pauses, board " + FormatBoard(board) + ", points " +
                std::to_string(THraTestAccess::Points1(game));
        }
    }
    OnPause = nullptr;
    results.WallNs = recorder.WallNs;
    results.CpuNs = recorder.CpuNs;
    results.PauseWorkNs = recorder.PauseWorkNs;
    return results;
}

void Append(TMoveResults& all, const TMoveResults& more) {
    for (auto [into, from] : {std::pair{&all.WallNs, &more.WallNs},
                              {&all.CpuNs, &more.CpuNs},
                              {&all.PauseWorkNs, &more.PauseWorkNs},
                              {&all.MoveCpuNs, &more.MoveCpuNs},
                              {&all.MoveServerNs, &more.MoveServerNs}})
        into->insert(into->end(), from->begin(), from->end());
    if (!more.Ok) {
        all.Ok = false;
        all.Problem = more.Problem;
    }
}

// ------------------------------------------------------------ match end

// The end of a match, with the keeper of the matches as the program has it:
// the chain move that gives player 1 the winning lead, over a history of ten
// lines that together make the size measured. After the move's last pause
// its last tick scores the last run, changes the turn and hands the match's
// end and its line to the keeper's thread; that stretch is the game thread's
// cost of the end. The database's end and the history's copy and sync go on
// beside it, on the keeper's thread; each end waits for the last one's
// before it writes its history afresh. The winner's box opens from the event
// loop once the line is in the history.
struct TMatchEndResults {
    std::vector<double> WallNs, CpuNs;
    std::string Problem;
};

// The history's sizes: a small file, the most the history window reads, and
// up to the most that writing copies.
constexpr std::int64_t MatchEndSizes[] = {1 << 10, 1 << 20, 16 << 20, 64 << 20};
// The game thread's cost of the end, at every size: its median wall time,
// and its worst in the thread's own processor time (the worst wall time, on
// a busy machine mostly the scheduler's, beside it).
constexpr double MatchEndBudgetNs = 16e6;
std::map<std::int64_t, TMatchEndResults> MatchEnds;

std::string SizeText(std::int64_t bytes) {
    return bytes >= (1 << 20) ? std::to_string(bytes >> 20) + " MiB"
                              : std::to_string(bytes >> 10) + " KiB";
}

// Ten lines of the history that make `bytes` between them, each of one letter.
const QByteArray& HistoryOf(std::int64_t bytes) {
    static std::map<std::int64_t, QByteArray> made;
    QByteArray& history = made[bytes];
    if (history.isEmpty())
        for (int line = 0; line < 10; ++line)
            history +=
                QByteArray(static_cast<qsizetype>(bytes / 10 - 2), static_cast<char>('a' + line)) +
                "\r\n";
    return history;
}

// Measures one end into `results`; false, with the problem noted, where the
// match did not end as it should.
bool MeasureMatchEnd(std::int64_t bytes, TMatchEndResults& results) {
    // The winner's box is closed as soon as it is up.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    closer.start();
    // The end before has written its line.
    Form1->HistoryWriter().Wait();
    {
        const QByteArray& history = HistoryOf(bytes);
        QFile file("Historiazapasov.txt");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(history) != history.size()) {
            results.Problem = "cannot write the history";
            return false;
        }
    }
    Form1->Novahra();
    THra& game = Game();
    PrepareChainMove(game);
    // 40 points more than the winning difference once the move has scored.
    THraTestAccess::SetPoints(game, Form1->ROZDIEL + 40 - ChainPoints, 0);
    TStretchRecorder recorder;
    OnPause = [&recorder](const TPauseWork& meanwhile) { recorder.Pause(meanwhile); };
    recorder.Recording = true;
    PlayMove([] { return !Form1->Timer1->Enabled() && !QApplication::activeModalWidget(); });
    Settle(60);
    recorder.Recording = false;
    OnPause = nullptr;
    std::size_t last = recorder.WallNs.size();
    for (std::size_t k = 0; k < recorder.WallNs.size(); ++k)
        if (recorder.BeganAtPause[k])
            last = k;
    Form1->HistoryWriter().Wait();
    // The winner's box opens once the line is in the history, from the
    // event loop: the closer is still here for it.
    const bool shownOver = WaitUntilShownOver();
    QFile written("Historiazapasov.txt");
    const bool recorded = written.open(QIODevice::ReadOnly) &&
                          written.readLine().startsWith(Form1->Label3->text().toUtf8());
    if (!game.KONIEC || recorder.Pauses != 2 * ChainRuns || last == recorder.WallNs.size() ||
        !recorded || !shownOver) {
        results.Problem = "the winning move did not end the match as expected: " +
                          std::to_string(recorder.Pauses) + " pauses, points " +
                          std::to_string(THraTestAccess::Points1(game)) +
                          (recorded ? "" : ", the history does not start with the winner") +
                          (shownOver ? "" : ", the winner's box did not come");
        return false;
    }
    results.WallNs.push_back(recorder.WallNs[last]);
    results.CpuNs.push_back(recorder.CpuNs[last]);
    return true;
}

// One end an iteration, timed by the game thread's stretch (manual time).
void BM_MatchEnd(benchmark::State& state) {
    const std::int64_t bytes = state.range(0);
    TMatchEndResults& results = MatchEnds[bytes];
    for (auto _ : state) {
        if (!MeasureMatchEnd(bytes, results)) {
            state.SkipWithError(results.Problem.c_str());
            break;
        }
        state.SetIterationTime(results.WallNs.back() / 1e9);
    }
    state.counters["cpu_ms"] = Spread(results.CpuNs).Median / 1e6;
    state.counters["max_ms"] = Spread(results.WallNs).Max / 1e6;
    state.SetLabel("history " + SizeText(bytes));
}

// --------------------------------------------------------------- replays

// A match of the rules from the board of the game on the main window: each
// move at a slot of a fixed sequence, with the stone the sequence gives it.
TStoredMatch RulesMatch() {
    TStoredMatch match;
    match.Start.Name1 = "Hráč1";
    match.Start.Name2 = "Hráč2";
    match.Start.WinningDifference = 1'000'000;
    match.Start.Board = THraTestAccess::Board(Game());
    TPole board = match.Start.Board;
    for (int k = 0; k < ReplayMoves; ++k) {
        TMoveRow row;
        row.Number = k + 1;
        row.PlayerOne = k % 2 == 0;
        row.Slot = (k * 7) % 15;
        row.Stone = k == 0 ? 0 : match.Moves.back().NextStone;
        const TPlayedMove played = ::PlayMove(board, row.Slot, row.Stone);
        row.Points = played.Points;
        row.Runs = played.RunsText();
        row.NextStone = (k * 5 + 3) % 7;
        match.Moves.push_back(row);
    }
    return match;
}

struct TReplayResults {
    std::vector<double> Steps;
    std::vector<double> Texts; // the move's texts told and painted, once the steps rest
    double ServerNs = 0;
    double ModelNs = 0; // the whole match played by the rules once
};

// Steps through the replay, on to the end and back, after the stand-in for
// a pause each, as the frames of play are measured.
void MeasureReplaySteps(TReplayWindow& window, int steps, pid_t server, TReplayResults& into) {
    static int direction = 1;
    for (int k = 0; k < steps; ++k) {
        if (window.Position() + direction < 0 || window.Position() + direction > ReplayMoves)
            direction = -direction;
        WaitForWindowSystem(&window);
        std::this_thread::sleep_for(PauseStandIn);
        const double serverBefore = ProcessCpuNs(server);
        const Clock::time_point start = Clock::now();
        if (direction > 0)
            window.StepForward();
        else
            window.StepBack();
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
        RoundTrip();
        into.Steps.push_back(Nanoseconds(Clock::now() - start));
        into.ServerNs += ProcessCpuNs(server) - serverBefore;
        // The texts where the steps rest, apart: a held key does not wait
        // for them.
        const Clock::time_point texts = Clock::now();
        window.ShowTexts();
        QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
        RoundTrip();
        into.Texts.push_back(Nanoseconds(Clock::now() - texts));
    }
}

// ------------------------------------------------------ micro benchmarks

double DrawingNs = std::numeric_limits<double>::quiet_NaN();
double MoveDrawingNs = std::numeric_limits<double>::quiet_NaN();
double MovePaintNs = std::numeric_limits<double>::quiet_NaN();
double AimingNs = std::numeric_limits<double>::quiet_NaN();
double SlotLookupNs = std::numeric_limits<double>::quiet_NaN();

// One drawing of a full board into the board image's canvas, without
// showing it: the whole picture, as after anyone else drew on the canvas.
void BM_BoardDrawing(benchmark::State& state) {
    THra& game = Game();
    THraTestAccess::SetBoard(game, ParseBoard(FullBoard));
    TCanvas& canvas = Form1->Image1->Canvas();
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        // A drawing of nothing, but a drawing of someone else's.
        canvas.FillRect(QRect());
        game.VYKRESLIPOLE();
        benchmark::ClobberMemory();
    }
    DrawingNs = Nanoseconds(Clock::now() - start) / static_cast<double>(state.iterations());
    Settle(30);
}

// One step of a move drawn again and again: the board of the frame
// benchmark, nine cells changing from one drawing to the next, `then` given
// those cells after each drawing. Returns the nanoseconds of a step.
template <typename Then> double TimeMoveSteps(benchmark::State& state, Then then) {
    THra& game = Game();
    const TBoard boards[2] = {ParseBoard(FullBoard), AfterRun(ParseBoard(FullBoard))};
    const QRegion changedCells = ChangedCells(boards[0], boards[1]);
    THraTestAccess::SetBoard(game, boards[0]);
    game.VYKRESLIPOLE();
    int next = 1;
    const Clock::time_point start = Clock::now();
    for (auto _ : state) {
        THraTestAccess::SetBoard(game, boards[next]);
        next = 1 - next;
        game.VYKRESLIPOLE();
        then(changedCells);
        benchmark::ClobberMemory();
    }
    const double ns = Nanoseconds(Clock::now() - start) / static_cast<double>(state.iterations());
    Settle(30);
    return ns;
}

// The drawing of one step of a move.
void BM_MoveDrawing(benchmark::State& state) {
    MoveDrawingNs = TimeMoveSteps(state, [](const QRegion&) {});
}

// The same step drawn and its nine cells painted from the canvas, as the
// pause's repaint paints them, onto a bitmap instead of the window.
void BM_MovePaint(benchmark::State& state) {
    QImage onto(Form1->Image1->size(), QImage::Format_RGB32);
    MovePaintNs = TimeMoveSteps(state, [&onto](const QRegion& cells) {
        QPainter painter(&onto);
        Form1->Image1->Canvas().Paint(painter, cells, 1);
    });
}

// The bare pointer-to-slot lookup over every position of the window.
void BM_SlotLookup(benchmark::State& state) {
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
    SlotLookupNs = Nanoseconds(Clock::now() - start) / static_cast<double>(state.iterations());
}

// Aiming over every pointer position, row by row: the waiting stone
// follows to each slot aimed at.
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
    AimingNs = Nanoseconds(Clock::now() - start) / static_cast<double>(state.iterations());
    state.counters["ns_per_call"] = AimingNs / PointerPositions;
    Settle(30);
}

std::unique_ptr<TMatchKeeper> Keeper;

// The program's windows made as the program makes them, with a fixed seed
// and pauses that only note their time; the main window is shown.
bool MakeWindows() {
    Form1 = new TForm1;
    Form1->Platform.TickCount = [] { return std::uint32_t{1}; };
    Form1->Platform.Sleep = [](int, const TPauseWork& meanwhile) {
        if (OnPause)
            OnPause(meanwhile);
        else
            meanwhile();
    };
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
    Form1->Windows = {Form2, Form3, Form3->Image1};
    // The matches kept as the program keeps them, in the database beside the
    // history.
    try {
        Keeper = std::make_unique<TMatchKeeper>(*Form1, MatchStoreFileName, [] { return -1; });
        Keeper->RecordCurrentGame();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvelo_bench: cannot keep the matches: %s\n", error.what());
        return false;
    }
    Form1->show();
    QElapsedTimer waited;
    waited.start();
    while (!(Form1->windowHandle() && Form1->windowHandle()->isExposed()) &&
           waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Settle(100);
    return Form1->windowHandle()->isExposed();
}

void DestroyWindows() {
    if (Keeper)
        Application->Guard([] { Keeper->Close(); });
    Keeper.reset();
    delete Form3;
    delete Form2;
    delete Form1;
}

const char* Verdict(bool pass) {
    return pass ? "PASS" : "FAIL";
}

} // namespace

int main(int argc, char** argv) {
    bool checkBudgets = false;
    bool stretches = false;
    int frames = 101;
    int moves = 11;
    int ends = 7;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check-budgets") == 0)
            checkBudgets = true;
        else if (std::strcmp(argv[i], "--stretches") == 0)
            stretches = true;
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            frames = std::max(11, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--moves") == 0 && i + 1 < argc)
            moves = std::max(11, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--ends") == 0 && i + 1 < argc)
            ends = std::max(3, std::atoi(argv[++i]));
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    const std::string loadBefore = LoadAverage();
    std::unique_ptr<TXServer> server;
    try {
        server = std::make_unique<TXServer>(1280, 1024);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvelo_bench: %s\n", error.what());
        return 2;
    }
    qputenv("DISPLAY", QByteArray::fromStdString(server->Display()));
    qputenv("QT_QPA_PLATFORM", "xcb");

    // Qt gets the program name only; the arguments are the benchmark's.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    TApplication application(qtArgc, qtArgv);
    application.setApplicationName("Tarvelo");
    auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "tarvelo_bench: Qt did not start on the X server\n");
        return 2;
    }
    Connection = x11->connection();

    TGameDir pictures;
    if (!MakeWindows()) {
        DestroyWindows();
        return 2;
    }

    // The frames and the moves take turns, one move after each share of the
    // frames, so that the stretches of the moves and the floor they are
    // held against see the machine in the same state.
    TFrameResults frame;
    TMoveResults move;
    TReplayResults replay;
    const TStoredMatch replayed = RulesMatch();
    {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(Replay(replayed));
        replay.ModelNs = Nanoseconds(Clock::now() - start);
    }
    TReplayWindow replayWindow(replayed, "bench", Form1->Platform);
    replayWindow.show();
    Settle(200);
    for (int round = 0; round < moves && move.Ok; ++round) {
        const int share = frames * (round + 1) / moves - frames * round / moves;
        Append(frame, MeasureFrames(share, server->Pid()));
        MeasureReplaySteps(replayWindow, share, server->Pid(), replay);
        Append(move, MeasureMoves(1, server->Pid(), stretches));
    }
    replayWindow.close();
    frame.GameServerNs /= static_cast<double>(frame.Game.size());
    frame.FloorServerNs /= static_cast<double>(frame.Floor.size());
    frame.WholeServerNs /= static_cast<double>(frame.Whole.size());
    frame.TurnServerNs /= static_cast<double>(frame.Turn.size());
    if (!move.Ok) {
        std::fprintf(stderr, "tarvelo_bench: %s\n", move.Problem.c_str());
        DestroyWindows();
        return 2;
    }
    benchmark::RegisterBenchmark("BM_BoardDrawing", BM_BoardDrawing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_MoveDrawing", BM_MoveDrawing)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_MovePaint", BM_MovePaint)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_SlotLookup", BM_SlotLookup)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Aiming", BM_Aiming)->Unit(benchmark::kMicrosecond);
    auto* matchEnd = benchmark::RegisterBenchmark("BM_MatchEnd", BM_MatchEnd);
    for (const std::int64_t bytes : MatchEndSizes)
        matchEnd->Arg(bytes);
    matchEnd->UseManualTime()->Iterations(ends)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::fflush(stdout);

    const TSpread game = Spread(frame.Game);
    const TSpread floor = Spread(frame.Floor);
    const TSpread floorCpu = Spread(frame.FloorCpu);
    const TSpread whole = Spread(frame.Whole);
    const TSpread turn = Spread(frame.Turn);
    const TSpread steps = Spread(move.WallNs);
    const TSpread stepsCpu = Spread(move.CpuNs);
    const TSpread moveCpu = Spread(move.MoveCpuNs);
    const TSpread moveServer = Spread(move.MoveServerNs);

    const double frameRatio = game.Median / floor.Median;
    const bool framePass = frameRatio <= FrameBudgetRatio;
    const TSpread replaySteps = Spread(replay.Steps);
    const double replayRatio = replaySteps.Median / turn.Median;
    const bool replayPass = replayRatio <= ReplayStepBudgetRatio;
    const double stepRatio = steps.Median / floor.Median;
    const bool stepMedianPass = stepRatio <= StepMedianBudgetRatio;
    const bool stepWorstPass = stepsCpu.Max <= StepWorstBudgetNs;

    std::printf("\nTarvelo on a real X server (Xvfb %s, xcb), load average %s before, %s after\n",
                server->Display().c_str(), loadBefore.c_str(), LoadAverage().c_str());
    std::printf("\nA frame of a move, %zu of each, alternating; median (min .. max)\n", game.Count);
    std::printf("  %-44s %s, X server %s\n", "game: drawing, pause's repaint, round trip",
                SpreadText(game).c_str(), Us(frame.GameServerNs).c_str());
    std::printf("  %-44s %s, X server %s\n", "floor: Qt repainting the 9 changed cells",
                SpreadText(floor).c_str(), Us(frame.FloorServerNs).c_str());
    std::printf("  %-44s %s, X server %s\n", "drawing and a repaint of the whole window",
                SpreadText(whole).c_str(), Us(frame.WholeServerNs).c_str());
    std::printf("  %-44s %s, X server %s\n", "a move's last frame: board and turn change",
                SpreadText(turn).c_str(), Us(frame.TurnServerNs).c_str());
    std::printf("  %-44s %.2fx (whole window %.2fx)   budget <= %.1fx  %s\n", "game / floor",
                frameRatio, whole.Median / floor.Median, FrameBudgetRatio, Verdict(framePass));

    std::printf("\nA step of a replay of %d moves, %zu steps, alternating with the frames\n",
                ReplayMoves, replaySteps.Count);
    std::printf("  %-44s %s, X server %s\n", "step: board, totals, repaint, round trip",
                SpreadText(replaySteps).c_str(),
                Us(replay.ServerNs / static_cast<double>(replaySteps.Count)).c_str());
    std::printf("  %-44s %s\n", "its texts told and painted, once steps rest",
                SpreadText(Spread(replay.Texts)).c_str());
    std::printf("  %-44s %.2fx (a step's frame of play %.2fx)   budget <= %.1fx  %s\n",
                "step / the last frame of a move in play", replayRatio,
                replaySteps.Median / game.Median, ReplayStepBudgetRatio, Verdict(replayPass));
    std::printf("  %-44s %s\n", "the whole match replayed by the rules",
                Us(replay.ModelNs).c_str());

    std::printf("\nA whole move with %d runs through the event loop, %zu moves\n", ChainRuns,
                moveCpu.Count);
    std::printf("  %-44s %zu stretches\n", "work between pauses, ticks and waits", steps.Count);
    std::printf("  %-44s %s, %.2fx the floor (%s)   budget <= %.2fx  %s\n", "  median, wall",
                Us(steps.Median).c_str(), stepRatio, Us(floor.Median).c_str(),
                StepMedianBudgetRatio, Verdict(stepMedianPass));
    std::printf("  %-44s %s\n", "  worst, wall", Us(steps.Max).c_str());
    std::printf("  %-44s %s, %.2fx the floor's (%s)\n", "  median, thread CPU",
                Us(stepsCpu.Median).c_str(), stepsCpu.Median / floorCpu.Median,
                Us(floorCpu.Median).c_str());
    std::printf("  %-44s %s   budget <= 2 ms    %s\n", "  worst, thread CPU",
                Us(stepsCpu.Max).c_str(), Verdict(stepWorstPass));
    std::printf("  %-44s %s\n", "CPU of a whole move, game", SpreadText(moveCpu).c_str());
    std::printf("  %-44s %s\n", "CPU of a whole move, X server", SpreadText(moveServer).c_str());
    std::printf("  %-44s %s\n", "wait for the X server, inside the pauses",
                SpreadText(Spread(move.PauseWorkNs)).c_str());

    std::printf("\nThe end of a match, %d at each size of the history (BM_MatchEnd): the\n"
                "last tick after its last pause (the run scored, the turn changed, the end\n"
                "handed to the keeper's thread); the history is written beside it, and the\n"
                "winner's box opens once it holds the match\n",
                ends);
    bool matchEndPass = true;
    for (const std::int64_t bytes : MatchEndSizes) {
        const TMatchEndResults& results = MatchEnds[bytes];
        const TSpread wall = Spread(results.WallNs);
        const TSpread cpu = Spread(results.CpuNs);
        const bool pass = results.Problem.empty() && wall.Count > 0 &&
                          wall.Median <= MatchEndBudgetNs && cpu.Max <= MatchEndBudgetNs;
        matchEndPass = matchEndPass && pass;
        const std::string name = "history of " + SizeText(bytes) + ", wall";
        std::printf("  %-44s %s\n", name.c_str(),
                    results.Problem.empty() ? SpreadText(wall).c_str() : results.Problem.c_str());
        std::printf("  %-44s %s   budget <= 16 ms   %s\n", "  thread CPU", SpreadText(cpu).c_str(),
                    Verdict(pass));
    }

    std::printf("\nWithout showing anything\n");
    std::printf("  %-44s %s\n", "whole board drawing (25 stones)", Us(DrawingNs).c_str());
    std::printf("  %-44s %s\n", "drawing of a move's step (9 cells)", Us(MoveDrawingNs).c_str());
    std::printf("  %-44s %s\n", "the same drawn and its cells painted", Us(MovePaintNs).c_str());
    std::printf("  %-44s %.1f ns per position (slot lookup alone %.1f ns)\n",
                "aiming over 640 x 479 positions", AimingNs / PointerPositions,
                SlotLookupNs / PointerPositions);

    const bool pass = framePass && stepMedianPass && stepWorstPass && matchEndPass && replayPass;
    std::printf("\nBudgets: %s\n", pass ? "all kept" : "BROKEN");
    std::fflush(stdout);
    DestroyWindows();
    return checkBudgets && !pass ? 1 : 0;
}
