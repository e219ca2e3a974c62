// An X server of the benchmarks' own, on a display number it picks itself.
#pragma once

#include <string>
#include <sys/types.h>

// An X server of the benchmark's own (Xvfb), on a display number the server
// picks itself (-displayfd), so that it never meets another program's server
// on this machine; TARVELO_BENCH_DISPLAY (":76") names the number instead.
// Stopped when the object goes.
//
// Without a session bus in the environment, libdbus would launch one for
// the first program on Qt's X11 platform (dbus-launch, where dbus-x11 is
// installed): it writes ~/.dbus and outlives the benchmark. The constructor
// then sets an address that libdbus cannot use, so that this process and
// what it starts run on no bus, as they do without dbus-x11; a desktop's bus
// in the environment is kept.
class TXServer {
public:
    // Starts Xvfb with one screen of the given size and 24-bit colour; throws
    // std::runtime_error when it does not come up within ten seconds.
    TXServer(int width, int height);
    ~TXServer();
    TXServer(const TXServer&) = delete;
    TXServer& operator=(const TXServer&) = delete;

    // ":N", for DISPLAY.
    const std::string& Display() const { return Name; }
    pid_t Pid() const { return Server; }
    // Processor time the server has used so far (user and system), in ms.
    double CpuMs() const;

private:
    pid_t Server = -1;
    std::string Name;
};
