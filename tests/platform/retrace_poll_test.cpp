// Programs that pace themselves by polling port 3DAh for the start of the
// vertical retrace: they see every retrace exactly once whatever the host's
// scheduling, a spinning poller waits for the next retrace instead of
// burning the processor, and the frames shown are whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/retrace_clock.h"
#include "present/capture_files.h"
#include "present/capture_host.h"
#include "present/presenter.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::ManualTimeSource;
using emulated::RetraceClock;

constexpr uint8_t kRetrace = 0x08;

// The two ways DOS programs poll for the start of the retrace.
enum class Poller { kStartOnly, kEndThenStart };

struct Polled {
    uint64_t retraces;  // the retrace count when the poll ended
    uint64_t reported;  // the retrace whose start it saw
    uint32_t reads;
};

// One poll for the start of a retrace, `between` advancing the time before
// every read (the host holding the program up).
template <typename Between>
Polled pollOnce(RetraceClock& clock, Poller poller, bool realTime, Between&& between) {
    uint32_t reads = 0;
    auto read = [&] {
        between();
        ++reads;
        return clock.readInputStatus1(realTime);
    };
    if (poller == Poller::kEndThenStart) {
        while (read() & kRetrace) {}
    }
    while (!(read() & kRetrace)) {}
    return {clock.retraceCount(), clock.retracesReported(), reads};
}

TEST(RetracePolling, EveryRetraceIsSeenOnceHoweverTheProgramIsHeldUp) {
    struct Case {
        const char* name;
        Poller poller;
        uint64_t longestHoldNs;  // between two reads
        bool drawsAFrame;        // a frame's work between two polls
        bool stalls = false;     // held up for 2.5 frames every tenth frame
    };
    const uint64_t frame = 16'666'666;
    const Case cases[] = {
        {"start only, held up to 1 us", Poller::kStartOnly, 1'000, false},
        {"start only, held up to 2 ms", Poller::kStartOnly, 2'000'000, false},
        {"start only, held up to half a frame", Poller::kStartOnly, frame / 2, true},
        {"start only, 2.5 frames lost every tenth frame", Poller::kStartOnly, 2'000'000, true, true},
        {"end then start, 2.5 frames lost every tenth frame", Poller::kEndThenStart, 2'000'000, true, true},
        {"end then start, held up to 2 ms", Poller::kEndThenStart, 2'000'000, false},
        {"end then start, held up to half a frame", Poller::kEndThenStart, frame / 2, true},
    };
    for (const Case& c : cases) {
        for (bool realTime : {false, true}) {
            const unsigned seed = 1234;
            std::mt19937_64 rng(seed);
            ManualTimeSource time;
            RetraceClock clock(time);
            clock.setTiming(emulated::timingForMode(true, 480));
            time.advance(frame / 3);
            const uint64_t start = clock.retraceCount();
            uint64_t seen = start;
            const int frames = 300;
            for (int k = 0; k < frames; ++k) {
                if (c.drawsAFrame) time.advance(rng() % (frame / 4));
                if (c.stalls && k % 10 == 9) time.advance(frame * 5 / 2);
                const Polled p = pollOnce(clock, c.poller, realTime, [&] { time.advance(rng() % c.longestHoldNs); });
                // One more retrace seen; the count may run ahead by the
                // retraces the program was held up over, never behind.
                ++seen;
                ASSERT_EQ(p.reported, seen) << c.name << " frame " << k << ": not the next retrace";
                ASSERT_GE(p.retraces, seen) << c.name << " frame " << k << " seed " << seed;
                ASSERT_LE(p.retraces, seen + RetraceClock::kLatchedRetraces) << c.name << " frame " << k;
            }
            // 300 frames took 300 retraces, give or take the ones the
            // program was still held up over at the end.
            EXPECT_GE(clock.retraceCount() - start, uint64_t{frames}) << c.name;
            EXPECT_LE(clock.retraceCount() - start, uint64_t{frames} + RetraceClock::kLatchedRetraces) << c.name;
        }
    }
}

TEST(RetracePolling, ASpinningPollerWaitsForTheNextRetrace) {
    for (Poller poller : {Poller::kStartOnly, Poller::kEndThenStart}) {
        for (bool realTime : {false, true}) {
            ManualTimeSource time;
            RetraceClock clock(time);
            clock.setTiming(emulated::timingForMode(false, 400));
            for (uint64_t k = 1; k <= 100; ++k) {
                // Time moves only when the clock waits: a poller that never
                // got to the retrace would spin for ever.
                const Polled p = pollOnce(clock, poller, realTime, [] {});
                ASSERT_EQ(p.retraces, k);
                ASSERT_LE(p.reads, RetraceClock::kSpinReads + 1);
                EXPECT_EQ(clock.inputStatus1() & kRetrace, kRetrace);  // at the start of the pulse
            }
            // In real time the clock slept; headless, it skipped.
            EXPECT_EQ(time.nowNs() == 0, !realTime);
        }
    }
}

// A program that checks the bit now and then between pieces of work (a
// game loop that flips when the retrace has come) is never held.
TEST(RetracePolling, AProgramThatWorksBetweenItsReadsIsNotHeld) {
    ManualTimeSource time;
    RetraceClock clock(time);
    clock.setTiming(emulated::timingForMode(true, 480));
    uint64_t flips = 0, reads = 0;
    while (clock.retraceCount() < 60) {
        time.advance(20'000);  // 20 us of work
        ++reads;
        if (clock.readInputStatus1(false) & kRetrace) ++flips;
    }
    EXPECT_GT(reads, 60u * RetraceClock::kSpinReads);
    EXPECT_EQ(clock.now(), time.nowNs());  // the clock never skipped ahead
    EXPECT_GE(flips, 59u);
    EXPECT_LE(flips, 60u);
}

TEST(RetracePolling, TheFirstReadSeesTheBeamAsItIs) {
    struct Case {
        const char* name;
        double line;
        uint8_t status;
    };
    const uint64_t frame = 16'666'666;
    const Case cases[] = {
        {"a visible line", 100.1, 0x00}, {"in the retrace pulse", 490.5, 0x09}, {"after the pulse", 500.1, 0x01}};
    for (const Case& c : cases) {
        ManualTimeSource time;
        RetraceClock clock(time);
        clock.setTiming(emulated::timingForMode(true, 480));
        time.advance(frame * 3 + static_cast<uint64_t>(c.line * frame / 525));
        EXPECT_EQ(clock.readInputStatus1(false), c.status) << c.name;
        // The pulse's second read, and any later read of the same retrace,
        // is clear.
        EXPECT_EQ(clock.readInputStatus1(false) & kRetrace, 0) << c.name;
    }
}

// A machine paced in real time, headless: polling takes one retrace a frame.
TEST(RetracePolling, AProgramPacedInRealTimeTakesOneRetraceAFrame) {
    emulated::EmulatedPc& pc = testing::startMachine();
    pc.setRealTimePacing(true);
    const uint64_t start = qv_machine_retrace_count();
    const auto began = std::chrono::steady_clock::now();
    const int frames = 35;  // half a second at 70 Hz
    for (int k = 0; k < frames; ++k) {
        while (!(qv_machine_inp(0x3DA) & kRetrace)) {}
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const uint64_t took = qv_machine_retrace_count() - start;
    EXPECT_GE(took, uint64_t{frames});
    EXPECT_LE(took, uint64_t{frames} + RetraceClock::kLatchedRetraces);
    EXPECT_GE(seconds, (frames - 1) / 70.1);  // slept, frame by frame
}

// Whether each picture shown is one whole frame: the top and the bottom
// half in the same colour.
class HalvesPresenter final : public present::Presenter {
public:
    void frame(const emulated::Snapshot& s) override {
        if (s.kind != emulated::DisplayKind::Vbe) return;
        ++frames;
        if (s.indices[0] != s.indices[size_t{s.width} * (s.height - 1)]) ++torn;
    }
    int frames = 0;
    int torn = 0;
};

// A program that draws its frame in two halves with time passing between
// them is shown at its polls and waits, never between the halves.
TEST(RetracePolling, FramesShownAreWhole) {
    for (bool polls : {true, false}) {
        testing::ScratchFolder folder;
        testing::CaptureHost host(folder.path());
        HalvesPresenter halves;
        SETVESAMODE(0x4101);
        GETMODEINFO(0x101);
        SETPARAMS(640, 480);
        CREATEVSEG();
        host.present(halves);
        for (int k = 0; k < 60; ++k) {
            SETCOL(static_cast<uint8_t>(1 + k % 200));
            BAR(0, 0, 639, 239);
            host.time().advance(12'000'000);  // most of a frame between the halves
            BAR(0, 240, 639, 479);
            if (polls) {
                while (!(qv_machine_inp(0x3DA) & kRetrace)) {}
            } else {
                qv_machine_wait_retrace();
            }
        }
        host.finish();
        EXPECT_GE(halves.frames, 50) << (polls ? "polling" : "waiting");
        EXPECT_EQ(halves.torn, 0) << (polls ? "polling" : "waiting");
    }
}

}  // namespace
}  // namespace quorvan
