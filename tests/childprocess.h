// Running a piece of a test in a child process, as an ordinary user where need be.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <grp.h>

// Tests that need another user or a resource limit run their body in a
// forked child, which reports through its exit status. The child touches
// nothing that talks to the window system.
constexpr uid_t Nobody = 65534;

// Exit statuses of a child besides the I/O error code it caught (0 when
// nothing was thrown).
constexpr int ChildCannotDrop = 200;
constexpr int ChildCannotReach = 201;
constexpr int ChildOtherException = 202;
constexpr int ChildSetupFailed = 203;

// Runs body in a forked child and returns its exit status; -1 when the child
// did not exit normally.
inline int RunInChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = ChildOtherException;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs body as an ordinary user: as root in a child switched to uid and gid
// 65534, otherwise directly.
inline int RunUnprivileged(const std::function<int()>& body) {
    if (::geteuid() != 0)
        return body();
    return RunInChild([&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
            return ChildCannotDrop;
        return body();
    });
}
