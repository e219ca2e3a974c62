#include "app/session.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

constexpr const char* InstanceLockName = ".tarvelo.instance";
constexpr const char* InstanceSocketName = ".tarvelo.socket";

// The socket's address, relative to the working directory, so that a long
// folder name does not matter.
sockaddr_un SocketAddress() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, InstanceSocketName, sizeof address.sun_path - 1);
    return address;
}

// The write end of the pipe that the signal handler writes to.
int SignalPipe[2] = {-1, -1};

void OnEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TSingleInstance::TSingleInstance() {
    // A lock file of the player's own, not a link; where none can be had (a
    // read-only folder), this game is taken to be the only one.
    LockFd = ::open(InstanceLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st {};
    if (LockFd >= 0 &&
        (::fstat(LockFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
        ::close(LockFd);
        LockFd = -1;
    }
    if (LockFd < 0)
        return;
    if (::flock(LockFd, LOCK_EX | LOCK_NB) != 0) {
        Another = errno == EWOULDBLOCK;
        ::close(LockFd);
        LockFd = -1;
        return;
    }
    // Holding the lock, any socket of the player's left here is a dead
    // game's.
    if (::lstat(InstanceSocketName, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid())
        ::unlink(InstanceSocketName);
    ServerFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un address = SocketAddress();
    const mode_t mask = ::umask(077);
    const bool bound =
        ServerFd >= 0 &&
        ::bind(ServerFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(ServerFd, 4) == 0;
    ::umask(mask);
    if (!bound) {
        if (ServerFd >= 0)
            ::close(ServerFd);
        ServerFd = -1;
        return;
    }
    Notifier = std::make_unique<QSocketNotifier>(ServerFd, QSocketNotifier::Read);
    connect(Notifier.get(), &QSocketNotifier::activated, this, &TSingleInstance::Accept);
}

TSingleInstance::~TSingleInstance() {
    Notifier.reset();
    if (ServerFd >= 0) {
        ::close(ServerFd);
        ::unlink(InstanceSocketName);
    }
    if (LockFd >= 0)
        ::close(LockFd);
}

namespace {
// What a later start sends: 's' to show the window, or 'o' and a path to
// open a match file too, then it closes its end.
void Send(const std::string& message) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const sockaddr_un address = SocketAddress();
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        std::size_t sent = 0;
        while (sent < message.size()) {
            const ssize_t written = ::write(fd, message.data() + sent, message.size() - sent);
            if (written <= 0)
                break;
            sent += static_cast<std::size_t>(written);
        }
    }
    ::close(fd);
}

// The longest message: 'o' and a path of PATH_MAX bytes.
constexpr std::size_t MaxMessageBytes = 1 + 4096;
// How long the message may take to come once its sender has connected; it
// sends it at once.
constexpr int MessageMilliseconds = 500;

// The message of a connection, read up to its end, the bound or the time.
std::string Receive(int fd) {
    std::string message;
    char bytes[512];
    while (message.size() < MaxMessageBytes) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, MessageMilliseconds) <= 0)
            break;
        const ssize_t got = ::read(fd, bytes, sizeof bytes);
        if (got <= 0)
            break;
        message.append(bytes, static_cast<std::size_t>(got));
    }
    return message.substr(0, MaxMessageBytes);
}
} // namespace

void TSingleInstance::AskToShow() const {
    Send("s");
}

void TSingleInstance::AskToOpen(const std::string& path) const {
    Send("o" + path);
}

void TSingleInstance::Accept() {
    for (;;) {
        const int fd = ::accept4(ServerFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const std::string message = Receive(fd);
        ::close(fd);
        if (ShowAsked)
            ShowAsked();
        if (message.size() > 1 && message[0] == 'o' && OpenAsked)
            OpenAsked(message.substr(1));
    }
}

TEndSignals::TEndSignals(std::function<void()> end) : End(std::move(end)) {
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    Notifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    connect(Notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        while (::read(SignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (End)
            End();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

TEndSignals::~TEndSignals() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    Notifier.reset();
    for (int& fd : SignalPipe)
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
}
