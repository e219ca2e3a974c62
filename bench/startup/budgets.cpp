// Start-up and memory of the game as a player gets them, against a minimal
// Qt window of the same size (tarvelo_minimal, a bare QWidget), on an X
// server of this program's own (Xvfb, Qt's xcb platform):
//   - start-up: from the exec of the installed launcher (cmake --install
//     into a temporary prefix), and of the installed binary alone, to the
//     first complete frame on the screen, which this program sees by reading
//     the screen's pixels; the three kinds of start alternate, medians are
//     compared;
//   - peak memory (VmHWM) over a whole match, the winner's box on screen,
//     played by the game with a match driver linked in (tarvelo_match),
//     against the minimal window after its first frame;
//   - idle: the CPU time the installed game uses over ten seconds left
//     alone, as a share of one core, and how often it wakes up.
//
//   tarvelo_budgets [--runs N] [--check-budgets] [--compare BINARY]
//
// --compare adds another build of the game binary to the start-up rotation,
// started like the installed one, so two builds are compared in one run.
//
// With --check-budgets the exit status is 1 when a budget is broken; it is 2
// when a measurement could not be made.
#include "common/xserver.h"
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
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr double LauncherBudget = 1.3;
constexpr double BinaryBudget = 1.2;
constexpr double MemoryBudget = 1.25;
constexpr double IdleBudgetPercent = 1.0;
// A program waiting for input sleeps until it comes; a timer left running with
// nothing to do wakes it. Its CPU share is far below the budget above (a
// 400 ms timer costs about 0.03 % of a core), so the wake-ups are counted too.
constexpr double IdleWakeupBudget = 0.5;
constexpr double IdleSeconds = 10;
constexpr int ClientWidth = 640;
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
// data folder given, and no platform forced, as in a player's session.
class TEnvironment {
public:
    TEnvironment(const std::string& display, const fs::path& dataHome) {
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (!text.starts_with("QT_QPA_PLATFORM=") && !text.starts_with("DISPLAY=") &&
                !text.starts_with("XDG_DATA_HOME="))
                Strings.push_back(text);
        }
        Strings.push_back("DISPLAY=" + display);
        Strings.push_back("XDG_DATA_HOME=" + dataHome.string());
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

// A pixel of the screen that the first frame paints, in the window's own
// coordinates, with the colour it must show.
struct TProbe {
    QPoint At;
    QRgb Colour;
};

struct TFrame {
    double Ms = 0;
    QRect Geometry;
    double HwmKiB = 0;
};

// Waits until the top-level window with the title is on the screen and every
// probe shows its colour; the time is from the child's exec.
TFrame WaitForFrame(XDisplay& display, const TChild& child, const QString& title,
                    const std::function<std::vector<TProbe>(QSize)>& probes) {
    const std::int64_t deadline = child.StartedAt + 30'000'000'000;
    XDisplay::Window window = 0;
    std::vector<TProbe> expected;
    QRect geometry;
    while (Now() < deadline) {
        if (!window) {
            window = display.FindTopLevel(title);
            if (window) {
                geometry = display.Geometry(window);
                expected = probes(geometry.size());
            }
        }
        if (window) {
            bool all = true;
            for (const TProbe& probe : expected) {
                const QImage pixel =
                    display.Grab(QRect(geometry.topLeft() + probe.At, QSize(1, 1)));
                if ((pixel.pixel(0, 0) & 0xffffff) != (probe.Colour & 0xffffff)) {
                    all = false;
                    break;
                }
            }
            if (all) {
                const std::int64_t at = Now();
                return {static_cast<double>(at - child.StartedAt) / 1e6, geometry,
                        PeakResidentKiB(child.Pid)};
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    throw std::runtime_error("no complete frame of \"" + title.toStdString() + "\" within 30 s");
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

void Run(int runs, bool checkBudgets, const std::string& compared) {
    const std::string loadBefore = LoadAverage();
    TXServer server(1600, 1200);
    qputenv("DISPLAY", QByteArray::fromStdString(server.Display()));
    XDisplay display;

    // The minimal window shows the default palette's window colour.
    const QRgb minimalColour = QApplication::palette().color(QPalette::Window).rgb();

    const TTempDir prefix("prefix");
    const TTempDir dataHome("data");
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
    const TEnvironment env(server.Display(), dataHome.Path());

    const QImage background =
        QImage(QString(TARVELO_ASSETS_DIR) + "/pozadie.png").convertToFormat(QImage::Format_RGB32);
    if (background.isNull())
        throw std::runtime_error("cannot read pozadie.png");
    // The game's frame: the menu bar's far end and the background where no
    // control lies over it, down to the last row of the window.
    const auto gameProbes = [&](QSize size) {
        const int top = size.height() - ClientHeight;
        std::vector<TProbe> probes = {{QPoint(size.width() - 3, top / 2), qRgb(0x10, 0x17, 0x2a)}};
        for (const QPoint at :
             {QPoint(2, 2), QPoint(2, 476), QPoint(320, 476), QPoint(637, 476), QPoint(637, 200)})
            probes.push_back({at + QPoint(0, top), background.pixel(at)});
        return probes;
    };
    QSize gameSize;
    const auto minimalProbes = [&](QSize size) {
        std::vector<TProbe> probes;
        for (const QPoint at : {QPoint(2, 2), QPoint(size.width() - 3, size.height() - 3),
                                QPoint(size.width() / 2, size.height() / 2)})
            probes.push_back({at, minimalColour});
        return probes;
    };

    enum Kind { Launcher, Binary, Minimal, Compared };
    const char* const names[] = {"installed launcher", "installed binary", "minimal window",
                                 "compared binary"};
    const int kinds = compared.empty() ? 3 : 4;
    const auto start = [&](Kind kind) {
        TChild child;
        if (kind == Launcher)
            child = Spawn({launcher}, fs::current_path(), env);
        else if (kind == Binary)
            child = Spawn({binary}, gameData, env);
        else if (kind == Compared)
            child = Spawn({compared}, gameData, env);
        else
            child = Spawn({TARVELO_MINIMAL, std::to_string(gameSize.width()),
                           std::to_string(gameSize.height())},
                          fs::current_path(), env);
        TFrame frame;
        try {
            frame = kind == Minimal ? WaitForFrame(display, child, "tarvelo-minimal", minimalProbes)
                                    : WaitForFrame(display, child, "Tarvelo", gameProbes);
        } catch (...) {
            Stop(child);
            throw;
        }
        Stop(child);
        // The next start finds no window of this one on the screen.
        while (display.FindTopLevel(kind == Minimal ? "tarvelo-minimal" : "Tarvelo"))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return frame;
    };

    // The first start makes the data folder and finds the window's size;
    // one more of each warms the caches for all that follow.
    gameSize = start(Launcher).Geometry.size();
    start(Binary);
    start(Minimal);
    if (!compared.empty())
        start(Compared);
    std::vector<double> ms[4];
    std::vector<double> hwm[4];
    for (int run = 0; run < runs; ++run)
        for (int k = 0; k < kinds; ++k) {
            const Kind kind = static_cast<Kind>((run + k) % kinds);
            const TFrame frame = start(kind);
            ms[kind].push_back(frame.Ms);
            hwm[kind].push_back(frame.HwmKiB);
        }

    // Memory: whole matches, each in a data folder of its own with an empty
    // history, and minimal windows, all on the screen at once.
    std::vector<std::unique_ptr<TTempDir>> folders;
    std::vector<TChild> matches, minimals;
    for (int run = 0; run < runs; ++run) {
        folders.push_back(std::make_unique<TTempDir>("match"));
        for (const fs::directory_entry& entry : fs::directory_iterator(gameData))
            if (entry.path().filename() != "Historiazapasov.txt")
                fs::copy_file(fs::canonical(entry.path()),
                              folders.back()->Path() / entry.path().filename());
        std::ofstream(folders.back()->Path() / "Historiazapasov.txt").close();
        matches.push_back(Spawn({TARVELO_MATCH}, folders.back()->Path(), env, true));
        minimals.push_back(Spawn(
            {TARVELO_MINIMAL, std::to_string(gameSize.width()), std::to_string(gameSize.height())},
            fs::current_path(), env));
    }
    std::vector<double> matchHwm, minimalHwm;
    std::vector<double> matchMoves;
    std::string failure;
    for (const TChild& match : matches) {
        const std::string line = ReadLine(match.Output, 120'000);
        int moves = 0;
        if (std::sscanf(line.c_str(), "tarvelo-match-over moves=%d", &moves) != 1)
            failure = "a match did not end with the winner's box";
        matchHwm.push_back(PeakResidentKiB(match.Pid));
        matchMoves.push_back(moves);
    }
    // The minimal windows have long shown their first frame by now.
    for (const TChild& minimal : minimals)
        minimalHwm.push_back(PeakResidentKiB(minimal.Pid));
    for (const TChild& child : matches)
        Stop(child);
    for (const TChild& child : minimals)
        Stop(child);
    if (!failure.empty())
        throw std::runtime_error(failure);

    // Idle: the installed game and the minimal window, both up and left
    // alone after a second to settle.
    TChild idleGame = Spawn({binary}, gameData, env);
    TChild idleMinimal = Spawn(
        {TARVELO_MINIMAL, std::to_string(gameSize.width()), std::to_string(gameSize.height())},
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

    const TSpread launcherMs = Spread(ms[Launcher]);
    const TSpread binaryMs = Spread(ms[Binary]);
    const TSpread minimalMs = Spread(ms[Minimal]);
    const double launcherRatio = launcherMs.Median / minimalMs.Median;
    const double binaryRatio = binaryMs.Median / minimalMs.Median;
    const TSpread matchMiB = Spread(matchHwm);
    const TSpread minimalMiB = Spread(minimalHwm);
    const double memoryRatio = matchMiB.Median / minimalMiB.Median;
    const bool launcherPass = launcherRatio <= LauncherBudget;
    const bool binaryPass = binaryRatio <= BinaryBudget;
    const bool memoryPass = memoryRatio <= MemoryBudget;

    std::printf("Tarvelo start-up and memory on a real X server (Xvfb %s, xcb)\n",
                server.Display().c_str());
    std::printf("load average %s before, %s after; window %dx%d\n\n", loadBefore.c_str(),
                LoadAverage().c_str(), gameSize.width(), gameSize.height());
    std::printf("Start-up, exec to the first complete frame on the screen, ms\n");
    std::printf("(%d starts of each, alternating; median (min .. max), VmHWM then)\n", runs);
    for (int k = 0; k < kinds; ++k) {
        const Kind kind = static_cast<Kind>(k);
        const TSpread s = Spread(ms[kind]);
        std::printf("  %-20s %7.1f (%.1f .. %.1f)   %.1f MiB\n", names[kind], s.Median, s.Min,
                    s.Max, Spread(hwm[kind]).Median / 1024);
    }
    std::printf("  %-20s %7.2fx   budget <= %.1fx  %s\n", "launcher / minimal", launcherRatio,
                LauncherBudget, launcherPass ? "PASS" : "FAIL");
    std::printf("  %-20s %7.2fx   budget <= %.1fx  %s\n", "binary / minimal", binaryRatio,
                BinaryBudget, binaryPass ? "PASS" : "FAIL");
    if (!compared.empty())
        std::printf("  %-20s %7.2fx\n", "compared / minimal",
                    Spread(ms[Compared]).Median / minimalMs.Median);
    std::printf("\nPeak resident memory (VmHWM), MiB, %d of each\n", runs);
    std::printf("  %-44s %.1f (%.1f .. %.1f), %.0f moves\n",
                "a whole match, the winner's box on screen", matchMiB.Median / 1024,
                matchMiB.Min / 1024, matchMiB.Max / 1024, Spread(matchMoves).Median);
    std::printf("  %-44s %.1f (%.1f .. %.1f)\n", "minimal window after its first frame",
                minimalMiB.Median / 1024, minimalMiB.Min / 1024, minimalMiB.Max / 1024);
    std::printf("  %-44s %.2fx   budget <= %.2fx  %s\n", "match / minimal", memoryRatio,
                MemoryBudget, memoryPass ? "PASS" : "FAIL");
    std::printf("\nIdle over %.0f s after 1 s, the installed binary and the minimal window\n",
                IdleSeconds);
    std::printf("  %-44s %.3f and %.3f   budget < %.1f  %s\n", "CPU, % of one core",
                gameIdlePercent, minimalIdlePercent, IdleBudgetPercent, idlePass ? "PASS" : "FAIL");
    std::printf("  %-44s %.1f and %.1f   budget < %.1f  %s\n", "wake-ups per second", gameWakeups,
                minimalWakeups, IdleWakeupBudget, wakeupPass ? "PASS" : "FAIL");
    const bool pass = launcherPass && binaryPass && memoryPass && idlePass && wakeupPass;
    std::printf("\nBudgets: %s\n", pass ? "all kept" : "BROKEN");
    std::fflush(stdout);
    if (checkBudgets && !pass)
        std::exit(1);
}
} // namespace

int main(int argc, char** argv) {
    int runs = 11;
    bool checkBudgets = false;
    std::string compared;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(11, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--check-budgets") == 0)
            checkBudgets = true;
        else if (std::strcmp(argv[i], "--compare") == 0 && i + 1 < argc)
            compared = fs::absolute(argv[++i]).string();
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--check-budgets] [--compare BINARY]\n",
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
        Run(runs, checkBudgets, compared);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvelo_budgets: %s\n", error.what());
        return 2;
    }
    return 0;
}
