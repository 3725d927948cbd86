// Sleeping in real time on a system with threads.
#include <chrono>
#include <thread>

#include "platform/emulated/retrace_clock.h"

namespace quorvan::emulated {

void SteadyTimeSource::sleepUntilNs(uint64_t timeNs) {
    using namespace std::chrono;
    std::this_thread::sleep_until(steady_clock::time_point(nanoseconds(timeNs)));
}

}  // namespace quorvan::emulated
