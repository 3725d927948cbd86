// The DAC and CRT controller port state machines.
#include <gtest/gtest.h>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

// Drives the emulated DAC and CRT controller through port reads and writes and checks the outcome
// in the objects behind them. For the DAC, a write to 3C8h or 3C7h picks the entry, and each three
// bytes through 3C9h are one entry, after which the index steps on by itself. The order of port
// accesses is therefore part of what is tested, and a test that uses ports builds its own
// EmulatedPc.
TEST(VgaDac, WriteSequenceStepsAndWrapsAfterEntry255) {
    EmulatedPc pc(testing::quietConfig());
    pc.outPort(0x3C8, 254);
    const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    pc.outPortString(0x3C9, data);
    EXPECT_EQ(pc.dac().entry(254).red, 1);
    EXPECT_EQ(pc.dac().entry(255).blue, 6);
    EXPECT_EQ(pc.dac().entry(0).red, 7);
    EXPECT_EQ(pc.dac().entry(0).blue, 9);
    // Nine bytes are three entries, 254, 255 and 0, which leaves the index at 1.
    EXPECT_EQ(pc.inPort(0x3C8), 1);
    EXPECT_EQ(pc.inPort(0x3C7), 0x00);  // write mode
}

TEST(VgaDac, AnEntryTakesEffectOnlyWithItsBlue) {
    EmulatedPc pc(testing::quietConfig());
    pc.outPort(0x3C8, 5);
    pc.outPort(0x3C9, 10);
    pc.outPort(0x3C9, 20);
    EXPECT_NE(pc.dac().entry(5).green, 20);
    pc.outPort(0x3C9, 30);
    EXPECT_EQ(pc.dac().entry(5).red, 10);
    EXPECT_EQ(pc.dac().entry(5).green, 20);
    EXPECT_EQ(pc.dac().entry(5).blue, 30);
}

TEST(VgaDac, ReadSequenceAndSixBitComponents) {
    EmulatedPc pc(testing::quietConfig());
    pc.outPort(0x3C8, 0);
    for (int i = 0; i < 768; ++i) pc.outPort(0x3C9, static_cast<uint8_t>(i));
    pc.outPort(0x3C7, 0);
    EXPECT_EQ(pc.inPort(0x3C7), 0x03);  // read mode
    uint8_t back[768];
    pc.inPortString(0x3C9, back);
    // Six bits are kept, so 64 reads back as 0. The cast on writing takes i modulo 256, which
    // leaves the low six bits as they are.
    for (int i = 0; i < 768; ++i) ASSERT_EQ(back[i], i & 0x3F) << i;
    EXPECT_EQ(pc.inPort(0x3C8), 1);  // the write index follows the read index
}

TEST(VgaDac, EveryLevelBecomesEightBitsByReplication) {
    for (int v = 0; v < 64; ++v) {
        EXPECT_EQ(emulated::VgaDac::to8Bit(static_cast<uint8_t>(v)), (v << 2) | (v >> 4));
    }
    EXPECT_EQ(emulated::VgaDac::to8Bit(63), 255);
}

// Fixed pairs, worked out by hand: the top two bits repeat below the six.
TEST(VgaDac, ShownLevelsOfFixedPairs) {
    struct Pair {
        uint8_t dac, shown;
    };
    const Pair pairs[] = {{0, 0}, {1, 4}, {15, 60}, {16, 65}, {32, 130}, {47, 190}, {62, 251}, {63, 255}};
    EmulatedPc pc(testing::quietConfig());
    RealModeCallRegs r{};
    r.eax = 0x13;
    pc.videoInterrupt(r);
    // Written after the mode set, which clears the screen memory; colour 7 is the entry the loop
    // changes.
    pc.memory().conventional[emulated::kGraphicsWindow] = 7;  // the top left pixel
    for (const Pair& p : pairs) {
        SCOPED_TRACE(int{p.dac});
        EXPECT_EQ(emulated::VgaDac::to8Bit(p.dac), p.shown);
        // Red the level, green and blue from it, so each channel is seen.
        const uint8_t levels[3] = {p.dac, static_cast<uint8_t>(63 - p.dac), p.dac};
        pc.outPort(0x3C8, 7);
        for (uint8_t level : levels) pc.outPort(0x3C9, level);
        const emulated::Rgb shown = pc.dac().shown(7);
        EXPECT_EQ(shown.red, p.shown);
        // Replication turns the complement of six bits into the complement of eight: level 15
        // shows as 60, and 63 - 15 = 48 as 195 = 255 - 60.
        EXPECT_EQ(shown.green, 255 - p.shown);
        EXPECT_EQ(shown.blue, p.shown);
        // And in the monitor picture.
        const emulated::Picture picture = emulated::scanout(pc);
        // Fatal on failure, since the lines below index the vector.
        ASSERT_GE(picture.rgb.size(), 3u);
        EXPECT_EQ(picture.rgb[0], p.shown);
        EXPECT_EQ(picture.rgb[1], 255 - p.shown);
        EXPECT_EQ(picture.rgb[2], p.shown);
    }
}

TEST(VgaDac, ModeSetLoadsTheDefaultPalette) {
    EmulatedPc pc(testing::quietConfig());
    RealModeCallRegs r{};
    r.eax = 0x13;
    pc.videoInterrupt(r);
    EXPECT_EQ(pc.dac().entry(15).red, 63);
    EXPECT_EQ(pc.dac().entry(1).blue, 42);
    EXPECT_EQ(pc.dac().entry(31).green, 63);
    EXPECT_EQ(pc.dac().entry(32).blue, 63);
    EXPECT_EQ(pc.dac().entry(255).red, 0);
}

TEST(VgaCrtc, IndexAndDataPortsAndTheLineCompareBits) {
    EmulatedPc pc(testing::quietConfig());
    EXPECT_EQ(pc.crtc().lineCompare(), 0x3FF);
    pc.outPort(0x3D4, 0x18);
    pc.outPort(0x3D5, 0x12);
    pc.outPort(0x3D4, 0x07);
    pc.outPort(0x3D5, 0x00);
    pc.outPort(0x3D4, 0x09);
    pc.outPort(0x3D5, 0x40);
    // Ten bits from three registers: the low eight from 18h, bit 8 from bit 4 of 07h, bit 9 from
    // bit 6 of 09h. Here 12h, 0 and 1 make 212h.
    EXPECT_EQ(pc.crtc().lineCompare(), 0x212);
    pc.outPort(0x3D4, 0x18);
    EXPECT_EQ(pc.inPort(0x3D5), 0x12);
    EXPECT_EQ(pc.inPort(0x3D4), 0x18);
    pc.outPort(0x3D4, 0x1F);  // no such register
    EXPECT_EQ(pc.inPort(0x3D5), 0xFF);
}

}  // namespace
}  // namespace quorvan
