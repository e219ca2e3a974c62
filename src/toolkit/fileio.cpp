#include "toolkit/fileio.h"

#include "toolkit/sysutils.h"

#include <fcntl.h>
#include <unistd.h>

namespace FileIo {

void Fail(int code) {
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

void FailNotRegular(const std::string& path) {
    throw EInOutError(AccessDenied, "Access denied: \"" + path + "\" is not an ordinary file");
}

int Open(const std::string& path, int flags, mode_t mode) {
    return Retry([&] { return ::open(path.c_str(), flags, mode); });
}

bool CloseFd(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

bool NotAFile(int err) {
    return err == ENXIO || err == ENODEV || err == EISDIR;
}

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

int WriteAll(int fd, const char* data, std::size_t size, off_t offset) {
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

} // namespace FileIo
