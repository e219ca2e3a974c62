/*
 * Turns failed system calls into Pascal-style error codes with readable text, and moves file
 * content between descriptors. Content is a list of pieces, each either bytes held in memory or a
 * range of an open file; WriteContent walks them in order, passing the first kind to WriteAll and
 * the second to CopyRange, which pairs ReadAt with WriteAll. These helpers throw nothing
 * themselves but hand back an errno, so that the caller can clean up or fall back before it calls
 * one of the Fail functions.
 */
#include "toolkit/fileio.h"

#include "toolkit/sysutils.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace FileIo {

namespace {
// A code without a case of its own reads "Access denied". The operation and the system's reason
// are added only when given: an empty operation leaves out the colon, an err of 0 the brackets.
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
                      ErrorText(DiskWriteError, operation, err) +
                          "; the new content is in place but may not have reached the disk");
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

// EINTR counts as closed: Linux has released the descriptor by then, and a second close could hit
// one that another thread has just opened under the same number.
bool CloseFd(int fd) {
    return ::close(fd) == 0 || errno == EINTR;
}

bool NotAFile(int err) {
    return err == ENXIO || err == ENODEV || err == EISDIR;
}

// The same errno means different things by purpose: ENOENT while creating can only be about the
// folder, since the file itself need not exist.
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

// A negative offset writes at the descriptor's own position, any other at that place without
// moving it. Returns 0 or the errno; after a failure part of the data may already be written.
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

// Loops over short reads, so a count below size means the file ended there. An error gives -1 even
// if earlier rounds read something.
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

std::uint64_t SizeOf(const TContent& content) {
    std::uint64_t size = 0;
    for (const TPiece& piece : content)
        size += piece.Size();
    return size;
}

// Copies front to back in chunks: 150000 bytes go as 65536, 65536 and 18928. The flag in the
// result tells a failed read (true) from a failed write.
TWriteFailure CopyRange(int source, std::uint64_t from, int target, off_t to,
                        std::uint64_t length) {
    constexpr std::size_t ChunkSize = 64 * 1024;
    std::vector<char> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(length, ChunkSize)));
    while (length > 0) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(length, ChunkSize));
        const ssize_t n = ReadAt(source, chunk.data(), size, static_cast<off_t>(from));
        if (n < 0)
            return {errno, true};
        // The range was there when it was read; a file cut since has lost it.
        if (static_cast<std::size_t>(n) < size)
            return {EIO, true};
        if (const int err = WriteAll(target, chunk.data(), size, to))
            return {err, false};
        from += size;
        if (to >= 0)
            to += static_cast<off_t>(size);
        length -= size;
    }
    return {};
}

TWriteFailure WriteContent(int fd, const TContent& content, off_t offset,
                           const TRedirect& redirect) {
    for (const TPiece& piece : content) {
        if (piece.Source < 0) {
            if (const int err = WriteAll(fd, piece.Bytes.data(), piece.Bytes.size(), offset))
                return {err, false};
        } else {
            // A piece whose source is redirect.From is read from redirect.To instead, shifted:
            // offset 100 with a shift of 40 reads from 140.
            const bool moved = piece.Source == redirect.From;
            const TWriteFailure failure =
                CopyRange(moved ? redirect.To : piece.Source,
                          piece.Offset + (moved ? redirect.Shift : 0), fd, offset, piece.Length);
            if (failure.Error)
                return failure;
        }
        // A negative offset must stay as it is: -1 plus a piece of 10 bytes would make 9 and turn
        // the next write into a positioned one.
        if (offset >= 0)
            offset += static_cast<off_t>(piece.Size());
    }
    return {};
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened as
// a folder name.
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
