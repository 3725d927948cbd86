// Sleeping in real time in the browser: the browser gets its turn meanwhile
// (a busy wait would freeze the page).
#include "platform/emulated/browser_turn.h"
#include "platform/emulated/retrace_clock.h"

namespace quorvan::emulated {

void SteadyTimeSource::sleepUntilNs(uint64_t timeNs) {
    uint64_t now = nowNs();
    uint64_t ms = timeNs > now ? (timeNs - now + 999'999) / 1'000'000 : 0;
    giveBrowserTurn(static_cast<unsigned>(ms));
}

}  // namespace quorvan::emulated
