// The CRT's timing against time: which scan line the beam is on, whether it
// is in vertical retrace or blanking, and how many retraces have begun.
// Time comes from a source that tests step by hand; headless programs let the
// clock skip ahead to the next retrace instead of sleeping.
#pragma once

#include <cstdint>

namespace quorvan::emulated {

class TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual uint64_t nowNs() = 0;
    virtual void sleepUntilNs(uint64_t timeNs) = 0;
};

// Real time (std::chrono::steady_clock).
class SteadyTimeSource final : public TimeSource {
public:
    uint64_t nowNs() override;
    void sleepUntilNs(uint64_t timeNs) override;
};

// Time that moves only when told to; sleeping moves it to the wake-up time.
class ManualTimeSource final : public TimeSource {
public:
    uint64_t nowNs() override { return now_; }
    void sleepUntilNs(uint64_t timeNs) override {
        if (timeNs > now_) now_ = timeNs;
    }
    void advance(uint64_t ns) { now_ += ns; }

private:
    uint64_t now_ = 0;
};

// Timing of one mode: refresh rate, lines per frame, and the lines of the
// vertical retrace pulse. Lines from `activeLines` on are blanked.
struct CrtTiming {
    uint32_t refreshMilliHz;
    uint16_t activeLines;
    uint16_t totalLines;
    uint16_t retraceStart;
    uint16_t retraceLines;
};

// VGA 400-line timing at 70 Hz (text modes, mode 13h), and 60 Hz timings for
// the VBE modes by their visible height.
CrtTiming timingForMode(bool vbeMode, uint16_t height);

class RetraceClock {
public:
    explicit RetraceClock(TimeSource& source);

    // A new mode: its first frame starts now; the retrace count carries on.
    void setTiming(const CrtTiming& timing);
    const CrtTiming& timing() const { return timing_; }
    uint64_t framePeriodNs() const { return periodNs_; }

    // Emulated time in nanoseconds since power-on.
    uint64_t now();
    // Retraces begun since power-on.
    uint64_t retraceCount();
    // Input Status Register 1 (3DAh): bit 3 vertical retrace, bit 0 display
    // disabled (horizontal or vertical blanking).
    uint8_t inputStatus1();

    // Until the next retrace begins (strictly after now): sleeping when
    // `realTime`, else moving the emulated time there at once.
    void waitForNextRetrace(bool realTime);

    // Input Status Register 1 as a program reads it through port 3DAh, which
    // it polls to pace itself. The pulse of bit 3 lasts two lines (0.06 ms),
    // far shorter than a host may hold a program up, so the start of each
    // retrace is latched instead: bit 3 reads as set at exactly one read per
    // retrace that began (up to kLatchedRetraces behind, for a program held
    // up that long), never at two reads in a row, and clear at every other
    // read, so a program polling for the start of retrace sees each one
    // once, however it is scheduled, also when it first waits for the end of
    // the retrace.
    // A program that keeps reading it clear, each read within kSpinGapNs of
    // the one before, is spinning until the next retrace: after kSpinReads
    // such reads it waits for it as waitForNextRetrace does, and the read
    // then finds bit 3 set. One that works between its reads is not held.
    uint8_t readInputStatus1(bool realTime);

    // Retraces whose start a 3DAh read has reported.
    uint64_t retracesReported() const { return retracesReported_; }

    static constexpr uint64_t kLatchedRetraces = 3;
    static constexpr uint32_t kSpinReads = 64;
    static constexpr uint64_t kSpinGapNs = 10'000;

private:
    uint64_t sinceFrameStart(uint64_t t) const { return (t - frameOrigin_) % periodNs_; }
    uint64_t retraceOffsetNs() const;

    TimeSource& source_;
    uint64_t sourceOrigin_;
    uint64_t skippedNs_ = 0;
    CrtTiming timing_{};
    uint64_t periodNs_ = 1;
    uint64_t frameOrigin_ = 0;    // emulated time of line 0 of a frame of this mode
    uint64_t retracesBefore_ = 0; // retraces of earlier modes

    // Port 3DAh: whether it was read yet, the retraces whose start a read
    // has reported, the back-to-back reads with bit 3 clear since the last
    // set one, whether the last read was set, and when it came.
    bool statusRead_ = false;
    uint64_t retracesReported_ = 0;
    uint32_t clearReads_ = 0;
    bool lastReadSet_ = false;
    uint64_t lastReadNs_ = 0;
};

}  // namespace quorvan::emulated
