#include "toolkit/textfile.h"

#include "toolkit/sysutils.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t ChunkSize = 64 * 1024;
// As the kernel's own limit on symbolic links followed in one lookup.
constexpr int MaxLinkHops = 40;

enum : int {
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    DiskReadError = 100,
    DiskWriteError = 101,
    FileNotOpen = 103,
    FileNotOpenForInput = 104,
    FileNotOpenForOutput = 105,
};

[[noreturn]] void Fail(int code) {
    const char* text = "Access denied";
    switch (code) {
    case FileNotFound:
        text = "File not found";
        break;
    case PathNotFound:
        text = "Path not found";
        break;
    case TooManyOpenFiles:
        text = "Too many open files";
        break;
    case DiskReadError:
        text = "Disk read error";
        break;
    case DiskWriteError:
        text = "Disk write error";
        break;
    case FileNotOpen:
        text = "File not open";
        break;
    case FileNotOpenForInput:
        text = "File not open for input";
        break;
    case FileNotOpenForOutput:
        text = "File not open for output";
        break;
    }
    throw EInOutError(code, text);
}

[[noreturn]] void FailNotRegular(const std::string& path) {
    throw EInOutError(AccessDenied, "Access denied: \"" + path + "\" is not an ordinary file");
}

// Runs a system call again for as long as a signal interrupts it.
template <class TCall> auto Retry(TCall call) {
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

int Open(const std::string& path, int flags, mode_t mode = 0) {
    return Retry([&] { return ::open(path.c_str(), flags, mode); });
}

// Linux releases the descriptor even when close() is interrupted, and the
// data has been passed on by then; other errors mean it may be lost.
bool CloseFd(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

// Errors of opening that come from what the path names, not from the disk.
bool NotAFile(int err) {
    return err == ENXIO || err == ENODEV || err == EISDIR;
}

// The code for a failed open(), or for creating a file when `creating`, where
// a missing name means a missing folder.
int OpenErrorCode(int err, bool creating) {
    switch (err) {
    case ENOENT:
        return creating ? PathNotFound : FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return PathNotFound;
    case EMFILE:
    case ENFILE:
        return TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EIO:
        return creating ? DiskWriteError : DiskReadError;
    default:
        return AccessDenied;
    }
}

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

// Writes all of data, at offset unless it is negative; returns 0 or the
// errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size, off_t offset = -1) {
    while (size > 0) {
        const ssize_t n = Retry([&] {
            return offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
        });
        if (n < 0)
            return errno;
        // A regular file only takes nothing when it cannot take anything.
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
        if (offset >= 0)
            offset += n;
    }
    return 0;
}

// Reads up to size bytes from offset; returns the count, short only at the
// end of the file, or -1.
ssize_t ReadAt(int fd, char* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = Retry([&] {
            return ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
        });
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Drops an incomplete UTF-8 sequence from the end of a line that was cut.
void TrimPartialSequence(std::string& line) {
    const std::size_t size = line.size();
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(line[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back)
            line.erase(size - back);
        return;
    }
}

std::string DirName(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links in the last component until it names something that
// is not a link, or nothing at all; the result is the entry to replace.
std::string ResolveLinks(std::string path) {
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (Retry([&] { return ::lstat(path.c_str(), &st); }) != 0) {
            // Not knowing whether it is a link, replacing it could turn a
            // link into a file.
            if (errno == ENOENT)
                return path;
            Fail(OpenErrorCode(errno, false));
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        if (hops == MaxLinkHops)
            Fail(PathNotFound);
        std::vector<char> link(static_cast<std::size_t>(st.st_size) + 256);
        ssize_t n;
        while ((n = Retry([&] { return ::readlink(path.c_str(), link.data(), link.size()); })) >=
                   0 &&
               static_cast<std::size_t>(n) == link.size())
            link.resize(link.size() * 2);
        if (n < 0)
            Fail(OpenErrorCode(errno, false));
        std::string target(link.data(), static_cast<std::size_t>(n));
        path = !target.empty() && target.front() == '/' ? target : DirName(path) + "/" + target;
    }
}

} // namespace

TTextFile::TTextFile(std::string path) : FilePath(std::move(path)) {}

TTextFile::~TTextFile() {
    Release();
}

TTextFile::TTextFile(TTextFile&& other) noexcept {
    TakeFrom(other);
}

TTextFile& TTextFile::operator=(TTextFile&& other) noexcept {
    if (this != &other) {
        Release();
        TakeFrom(other);
    }
    return *this;
}

void TTextFile::TakeFrom(TTextFile& other) noexcept {
    FilePath = std::move(other.FilePath);
    Mode = std::exchange(other.Mode, TMode::Closed);
    Fd = std::exchange(other.Fd, -1);
    Buffer = std::exchange(other.Buffer, {});
    Pos = std::exchange(other.Pos, 0);
    BytesRead = std::exchange(other.BytesRead, 0);
    AtEnd = std::exchange(other.AtEnd, false);
    SkipLf = std::exchange(other.SkipLf, false);
    TargetPath = std::exchange(other.TargetPath, {});
    TempPath = std::exchange(other.TempPath, {});
    TempFd = std::exchange(other.TempFd, -1);
    TempMade = std::exchange(other.TempMade, false);
    CanRestore = std::exchange(other.CanRestore, false);
    CreatedTarget = std::exchange(other.CreatedTarget, false);
}

void TTextFile::Reset() {
    if (IsOpen())
        Close();
    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    const int fd = Open(FilePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (NotAFile(err))
            FailNotRegular(FilePath);
        struct stat dir;
        if (err == ENOENT && Retry([&] { return ::stat(DirName(FilePath).c_str(), &dir); }) != 0)
            Fail(PathNotFound);
        Fail(OpenErrorCode(err, false));
    }
    struct stat st;
    if (Retry([&] { return ::fstat(fd, &st); }) != 0) {
        ::close(fd);
        Fail(DiskReadError);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        FailNotRegular(FilePath);
    }
    Fd = fd;
    Mode = TMode::Input;
    Buffer.clear();
    Pos = 0;
    BytesRead = 0;
    AtEnd = false;
    SkipLf = false;
}

void TTextFile::RequireInput() const {
    if (Mode == TMode::Closed)
        Fail(FileNotOpen);
    if (Mode != TMode::Input)
        Fail(FileNotOpenForInput);
}

void TTextFile::RequireOutput() const {
    if (Mode == TMode::Closed)
        Fail(FileNotOpen);
    if (Mode != TMode::Output)
        Fail(FileNotOpenForOutput);
}

bool TTextFile::FillBuffer() {
    Buffer.clear();
    Pos = 0;
    if (AtEnd || BytesRead >= MaxReadBytes) {
        AtEnd = true;
        return false;
    }
    Buffer.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(ChunkSize, MaxReadBytes - BytesRead)));
    const ssize_t n = Retry([&] { return ::read(Fd, Buffer.data(), Buffer.size()); });
    if (n < 0) {
        Buffer.clear();
        Fail(DiskReadError);
    }
    Buffer.resize(static_cast<std::size_t>(n));
    BytesRead += static_cast<std::uint64_t>(n);
    AtEnd = n == 0;
    return n > 0;
}

// Whether an unread byte is at Pos, reading ahead as needed.
bool TTextFile::HaveByte() {
    for (;;) {
        if (Pos == Buffer.size() && !FillBuffer())
            return false;
        if (SkipLf) {
            SkipLf = false;
            if (Buffer[Pos] == '\n') {
                ++Pos;
                continue;
            }
        }
        return true;
    }
}

bool TTextFile::Eof() {
    RequireInput();
    return !HaveByte();
}

std::string TTextFile::ReadLn() {
    RequireInput();
    std::string line;
    bool cut = false;
    while (HaveByte()) {
        std::size_t end = Pos;
        while (end < Buffer.size() && Buffer[end] != '\n' && Buffer[end] != '\r')
            ++end;
        const std::size_t take = std::min(end - Pos, MaxLineLength - line.size());
        cut = cut || take < end - Pos;
        line.append(Buffer, Pos, take);
        if (end < Buffer.size()) {
            Pos = end + 1;
            SkipLf = Buffer[end] == '\r';
            break;
        }
        Pos = end;
    }
    if (cut)
        TrimPartialSequence(line);
    return line;
}

void TTextFile::Rewrite() {
    if (IsOpen())
        Close();

    const std::string target = ResolveLinks(FilePath);
    const std::string base = BaseName(target);
    if (base.empty() || base == "." || base == "..")
        Fail(target.empty() ? FileNotFound : AccessDenied);

    // The file itself must be writable, as for a plain rewrite. Opened for
    // reading too where allowed, so that an in-place rewrite can put the old
    // bytes back; without O_NONBLOCK a FIFO would wait for a reader.
    const int flags = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = Open(target, O_RDWR | flags);
    const bool readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = Open(target, O_WRONLY | flags);
    struct stat old {};
    if (fd < 0) {
        const int err = errno;
        if (NotAFile(err))
            FailNotRegular(FilePath);
        if (err != ENOENT)
            Fail(OpenErrorCode(err, false));
    } else if (Retry([&] { return ::fstat(fd, &old); }) != 0) {
        ::close(fd);
        Fail(DiskWriteError);
    } else if (!S_ISREG(old.st_mode)) {
        ::close(fd);
        FailNotRegular(FilePath);
    }

    Fd = fd;
    Mode = TMode::Output;
    Buffer.clear();
    TargetPath = target;
    const std::string dir = DirName(target);
    TempPath = (dir == "/" ? "" : dir) + "/." + base + ".tmp";
    CanRestore = readable;
    PrepareReplace(fd >= 0 ? &old : nullptr);
}

// Makes the temporary file for the replace, with the owner, group and
// permissions of the old file. Leaves none where the replace would change
// what the file is; then Close rewrites the file in place.
void TTextFile::PrepareReplace(const struct stat* old) {
    // A rename would give each hard link a file of its own.
    if (old && old->st_nlink != 1)
        return;
    // Left by a write that was interrupted; if it cannot be removed, making
    // the temporary file fails below.
    Retry([&] { return ::unlink(TempPath.c_str()); });
    // A new file gets 0666 less the umask, as open() would give it.
    const int fd = Open(TempPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        old ? 0600 : 0666);
    if (fd < 0) {
        const int err = errno;
        // Only where the temporary name itself is the trouble could the new
        // file still be made under its own name.
        if (!old && err != ENAMETOOLONG && err != EEXIST && err != EISDIR && err != ELOOP)
            FailOutput(OpenErrorCode(err, true));
        return;
    }
    TempFd = fd;
    TempMade = true;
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
        DropTemp();
}

void TTextFile::WriteLn(std::string_view line) {
    RequireOutput();
    Buffer.append(line);
    Buffer.append("\r\n");
}

void TTextFile::Close() {
    if (Mode == TMode::Closed)
        Fail(FileNotOpen);
    if (Mode == TMode::Input) {
        Release();
        return;
    }
    if (TempFd >= 0 && CommitByReplace())
        return;
    CommitInPlace();
}

// Writes the temporary file and renames it over the target. False when the
// replace turned out impossible with the target still untouched.
bool TTextFile::CommitByReplace() {
    int err = WriteAll(TempFd, Buffer.data(), Buffer.size());
    if (err == 0 && Retry([&] { return ::fsync(TempFd); }) != 0)
        err = errno;
    if (err == 0 && !CloseFd(std::exchange(TempFd, -1)))
        err = errno;
    if (err == 0 && Retry([&] { return ::rename(TempPath.c_str(), TargetPath.c_str()); }) != 0)
        err = errno;
    if (err != 0) {
        DropTemp();
        if (Fd >= 0 && ReplaceImpossible(err))
            return false;
        FailOutput(ReplaceErrorCode(err));
    }
    TempMade = false;
    const std::string dir = DirName(TargetPath);
    // Nothing was written through the old file's descriptor.
    Release();

    // The rename is durable once the folder is synced. A folder that cannot
    // be opened (no read permission) or synced by design (no support) is
    // left alone; another failure is reported even though the new content
    // is already in place.
    const int dirFd = Open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        if (errno == EACCES || errno == EPERM)
            return true;
        Fail(DiskWriteError);
    }
    const bool synced =
        Retry([&] { return ::fsync(dirFd); }) == 0 || errno == EINVAL || errno == EROFS;
    ::close(dirFd);
    if (!synced)
        Fail(DiskWriteError);
    return true;
}

// Writes the new content over the old from its start and cuts off what is
// left of the old; on a failure the old bytes are written back.
void TTextFile::CommitInPlace() {
    if (Fd < 0) {
        // A new file whose temporary name could not be made.
        Fd = Open(TargetPath, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (Fd < 0)
            FailOutput(OpenErrorCode(errno, true));
        CreatedTarget = true;
    }
    struct stat st;
    if (Retry([&] { return ::fstat(Fd, &st); }) != 0)
        FailOutput(DiskWriteError);
    const auto oldSize = static_cast<std::uint64_t>(st.st_size);
    const std::size_t newSize = Buffer.size();

    // Only the bytes the new content covers are saved; the rest of the old
    // content is cut off only once the new content is complete. A file that
    // may be written but not read is rewritten without that safety, as a
    // plain rewrite would.
    std::string saved;
    if (CanRestore) {
        saved.resize(static_cast<std::size_t>(std::min<std::uint64_t>(oldSize, newSize)));
        const ssize_t n = ReadAt(Fd, saved.data(), saved.size(), 0);
        if (n < 0)
            FailOutput(DiskReadError);
        saved.resize(static_cast<std::size_t>(n));
    }

    int err = WriteAll(Fd, Buffer.data(), newSize, 0);
    if (err == 0 && newSize < oldSize &&
        Retry([&] { return ::ftruncate(Fd, static_cast<off_t>(newSize)); }) != 0)
        err = errno;
    if (err != 0) {
        if (CanRestore && !CreatedTarget) {
            // Best effort: the call that failed may fail again.
            WriteAll(Fd, saved.data(), saved.size(), 0);
            if (newSize > oldSize)
                Retry([&] { return ::ftruncate(Fd, static_cast<off_t>(oldSize)); });
            Retry([&] { return ::fsync(Fd); });
        }
        FailOutput(DiskWriteError);
    }

    // The new content is complete; the end of the old one is gone, so a
    // failure from here on is reported but not undone.
    const bool synced = Retry([&] { return ::fsync(Fd); }) == 0;
    const bool closed = CloseFd(std::exchange(Fd, -1));
    CreatedTarget = false;
    // A temporary file that an interrupted replace left behind.
    Retry([&] { return ::unlink(TempPath.c_str()); });
    Release();
    if (!synced || !closed)
        Fail(DiskWriteError);
}

void TTextFile::FailOutput(int code) {
    if (CreatedTarget)
        Retry([&] { return ::unlink(TargetPath.c_str()); });
    Release();
    Fail(code);
}

void TTextFile::DropTemp() noexcept {
    if (TempFd >= 0)
        ::close(TempFd);
    TempFd = -1;
    if (TempMade)
        Retry([&] { return ::unlink(TempPath.c_str()); });
    TempMade = false;
}

void TTextFile::Release() noexcept {
    DropTemp();
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    Mode = TMode::Closed;
    Buffer.clear();
    Buffer.shrink_to_fit();
    Pos = 0;
    BytesRead = 0;
    AtEnd = false;
    SkipLf = false;
    TargetPath.clear();
    TempPath.clear();
    CanRestore = false;
    CreatedTarget = false;
}
