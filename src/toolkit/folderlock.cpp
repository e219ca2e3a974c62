#include "toolkit/folderlock.h"

#include "toolkit/fileio.h"
#include "toolkit/statefolder.h"
#include "toolkit/sysutils.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FileIo;

struct TFolderLock::THeld {
    dev_t Device = 0;
    ino_t Inode = 0;
    std::thread::id Owner;
    int Count = 0;
    int Fd = -1;
    std::string Path;
};

namespace {

std::mutex Mutex;
std::condition_variable Released;
// The folders whose locks this process holds or is taking.
std::list<TFolderLock::THeld> Locks;

// Failures of opening a lock file that say the folder cannot hold one of the
// player's: the state folder's is taken instead.
bool NoLockHere(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOSPC:
    case EDQUOT:
    case ELOOP:
    case ENXIO:
    case ENODEV:
    case EISDIR:
    case ENAMETOOLONG:
    case ETXTBSY:
    case EWOULDBLOCK:
        return true;
    default:
        return false;
    }
}

// Opens the lock file `name` (its path `path`) in the folder `dir`: created
// where missing, read-only where the folder or the file cannot be written.
// Returns -1 with errno where there is none that is a regular file of the
// player's alone.
int OpenLockFile(int dir, const char* name, const std::string& path) {
    constexpr int Flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = Retry([&] { return ::openat(dir, name, O_RDWR | O_CREAT | Flags, 0600); });
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = Retry([&] { return ::openat(dir, name, O_RDONLY | Flags); });
    if (fd < 0)
        return -1;
    struct stat st;
    if (Retry([&] { return ::fstat(fd, &st); }) != 0) {
        const int err = errno;
        ::close(fd);
        Fail(DiskReadError, "reading the status of the lock file " + Quoted(path), err);
    }
    // Another user's file, or one with other names, could be held by
    // someone else for ever.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    return fd;
}

// Opens the lock file of the folder open as `dir`, at `folder`; its path in
// `path`.
int OpenFolderLock(int dir, const std::string& folder, const struct stat& st, std::string& path) {
    path = (folder == "/" ? "" : folder) + "/" + FolderLockName;
    const int fd = OpenLockFile(dir, FolderLockName, path);
    if (fd >= 0)
        return fd;
    const int err = errno;
    if (!NoLockHere(err))
        Fail(OpenErrorCode(err, TOpenFor::Creating), "opening the lock file " + Quoted(path), err);
    std::string why;
    const std::string state = StateFolder(true, &why);
    if (state.empty())
        Fail(AccessDenied, "no lock for the folder " + Quoted(folder) + ": opening " +
                               Quoted(path) + " (" + std::strerror(err) + "), and " + why);
    const std::string name = std::to_string(static_cast<unsigned long long>(st.st_dev)) + "-" +
                             std::to_string(static_cast<unsigned long long>(st.st_ino)) + ".lock";
    path = state + "/" + name;
    const int stateFd = Open(state, O_PATH | O_DIRECTORY | O_CLOEXEC);
    int fallback = -1;
    try {
        fallback = stateFd < 0 ? -1 : OpenLockFile(stateFd, name.c_str(), path);
    } catch (...) {
        ::close(stateFd);
        throw;
    }
    const int fallbackErr = errno;
    if (stateFd >= 0)
        ::close(stateFd);
    if (fallback < 0)
        Fail(OpenErrorCode(fallbackErr, TOpenFor::Creating),
             "opening the lock file " + Quoted(path) + " for the folder " + Quoted(folder),
             fallbackErr);
    return fallback;
}

// Takes the flock, waiting for another holder at most LockWaitSeconds.
void TakeFlock(int fd, const std::string& path) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(TFolderLock::LockWaitSeconds);
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (Retry([&] { return ::flock(fd, LOCK_EX | LOCK_NB); }) == 0)
            return;
        const int err = errno;
        if (err != EWOULDBLOCK)
            Fail(AccessDenied, "locking " + Quoted(path), err);
        if (Clock::now() >= deadline)
            Fail(AccessDenied, "locking " + Quoted(path) + ": another program has held it for " +
                                   std::to_string(TFolderLock::LockWaitSeconds) + " s");
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::microseconds(10000));
    }
}

} // namespace

TFolderLock::TFolderLock(const std::string& folder) {
    const int dir = Open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        const int err = errno;
        Fail(OpenErrorCode(err, TOpenFor::Creating),
             "opening the folder " + Quoted(folder) + " to lock it", err);
    }
    struct stat st;
    if (Retry([&] { return ::fstat(dir, &st); }) != 0) {
        const int err = errno;
        ::close(dir);
        Fail(DiskReadError, "reading the status of the folder " + Quoted(folder) + " to lock it",
             err);
    }
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> guard(Mutex);
    for (;;) {
        auto found = Locks.begin();
        while (found != Locks.end() && !(found->Device == st.st_dev && found->Inode == st.st_ino))
            ++found;
        if (found == Locks.end())
            break;
        if (found->Owner == self) {
            ++found->Count;
            Held = &*found;
            ::close(dir);
            return;
        }
        Released.wait(guard);
    }
    // Taken by this thread: another one waits until it is held and let go.
    Locks.push_back({st.st_dev, st.st_ino, self, 1, -1, {}});
    THeld* held = &Locks.back();
    guard.unlock();
    int fd = -1;
    std::string path;
    try {
        fd = OpenFolderLock(dir, folder, st, path);
        TakeFlock(fd, path);
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        ::close(dir);
        guard.lock();
        Locks.remove_if([&](const THeld& lock) { return &lock == held; });
        Released.notify_all();
        throw;
    }
    ::close(dir);
    guard.lock();
    held->Fd = fd;
    held->Path = std::move(path);
    Held = held;
}

TFolderLock::~TFolderLock() {
    std::lock_guard<std::mutex> guard(Mutex);
    if (--Held->Count > 0)
        return;
    // Closing the only descriptor lets the flock go.
    ::close(Held->Fd);
    Locks.remove_if([&](const THeld& lock) { return &lock == Held; });
    Released.notify_all();
}

const std::string& TFolderLock::LockPath() const {
    return Held->Path;
}
