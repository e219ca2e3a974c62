// Measures the game's start-up, memory and idle budgets side by side with a
// bare Qt program, in one run, on the offscreen platform:
//   - start-up: wall time from the exec of the program to its main window's
//     first painted frame, reported by the probe built into the measured
//     variants of both programs; the runs alternate between the programs and
//     the medians are compared;
//   - peak resident memory (VmHWM) at that frame, medians compared;
//   - idle: the real programs, started in the same way, then left alone; the
//     CPU time they use over a stretch of seconds, as a share of one core,
//     and how often they wake up.
// Every program runs in a fresh working directory holding the game's
// pictures and an empty match history.
//
//   tarvelo_budgets [--runs N] [--idle-seconds S] [--settle-seconds S]
//                   [--no-idle] [--check-budgets]
//
// With --check-budgets the exit status is 1 when a budget is broken; it is 2
// when a measurement could not be made.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {
constexpr double StartupBudget = 1.2;
constexpr double MemoryBudget = 1.2;
constexpr double IdleBudgetPercent = 1.0;
// A program waiting for input sleeps until it comes; a timer left running with
// nothing to do wakes it. Its CPU share is far below the budget above (a
// 400 ms timer costs about 0.03 % of a core), so the wake-ups are counted too.
constexpr double IdleWakeupBudget = 0.5;
constexpr int ReportTimeoutMs = 30'000;

const char* const Pictures[] = {"pozadie.png",      "hracnarade.png", "hraccakajuci.png",
                                "sipkacerveny.png", "sipkamodry.png", "kamene.bmp",
                                "zapasy.png"};
const char* const HistoryFile = "Historiazapasov.txt";

struct Options {
    int Runs = 15;
    double IdleSeconds = 10;
    double SettleSeconds = 1;
    bool Idle = true;
    bool CheckBudgets = false;
};

std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A fresh working directory with the pictures and an empty history; removed
// with its contents at the end.
class Workspace {
public:
    explicit Workspace(const std::string& name) {
        std::string pattern =
            (fs::temp_directory_path() / ("tarvelo-" + name + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary directory: " +
                                     std::string(std::strerror(errno)));
        Dir = pattern;
        for (const char* picture : Pictures)
            fs::copy_file(fs::path(TARVELO_ASSETS_DIR) / picture, Dir / picture);
        std::ofstream(Dir / HistoryFile).close();
    }
    ~Workspace() {
        std::error_code ignored;
        fs::remove_all(Dir, ignored);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const fs::path& Path() const { return Dir; }

private:
    fs::path Dir;
};

// The environment of the children: this one, on the offscreen platform.
class ChildEnvironment {
public:
    ChildEnvironment() {
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "QT_QPA_PLATFORM=", 16) != 0)
                Strings.emplace_back(*entry);
        Strings.emplace_back("QT_QPA_PLATFORM=offscreen");
        for (std::string& text : Strings)
            Pointers.push_back(text.data());
        Pointers.push_back(nullptr);
    }
    char* const* Get() const { return Pointers.data(); }

private:
    std::vector<std::string> Strings;
    std::vector<char*> Pointers;
};

struct Child {
    pid_t Pid = -1;
    int Output = -1; // read end of the child's stdout, or -1
    std::int64_t StartedAt = 0;
};

// Starts a program in a working directory; its stderr is appended to a log
// there, its stdout is a pipe when captured and /dev/null otherwise.
Child Spawn(const std::string& program, const Workspace& workspace, const ChildEnvironment& env,
            bool captureOutput) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workspace.Path().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const std::string log = (workspace.Path() / "stderr.log").string();
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    int pipeEnds[2] = {-1, -1};
    if (captureOutput) {
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    Child child;
    child.StartedAt = Now();
    const int error =
        posix_spawn(&child.Pid, program.c_str(), &actions, nullptr, argv.data(), env.Get());
    posix_spawn_file_actions_destroy(&actions);
    if (captureOutput) {
        close(pipeEnds[1]);
        child.Output = pipeEnds[0];
    }
    if (error != 0) {
        if (child.Output >= 0)
            close(child.Output);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(error));
    }
    return child;
}

std::string StderrLog(const Workspace& workspace) {
    std::ifstream log(workspace.Path() / "stderr.log");
    std::ostringstream text;
    text << log.rdbuf();
    return text.str();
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
        char buffer[512];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return {};
        line.append(buffer, static_cast<std::size_t>(got));
    }
    return line;
}

struct StartupSample {
    // Milliseconds from the exec.
    double Loaded = 0;
    double Platform = 0;
    double Shown = 0;
    double Painted = 0;
    double Frame = 0;
    // Peak resident memory at the frame and as the kernel reported it at exit.
    double HwmKiB = 0;
    double MaxRssKiB = 0;
    // CPU time (user and system) the program used up to the frame: less
    // disturbed than the wall time by other load on the machine.
    double CpuMs = 0;
};

StartupSample MeasureStartup(const std::string& program, const ChildEnvironment& env) {
    const Workspace workspace("startup");
    Child child = Spawn(program, workspace, env, true);
    const std::string line = ReadLine(child.Output, ReportTimeoutMs);
    close(child.Output);
    long long loaded = 0, platform = 0, shown = 0, painted = 0, frame = 0;
    long hwm = 0;
    const bool parsed =
        std::sscanf(line.c_str(),
                    "tarvelo-probe loaded=%lld platform=%lld shown=%lld painted=%lld "
                    "frame=%lld hwm-kib=%ld",
                    &loaded, &platform, &shown, &painted, &frame, &hwm) == 6;
    if (!parsed)
        kill(child.Pid, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(child.Pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!parsed || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(program + " gave no first-frame report" +
                                 (line.empty() ? std::string() : ": " + line) + "\n" +
                                 StderrLog(workspace));
    const auto since = [&](long long at) {
        return static_cast<double>(at - child.StartedAt) / 1e6;
    };
    const auto milliseconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
    };
    return {since(loaded),
            since(platform),
            since(shown),
            since(painted),
            since(frame),
            static_cast<double>(hwm),
            static_cast<double>(usage.ru_maxrss),
            milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

struct CpuReading {
    double CpuSeconds = 0; // utime + stime of all threads, clock ticks
    double PreciseNs = 0;  // run time of the living threads (schedstat)
    double Switches = 0;   // context switches of the living threads
};

std::optional<CpuReading> ReadCpu(pid_t pid) {
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::ifstream statFile(proc / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos || nameEnd + 2 > stat.size())
        return std::nullopt;
    // After the command name: field 3 (state) onwards; utime and stime are
    // fields 14 and 15.
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back(value);
    if (values.size() < 13 || values[0] == "Z")
        return std::nullopt;
    CpuReading reading;
    reading.CpuSeconds =
        (std::stod(values[11]) + std::stod(values[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(proc / "task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        double ns = 0;
        if (schedstat >> ns)
            reading.PreciseNs += ns;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:") ||
                line.starts_with("nonvoluntary_ctxt_switches:"))
                reading.Switches += std::stod(line.substr(line.find(':') + 1));
    }
    return reading;
}

struct IdleSample {
    double Percent = 0;          // of one core, from utime + stime
    double PrecisePercent = 0;   // of one core, from the threads' run time
    double WakeupsPerSecond = 0; // context switches of its threads
};

// Starts the real programs together, lets them settle, and samples the CPU
// time each uses over the idle stretch.
std::vector<IdleSample> MeasureIdle(const std::vector<std::string>& programs,
                                    const ChildEnvironment& env, const Options& options) {
    std::vector<std::unique_ptr<Workspace>> workspaces;
    std::vector<Child> children;
    for (const std::string& program : programs) {
        workspaces.push_back(std::make_unique<Workspace>("idle"));
        children.push_back(Spawn(program, *workspaces.back(), env, false));
    }
    const auto stopAll = [&] {
        for (const Child& child : children) {
            kill(child.Pid, SIGTERM);
            int status = 0;
            while (waitpid(child.Pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    };
    const auto readAll = [&] {
        std::vector<CpuReading> readings;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const std::optional<CpuReading> reading = ReadCpu(children[i].Pid);
            if (!reading) {
                const std::string log = StderrLog(*workspaces[i]);
                stopAll();
                throw std::runtime_error(programs[i] + " ended before the idle measurement did\n" +
                                         log);
            }
            readings.push_back(*reading);
        }
        return readings;
    };
    std::this_thread::sleep_for(std::chrono::duration<double>(options.SettleSeconds));
    const std::int64_t from = Now();
    const std::vector<CpuReading> before = readAll();
    std::this_thread::sleep_for(std::chrono::duration<double>(options.IdleSeconds));
    const std::vector<CpuReading> after = readAll();
    const double seconds = static_cast<double>(Now() - from) / 1e9;
    stopAll();
    // A program held up by an error box is idle too, but not waiting for a
    // move: the game reports every error on stderr as well.
    for (std::size_t i = 0; i < children.size(); ++i) {
        const std::string log = StderrLog(*workspaces[i]);
        if (log.starts_with("tarvelo: ") || log.find("\ntarvelo: ") != std::string::npos)
            throw std::runtime_error(programs[i] + " reported an error while idle\n" + log);
    }
    std::vector<IdleSample> samples;
    for (std::size_t i = 0; i < children.size(); ++i)
        samples.push_back({100 * (after[i].CpuSeconds - before[i].CpuSeconds) / seconds,
                           100 * (after[i].PreciseNs - before[i].PreciseNs) / 1e9 / seconds,
                           (after[i].Switches - before[i].Switches) / seconds});
    return samples;
}

const char* Verdict(bool pass) {
    return pass ? "PASS" : "FAIL";
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> double {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " needs a value");
            return std::stod(argv[++i]);
        };
        if (arg == "--runs")
            options.Runs = static_cast<int>(value());
        else if (arg == "--idle-seconds")
            options.IdleSeconds = value();
        else if (arg == "--settle-seconds")
            options.SettleSeconds = value();
        else if (arg == "--no-idle")
            options.Idle = false;
        else if (arg == "--check-budgets")
            options.CheckBudgets = true;
        else if (arg == "--help" || arg == "-h") {
            std::printf("usage: %s [--runs N] [--idle-seconds S] [--settle-seconds S] "
                        "[--no-idle] [--check-budgets]\n",
                        argv[0]);
            std::exit(0);
        } else
            throw std::invalid_argument("unknown option " + arg);
    }
    if (options.Runs < 1 || options.IdleSeconds <= 0 || options.SettleSeconds < 0)
        throw std::invalid_argument("--runs must be at least 1 and the seconds positive");
    return options;
}

int Run(const Options& options) {
    const ChildEnvironment env;
    const std::string bareProbe = TARVELO_BARE_PROBE;
    const std::string gameProbe = TARVELO_GAME_PROBE;

    // One discarded start of each: the font cache and the libraries are then
    // as warm for the first measured run as for the last.
    MeasureStartup(bareProbe, env);
    MeasureStartup(gameProbe, env);
    std::vector<StartupSample> bare;
    std::vector<StartupSample> game;
    for (int run = 0; run < options.Runs; ++run) {
        if (run % 2 == 0) {
            bare.push_back(MeasureStartup(bareProbe, env));
            game.push_back(MeasureStartup(gameProbe, env));
        } else {
            game.push_back(MeasureStartup(gameProbe, env));
            bare.push_back(MeasureStartup(bareProbe, env));
        }
    }
    const auto median = [](const std::vector<StartupSample>& samples,
                           double StartupSample::*field) {
        std::vector<double> values;
        for (const StartupSample& sample : samples)
            values.push_back(sample.*field);
        return Median(values);
    };
    const auto extreme = [](const std::vector<StartupSample>& samples, bool lowest) {
        double result = samples.front().Frame;
        for (const StartupSample& sample : samples)
            result = lowest ? std::min(result, sample.Frame) : std::max(result, sample.Frame);
        return result;
    };

    bool pass = true;
    std::printf("Tarvelo budgets against a bare Qt program, offscreen platform\n");
    std::printf("(%d start-ups of each, alternating; medians)\n\n", options.Runs);
    std::printf("%-36s %10s %10s %10s %9s\n", "", "bare", "game", "game/bare", "budget");
    std::printf("Start-up, ms from exec\n");
    const struct {
        const char* Label;
        double StartupSample::*Field;
    } phases[] = {{"  libraries loaded", &StartupSample::Loaded},
                  {"  platform plugin loaded", &StartupSample::Platform},
                  {"  main window shown", &StartupSample::Shown},
                  {"  first paint event", &StartupSample::Painted}};
    for (const auto& phase : phases) {
        const double b = median(bare, phase.Field);
        const double g = median(game, phase.Field);
        std::printf("%-36s %10.1f %10.1f %10.3f\n", phase.Label, b, g, g / b);
    }
    const double bareFrame = median(bare, &StartupSample::Frame);
    const double gameFrame = median(game, &StartupSample::Frame);
    const double startupRatio = gameFrame / bareFrame;
    const bool startupPass = startupRatio <= StartupBudget;
    pass = pass && startupPass;
    std::printf("%-36s %10.1f %10.1f %10.3f %9s  %s\n", "  first painted frame", bareFrame,
                gameFrame, startupRatio, "<= 1.20", Verdict(startupPass));
    std::printf("%-36s %4.1f..%-4.1f %4.1f..%-4.1f\n", "  first painted frame, min..max",
                extreme(bare, true), extreme(bare, false), extreme(game, true),
                extreme(game, false));
    const double bareCpu = median(bare, &StartupSample::CpuMs);
    const double gameCpu = median(game, &StartupSample::CpuMs);
    std::printf("%-36s %10.1f %10.1f %10.3f\n", "  CPU time to first frame", bareCpu, gameCpu,
                gameCpu / bareCpu);

    std::printf("Peak resident memory, MiB\n");
    const double bareHwm = median(bare, &StartupSample::HwmKiB) / 1024;
    const double gameHwm = median(game, &StartupSample::HwmKiB) / 1024;
    const double memoryRatio = gameHwm / bareHwm;
    const bool memoryPass = memoryRatio <= MemoryBudget;
    pass = pass && memoryPass;
    std::printf("%-36s %10.1f %10.1f %10.3f %9s  %s\n", "  VmHWM at first frame", bareHwm, gameHwm,
                memoryRatio, "<= 1.20", Verdict(memoryPass));
    const double bareMaxRss = median(bare, &StartupSample::MaxRssKiB) / 1024;
    const double gameMaxRss = median(game, &StartupSample::MaxRssKiB) / 1024;
    std::printf("%-36s %10.1f %10.1f %10.3f\n", "  ru_maxrss at exit", bareMaxRss, gameMaxRss,
                gameMaxRss / bareMaxRss);

    if (options.Idle) {
        const std::vector<IdleSample> idle =
            MeasureIdle({TARVELO_BARE_PROGRAM, TARVELO_GAME_PROGRAM}, env, options);
        const bool idlePass = idle[1].Percent < IdleBudgetPercent;
        pass = pass && idlePass;
        char title[96];
        std::snprintf(title, sizeof title, "Idle over %.0f s after %.1f s, %% of one core",
                      options.IdleSeconds, options.SettleSeconds);
        std::printf("%s\n", title);
        std::printf("%-36s %10.3f %10.3f %10s %9s  %s\n", "  CPU (utime + stime)", idle[0].Percent,
                    idle[1].Percent, "", "< 1.00", Verdict(idlePass));
        std::printf("%-36s %10.3f %10.3f\n", "  CPU (threads' run time)", idle[0].PrecisePercent,
                    idle[1].PrecisePercent);
        const bool wakeupPass = idle[1].WakeupsPerSecond < IdleWakeupBudget;
        pass = pass && wakeupPass;
        std::printf("%-36s %10.1f %10.1f %10s %9s  %s\n", "  wake-ups per second",
                    idle[0].WakeupsPerSecond, idle[1].WakeupsPerSecond, "", "< 0.5",
                    Verdict(wakeupPass));
    }
    std::printf("\n%s\n", pass ? "All budgets met." : "A budget is broken.");
    return options.CheckBudgets && !pass ? 1 : 0;
}
} // namespace

int main(int argc, char** argv) {
    try {
        return Run(ParseOptions(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tarvelo_budgets: %s\n", error.what());
        return 2;
    }
}
