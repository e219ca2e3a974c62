#include "toolkit/textfile.h"

#include "toolkit/sysutils.h"

#include <atomic>
#include <cerrno>
#include <chrono>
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

// Writes all of data; returns 0 or the errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A regular file only takes nothing when it cannot take anything.
        if (n == 0)
            return EIO;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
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
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (hops == MaxLinkHops)
            Fail(PathNotFound);
        std::vector<char> link(static_cast<std::size_t>(st.st_size) + 256);
        ssize_t n;
        while ((n = ::readlink(path.c_str(), link.data(), link.size())) >= 0 &&
               static_cast<std::size_t>(n) == link.size())
            link.resize(link.size() * 2);
        if (n < 0)
            Fail(OpenErrorCode(errno, false));
        std::string target(link.data(), static_cast<std::size_t>(n));
        path = !target.empty() && target.front() == '/' ? target : DirName(path) + "/" + target;
    }
}

// Six characters for a temporary name; the name is created with O_EXCL, so
// this only has to make collisions rare, not impossible.
std::string TempSuffix() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t x =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ULL);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz"
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string suffix(6, '0');
    for (char& c : suffix) {
        c = digits[x % 62];
        x /= 62;
    }
    return suffix;
}

} // namespace

TTextFile::TTextFile(std::string path) : FilePath(std::move(path)) {}

TTextFile::~TTextFile() {
    Release();
}

TTextFile::TTextFile(TTextFile&& other) noexcept
    : FilePath(std::move(other.FilePath)), Mode(std::exchange(other.Mode, TMode::Closed)),
      Fd(std::exchange(other.Fd, -1)), Buffer(std::move(other.Buffer)),
      Pos(std::exchange(other.Pos, 0)), AtEnd(std::exchange(other.AtEnd, false)),
      SkipLf(std::exchange(other.SkipLf, false)), TargetPath(std::move(other.TargetPath)),
      TempPath(std::move(other.TempPath)) {
    other.Buffer.clear();
    other.TargetPath.clear();
    other.TempPath.clear();
}

TTextFile& TTextFile::operator=(TTextFile&& other) noexcept {
    if (this != &other) {
        Release();
        FilePath = std::move(other.FilePath);
        Mode = std::exchange(other.Mode, TMode::Closed);
        Fd = std::exchange(other.Fd, -1);
        Buffer = std::move(other.Buffer);
        Pos = std::exchange(other.Pos, 0);
        AtEnd = std::exchange(other.AtEnd, false);
        SkipLf = std::exchange(other.SkipLf, false);
        TargetPath = std::move(other.TargetPath);
        TempPath = std::move(other.TempPath);
        other.Buffer.clear();
        other.TargetPath.clear();
        other.TempPath.clear();
    }
    return *this;
}

void TTextFile::Reset() {
    if (IsOpen())
        Close();
    const int fd = ::open(FilePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        struct stat dir;
        if (err == ENOENT && ::stat(DirName(FilePath).c_str(), &dir) != 0)
            Fail(PathNotFound);
        Fail(OpenErrorCode(err, false));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        Fail(AccessDenied);
    }
    Fd = fd;
    Mode = TMode::Input;
    Buffer.clear();
    Pos = 0;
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
    if (AtEnd)
        return false;
    Buffer.resize(ChunkSize);
    ssize_t n;
    do
        n = ::read(Fd, Buffer.data(), Buffer.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        Buffer.clear();
        Pos = 0;
        Fail(DiskReadError);
    }
    Buffer.resize(static_cast<std::size_t>(n));
    Pos = 0;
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
    while (HaveByte()) {
        for (std::size_t i = Pos; i < Buffer.size(); ++i) {
            const char c = Buffer[i];
            if (c == '\n' || c == '\r') {
                line.append(Buffer, Pos, i - Pos);
                Pos = i + 1;
                SkipLf = c == '\r';
                return line;
            }
        }
        line.append(Buffer, Pos, std::string::npos);
        Pos = Buffer.size();
    }
    return line;
}

void TTextFile::Rewrite() {
    if (IsOpen())
        Close();

    // Replacing the entry with a rename would succeed even where the file
    // itself is read-only, so the file's own write permission is checked.
    const std::string target = ResolveLinks(FilePath);
    struct stat old {};
    bool exists = false;
    const int check = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (check >= 0) {
        const bool regular = ::fstat(check, &old) == 0 && S_ISREG(old.st_mode);
        ::close(check);
        if (!regular)
            Fail(AccessDenied);
        exists = true;
    } else if (errno != ENOENT) {
        Fail(OpenErrorCode(errno, false));
    }

    const std::string base = BaseName(target);
    if (base.empty() || base == "." || base == "..")
        Fail(target.empty() ? FileNotFound : AccessDenied);
    const std::string dir = DirName(target);
    const std::string prefix = (dir == "/" ? "" : dir) + "/." + base + ".";
    std::string temp;
    int fd = -1;
    // A new file gets 0666 less the umask, as open() would give it.
    const mode_t createMode = exists ? 0600 : 0666;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = prefix + TempSuffix();
        fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, createMode);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            Fail(OpenErrorCode(errno, true));
    }
    Fd = fd;
    TempPath = temp;
    TargetPath = target;
    Mode = TMode::Output;
    Buffer.clear();

    if (exists) {
        struct stat now;
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid)) {
            // Keeping the owner needs privileges, keeping the group needs
            // membership; the new file is usable either way.
            if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
                ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            }
        }
        // After fchown, which clears the set-id bits.
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            FailOutput(AccessDenied);
    }
}

void TTextFile::WriteLn(std::string_view line) {
    RequireOutput();
    Buffer.append(line);
    Buffer.append("\r\n");
    if (Buffer.size() >= ChunkSize)
        FlushOutput();
}

void TTextFile::FlushOutput() {
    if (WriteAll(Fd, Buffer.data(), Buffer.size()) != 0)
        FailOutput(DiskWriteError);
    Buffer.clear();
}

void TTextFile::Close() {
    if (Mode == TMode::Closed)
        Fail(FileNotOpen);
    if (Mode == TMode::Input) {
        Release();
        return;
    }

    FlushOutput();
    if (::fsync(Fd) != 0)
        FailOutput(DiskWriteError);
    // The descriptor is gone whatever close() returns; an error still means
    // the data may not have been stored.
    const int closed = ::close(Fd);
    Fd = -1;
    if (closed != 0)
        FailOutput(DiskWriteError);
    if (::rename(TempPath.c_str(), TargetPath.c_str()) != 0)
        FailOutput(ReplaceErrorCode(errno));

    const std::string dir = DirName(TargetPath);
    TempPath.clear();
    Release();

    // The rename is durable once the folder is synced. A folder that cannot
    // be opened or synced by design (no read permission, no support) is left
    // alone; a failing sync is reported even though the new content is
    // already in place.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    const bool synced = ::fsync(dirFd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(dirFd);
    if (!synced)
        Fail(DiskWriteError);
}

void TTextFile::FailOutput(int code) {
    Abandon();
    Fail(code);
}

void TTextFile::Abandon() noexcept {
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    if (!TempPath.empty())
        ::unlink(TempPath.c_str());
    TempPath.clear();
    Release();
}

void TTextFile::Release() noexcept {
    if (Mode == TMode::Output && !TempPath.empty()) {
        Abandon();
        return;
    }
    if (Fd >= 0)
        ::close(Fd);
    Fd = -1;
    Mode = TMode::Closed;
    Buffer.clear();
    Buffer.shrink_to_fit();
    Pos = 0;
    AtEnd = false;
    SkipLf = false;
    TargetPath.clear();
}
