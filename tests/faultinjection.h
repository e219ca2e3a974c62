// Making one chosen call of the C library's file functions fail.
#pragma once

#include <array>

// Makes one chosen call of the C library's file functions fail, for tests of
// error paths. A program linked with faultinjection.cpp gets these functions
// in place of the library's for every caller in it; each passes the call on
// to the library unless it is the one chosen to fail. Calls are counted only
// while armed, so the test framework's own file calls are left alone.
namespace FaultInjection {

enum TCall {
    Open,
    Read,
    Pread,
    Write,
    Pwrite,
    Fsync,
    Fstat,
    Lstat,
    Stat,
    Readlink,
    Fchown,
    Fchmod,
    Rename,
    Unlink,
    Close,
    Ftruncate,
    Openat,
    Flock,
    Linkat,
    Fdatasync,
    Fcntl,
    CallCount
};

using TCounts = std::array<int, CallCount>;

// An error for Arm: the process ends at once, as a kill would end it, in
// place of the chosen call.
constexpr int Kill = -1;
constexpr int KilledStatus = 137;

// One call made while armed: its descriptor or paths, flags of an open, and
// its result.
struct TEntry {
    int Call;
    int Fd;
    int Flags;
    long Result;
    char Path[256];
    char Path2[256];
};
constexpr int MaxLog = 1024;

const char* Name(int call);

// Starts counting calls from zero. With a call given, its occurrence-th call
// while armed (counted from 1) fails with error instead of being made. With a
// thread's name given (as pthread_setname_np gives it), only the calls of
// threads of that name count.
void Arm(int call = -1, int occurrence = 0, int error = 0, const char* thread = nullptr);
// Stops counting; returns the calls counted while armed.
TCounts Disarm();
// Whether the chosen call has failed since Arm.
bool Fired();
// The calls made while armed, in order (at most MaxLog of them).
const TEntry* Log(int* count);

} // namespace FaultInjection
