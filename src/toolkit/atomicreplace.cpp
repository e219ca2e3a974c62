#include "toolkit/atomicreplace.h"

#include "toolkit/fileio.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FileIo;

namespace {

int ReplaceErrorCode(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return AccessDenied;
    default:
        return DiskWriteError;
    }
}

// Failures of making, filling or renaming the temporary file after which the
// target is still untouched and may be rewritten in place: the folder is
// read-only or sticky, there is no room for a second copy, the temporary name
// is too long or taken, the file is a mount point of its own.
bool ReplaceImpossible(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case ENAMETOOLONG:
    case EEXIST:
    case EISDIR:
    case ELOOP:
    case EMLINK:
    case EMFILE:
    case ENFILE:
    case EBUSY:
    case EXDEV:
        return true;
    default:
        return false;
    }
}

// The random part of a temporary name, and its length in the name with the
// dot before it and ".tmp" after it.
constexpr std::size_t RandomDigits = 12;
constexpr std::size_t TempNameExtra = 1 + 1 + RandomDigits + 4;

std::string TempNameFor(const std::string& target) {
    unsigned char bytes[RandomDigits / 2] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = Retry([&] { return ::getrandom(bytes + got, sizeof bytes - got, 0); });
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof bytes) {
        // No random source: the clock, which O_EXCL still guards.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto mixed = static_cast<unsigned long long>(now.tv_nsec) ^
                           (static_cast<unsigned long long>(now.tv_sec) << 20) ^
                           (static_cast<unsigned long long>(::getpid()) << 40);
        for (std::size_t i = 0; i < sizeof bytes; ++i)
            bytes[i] = static_cast<unsigned char>(mixed >> (8 * i));
    }
    char digits[RandomDigits + 1];
    for (std::size_t i = 0; i < sizeof bytes; ++i)
        std::snprintf(digits + 2 * i, 3, "%02x", bytes[i]);
    const std::string dir = DirName(target);
    return (dir == "/" ? "" : dir) + "/." + BaseName(target) + "." + digits + ".tmp";
}

// Failures of O_TMPFILE that say the file system or the kernel has none.
bool NoUnnamedFiles(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

} // namespace

TReplacement::TReplacement(TReplacement&& other) noexcept
    : Target(std::exchange(other.Target, {})), Temp(std::exchange(other.Temp, {})),
      Fd(std::exchange(other.Fd, -1)), Unnamed(std::exchange(other.Unnamed, false)),
      Made(std::exchange(other.Made, false)) {}

TReplacement& TReplacement::operator=(TReplacement&& other) noexcept {
    if (this != &other) {
        Reset();
        Target = std::exchange(other.Target, {});
        Temp = std::exchange(other.Temp, {});
        Fd = std::exchange(other.Fd, -1);
        Unnamed = std::exchange(other.Unnamed, false);
        Made = std::exchange(other.Made, false);
    }
    return *this;
}

void TReplacement::Prepare(const std::string& target, const struct stat* old) {
    Reset();
    Target = target;
    const std::string dir = DirName(target);
    // A rename would give each hard link a file of its own.
    if (old && old->st_nlink != 1)
        return;
    // A temporary name longer than a name may be: rewritten in place, or a
    // new file made under its own name.
    if (BaseName(target).size() + TempNameExtra > NAME_MAX)
        return;
    // A new file gets 0666 less the umask, as open() would give it.
    const mode_t mode = old ? 0600 : 0666;
    int fd = Open(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    const bool unnamed = fd >= 0;
    if (fd < 0 && NoUnnamedFiles(errno)) {
        // A fresh name each time; one that is taken is someone else's.
        for (int attempt = 0; attempt < 8; ++attempt) {
            Temp = TempNameFor(target);
            fd = Open(Temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
            if (fd >= 0 || errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        const int err = errno;
        // Only where the temporary name itself is the trouble could the new
        // file still be made under its own name.
        if (!old && err != ENAMETOOLONG && err != EEXIST && err != EISDIR && err != ELOOP)
            Fail(OpenErrorCode(err, TOpenFor::Creating),
                 "creating a temporary file in the folder " + Quoted(dir) + " for " +
                     Quoted(target),
                 err);
        Temp.clear();
        return;
    }
    Unnamed = unnamed;
    Fd = fd;
    Made = !unnamed;
    if (!old)
        return;
    struct stat now;
    bool same = Retry([&] { return ::fstat(fd, &now); }) == 0;
    // Giving the file another owner needs privileges, another group
    // membership in it.
    if (same && (now.st_uid != old->st_uid || now.st_gid != old->st_gid))
        same = Retry([&] { return ::fchown(fd, old->st_uid, old->st_gid); }) == 0;
    // After fchown, which clears the set-id bits.
    same = same && Retry([&] { return ::fchmod(fd, old->st_mode & 07777); }) == 0;
    if (!same)
        Drop();
}

bool TReplacement::Commit(const TContent& content, bool canFallBack) {
    // The data reach the disk before the rename makes them the file's: a
    // rename first could leave an empty file after a power cut.
    const TWriteFailure failure = WriteContent(Fd, content);
    int err = failure.Error;
    std::string operation =
        (failure.Reading ? "copying the kept lines into " : "writing ") + TempText();
    if (err == 0 && Retry([&] { return ::fsync(Fd); }) != 0) {
        err = errno;
        operation = "syncing " + TempText();
    }
    bool naming = false;
    if (err == 0 && Unnamed && (err = Name()) != 0) {
        naming = true;
        operation = "naming the temporary file " + Quoted(Temp) + " for " + Quoted(Target);
    }
    if (err == 0 && !CloseFd(std::exchange(Fd, -1))) {
        err = errno;
        operation = "closing " + TempText();
    }
    if (err == 0 && Retry([&] { return ::rename(Temp.c_str(), Target.c_str()); }) != 0) {
        err = errno;
        operation = "renaming " + Quoted(Temp) + " to " + Quoted(Target);
    }
    if (err != 0) {
        Drop();
        // Without /proc an unnamed file cannot be given a name.
        if (canFallBack && (ReplaceImpossible(err) || (naming && err == ENOENT)))
            return false;
        Fail(ReplaceErrorCode(err), operation, err);
    }
    Made = false;
    return true;
}

std::string TReplacement::TempText() const {
    return Unnamed ? "the unnamed temporary file for " + Quoted(Target) : Quoted(Temp);
}

int TReplacement::Name() {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", Fd);
    for (int attempt = 0; attempt < 8; ++attempt) {
        Temp = TempNameFor(Target);
        if (Retry([&] {
                return ::linkat(AT_FDCWD, self, AT_FDCWD, Temp.c_str(), AT_SYMLINK_FOLLOW);
            }) == 0) {
            Unnamed = false;
            Made = true;
            return 0;
        }
        if (errno != EEXIST)
            break;
    }
    return errno;
}

void TReplacement::Drop() noexcept {
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    if (Made)
        Retry([&] { return ::unlink(Temp.c_str()); });
    Made = false;
    Unnamed = false;
}

void TReplacement::Reset() noexcept {
    Drop();
    Target.clear();
    Temp.clear();
}

void SyncFolder(const std::string& dir, const std::string& target) {
    const int dirFd = Open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        const int err = errno;
        if (err == EACCES || err == EPERM)
            return;
        FailDurability(
            "opening the folder " + Quoted(dir) + " of " + Quoted(target) + " to sync it", err);
    }
    const bool synced =
        Retry([&] { return ::fsync(dirFd); }) == 0 || errno == EINVAL || errno == EROFS;
    const int err = errno;
    ::close(dirFd);
    if (!synced)
        FailDurability("syncing the folder " + Quoted(dir) + " of " + Quoted(target), err);
}
