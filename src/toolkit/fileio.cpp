#include "toolkit/fileio.h"

#include "toolkit/sysutils.h"

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace FileIo {

namespace {
std::string ErrorText(int code, const std::string& operation, int err) {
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
    std::string whole = text;
    if (!operation.empty())
        whole += ": " + operation;
    if (err > 0) {
        whole += " (";
        whole += std::strerror(err);
        whole += ")";
    }
    return whole;
}
} // namespace

void Fail(int code, const std::string& operation, int err) {
    throw EInOutError(code, ErrorText(code, operation, err));
}

void FailDurability(const std::string& operation, int err) {
    throw ENotDurable(DiskWriteError,
                      ErrorText(DiskWriteError, operation, err) + "; the new content is in place");
}

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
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

int OpenErrorCode(int err, TOpenFor purpose) {
    const bool creating = purpose == TOpenFor::Creating;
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
        return purpose == TOpenFor::Reading ? DiskReadError : DiskWriteError;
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
