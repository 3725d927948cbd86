// The CRT's timing: retraces at the refresh of the mode, Input Status 1 from
// the beam's position, and waits that skip the clock when headless.
#include <gtest/gtest.h>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/retrace_clock.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::CrtTiming;
using emulated::ManualTimeSource;
using emulated::RetraceClock;

TEST(RetraceClock, RefreshAndRetraceLinesOfEachModeKind) {
    struct Case {
        const char* name;
        bool vbe;
        uint16_t height;
        uint32_t milliHz;
        uint16_t total, retraceStart;
    };
    const Case cases[] = {
        {"text and 13h", false, 400, 70086, 449, 412}, {"101h", true, 480, 60000, 525, 490},
        {"103h", true, 600, 60000, 628, 601},          {"105h", true, 768, 60000, 806, 771},
        {"107h", true, 1024, 60000, 1066, 1025},      {"100h", true, 400, 60000, 438, 405},
    };
    for (const Case& c : cases) {
        CrtTiming t = emulated::timingForMode(c.vbe, c.height);
        EXPECT_EQ(t.refreshMilliHz, c.milliHz) << c.name;
        EXPECT_EQ(t.totalLines, c.total) << c.name;
        EXPECT_EQ(t.retraceStart, c.retraceStart) << c.name;
        EXPECT_GT(t.retraceStart, t.activeLines) << c.name;
        EXPECT_LT(t.retraceStart + t.retraceLines, t.totalLines) << c.name;
    }
}

TEST(RetraceClock, InputStatusFollowsTheBeamThroughOneFrame) {
    ManualTimeSource time;
    RetraceClock clock(time);
    clock.setTiming(emulated::timingForMode(true, 480));  // 525 lines at 60 Hz
    uint64_t period = clock.framePeriodNs();
    EXPECT_EQ(period, 16'666'666u);
    auto atLine = [&](double line) {
        ManualTimeSource t;
        RetraceClock c(t);
        c.setTiming(emulated::timingForMode(true, 480));
        t.advance(static_cast<uint64_t>(line * period / 525));
        return c.inputStatus1();
    };
    EXPECT_EQ(atLine(0.1), 0x00);    // visible line, pixels being drawn
    EXPECT_EQ(atLine(10.9), 0x01);   // horizontal blanking at the end of a line
    EXPECT_EQ(atLine(480.1), 0x01);  // vertical blanking before the pulse
    EXPECT_EQ(atLine(490.1), 0x09);  // vertical retrace
    EXPECT_EQ(atLine(491.9), 0x09);
    EXPECT_EQ(atLine(492.1), 0x01);  // blanking after the pulse
    EXPECT_EQ(clock.retraceCount(), 0u);
    time.advance(period * 490 / 525 + 1);
    EXPECT_EQ(clock.retraceCount(), 1u);
    time.advance(period * 10);
    EXPECT_EQ(clock.retraceCount(), 11u);
}

TEST(RetraceClock, AWaitEndsAtTheStartOfTheNextRetrace) {
    for (bool realTime : {false, true}) {
        ManualTimeSource time;
        RetraceClock clock(time);
        clock.setTiming(emulated::timingForMode(false, 400));
        clock.waitForNextRetrace(realTime);
        EXPECT_EQ(clock.retraceCount(), 1u);
        EXPECT_EQ(clock.inputStatus1() & 0x08, 0x08);
        // Inside the retrace, the next one is a whole frame away.
        uint64_t at = clock.now();
        clock.waitForNextRetrace(realTime);
        EXPECT_EQ(clock.retraceCount(), 2u);
        EXPECT_EQ(clock.now() - at, clock.framePeriodNs());
        // Headless, the emulated clock skipped; in real time it slept.
        EXPECT_EQ(time.nowNs() == 0, !realTime);
    }
}

TEST(RetraceClock, AModeSetStartsAFrameAndKeepsTheCount) {
    ManualTimeSource time;
    RetraceClock clock(time);
    time.advance(clock.framePeriodNs() * 5 + clock.framePeriodNs() / 2);
    uint64_t count = clock.retraceCount();
    EXPECT_EQ(count, 5u);
    clock.setTiming(emulated::timingForMode(true, 768));
    EXPECT_EQ(clock.retraceCount(), count);
    EXPECT_EQ(clock.inputStatus1() & 0x08, 0);
    clock.waitForNextRetrace(false);
    EXPECT_EQ(clock.retraceCount(), count + 1);
}

TEST(RetraceClock, Port3DAReportsRetraceAndResetsTheAttributeFlipFlop) {
    testing::startMachine();
    Platform& pc = platform();
    qv_machine_wait_retrace();
    EXPECT_EQ(qv_machine_inp(0x3DA) & 0x09, 0x09);
    // Index 11h (overscan), data 05h; then a 3DAh read, and the next write
    // is an index again.
    pc.outPort(0x3C0, 0x31);
    pc.outPort(0x3C0, 0x05);
    pc.outPort(0x3C0, 0x31);
    pc.inPort(0x3DA);
    pc.outPort(0x3C0, 0x31);
    pc.outPort(0x3C0, 0x06);
    EXPECT_EQ(pc.inPort(0x3C1), 0x06);
    EXPECT_EQ(pc.inPort(0x3C0), 0x31);
    uint64_t before = qv_machine_retrace_count();
    qv_machine_wait_retrace();
    qv_machine_wait_retrace();
    EXPECT_EQ(qv_machine_retrace_count(), before + 2);
}

}  // namespace
}  // namespace quorvan
