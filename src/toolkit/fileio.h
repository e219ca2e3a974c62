// Checked system calls for the file code, retried on signals, and the runtime's I/O error codes.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace FileIo {

// The runtime's error codes, carried by EInOutError.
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

// Throws EInOutError with the code and its text, followed by the operation
// that failed (naming its file) and the system's word for why, where given.
[[noreturn]] void Fail(int code, const std::string& operation = {}, int err = 0);
// As Fail, for a failure after the new content is complete in its place:
// throws ENotDurable.
[[noreturn]] void FailDurability(const std::string& operation, int err);
// A file's name as error texts quote it.
std::string Quoted(const std::string& path);
[[noreturn]] void FailNotRegular(const std::string& path);

// Runs a system call again for as long as a signal interrupts it.
template <class TCall> auto Retry(TCall call) {
    decltype(call()) result;
    do
        result = call();
    while (result < 0 && errno == EINTR);
    return result;
}

int Open(const std::string& path, int flags, mode_t mode = 0);

// Linux releases the descriptor even when close() is interrupted, and the
// data has been passed on by then; other errors mean it may be lost.
bool CloseFd(int fd);

// Errors of opening that come from what the path names, not from the disk.
bool NotAFile(int err);

// The code for a failed open(): for reading, for writing an existing file,
// or for creating one, where a missing name means a missing folder.
enum class TOpenFor { Reading, Writing, Creating };
int OpenErrorCode(int err, TOpenFor purpose);

// Writes all of data, at offset unless it is negative; returns 0 or the
// errno of the failure.
int WriteAll(int fd, const char* data, std::size_t size, off_t offset = -1);

// Reads up to size bytes from offset; returns the count, short only at the
// end of the file, or -1.
ssize_t ReadAt(int fd, char* data, std::size_t size, off_t offset);

// A file's new content, piece by piece: bytes given, or a range of bytes of
// an open file, copied when the content is written.
struct TPiece {
    std::string Bytes;
    int Source = -1;
    std::uint64_t Offset = 0;
    std::uint64_t Length = 0;
    std::uint64_t Size() const { return Source < 0 ? Bytes.size() : Length; }
};
using TContent = std::vector<TPiece>;
std::uint64_t SizeOf(const TContent& content);

// Where the ranges of one source are read instead: the same bytes at
// `Shift` further on in `To`.
struct TRedirect {
    int From = -1;
    int To = -1;
    std::uint64_t Shift = 0;
};

// How writing a content failed: the errno, and whether it was reading a
// range (rather than writing) that failed.
struct TWriteFailure {
    int Error = 0;
    bool Reading = false;
};

// Writes the content at `offset`, or where the descriptor stands when it is
// negative. Ranges are copied through a buffer of bounded size, so a content
// of any size costs little memory.
TWriteFailure WriteContent(int fd, const TContent& content, off_t offset = -1,
                           const TRedirect& redirect = {});

// Copies `length` bytes at `from` in `source` to `to` in `target` through a
// bounded buffer; a range shorter in the source is an error (EIO).
TWriteFailure CopyRange(int source, std::uint64_t from, int target, off_t to, std::uint64_t length);

std::string DirName(const std::string& path);
std::string BaseName(const std::string& path);

} // namespace FileIo
