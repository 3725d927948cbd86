// The mouse driver: interrupt 33h over the host pointer, in the virtual
// screen of each mode.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/emulated/emulated_pc.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

struct Mouse {
    uint16_t ax, bx, cx, dx;
};

Mouse int33(EmulatedPc& pc, uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    RealModeCallRegs r{};
    r.eax = function;
    r.ebx = bx;
    r.ecx = cx;
    r.edx = dx;
    EXPECT_TRUE(pc.realModeInterrupt(0x33, r));
    return {static_cast<uint16_t>(r.eax), static_cast<uint16_t>(r.ebx), static_cast<uint16_t>(r.ecx),
            static_cast<uint16_t>(r.edx)};
}

void setMode(EmulatedPc& pc, uint16_t mode) {
    RealModeCallRegs r{};
    if (mode >= 0x100) {
        r.eax = 0x4F02;
        r.ebx = mode | 0x4000u;
    } else {
        r.eax = mode;
    }
    pc.videoInterrupt(r);
}

void point(EmulatedPc& pc, int x, int y, uint8_t buttons = 0) { pc.mouseEvent({x, y, buttons}); }

TEST(MouseDriver, ResetReportsTheDriverAndCentresTheHiddenCursor) {
    EmulatedPc pc(testing::quietConfig());
    point(pc, 10, 10);
    int33(pc, 0x0001);
    Mouse m = int33(pc, 0x0000);
    EXPECT_EQ(m.ax, 0xFFFF);
    EXPECT_EQ(m.bx, 3);
    EXPECT_EQ(pc.mouse().cursorCounter(), -1);
    m = int33(pc, 0x0003);
    EXPECT_EQ(m.cx, 320);
    EXPECT_EQ(m.dx, 96);  // 100 rounded down to the text cell
    EXPECT_EQ(int33(pc, 0x0021).ax, 0xFFFF);
}

TEST(MouseDriver, EachModeHasItsVirtualScreen) {
    struct Case {
        uint16_t mode;
        int px, py;           // host pointer, picture pixels
        uint16_t x, y;        // what 03h reports
    };
    const Case cases[] = {
        // Text: 9-dot cells, 720 (40 columns: 360) picture pixels over the
        // 640 of the virtual screen.
        {0x03, 0, 0, 0, 0},       {0x03, 719, 399, 632, 192}, {0x03, 108, 101, 96, 48},
        {0x01, 359, 0, 624, 0},   {0x01, 18, 16, 32, 8},      {0x13, 319, 199, 638, 199},
        {0x13, 100, 50, 200, 50}, {0x13, -5, 300, 0, 199},    {0x101, 639, 479, 639, 479},
        {0x101, 123, 45, 123, 45}, {0x105, 1023, 767, 1023, 767}, {0x105, 5000, -1, 1023, 0},
    };
    for (const Case& c : cases) {
        EmulatedPc pc(testing::quietConfig());
        setMode(pc, c.mode);
        point(pc, c.px, c.py);
        Mouse m = int33(pc, 0x0003);
        EXPECT_EQ(m.cx, c.x) << std::hex << c.mode << " " << std::dec << c.px << "," << c.py;
        EXPECT_EQ(m.dx, c.y) << std::hex << c.mode << " " << std::dec << c.px << "," << c.py;
    }
}

TEST(MouseDriver, ShowAndHideKeepACounter) {
    EmulatedPc pc(testing::quietConfig());
    int33(pc, 0x0001);
    int33(pc, 0x0001);  // shown already: stays at 0
    EXPECT_EQ(pc.mouse().cursorCounter(), 0);
    int33(pc, 0x0002);
    int33(pc, 0x0002);
    int33(pc, 0x0001);
    EXPECT_EQ(pc.mouse().cursorCounter(), -1);
}

TEST(MouseDriver, SetPositionAndRangesHoldThePositionInside) {
    EmulatedPc pc(testing::quietConfig());
    setMode(pc, 0x13);
    int33(pc, 0x0004, 0, 500, 150);
    Mouse m = int33(pc, 0x0003);
    EXPECT_EQ(m.cx, 500);
    EXPECT_EQ(m.dx, 150);
    // A reversed range is taken the right way round; the position moves in.
    int33(pc, 0x0007, 0, 300, 100);
    int33(pc, 0x0008, 0, 120, 20);
    m = int33(pc, 0x0003);
    EXPECT_EQ(m.cx, 300);
    EXPECT_EQ(m.dx, 120);
    int33(pc, 0x0004, 0, static_cast<uint16_t>(-40), 0);
    m = int33(pc, 0x0003);
    EXPECT_EQ(m.cx, 100);
    EXPECT_EQ(m.dx, 20);
    point(pc, 319, 199);
    m = int33(pc, 0x0003);
    EXPECT_EQ(m.cx, 300);
    EXPECT_EQ(m.dx, 120);
    // Negative ranges are signed.
    int33(pc, 0x0007, 0, static_cast<uint16_t>(-100), static_cast<uint16_t>(-10));
    point(pc, 0, 0);
    EXPECT_EQ(static_cast<int16_t>(int33(pc, 0x0003).cx), -10);
    // A mode set makes the whole new screen the range again.
    setMode(pc, 0x101);
    point(pc, 639, 479);
    m = int33(pc, 0x0003);
    EXPECT_EQ(m.cx, 639);
    EXPECT_EQ(m.dx, 479);
    // And so does a reset.
    int33(pc, 0x0007, 0, 10, 20);
    int33(pc, 0x0000);
    point(pc, 600, 0);
    EXPECT_EQ(int33(pc, 0x0003).cx, 600);
}

TEST(MouseDriver, ButtonsAndTheirPressAndReleaseCounts) {
    EmulatedPc pc(testing::quietConfig());
    setMode(pc, 0x101);
    point(pc, 10, 20, 1);
    point(pc, 30, 40, 0);
    point(pc, 50, 60, 1 | 4);
    Mouse m = int33(pc, 0x0003);
    EXPECT_EQ(m.bx, 5);
    m = int33(pc, 0x0005, 0);  // left: two presses, the last at (50, 60)
    EXPECT_EQ(m.ax, 5);
    EXPECT_EQ(m.bx, 2);
    EXPECT_EQ(m.cx, 50);
    EXPECT_EQ(m.dx, 60);
    EXPECT_EQ(int33(pc, 0x0005, 0).bx, 0);  // counted afresh
    m = int33(pc, 0x0006, 0);  // left: released once at (30, 40)
    EXPECT_EQ(m.bx, 1);
    EXPECT_EQ(m.cx, 30);
    EXPECT_EQ(m.dx, 40);
    EXPECT_EQ(int33(pc, 0x0005, 2).bx, 1);  // middle
    EXPECT_EQ(int33(pc, 0x0005, 1).bx, 0);  // right
    m = int33(pc, 0x0005, 7);               // no such button
    EXPECT_EQ(m.ax, 5);
    EXPECT_EQ(m.bx, 0);
    // Bits above the three buttons are ignored.
    point(pc, 50, 60, 0xFA);
    EXPECT_EQ(int33(pc, 0x0003).bx, 2);
}

TEST(MouseDriver, MotionCountersInMickeys) {
    EmulatedPc pc(testing::quietConfig());
    setMode(pc, 0x13);
    point(pc, 100, 100);
    point(pc, 110, 110);  // 20 virtual pixels across, 10 down
    Mouse m = int33(pc, 0x000B);
    EXPECT_EQ(m.cx, 20);
    EXPECT_EQ(m.dx, 20);
    m = int33(pc, 0x000B);
    EXPECT_EQ(m.cx, 0);
    EXPECT_EQ(m.dx, 0);
    point(pc, 105, 100);  // back: negative counts, 16-bit
    m = int33(pc, 0x000B);
    EXPECT_EQ(static_cast<int16_t>(m.cx), -10);
    EXPECT_EQ(static_cast<int16_t>(m.dx), -20);
    // Motion against the edge of the range still counts.
    int33(pc, 0x0007, 0, 0, 10);
    point(pc, 200, 100);
    EXPECT_EQ(int33(pc, 0x000B).cx, 190);
    // 0Fh: 16 mickeys per 8 pixels across, 8 down; 0 keeps the old ratio.
    int33(pc, 0x000F, 0, 16, 8);
    point(pc, 210, 110);
    m = int33(pc, 0x000B);
    EXPECT_EQ(m.cx, 40);
    EXPECT_EQ(m.dx, 10);
    int33(pc, 0x000F, 0, 0, static_cast<uint16_t>(-3));
    point(pc, 211, 111);
    m = int33(pc, 0x000B);
    EXPECT_EQ(m.cx, 4);
    EXPECT_EQ(m.dx, 1);
    // In text mode a picture line is half a virtual pixel: no fraction is lost.
    setMode(pc, 0x03);
    int33(pc, 0x0000);  // the default ratios again (a mode set keeps them)
    point(pc, 0, 0);
    for (int y = 1; y <= 5; ++y) point(pc, 0, y);
    EXPECT_EQ(int33(pc, 0x000B).dx, 5);  // 2.5 virtual pixels at 2 mickeys each
}

TEST(MouseDriver, PointerFarOutsideThePictureIsHeldAtTheEdge) {
    EmulatedPc pc(testing::quietConfig());
    setMode(pc, 0x13);
    point(pc, INT32_MAX, INT32_MIN, 1);
    Mouse m = int33(pc, 0x0003);
    EXPECT_EQ(m.cx, 639);
    EXPECT_EQ(m.dx, 0);
    point(pc, INT32_MIN, INT32_MAX);
    int33(pc, 0x000B);
    m = int33(pc, 0x0003);
    EXPECT_EQ(m.cx, 0);
    EXPECT_EQ(m.dx, 199);
}

TEST(MouseDriver, UnknownFunctionsLeaveTheRegisters) {
    EmulatedPc pc(testing::quietConfig());
    for (uint32_t function : {0x0009u, 0x000Cu, 0x0010u, 0x0024u, 0x00FFu, 0x1234u}) {
        RealModeCallRegs r{};
        r.eax = function;
        r.ebx = 0x1111;
        r.ecx = 0x2222;
        r.edx = 0x3333;
        RealModeCallRegs before = r;
        pc.realModeInterrupt(0x33, r);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << std::hex << function;
    }
}

}  // namespace
}  // namespace quorvan
