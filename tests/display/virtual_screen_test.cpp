// Logical screen, panning and the split-screen status line, as the firmware
// and the CRT controller see them.
#include <gtest/gtest.h>

#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using testing::startRecordedMachine;

// Drives SETVIRTUAL, SCROLLTO and STATUSLINE on a recorded machine and reads the outcome from the
// library's state, the emulated display and the recorded host calls. The recorder is cleared after
// the setup, so that what is counted comes from the call under test. The split line is a ten-bit
// number spread over three CRT registers: bits 0 to 7 in 18h, bit 8 in bit 4 of 07h, and bit 9 in
// bit 6 of 09h.
struct Crtc {
    uint8_t lineCompare, overflow, maxScanLine;
};

// The order in the braces must follow the fields: 18h, 07h, 09h. Reading this way leaves no trace
// in the recorder, so it may come before the port list is compared.
Crtc crtc() { return {qv_machine_crtc_register(0x18), qv_machine_crtc_register(0x07), qv_machine_crtc_register(0x09)}; }

RecordingPlatform& startIn640x480() {
    RecordingPlatform& rec = startRecordedMachine();
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    rec.calls().clear();
    return rec;
}

// One side larger than the screen is enough for the 4F06h call: 640 x 960 needs it although the
// width is unchanged. The requested size is stored with or without the call, and the right clip
// edge stays at 640.
TEST(SetVirtual, ScanLineLengthOnlyForALargerLogicalScreen) {
    struct Case {
        const char* name;
        int16_t width, height;
        bool calls4F06;
    };
    const Case cases[] = {{"same size", 640, 480, false},
                          {"taller only", 640, 960, true},
                          {"wider", 1024, 480, true},
                          {"smaller", 320, 200, false}};
    for (const Case& c : cases) {
        RecordingPlatform& rec = startIn640x480();
        SETVIRTUAL(c.width, c.height, 0);
        auto calls = rec.callsOf("int10");
        // Must stop the test on a mismatch, because calls[0] is read below.
        ASSERT_EQ(calls.size(), c.calls4F06 ? 1u : 0u) << c.name;
        if (c.calls4F06) {
            EXPECT_EQ(calls[0].a, 0x4F06u);
            EXPECT_EQ(calls[0].b, 0x0000u);
        }
        EXPECT_EQ(state().virtualOn, c.calls4F06 ? 1 : 0) << c.name;
        EXPECT_EQ(state().logicalWidth, c.width);
        EXPECT_EQ(state().logicalHeight, c.height);
        EXPECT_TRUE(rec.portAccesses().empty()) << c.name;
        EXPECT_EQ(state().clipX2, 640);
    }
}

TEST(SetVirtual, WideningReachesTheFirmwareAndModeInfo) {
    startIn640x480();
    SETVIRTUAL(1024, 768, 0);
    QV_DISPLAY_STATE d{};
    qv_machine_display(&d);
    EXPECT_EQ(d.bytes_per_line, 1024u);
    // The mode that is set reports the widened scan line; others their own.
    EXPECT_EQ(GETMODEINFO(0x101)->bytes_per_scan_line, 1024);
    EXPECT_EQ(GETMODEINFO(0x103)->bytes_per_scan_line, 800);
    // An equal size later leaves the hardware as it was.
    SETVIRTUAL(640, 480, 0);
    qv_machine_display(&d);
    EXPECT_EQ(d.bytes_per_line, 1024u);
}

// 1CBh puts CBh in 18h, with bit 8 set and bit 9 clear; 2EFh puts EFh there, with bit 8 clear and
// bit 9 set. Between them the two rows set and clear both high bits.
TEST(SetVirtual, StatusLineProgramsTheLineCompare) {
    struct Case {
        int16_t screenHeight, status;
        uint8_t reg18;
        bool overflowBit4, maxScanBit6;
    };
    // L = screen height - status - 1: 459 (1CBh) and 751 (2EFh).
    const Case cases[] = {{480, 20, 0xCB, true, false}, {768, 16, 0xEF, false, true}};
    for (const Case& c : cases) {
        RecordingPlatform& rec = startRecordedMachine();
        SETVESAMODE(c.screenHeight == 480 ? 0x4101 : 0x4105);
        SETPARAMS(c.screenHeight == 480 ? 640 : 1024, c.screenHeight);
        // Other bits of 07h and 09h must survive.
        platform().outPort(0x3D4, 0x07);
        // Each preset holds the opposite of the expected bit: 0Fh must become 1Fh and FFh must
        // become EFh, so a bit that is merely left alone fails.
        platform().outPort(0x3D5, c.overflowBit4 ? 0x0F : 0xFF);
        platform().outPort(0x3D4, 0x09);
        platform().outPort(0x3D5, c.maxScanBit6 ? 0x81 : 0xC1);
        rec.calls().clear();
        SETVIRTUAL(state().screenWidth, c.screenHeight, c.status);
        Crtc r = crtc();
        EXPECT_EQ(r.lineCompare, c.reg18);
        EXPECT_EQ(r.overflow, c.overflowBit4 ? 0x1F : 0xEF);
        EXPECT_EQ(r.maxScanLine, c.maxScanBit6 ? 0xC1 : 0x81);
        EXPECT_EQ(state().statusOn, 1);
        EXPECT_EQ(state().statusLines, c.status);
        QV_DISPLAY_STATE d{};
        qv_machine_display(&d);
        EXPECT_EQ(d.start_x, 0u);
        EXPECT_EQ(d.start_y, uint32_t(c.status));
        EXPECT_EQ(d.line_compare, c.screenHeight - c.status - 1);
        // Ports: 18h written; 07h and 09h read, then written.
        std::vector<std::pair<std::string, uint32_t>> ports;
        for (const PlatformCall& p : rec.portAccesses()) ports.push_back({p.operation, p.a});
        std::vector<std::pair<std::string, uint32_t>> expected = {
            {"out", 0x3D4}, {"out", 0x3D5}, {"out", 0x3D4}, {"in", 0x3D5}, {"out", 0x3D5},
            {"out", 0x3D4}, {"in", 0x3D5}, {"out", 0x3D5}};
        EXPECT_EQ(ports, expected);
        auto int10 = rec.callsOf("int10");
        ASSERT_FALSE(int10.empty());
        EXPECT_EQ(int10.back().a, 0x4F07u);
    }
}

// A status of zero or less clears the flag but keeps the earlier height of 20 and the display
// start that went with it.
TEST(SetVirtual, NoStatusTouchesNoPortAndKeepsTheDisplayStart) {
    for (int16_t status : {0, -5}) {
        RecordingPlatform& rec = startIn640x480();
        SETVIRTUAL(640, 960, 20);
        rec.calls().clear();
        SETVIRTUAL(640, 960, status);
        EXPECT_TRUE(rec.portAccesses().empty());
        EXPECT_EQ(state().statusOn, 0);
        EXPECT_EQ(state().statusLines, 20);
        QV_DISPLAY_STATE d{};
        qv_machine_display(&d);
        EXPECT_EQ(d.start_y, 20u);
    }
}

TEST(SetVirtual, LineCompareShowsExactlyTheStatusLines) {
    struct Case {
        const char* name;
        int16_t status;
        uint16_t lineCompare;
    };
    // Heights from 1 to 479 take one more line off, as in 480 - 20 - 1 = 459. At 480 the value is
    // 0, and at 500 it is -20, whose low ten bits are 1004.
    const Case cases[] = {{"one line", 1, 478},        {"twenty lines", 20, 459},
                          {"all but one", 479, 0},     {"as tall as the screen", 480, 0},
                          {"taller than the screen", 500, (480 - 500) & 0x3FF}};
    for (const Case& c : cases) {
        startIn640x480();
        SETVIRTUAL(640, 960, c.status);
        QV_DISPLAY_STATE d{};
        qv_machine_display(&d);
        EXPECT_EQ(d.line_compare, c.lineCompare) << c.name;
        STATUSLINE(1);  // the same value again
        qv_machine_display(&d);
        EXPECT_EQ(d.line_compare, c.lineCompare) << c.name;
    }
}

TEST(ScrollTo, SendsTheStartUnchanged) {
    RecordingPlatform& rec = startIn640x480();
    SETVIRTUAL(1024, 768, 0);
    rec.calls().clear();
    SCROLLTO(100, 50);
    QV_DISPLAY_STATE d{};
    qv_machine_display(&d);
    EXPECT_EQ(d.start_x, 100u);
    EXPECT_EQ(d.start_y, 50u);
    // One firmware call carries both coordinates, and moving the start needs no change to the
    // split registers.
    ASSERT_EQ(rec.callsOf("int10").size(), 1u);
    EXPECT_EQ(rec.callsOf("int10")[0].b, 0x0000u);
    EXPECT_TRUE(rec.portAccesses().empty());
}

TEST(StatusLine, OnReprogramsTheSplitOffTouchesNothing) {
    RecordingPlatform& rec = startIn640x480();
    STATUSLINE(1);  // no status height yet: a split below the last line
    EXPECT_EQ(crtc().lineCompare, 480 & 0xFF);
    QV_DISPLAY_STATE d{};
    qv_machine_display(&d);
    EXPECT_EQ(d.line_compare, 480);

    SETVIRTUAL(640, 960, 20);
    size_t before = rec.calls().size();
    STATUSLINE(0);
    // Only the library's flag changes; the split at 459 stays programmed in the hardware.
    EXPECT_EQ(rec.calls().size(), before);
    EXPECT_EQ(state().statusOn, 0);
    qv_machine_display(&d);
    EXPECT_EQ(d.line_compare, 459);

    rec.calls().clear();
    // The argument 7 is stored as 1. The eight accesses are two for 18h and three each for 07h and
    // 09h.
    STATUSLINE(7);
    EXPECT_EQ(state().statusOn, 1);
    EXPECT_EQ(rec.portAccesses().size(), 8u);
    EXPECT_TRUE(rec.callsOf("int10").empty());
}

}  // namespace
}  // namespace quorvan
