#include "platform/emulated/retrace_clock.h"

#include <chrono>

namespace quorvan::emulated {

uint64_t SteadyTimeSource::nowNs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

// SteadyTimeSource::sleepUntilNs: steady_sleep_native.cpp, or
// steady_sleep_web.cpp in the browser build.

CrtTiming timingForMode(bool vbeMode, uint16_t height) {
    // 400 visible lines of 449, retrace at lines 412-413: 70.09 Hz.
    if (!vbeMode) return {70086, 400, 449, 412, 2};
    // The 60 Hz monitor timings of the common resolutions.
    switch (height) {
        case 480: return {60000, 480, 525, 490, 2};
        case 600: return {60000, 600, 628, 601, 4};
        case 768: return {60000, 768, 806, 771, 6};
        case 1024: return {60000, 1024, 1066, 1025, 3};
        default: break;
    }
    // Other heights: about 9 % blanking, the pulse a few lines into it.
    uint16_t total = static_cast<uint16_t>(height + height / 11 + 2);
    return {60000, height, total, static_cast<uint16_t>(height + 1 + height / 100), 2};
}

RetraceClock::RetraceClock(TimeSource& source)
    : source_(source), sourceOrigin_(source.nowNs()), timing_(timingForMode(false, 400)) {
    periodNs_ = 1'000'000'000'000ull / timing_.refreshMilliHz;
}

uint64_t RetraceClock::now() { return source_.nowNs() - sourceOrigin_ + skippedNs_; }

// Rounded up, so that at the start of the retrace the beam is on its first
// line.
uint64_t RetraceClock::retraceOffsetNs() const {
    return (periodNs_ * timing_.retraceStart + timing_.totalLines - 1) / timing_.totalLines;
}

void RetraceClock::setTiming(const CrtTiming& timing) {
    uint64_t t = now();
    retracesBefore_ = retraceCount();
    timing_ = timing;
    periodNs_ = 1'000'000'000'000ull / timing.refreshMilliHz;
    frameOrigin_ = t;
}

uint64_t RetraceClock::retraceCount() {
    uint64_t t = now();
    uint64_t first = frameOrigin_ + retraceOffsetNs();
    if (t < first) return retracesBefore_;
    return retracesBefore_ + (t - first) / periodNs_ + 1;
}

uint8_t RetraceClock::inputStatus1() {
    uint64_t inFrame = sinceFrameStart(now());
    // Position of the beam in lines, and within its line.
    uint64_t lineUnits = inFrame * timing_.totalLines;
    uint64_t line = lineUnits / periodNs_;
    uint64_t inLine = lineUnits % periodNs_;
    bool vertical = line >= timing_.retraceStart && line < uint64_t{timing_.retraceStart} + timing_.retraceLines;
    // The last fifth of every line is horizontal blanking.
    bool blank = line >= timing_.activeLines || inLine * 5 >= periodNs_ * 4;
    return static_cast<uint8_t>((vertical ? 0x08 : 0) | (blank ? 0x01 : 0));
}

void RetraceClock::waitForNextRetrace(bool realTime) {
    uint64_t t = now();
    uint64_t first = frameOrigin_ + retraceOffsetNs();
    uint64_t next = t < first ? first : first + ((t - first) / periodNs_ + 1) * periodNs_;
    if (realTime) {
        source_.sleepUntilNs(next - skippedNs_ + sourceOrigin_);
        // A sleep may end early on some systems; the retrace has begun only
        // once the time is there.
        while (now() < next) source_.sleepUntilNs(next - skippedNs_ + sourceOrigin_);
    } else {
        skippedNs_ += next - t;
    }
}

uint8_t RetraceClock::readInputStatus1(bool realTime) {
    constexpr uint8_t kVerticalRetrace = 0x08;
    const uint8_t beam = inputStatus1();
    const uint64_t count = retraceCount();
    // Reads that come back to back are a loop doing nothing else; a program
    // that works between its reads is not spinning.
    const uint64_t t = now();
    const bool backToBack = t - lastReadNs_ < kSpinGapNs;
    lastReadNs_ = t;
    // The first read sees the beam as it is: a retrace under way is new.
    if (!statusRead_) {
        statusRead_ = true;
        retracesReported_ = (beam & kVerticalRetrace) && count > 0 ? count - 1 : count;
    }
    if (count > retracesReported_ + kLatchedRetraces) retracesReported_ = count - kLatchedRetraces;
    // Each start shows as bit 3 going from clear to set, so a poller that
    // first waits for the end of the retrace sees it as well.
    const bool lastSet = lastReadSet_;
    lastReadSet_ = false;
    if (count > retracesReported_) {
        if (lastSet) return beam & ~kVerticalRetrace;
        ++retracesReported_;
        clearReads_ = 0;
        lastReadSet_ = true;
        return beam | kVerticalRetrace;
    }
    clearReads_ = backToBack ? clearReads_ + 1 : 0;
    if (clearReads_ < kSpinReads) return beam & ~kVerticalRetrace;
    waitForNextRetrace(realTime);
    lastReadNs_ = now();
    ++retracesReported_;
    clearReads_ = 0;
    lastReadSet_ = true;
    return inputStatus1() | kVerticalRetrace;
}

}  // namespace quorvan::emulated
