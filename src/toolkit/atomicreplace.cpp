#include "toolkit/atomicreplace.h"

#include "toolkit/fileio.h"

#include <utility>

#include <fcntl.h>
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

} // namespace

TReplacement::TReplacement(TReplacement&& other) noexcept
    : Target(std::exchange(other.Target, {})), Temp(std::exchange(other.Temp, {})),
      Fd(std::exchange(other.Fd, -1)), Made(std::exchange(other.Made, false)) {}

TReplacement& TReplacement::operator=(TReplacement&& other) noexcept {
    if (this != &other) {
        Reset();
        Target = std::exchange(other.Target, {});
        Temp = std::exchange(other.Temp, {});
        Fd = std::exchange(other.Fd, -1);
        Made = std::exchange(other.Made, false);
    }
    return *this;
}

void TReplacement::Prepare(const std::string& target, const struct stat* old) {
    Reset();
    Target = target;
    const std::string dir = DirName(target);
    Temp = (dir == "/" ? "" : dir) + "/." + BaseName(target) + ".tmp";
    // A rename would give each hard link a file of its own.
    if (old && old->st_nlink != 1)
        return;
    // Left by a write that was interrupted; if it cannot be removed, making
    // the temporary file fails below.
    Retry([&] { return ::unlink(Temp.c_str()); });
    // A new file gets 0666 less the umask, as open() would give it.
    const int fd = Open(Temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        old ? 0600 : 0666);
    if (fd < 0) {
        const int err = errno;
        // Only where the temporary name itself is the trouble could the new
        // file still be made under its own name.
        if (!old && err != ENAMETOOLONG && err != EEXIST && err != EISDIR && err != ELOOP)
            Fail(OpenErrorCode(err, TOpenFor::Creating), "creating " + Quoted(Temp), err);
        return;
    }
    Fd = fd;
    Made = true;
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
        (failure.Reading ? "copying the kept lines into " : "writing ") + Quoted(Temp);
    if (err == 0 && Retry([&] { return ::fsync(Fd); }) != 0) {
        err = errno;
        operation = "syncing " + Quoted(Temp);
    }
    if (err == 0 && !CloseFd(std::exchange(Fd, -1))) {
        err = errno;
        operation = "closing " + Quoted(Temp);
    }
    if (err == 0 && Retry([&] { return ::rename(Temp.c_str(), Target.c_str()); }) != 0) {
        err = errno;
        operation = "renaming " + Quoted(Temp) + " to " + Quoted(Target);
    }
    if (err != 0) {
        Drop();
        if (canFallBack && ReplaceImpossible(err))
            return false;
        Fail(ReplaceErrorCode(err), operation, err);
    }
    Made = false;
    return true;
}

void TReplacement::Drop() noexcept {
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    if (Made)
        Retry([&] { return ::unlink(Temp.c_str()); });
    Made = false;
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
        FailDurability("opening the folder of " + Quoted(target) + " to sync it", err);
    }
    const bool synced =
        Retry([&] { return ::fsync(dirFd); }) == 0 || errno == EINVAL || errno == EROFS;
    const int err = errno;
    ::close(dirFd);
    if (!synced)
        FailDurability("syncing the folder of " + Quoted(target), err);
}
