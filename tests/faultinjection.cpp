/*
 * Stands in front of the C library's file functions by defining functions of the same names, which
 * the linker binds the program's calls to. A wrapper first notes its arguments, then asks whether
 * this call is the chosen one, and then either returns -1 with the injected errno or forwards to
 * the library, logging the outcome both ways. The choice, counters and log are shared by the whole
 * process and set up by Arm, while the call being noted is kept per thread.
 */
#include "faultinjection.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace FaultInjection {
namespace {

bool Armed = false;
// The name of the threads whose calls count; empty for all.
char OnlyThread[16] = {};
bool HasFired = false;
// -1 equals no TCall, so nothing fails until Arm names a call.
int FailCall = -1;
int FailOccurrence = 0;
int FailError = 0;
TCounts Counts{};
// Fixed storage, so logging a call allocates no memory.
TEntry Entries[MaxLog];
int Logged = 0;
// The call each thread is about to make.
thread_local TEntry Pending{};

// Notes the arguments of the call about to be made; Noted logs it with its
// result.
void Note(int call, int fd, const char* path = nullptr, const char* path2 = nullptr,
          int flags = 0) {
    // Clearing first keeps the paths and flags of this thread's previous call out of the new
    // entry. Paths that are not given stay empty, and longer ones are cut to 255 characters.
    Pending = {};
    Pending.Call = call;
    Pending.Fd = fd;
    Pending.Flags = flags;
    if (path)
        std::snprintf(Pending.Path, sizeof Pending.Path, "%s", path);
    if (path2)
        std::snprintf(Pending.Path2, sizeof Pending.Path2, "%s", path2);
}

// Whether the calling thread's calls count while armed.
bool Counted() {
    if (!Armed)
        return false;
    if (OnlyThread[0] == '\0')
        return true;
    // Linux thread names take at most 16 bytes with the terminator, so both buffers hold a full
    // name.
    char name[16] = {};
    ::prctl(PR_GET_NAME, name);
    return std::strcmp(name, OnlyThread) == 0;
}

// Runs after the call has its outcome, so entries stand in order of completion. Once MaxLog
// entries are stored, further calls are still counted by Fails but no longer logged.
void Noted(long result) {
    if (!Counted() || Logged == MaxLog)
        return;
    Pending.Result = result;
    Entries[Logged++] = Pending;
}

// True when this call is the one to fail; errno is then set.
bool Fails(TCall call) {
    if (!Counted())
        return false;
    // The increment must come first in the condition, so that calls of every kind are counted and
    // not just the chosen one. With Arm(Write, 3, ENOSPC), the first two writes bring the count to
    // 1 and 2 and pass, the third matches and fails, and the fourth passes again. An occurrence of
    // 0 never matches, as the count is already 1 at the first call.
    if (++Counts[call] != FailOccurrence || call != FailCall)
        return false;
    // _exit runs no destructors or atexit handlers and flushes no stdio buffers, so nothing tidies
    // up after the cut. The call itself is neither made nor logged.
    if (FailError == Kill)
        ::_exit(KilledStatus);
    HasFired = true;
    errno = FailError;
    return true;
}

// The C library's own function of that name.
template <class TFunction> TFunction* Real(const char* name) {
    // RTLD_NEXT searches the objects after this one, so it finds the library's function; an
    // ordinary lookup could find the wrapper again and recurse without end.
    return reinterpret_cast<TFunction*>(::dlsym(RTLD_NEXT, name));
}

mode_t ModeArgument(int flags, va_list arguments) {
    // Callers pass a mode only when a file may be created, and reading an argument that was not
    // passed is undefined. O_TMPFILE is made of several bits, one shared with O_DIRECTORY, so the
    // whole mask is compared: a plain O_DIRECTORY open must not count as having a mode.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE
               ? static_cast<mode_t>(va_arg(arguments, int))
               : 0;
}

} // namespace

const char* Name(int call) {
    // Indexed by TCall, so the order here must follow the enum; a new call needs its name at the
    // same position.
    static const char* const names[CallCount] = {
        "open",  "read",      "pread",    "write",  "pwrite", "fsync",     "fstat",
        "lstat", "stat",      "readlink", "fchown", "fchmod", "rename",    "unlink",
        "close", "ftruncate", "openat",   "flock",  "linkat", "fdatasync", "fcntl"};
    return call >= 0 && call < CallCount ? names[call] : "none";
}

// Everything is reset before Armed is set, so no call is counted against the settings of an
// earlier run. A null thread becomes the empty name, which lets every thread count.
void Arm(int call, int occurrence, int error, const char* thread) {
    Counts = {};
    std::snprintf(OnlyThread, sizeof OnlyThread, "%s", thread ? thread : "");
    FailCall = call;
    FailOccurrence = occurrence;
    FailError = error;
    HasFired = false;
    Logged = 0;
    Armed = true;
}

// The log and HasFired are left as they are, so Log and Fired can still be read until the next
// Arm.
TCounts Disarm() {
    Armed = false;
    return Counts;
}

bool Fired() {
    return HasFired;
}

// Points into the shared array, not to a copy: entries are overwritten by calls made after the
// next Arm.
const TEntry* Log(int* count) {
    *count = Logged;
    return Entries;
}

} // namespace FaultInjection

using namespace FaultInjection;

// The rest of a wrapper's body; it always returns from the function it is used in. The library's
// function is looked up once per wrapper, on its first forwarded call. errno is saved around Noted
// because the caller must see the value the real call left, whatever the logging does in between.
#define TARVELO_PASS_ON(call, name, type, ...)                                                     \
    do {                                                                                           \
        if (Fails(call)) {                                                                         \
            Noted(-1);                                                                             \
            return -1;                                                                             \
        }                                                                                          \
        static auto* const real = Real<type>(name);                                                \
        const auto result = real(__VA_ARGS__);                                                     \
        const int err = errno;                                                                     \
        Noted(static_cast<long>(result));                                                          \
        errno = err;                                                                               \
        return result;                                                                             \
    } while (false)

extern "C" {

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    // No descriptor exists yet, hence -1; the one obtained appears as the entry's Result.
    Note(Open, -1, path, nullptr, flags);
    TARVELO_PASS_ON(Open, "open", int(const char*, int, ...), path, flags, mode);
}

// Counted as Open too, so a test hits the same occurrence whichever of the two names its code was
// built to call. The other 64-bit variants below share their counters likewise.
int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    Note(Open, -1, path, nullptr, flags);
    TARVELO_PASS_ON(Open, "open64", int(const char*, int, ...), path, flags, mode);
}

// When made to fail, the library is not reached: the buffer stays untouched and the file offset
// does not move.
ssize_t read(int fd, void* buffer, size_t size) {
    Note(Read, fd);
    TARVELO_PASS_ON(Read, "read", ssize_t(int, void*, size_t), fd, buffer, size);
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
    Note(Pread, fd);
    TARVELO_PASS_ON(Pread, "pread", ssize_t(int, void*, size_t, off_t), fd, buffer, size, offset);
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
    Note(Pread, fd);
    TARVELO_PASS_ON(Pread, "pread64", ssize_t(int, void*, size_t, off_t), fd, buffer, size, offset);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    Note(Write, fd);
    TARVELO_PASS_ON(Write, "write", ssize_t(int, const void*, size_t), fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    Note(Pwrite, fd);
    TARVELO_PASS_ON(Pwrite, "pwrite", ssize_t(int, const void*, size_t, off_t), fd, buffer, size,
                    offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
    Note(Pwrite, fd);
    TARVELO_PASS_ON(Pwrite, "pwrite64", ssize_t(int, const void*, size_t, off_t), fd, buffer, size,
                    offset);
}

int fsync(int fd) {
    Note(Fsync, fd);
    TARVELO_PASS_ON(Fsync, "fsync", int(int), fd);
}

// Has a counter of its own, so a test must choose Fsync or Fdatasync according to what the code
// under test calls.
int fdatasync(int fd) {
    Note(Fdatasync, fd);
    TARVELO_PASS_ON(Fdatasync, "fdatasync", int(int), fd);
}

int fstat(int fd, struct stat* st) {
    Note(Fstat, fd);
    TARVELO_PASS_ON(Fstat, "fstat", int(int, struct stat*), fd, st);
}

int fstat64(int fd, struct stat64* st) {
    Note(Fstat, fd);
    TARVELO_PASS_ON(Fstat, "fstat64", int(int, struct stat64*), fd, st);
}

int lstat(const char* path, struct stat* st) {
    Note(Lstat, -1, path);
    TARVELO_PASS_ON(Lstat, "lstat", int(const char*, struct stat*), path, st);
}

int lstat64(const char* path, struct stat64* st) {
    Note(Lstat, -1, path);
    TARVELO_PASS_ON(Lstat, "lstat64", int(const char*, struct stat64*), path, st);
}

int stat(const char* path, struct stat* st) {
    Note(Stat, -1, path);
    TARVELO_PASS_ON(Stat, "stat", int(const char*, struct stat*), path, st);
}

int stat64(const char* path, struct stat64* st) {
    Note(Stat, -1, path);
    TARVELO_PASS_ON(Stat, "stat64", int(const char*, struct stat64*), path, st);
}

ssize_t readlink(const char* path, char* buffer, size_t size) {
    Note(Readlink, -1, path);
    TARVELO_PASS_ON(Readlink, "readlink", ssize_t(const char*, char*, size_t), path, buffer, size);
}

int fchown(int fd, uid_t owner, gid_t group) {
    Note(Fchown, fd);
    TARVELO_PASS_ON(Fchown, "fchown", int(int, uid_t, gid_t), fd, owner, group);
}

int fchmod(int fd, mode_t mode) {
    Note(Fchmod, fd);
    TARVELO_PASS_ON(Fchmod, "fchmod", int(int, mode_t), fd, mode);
}

int rename(const char* from, const char* to) {
    // Both paths are logged, so a test can tell which file was to replace which.
    Note(Rename, -1, from, to);
    TARVELO_PASS_ON(Rename, "rename", int(const char*, const char*), from, to);
}

int unlink(const char* path) {
    Note(Unlink, -1, path);
    TARVELO_PASS_ON(Unlink, "unlink", int(const char*), path);
}

// The descriptor is released even when close() fails, as Linux does.
int close(int fd) {
    // Looked up ahead of the choice, since the real function is needed on both branches.
    static auto* const real = Real<int(int)>("close");
    Note(Close, fd);
    if (!Fails(Close)) {
        const int result = real(fd);
        Noted(result);
        return result;
    }
    // The real close may set errno itself, so the injected error is put aside and restored last.
    const int injected = errno;
    real(fd);
    Noted(-1);
    errno = injected;
    return -1;
}

int ftruncate(int fd, off_t length) {
    Note(Ftruncate, fd);
    TARVELO_PASS_ON(Ftruncate, "ftruncate", int(int, off_t), fd, length);
}

int ftruncate64(int fd, off_t length) {
    Note(Ftruncate, fd);
    TARVELO_PASS_ON(Ftruncate, "ftruncate64", int(int, off_t), fd, length);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    // Here Fd is the directory descriptor that the path is relative to, not the file opened.
    Note(Openat, dir, path, nullptr, flags);
    TARVELO_PASS_ON(Openat, "openat", int(int, const char*, int, ...), dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeArgument(flags, arguments);
    va_end(arguments);
    Note(Openat, dir, path, nullptr, flags);
    TARVELO_PASS_ON(Openat, "openat64", int(int, const char*, int, ...), dir, path, flags, mode);
}

int flock(int fd, int operation) {
    Note(Flock, fd);
    TARVELO_PASS_ON(Flock, "flock", int(int, int), fd, operation);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    // Of the two directories only fromDir is logged; both paths are.
    Note(Linkat, fromDir, from, to, flags);
    TARVELO_PASS_ON(Linkat, "linkat", int(int, const char*, int, const char*, int), fromDir, from,
                    toDir, to, flags);
}

// Every command's argument, an int or a pointer, is passed on as the word it
// travels in.
int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    // The command is not logged, and all commands share one counter, so an occurrence counts
    // locking and flag calls alike.
    Note(Fcntl, fd);
    TARVELO_PASS_ON(Fcntl, "fcntl", int(int, int, ...), fd, command, argument);
}

int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    Note(Fcntl, fd);
    TARVELO_PASS_ON(Fcntl, "fcntl64", int(int, int, ...), fd, command, argument);
}

} // extern "C"
