// Start-up, CPU and memory of the game as a player gets them, on an X
// server of this program's own (Xvfb, Qt's xcb platform), against the
// same-content window (tarvelo_samecontent: the game's menu, a label in each
// of its fonts and its background, written with Qt alone, keeping its match
// in an SQLite database as the game keeps its matches) and beside a bare
// QWidget of the same size (tarvelo_minimal):
//   - start-up: from the exec of the installed launcher (cmake --install
//     into a temporary prefix), of the installed binary alone and of both
//     reference windows, to the final frame on the screen. The X server's
//     DAMAGE reports say when the window's pixels change; each change is
//     read back, and the start's time is when the whole window first showed
//     what it shows once it has been still for a while (compared by a hash
//     of all its pixels). The processor time of all the start's threads
//     comes from wait4 when it is stopped a moment after that frame. The
//     installed launcher also starts with a match of 40 moves to resume in
//     its data folder, shown paused. The kinds of start alternate, medians
//     are compared;
//   - peak memory (VmHWM) over a whole match, the winner's box on screen,
//     played by the game with a match driver linked in (tarvelo_match),
//     against the same-content window with an information box open;
//   - idle: the CPU time the installed game uses over ten seconds left
//     alone, as a share of one core, and how often it wakes up.
// Start-up, CPU and memory are measured at each screen scale given
// (QT_SCALE_FACTOR 1, 2 and 3 unless told), where the same-content window
// reads its own background drawn for that scale; idle at scale 1.
//
//   tarvelo_budgets [--runs N] [--scales 1,2,3] [--check-budgets] [--compare BINARY]
//                   [--frames DIR]
//
// --compare adds another build of the game binary to the start-up rotation,
// started like the installed one, so two builds are compared in one run.
// --frames saves each kind's final frame at each scale as a PNG file in the
// folder.
//
// With --check-budgets the exit status is 1 when a budget is broken; it is 2
// when a measurement could not be made.
#include "common/xserver.h"
#include "framewatch.h"
#include "matchrows.h"
#include "records/matchstore.h"
#include "xdisplay.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPalette>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {
// Against the same-content window at the same scale, which keeps its match
// in SQLite as the game does. At the higher scales both decode pictures of
// four and nine times the pixels, which the game's extra pictures and
// canvases grow with; the same budgets hold at every scale.
struct TBudgets {
    double Start, Cpu, Memory;
};
constexpr TBudgets Budgets{1.10, 1.15, 1.05};
constexpr double IdleBudgetPercent = 1.0;
// A program waiting for input sleeps until it comes; a timer left running with
// nothing to do wakes it. Its CPU share is far below the budget above (a
// 400 ms timer costs about 0.03 % of a core), so the wake-ups are counted too.
constexpr double IdleWakeupBudget = 0.5;
constexpr double IdleSeconds = 10;
// A start is over once its window has not changed for this long.
constexpr int StillMs = 300;
constexpr int MemoryRuns = 11;
// The moves of the match that a resuming start finds.
constexpr int ResumedMoves = 40;
constexpr int ClientHeight = 479;

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

struct TSpread {
    double Median = 0, Min = 0, Max = 0;
};
TSpread Spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return {n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(),
            values.back()};
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// A temporary folder, removed with its contents at the end.
class TTempDir {
public:
    explicit TTempDir(const std::string& name) {
        std::string pattern =
            (fs::temp_directory_path() / ("tarvelo-" + name + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder: " +
                                     std::string(std::strerror(errno)));
        Dir = pattern;
    }
    ~TTempDir() {
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const fs::path& Path() const { return Dir; }

private:
    fs::path Dir;
};

// The children's environment: this one with the X server's display, the
// data folder given, the screen scale given (through QT_SCALE_FACTOR, none
// at 1) and no platform forced, as in a player's session.
class TEnvironment {
public:
    TEnvironment(const std::string& display, const fs::path& dataHome, int scale = 1) {
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("DISPLAY=") &&
                !text.starts_with("XDG_DATA_HOME=") && !text.starts_with("QT_SCALE_FACTOR=") &&
                !text.starts_with("QT_SCREEN_SCALE_FACTORS="))
                Strings.push_back(text);
        }
        Strings.push_back("DISPLAY=" + display);
        Strings.push_back("XDG_DATA_HOME=" + dataHome.string());
        if (scale > 1)
            Strings.push_back("QT_SCALE_FACTOR=" + std::to_string(scale));
        for (std::string& text : Strings)
            Pointers.push_back(text.data());
        Pointers.push_back(nullptr);
    }
    char* const* Get() const { return Pointers.data(); }

private:
    std::vector<std::string> Strings;
    std::vector<char*> Pointers;
};

struct TChild {
    pid_t Pid = -1;
    int Output = -1;
    std::int64_t StartedAt = 0;
};

TChild Spawn(const std::vector<std::string>& command, const fs::path& workingDir,
             const TEnvironment& env, bool captureOutput = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int ends[2] = {-1, -1};
    if (captureOutput) {
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv;
    for (const std::string& arg : command)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    TChild child;
    child.StartedAt = Now();
    const int error = posix_spawn(&child.Pid, argv[0], &actions, nullptr, argv.data(), env.Get());
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        close(ends[1]);
        child.Output = ends[0];
    }
    if (error != 0)
        throw std::runtime_error("cannot start " + command[0] + ": " + std::strerror(error));
    return child;
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void Stop(const TChild& child) {
    kill(child.Pid, SIGKILL);
    Wait(child.Pid);
    if (child.Output >= 0)
        close(child.Output);
}

double PeakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6));
    return 0;
}

// Processor time (ns, from the scheduler's accounting) and context switches
// of every thread of a process so far.
struct TCpu {
    double Ns = 0;
    double Switches = 0;
};
TCpu ReadCpu(pid_t pid) {
    TCpu cpu;
    std::error_code error;
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns)
            cpu.Ns += ns;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:"))
                cpu.Switches += std::stod(line.substr(line.find(':') + 1));
    }
    return cpu;
}

// One start of a window: from the exec to its final frame on the screen,
// the processor time of all its threads until it was stopped a moment after
// that frame, and its peak memory then.
struct TStart {
    double Ms = 0;
    double CpuMs = 0;
    double HwmKiB = 0;
    QRect Geometry;
    QImage Last;
};

// Stops the child and returns the processor time of all its threads over
// its whole life (user and system, from wait4), in ms.
double StopForCpu(const TChild& child) {
    kill(child.Pid, SIGKILL);
    rusage usage{};
    int status = 0;
    while (wait4(child.Pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (child.Output >= 0)
        close(child.Output);
    const auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Whether the picture shows every probe's colour.
struct TProbe {
    QPoint At;
    QRgb Colour;
};
bool Shows(const QImage& picture, const std::vector<TProbe>& probes) {
    for (const TProbe& probe : probes)
        if (!picture.rect().contains(probe.At) ||
            (picture.pixel(probe.At) & 0xffffff) != (probe.Colour & 0xffffff))
            return false;
    return true;
}

// Reads one line from a child's stdout within the timeout; empty at end of
// file or on timeout.
std::string ReadLine(int fd, int timeoutMs) {
    std::string line;
    const std::int64_t deadline = Now() + std::int64_t{timeoutMs} * 1'000'000;
    while (line.empty() || line.back() != '\n') {
        const int left = static_cast<int>((deadline - Now()) / 1'000'000);
        if (left <= 0)
            return {};
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, left);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char buffer[256];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return {};
        line.append(buffer, static_cast<std::size_t>(got));
    }
    return line;
}

// What the pictures and the bare window of one screen scale look like.
struct TScaleSetup {
    int Scale = 1;
    std::string BackgroundFile; // the background as drawn at the scale
    QImage Background;
};

// The starts, the memory and the verdicts of one scale.
struct TScaleResult {
    int Scale = 1;
    QSize GameSize;
    std::vector<double> Ms[6], Cpu[6], Hwm[6];
    std::vector<double> MatchHwm, ReferenceHwm, MinimalHwm, MatchMoves;
    int Retried = 0; // starts made again, their final frame incomplete
    bool Pass = true;
};

enum Kind { Launcher, Binary, Reference, Minimal, Resumed, Compared };
const char* const KindNames[] = {"installed launcher", "installed binary",   "same-content window",
                                 "bare window",        "launcher, resuming", "compared binary"};

// An unfinished match of two players with its moves, made by the rules, as
// the only match of a new database in the data folder; with the settings a
// new game has (no move clock, a difference of 300).
void KeepMatchToResume(const fs::path& data) {
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(data / (std::string(MatchStoreFileName) + suffix));
    TMatchStart start = NewStart(7);
    start.Name1 = "Hráč1";
    start.Name2 = "Hráč2";
    start.MoveLimit = 0;
    start.WinningDifference = 300;
    const std::vector<TMoveRow> moves = Moves(start, ResumedMoves, 8);
    int lead = 0;
    for (const TMoveRow& move : moves)
        lead += move.PlayerOne ? move.Points : -move.Points;
    if (std::abs(lead) >= start.WinningDifference)
        throw std::runtime_error("the match to resume would be over");
    TMatchStore store((data / MatchStoreFileName).string());
    const std::int64_t id = store.BeginMatch(start);
    for (const TMoveRow& move : moves)
        store.AddMove(id, move);
}

double Median(const std::vector<double>& values) {
    return Spread(values).Median;
}

void Run(int runs, const std::vector<int>& scales, bool checkBudgets, const std::string& compared,
         const std::string& framesDir) {
    const std::string loadBefore = LoadAverage();
    // Room for the window at scale 3.
    TXServer server(2048, 1600);
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    XDisplay display;
    TFrameWatch watch;

    // The minimal window shows the default palette's window colour.
    const QRgb minimalColour = QApplication::palette().color(QPalette::Window).rgb();

    const TTempDir prefix("prefix");
    const TTempDir dataHome("data");
    const TTempDir resumeHome("resume");
    // Where the same-content window keeps its match across its starts.
    const TTempDir referenceData("reference");
    {
        const TEnvironment env(server.Display(), dataHome.Path());
        const TChild install = Spawn(
            {TARVELO_CMAKE, "--install", TARVELO_BUILD_DIR, "--prefix", prefix.Path().string()},
            fs::current_path(), env);
        const int status = Wait(install.Pid);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("cmake --install " + std::string(TARVELO_BUILD_DIR) +
                                     " failed");
    }
    const std::string launcher = (prefix.Path() / "bin" / "tarvelo").string();
    const std::string binary = (prefix.Path() / "libexec" / "tarvelo" / "tarvelo").string();
    const fs::path gameData = dataHome.Path() / "tarvelo";
    // The reference finds the background drawn for its scale beside this.
    const std::string backgroundFile = std::string(TARVELO_ASSETS_DIR) + "/pozadie.png";
    const int kinds = compared.empty() ? 5 : 6;

    const auto measure = [&](int scale) {
        TScaleSetup setup;
        setup.Scale = scale;
        setup.BackgroundFile = scale == 1 ? backgroundFile
                                          : std::string(TARVELO_ASSETS_DIR) + "/pozadie@" +
                                                std::to_string(scale) + "x.png";
        setup.Background = QImage(QString::fromStdString(setup.BackgroundFile))
                               .convertToFormat(QImage::Format_RGB32);
        if (setup.Background.isNull())
            throw std::runtime_error("cannot read " + setup.BackgroundFile);
        const TEnvironment env(server.Display(), dataHome.Path(), scale);
        const TEnvironment resumeEnv(server.Display(), resumeHome.Path(), scale);
        // A resumed match is shown paused: its final frame shows the pause
        // picture where the others show the background.
        const QImage pause =
            QImage(QString::fromStdString(
                       std::string(TARVELO_ASSETS_DIR) +
                       (scale == 1 ? "/pauza.bmp" : "/pauza@" + std::to_string(scale) + "x.png")))
                .convertToFormat(QImage::Format_RGB32);
        if (pause.isNull())
            throw std::runtime_error("cannot read the pause picture at scale " +
                                     std::to_string(scale));
        // What each final frame must show, to tell a complete frame from a
        // window that stopped half-way: the background where nothing lies
        // over it, down to the window's last row, and the game's menu bar
        // colour.
        const auto backgroundProbes = [&](QSize size) {
            const int top = size.height() - ClientHeight * scale;
            std::vector<TProbe> probes;
            for (const QPoint at : {QPoint(2, 2), QPoint(2, 476), QPoint(320, 476),
                                    QPoint(637, 476), QPoint(637, 200)})
                probes.push_back({at * scale + QPoint(0, top), setup.Background.pixel(at * scale)});
            return probes;
        };
        const auto gameProbes = [&](QSize size) {
            std::vector<TProbe> probes = backgroundProbes(size);
            probes.push_back({QPoint(size.width() - 3, (size.height() - ClientHeight * scale) / 2),
                              qRgb(0x10, 0x17, 0x2a)});
            return probes;
        };
        const auto pausedProbes = [&](QSize size) {
            std::vector<TProbe> probes = gameProbes(size);
            const int top = size.height() - ClientHeight * scale;
            for (TProbe& probe : probes)
                if (probe.At.y() >= top)
                    probe.Colour = pause.pixel(probe.At - QPoint(0, top));
            return probes;
        };
        const auto minimalProbes = [&](QSize size) {
            std::vector<TProbe> probes;
            for (const QPoint at : {QPoint(2, 2), QPoint(size.width() - 3, size.height() - 3),
                                    QPoint(size.width() / 2, size.height() / 2)})
                probes.push_back({at, minimalColour});
            return probes;
        };
        TScaleResult result;
        result.Scale = scale;
        // The bare window's size in the window's own pixels.
        const auto minimalCommand = [&] {
            return std::vector<std::string>{TARVELO_MINIMAL,
                                            std::to_string(result.GameSize.width() / scale),
                                            std::to_string(result.GameSize.height() / scale)};
        };
        const auto startOnce = [&](Kind kind) -> std::optional<TStart> {
            TChild child;
            QString title = "Tarvelo";
            std::function<std::vector<TProbe>(QSize)> probes = gameProbes;
            if (kind == Launcher) {
                child = Spawn({launcher}, fs::current_path(), env);
            } else if (kind == Resumed) {
                child = Spawn({launcher}, fs::current_path(), resumeEnv);
                probes = pausedProbes;
            } else if (kind == Binary) {
                child = Spawn({binary}, gameData, env);
            } else if (kind == Compared) {
                child = Spawn({compared}, gameData, env);
            } else if (kind == Reference) {
                child = Spawn({TARVELO_REFERENCE, backgroundFile, referenceData.Path().string()},
                              fs::current_path(), env);
                title = "tarvelo-reference";
                probes = backgroundProbes;
            } else {
                child = Spawn(minimalCommand(), fs::current_path(), env);
                title = "tarvelo-minimal";
                probes = minimalProbes;
            }
            TStart one;
            try {
                const TFrameWatch::TFrames frames =
                    watch.Follow(title, StillMs, child.StartedAt + 30'000'000'000);
                one.Ms = static_cast<double>(frames.FinalAt() - child.StartedAt) / 1e6;
                one.Geometry = frames.Geometry;
                one.Last = frames.Last;
                one.HwmKiB = PeakResidentKiB(child.Pid);
            } catch (...) {
                StopForCpu(child);
                throw;
            }
            one.CpuMs = StopForCpu(child);
            // The next start finds no window of this one on the screen.
            while (display.FindTopLevel(title))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!Shows(one.Last, probes(one.Geometry.size())))
                return std::nullopt;
            return one;
        };
        // A start whose window stood still for a while before its first
        // frame was complete (on a busy machine) would count as a fast one:
        // it is not counted, and made again, twice at most.
        const auto start = [&](Kind kind) {
            for (int attempt = 0;; ++attempt) {
                if (std::optional<TStart> one = startOnce(kind))
                    return *one;
                if (attempt == 2)
                    throw std::runtime_error(
                        "the final frame of the " + std::string(KindNames[kind]) + " at scale " +
                        std::to_string(scale) + " is not the complete first frame, three times");
                ++result.Retried;
            }
        };

        // The first start makes the data folder and finds the window's
        // size; one more of each warms the caches for all that follow.
        const auto save = [&](Kind kind, const TStart& one) {
            if (!framesDir.empty())
                one.Last.save(QString::fromStdString(framesDir + "/" + KindNames[kind] + " at " +
                                                     std::to_string(scale) + ".png"));
        };
        const TStart first = start(Launcher);
        result.GameSize = first.Geometry.size();
        save(Launcher, first);
        // The resuming start's folder, made by the launcher, then given the
        // match; each start, stopped, leaves it as it found it.
        if (!fs::exists(resumeHome.Path() / "tarvelo" / MatchStoreFileName)) {
            const TChild prepare = Spawn({launcher}, fs::current_path(), resumeEnv);
            watch.Follow("Tarvelo", StillMs, prepare.StartedAt + 30'000'000'000);
            Stop(prepare);
            while (display.FindTopLevel("Tarvelo"))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            KeepMatchToResume(resumeHome.Path() / "tarvelo");
        }
        for (int k = 1; k < kinds; ++k)
            save(static_cast<Kind>(k), start(static_cast<Kind>(k)));
        for (int run = 0; run < runs; ++run)
            for (int k = 0; k < kinds; ++k) {
                const Kind kind = static_cast<Kind>((run + k) % kinds);
                const TStart one = start(kind);
                result.Ms[kind].push_back(one.Ms);
                result.Cpu[kind].push_back(one.CpuMs);
                result.Hwm[kind].push_back(one.HwmKiB);
            }

        // Memory: whole matches, each in a data folder of its own with an
        // empty history, the same-content window with its box and the bare
        // window, all on the screen at once.
        std::vector<std::unique_ptr<TTempDir>> folders;
        std::vector<TChild> matches, references, minimals;
        for (int run = 0; run < MemoryRuns; ++run) {
            folders.push_back(std::make_unique<TTempDir>("match"));
            // The pictures; not the history, the match database, nor the
            // instance's lock and the socket a stopped game leaves.
            for (const fs::directory_entry& entry : fs::directory_iterator(gameData)) {
                const std::string name = entry.path().filename().string();
                if (name != "Historiazapasov.txt" && !name.starts_with(MatchStoreFileName) &&
                    !name.starts_with(".tarvelo."))
                    fs::copy_file(fs::canonical(entry.path()), folders.back()->Path() / name);
            }
            std::ofstream(folders.back()->Path() / "Historiazapasov.txt").close();
            matches.push_back(Spawn({TARVELO_MATCH}, folders.back()->Path(), env, true));
            minimals.push_back(Spawn(minimalCommand(), fs::current_path(), env));
        }
        std::string failure;
        for (const TChild& match : matches) {
            const std::string line = ReadLine(match.Output, 120'000);
            int moves = 0;
            if (std::sscanf(line.c_str(), "tarvelo-match-over moves=%d", &moves) != 1)
                failure = "a match did not end with the winner's box";
            result.MatchHwm.push_back(PeakResidentKiB(match.Pid));
            result.MatchMoves.push_back(moves);
        }
        // The same-content windows keep a match of as many moves, each in a
        // folder of its own.
        const std::string keptMoves =
            std::to_string(static_cast<int>(Spread(result.MatchMoves).Median + 0.5));
        for (int run = 0; run < MemoryRuns; ++run) {
            folders.push_back(std::make_unique<TTempDir>("reference"));
            references.push_back(Spawn({TARVELO_REFERENCE, backgroundFile,
                                        folders.back()->Path().string(), "--box", keptMoves},
                                       fs::current_path(), env, true));
        }
        for (const TChild& reference : references) {
            if (!ReadLine(reference.Output, 30'000).starts_with("tarvelo-reference-box-shown"))
                failure = "the same-content window did not show its box";
            result.ReferenceHwm.push_back(PeakResidentKiB(reference.Pid));
        }
        // The bare windows have long shown their first frame by now.
        for (const TChild& minimal : minimals)
            result.MinimalHwm.push_back(PeakResidentKiB(minimal.Pid));
        for (const std::vector<TChild>* children : {&matches, &references, &minimals})
            for (const TChild& child : *children)
                Stop(child);
        if (!failure.empty())
            throw std::runtime_error(failure + " at scale " + std::to_string(scale));
        return result;
    };

    std::vector<TScaleResult> results;
    for (const int scale : scales)
        results.push_back(measure(scale));
    const std::string loadAfterStarts = LoadAverage();

    // Idle: the installed game and the bare window, both up and left alone
    // after a second to settle.
    const TEnvironment env(server.Display(), dataHome.Path());
    const QSize idleSize = results.front().GameSize / results.front().Scale;
    TChild idleGame = Spawn({binary}, gameData, env);
    TChild idleMinimal = Spawn(
        {TARVELO_MINIMAL, std::to_string(idleSize.width()), std::to_string(idleSize.height())},
        fs::current_path(), env);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::int64_t idleFrom = Now();
    const TCpu gameBefore = ReadCpu(idleGame.Pid);
    const TCpu minimalBefore = ReadCpu(idleMinimal.Pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(IdleSeconds));
    const TCpu gameAfter = ReadCpu(idleGame.Pid);
    const TCpu minimalAfter = ReadCpu(idleMinimal.Pid);
    const double idleSeconds = static_cast<double>(Now() - idleFrom) / 1e9;
    const bool idleAlive = kill(idleGame.Pid, 0) == 0;
    Stop(idleGame);
    Stop(idleMinimal);
    if (!idleAlive)
        throw std::runtime_error("the game ended before the idle measurement did");
    const double gameIdlePercent = 100 * (gameAfter.Ns - gameBefore.Ns) / 1e9 / idleSeconds;
    const double minimalIdlePercent =
        100 * (minimalAfter.Ns - minimalBefore.Ns) / 1e9 / idleSeconds;
    const double gameWakeups = (gameAfter.Switches - gameBefore.Switches) / idleSeconds;
    const double minimalWakeups = (minimalAfter.Switches - minimalBefore.Switches) / idleSeconds;
    const bool idlePass = gameIdlePercent < IdleBudgetPercent;
    const bool wakeupPass = gameWakeups < IdleWakeupBudget;

    std::printf("Tarvelo start-up and memory on a real X server (Xvfb %s, xcb)\n",
                server.Display().c_str());
    std::printf("load average %s before, %s after the starts and matches, %s at the end\n",
                loadBefore.c_str(), loadAfterStarts.c_str(), LoadAverage().c_str());
    bool pass = idlePass && wakeupPass;
    for (TScaleResult& result : results) {
        const auto& ms = result.Ms;
        const auto& cpu = result.Cpu;
        const double startRatio = Median(ms[Launcher]) / Median(ms[Reference]);
        const double cpuRatio = Median(cpu[Launcher]) / Median(cpu[Reference]);
        const TSpread matchMiB = Spread(result.MatchHwm);
        const TSpread referenceMiB = Spread(result.ReferenceHwm);
        const TSpread minimalMiB = Spread(result.MinimalHwm);
        const double memoryRatio = matchMiB.Median / referenceMiB.Median;
        const double resumeRatio = Median(ms[Resumed]) / Median(ms[Reference]);
        const bool startPass = startRatio <= Budgets.Start;
        const bool resumePass = resumeRatio <= Budgets.Start;
        const bool cpuPass = cpuRatio <= Budgets.Cpu;
        const bool memoryPass = memoryRatio <= Budgets.Memory;
        result.Pass = startPass && resumePass && cpuPass && memoryPass;
        pass = pass && result.Pass;

        std::printf("\nScale %d (QT_SCALE_FACTOR=%d): window %dx%d device pixels\n", result.Scale,
                    result.Scale, result.GameSize.width(), result.GameSize.height());
        std::printf("Start-up, %d starts of each, alternating; median (min .. max)", runs);
        if (result.Retried > 0)
            std::printf("; %d made again, their final frame incomplete", result.Retried);
        std::printf("\n");
        std::printf("  exec to the final frame on the screen (first seen, whole window), ms;\n"
                    "  CPU of all threads to %d ms after it (wait4), ms; VmHWM then\n",
                    StillMs);
        for (int k = 0; k < kinds; ++k) {
            const TSpread wall = Spread(ms[k]);
            const TSpread work = Spread(cpu[k]);
            std::printf("  %-20s %6.1f (%.1f .. %.1f)   CPU %5.1f (%.1f .. %.1f)   %.1f MiB\n",
                        KindNames[k], wall.Median, wall.Min, wall.Max, work.Median, work.Min,
                        work.Max, Median(result.Hwm[k]) / 1024);
        }
        std::printf("  %-36s %5.2fx   budget <= %.2fx  %s\n", "launcher / same-content, start-up",
                    startRatio, Budgets.Start, startPass ? "PASS" : "FAIL");
        std::printf("  %-36s %5.2fx   budget <= %.2fx  %s\n", "launcher / same-content, CPU",
                    cpuRatio, Budgets.Cpu, cpuPass ? "PASS" : "FAIL");
        std::printf("  %-36s %5.2fx   budget <= %.2fx  %s\n", "resuming / same-content, start-up",
                    resumeRatio, Budgets.Start, resumePass ? "PASS" : "FAIL");
        std::printf("  %-36s %5.2fx\n", "resuming / same-content, CPU",
                    Median(cpu[Resumed]) / Median(cpu[Reference]));
        std::printf("  %-36s %5.2fx   CPU %.2fx\n", "resuming / launcher",
                    Median(ms[Resumed]) / Median(ms[Launcher]),
                    Median(cpu[Resumed]) / Median(cpu[Launcher]));
        std::printf("  %-36s %5.2fx   CPU %.2fx\n", "binary / same-content",
                    Median(ms[Binary]) / Median(ms[Reference]),
                    Median(cpu[Binary]) / Median(cpu[Reference]));
        std::printf("  %-36s %5.2fx   CPU %.2fx\n", "launcher / bare window",
                    Median(ms[Launcher]) / Median(ms[Minimal]),
                    Median(cpu[Launcher]) / Median(cpu[Minimal]));
        std::printf("  %-36s %5.2fx   CPU %.2fx\n", "same-content / bare window",
                    Median(ms[Reference]) / Median(ms[Minimal]),
                    Median(cpu[Reference]) / Median(cpu[Minimal]));
        if (!compared.empty())
            std::printf("  %-36s %5.2fx   CPU %.2fx\n", "compared / same-content",
                        Median(ms[Compared]) / Median(ms[Reference]),
                        Median(cpu[Compared]) / Median(cpu[Reference]));
        std::printf("Peak resident memory (VmHWM), MiB, %d of each at once\n", MemoryRuns);
        std::printf("  %-44s %.1f (%.1f .. %.1f), %.0f moves\n",
                    "a whole match, the winner's box on screen", matchMiB.Median / 1024,
                    matchMiB.Min / 1024, matchMiB.Max / 1024, Spread(result.MatchMoves).Median);
        std::printf("  %-44s %.1f (%.1f .. %.1f)\n", "same-content window with its box",
                    referenceMiB.Median / 1024, referenceMiB.Min / 1024, referenceMiB.Max / 1024);
        std::printf("  %-44s %.1f (%.1f .. %.1f)\n", "bare window after its first frame",
                    minimalMiB.Median / 1024, minimalMiB.Min / 1024, minimalMiB.Max / 1024);
        std::printf("  %-44s %.2fx   budget <= %.2fx  %s\n", "match / same-content", memoryRatio,
                    Budgets.Memory, memoryPass ? "PASS" : "FAIL");
        std::printf("  %-44s %.2fx\n", "match / bare window", matchMiB.Median / minimalMiB.Median);
    }
    std::printf("\nIdle over %.0f s after 1 s, the installed binary and the bare window, scale "
                "%d\n",
                IdleSeconds, results.front().Scale);
    std::printf("  %-44s %.3f and %.3f   budget < %.1f  %s\n", "CPU, % of one core",
                gameIdlePercent, minimalIdlePercent, IdleBudgetPercent, idlePass ? "PASS" : "FAIL");
    std::printf("  %-44s %.1f and %.1f   budget < %.1f  %s\n", "wake-ups per second", gameWakeups,
                minimalWakeups, IdleWakeupBudget, wakeupPass ? "PASS" : "FAIL");
    std::printf("\nBudgets: %s\n", pass ? "all kept" : "BROKEN");
    std::fflush(stdout);
    if (checkBudgets && !pass)
        std::exit(1);
}
// A list of scales from 1 to 3, "1,2,3"; false for anything else.
bool Scales(const char* text, std::vector<int>& scales) {
    std::vector<int> read;
    for (const char* at = text; *at; ++at) {
        if (*at < '1' || *at > '3' || (at[1] != ',' && at[1] != '\0'))
            return false;
        read.push_back(*at - '0');
        if (at[1] == ',')
            ++at;
    }
    if (read.empty())
        return false;
    scales = read;
    return true;
}
} // namespace

int main(int argc, char** argv) {
    // Enough starts that the medians of the CPU time, which varies by a
    // fifth from start to start on a shared machine, hold to a few percent.
    int runs = 51;
    bool checkBudgets = false;
    std::vector<int> scales = {1, 2, 3};
    std::string compared;
    std::string framesDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(11, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--check-budgets") == 0)
            checkBudgets = true;
        else if (std::strcmp(argv[i], "--scales") == 0 && i + 1 < argc &&
                 Scales(argv[i + 1], scales))
            ++i;
        else if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc)
            compared = fs::absolute(argv[++i]).string();
        else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            framesDir = fs::absolute(argv[++i]).string();
        else {
            std::fprintf(
                stderr,
                "usage: %s [--runs N] [--scales 1,2,3] [--check-budgets] [--compare BINARY] "
                "[--frames DIR]\n",
                argv[0]);
            return 2;
        }
    }
    // The palette of the minimal window, read here without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication application(qtArgc, qtArgv);
    try {
        Run(runs, scales, checkBudgets, compared, framesDir);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvelo_budgets: %s\n", error.what());
        return 2;
    }
    return 0;
}
