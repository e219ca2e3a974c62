/*
 * Supplies a steady millisecond tick, cut to 32 bits, and a pause that runs extra work within its
 * time.
 */
#include "platform.h"

#include <chrono>
#include <thread>

TPlatform TPlatform::System() {
    using namespace std::chrono;
    return {[] {
                return static_cast<std::uint32_t>(
                    duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
            },
            [](int duration, const std::function<void()>& meanwhile) {
                // Set before `meanwhile` runs: 30 ms of work in a 100 ms pause leaves 70 ms to
                // sleep.
                const steady_clock::time_point until = steady_clock::now() + milliseconds(duration);
                if (meanwhile)
                    meanwhile();
                std::this_thread::sleep_until(until);
            }};
}
