// The retrace clock of the BIOS modes runs on the timing their registers
// program, and follows a program that retimes them.
#include <gtest/gtest.h>

#include "platform/emulated/emulated_pc.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

struct TimingCase {
    uint8_t mode;
    uint32_t milliHz;  // dot clock / (dots a line x lines a frame)
    uint16_t total, active, retraceStart, retraceLines;
};

const TimingCase kModes[] = {
    {0x03, 70086, 449, 400, 412, 2},  // 28.322 MHz, 100 clocks of 9 dots
    {0x13, 70086, 449, 400, 412, 2},  // 25.175 MHz, 100 clocks of 8 dots
    {0x0D, 70086, 449, 400, 412, 2},  // 50 clocks at half the dot clock
    {0x10, 70086, 449, 350, 387, 2},
    {0x12, 59940, 525, 480, 490, 2},
};

TEST(VgaTiming, EveryBiosModeRetracesAsItsRegistersTimeIt) {
    for (const TimingCase& c : kModes) {
        EmulatedPc pc(testing::quietConfig());
        ASSERT_TRUE(pc.bios().setBiosMode(c.mode, true));
        const emulated::CrtTiming& t = pc.clock().timing();
        EXPECT_EQ(t.refreshMilliHz, c.milliHz) << int(c.mode);
        EXPECT_EQ(t.totalLines, c.total) << int(c.mode);
        EXPECT_EQ(t.activeLines, c.active) << int(c.mode);
        EXPECT_EQ(t.retraceStart, c.retraceStart) << int(c.mode);
        EXPECT_EQ(t.retraceLines, c.retraceLines) << int(c.mode);
    }
}

TEST(VgaTiming, ModeXRetimingAndTheFasterDotClock) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x13, true));
    auto crtc = [&](uint8_t index, uint8_t value) {
        pc.outPort(0x3D4, index);
        pc.outPort(0x3D5, value);
    };
    pc.outPort(0x3C2, 0xE3);
    crtc(0x11, 0x2C);
    crtc(0x06, 0x0D);
    crtc(0x07, 0x3E);
    crtc(0x10, 0xEA);
    crtc(0x11, 0xAC);
    crtc(0x12, 0xDF);
    const emulated::CrtTiming& t = pc.clock().timing();
    EXPECT_EQ(t.totalLines, 527);
    EXPECT_EQ(t.activeLines, 480);
    EXPECT_EQ(t.refreshMilliHz, 59712u);  // 25.175 MHz / (800 x 527)
    pc.outPort(0x3C2, 0xE7);                // 28.322 MHz
    EXPECT_EQ(pc.clock().timing().refreshMilliHz, 67177u);
    // A VBE mode keeps its monitor timing whatever the registers say.
    RealModeCallRegs regs{};
    regs.eax = 0x4F02;
    regs.ebx = 0x4101;
    pc.bios().interrupt10(regs);
    crtc(0x06, 0x00);
    EXPECT_EQ(pc.clock().timing().refreshMilliHz, 60000u);
}

}  // namespace
}  // namespace quorvan
