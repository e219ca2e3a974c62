#include "platform.h"

#include <chrono>
#include <thread>

TPlatform TPlatform::System() {
    return {[] {
                using namespace std::chrono;
                return static_cast<std::uint32_t>(
                    duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
            },
            [](int milliseconds) {
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            }};
}
