// What a game takes from the machine: the clock that seeds a board and the sleep of a pause.
#pragma once

#include <cstdint>
#include <functional>

// What a game takes from the machine: the millisecond clock that seeds each
// new board, and the sleep of the pauses that show a move step by step.
struct TPlatform {
    std::function<std::uint32_t()> TickCount;
    // Blocks for the milliseconds; `meanwhile` is work that belongs to the
    // pause and is done within its time, before the thread sleeps the rest.
    std::function<void(int milliseconds, const std::function<void()>& meanwhile)> Sleep;

    // The machine's steady millisecond clock and the thread's sleep.
    static TPlatform System();
};
