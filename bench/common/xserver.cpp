/*
 * Starts Xvfb as a child process and learns its display number through a pipe. The constructor
 * returns only after a number has been read, so the display name is ready from then on. The
 * process id kept from the fork is what the CPU reading and the destructor work on.
 */
#include "xserver.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

TXServer::TXServer(int width, int height) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus)
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    int ends[2];
    if (pipe(ends) != 0)
        throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The write end has no close-on-exec flag, so the server inherits it under this same number.
    const std::string fd = std::to_string(ends[1]);
    // A display number given (":76") is taken instead of one picked: on a
    // machine whose users each keep to a display of their own.
    const char* given = std::getenv("TARVELO_BENCH_DISPLAY");
    const std::string display = given ? given : "";
    Server = fork();
    if (Server < 0)
        throw std::runtime_error("fork: " + std::string(std::strerror(errno)));
    if (Server == 0) {
        close(ends[0]);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        // Its own process group, so that a signal to the benchmark's group
        // from a terminal does not stop it before the benchmark is done.
        setpgid(0, 0);
        if (!display.empty())
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
                   screen.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        else
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached only when the exec failed; the exit closes the child's write end, which the
        // parent reads as end of file.
        _exit(127);
    }
    // With this copy left open, a server that died would show only as a timeout, not as end of
    // file.
    close(ends[1]);
    std::string number;
    for (;;) {
        pollfd wait{ends[0], POLLIN, 0};
        const int ready = poll(&wait, 1, 10'000);
        if (ready < 0 && errno == EINTR)
            continue;
        char c = 0;
        if (ready <= 0 || read(ends[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(ends[0]);
    if (number.empty()) {
        // The destructor does not run when the constructor throws, so the child is ended and
        // reaped here.
        kill(Server, SIGKILL);
        waitpid(Server, nullptr, 0);
        throw std::runtime_error("Xvfb did not start (is the xvfb package installed?)");
    }
    Name = ":" + number;
}

TXServer::~TXServer() {
    if (Server <= 0)
        return;
    kill(Server, SIGTERM);
    int status = 0;
    while (waitpid(Server, &status, 0) < 0 && errno == EINTR) {
    }
}

double TXServer::CpuMs() const {
    std::ifstream file("/proc/" + std::to_string(Server) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    // The process name may itself hold spaces or brackets, so fields are counted from the last
    // one.
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;)
        values.push_back(value);
    if (values.size() < 13)
        return 0;
    // Counting starts at the state, the third field, so 11 and 12 are user and system ticks: 30 +
    // 20 ticks at 100 a second give 500 ms.
    return (std::stod(values[11]) + std::stod(values[12])) * 1000.0 /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}
