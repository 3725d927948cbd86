// Interrupt 10h AH=10h, the VGA's palette functions, and AH=0Bh, the CGA's
// background and palette: registers set, read back, and shown.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

// Segment 0x5000 times 16 is linear 0x50000, well below the display window at 0xA0000.
constexpr uint16_t kBlock = 0x5000;  // a real-mode segment for tables

// Returns the registers as the interrupt left them, so a test can read results from the same
// struct. ES points at the table block and DX defaults to 0, which makes ES:DX the start of the
// block for the table functions.
RealModeCallRegs call(EmulatedPc& pc, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    RealModeCallRegs r{};
    r.eax = ax, r.ebx = bx, r.ecx = cx, r.edx = dx;
    r.es = kBlock;
    pc.bios().interrupt10(r);
    return r;
}

uint8_t* block(EmulatedPc& pc) { return pc.memory().conventional.data() + kBlock * 16; }

TEST(PaletteFunctions, PaletteRegistersOverscanAndBlinkRoundTrip) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, true));
    call(pc, 0x1000, 0x2A05);  // register 5 = 2Ah
    EXPECT_EQ((call(pc, 0x1007, 0x0005).ebx >> 8) & 0xFF, 0x2Au);
    call(pc, 0x1001, 0x0900);  // overscan 09h
    EXPECT_EQ((call(pc, 0x1008).ebx >> 8) & 0xFF, 0x09u);
    // Seventeen bytes: sixteen palette registers and then the overscan colour.
    for (uint8_t i = 0; i < 17; ++i) block(pc)[i] = static_cast<uint8_t>(0x3F - i);
    call(pc, 0x1002);
    // Cleared so that the values checked below can only come from the read-back call.
    std::memset(block(pc), 0, 17);
    call(pc, 0x1009);
    for (uint8_t i = 0; i < 17; ++i) EXPECT_EQ(block(pc)[i], 0x3F - i) << int(i);
    call(pc, 0x1003, 0x0001);
    // Bit 3 of the attribute mode control register switches between blinking and bright
    // backgrounds.
    EXPECT_EQ(pc.attribute().reg(0x10) & 0x08, 0x08);
    call(pc, 0x1003, 0x0000);
    EXPECT_EQ(pc.attribute().reg(0x10) & 0x08, 0x00);
}

TEST(PaletteFunctions, APaletteRegisterChangesWhatAPixelShows) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, true));
    pc.vgaMemory().setPlane(0, 0, 0x80);  // pixel (0, 0) = 1
    call(pc, 0x1000, 0x3F01);             // colour 1 shows white
    emulated::Picture p = emulated::scanout(pc);
    EXPECT_EQ(p.rgb[0], 0xFF);
    EXPECT_EQ(p.rgb[1], 0xFF);
    EXPECT_EQ(p.rgb[2], 0xFF);
}

TEST(PaletteFunctions, DacRegistersOneAtATimeInBlocksAndAsGrey) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x13, true));
    // DH carries red, CH green and CL blue, hence 0x3F00 in DX and 0x2A15 in CX.
    call(pc, 0x1010, 0x0007, 0x2A15, 0x3F00);  // 7 = (3F, 2A, 15)
    RealModeCallRegs r = call(pc, 0x1015, 0x0007);
    EXPECT_EQ((r.edx >> 8) & 0xFF, 0x3Fu);
    EXPECT_EQ((r.ecx >> 8) & 0xFF, 0x2Au);
    EXPECT_EQ(r.ecx & 0xFF, 0x15u);
    // Two entries of red, green, blue: 254 becomes (10, 11, 12) and 255 becomes (13, 14, 15), so
    // byte 3 of the block is the red of 255.
    for (int i = 0; i < 6; ++i) block(pc)[i] = static_cast<uint8_t>(10 + i);
    call(pc, 0x1012, 0x00FE, 2);  // 254 and 255
    EXPECT_EQ(pc.dac().entry(255).blue, 15);
    std::memset(block(pc), 0, 6);
    call(pc, 0x1017, 0x00FE, 2);
    EXPECT_EQ(block(pc)[3], 13);
    // The block still starts with 10, so a partly done write would turn the red of entry 255 from
    // 13 into 10.
    call(pc, 0x1012, 0x00FF, 2);  // past entry 255: nothing
    EXPECT_EQ(pc.dac().entry(255).red, 13);
    call(pc, 0x1010, 0x0020, 0x0000, 0x3F00);  // pure red
    call(pc, 0x101B, 0x0020, 1);
    // 0.30 * 63 = 18.9, rounded to 19, and green gets the same value as red.
    EXPECT_EQ(pc.dac().entry(0x20).red, 19);  // 30 % of 63
    EXPECT_EQ(pc.dac().entry(0x20).green, 19);
    call(pc, 0x1018, 0x000F);
    EXPECT_EQ(call(pc, 0x1019).ebx & 0xFF, 0x0Fu);
}

TEST(PaletteFunctions, ColourPages) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, true));
    // BL = 0 picks the paging scheme from BH, BL = 1 the page.
    call(pc, 0x1013, 0x0100);  // 16 pages of 16
    call(pc, 0x1013, 0x0901);  // page 9
    EXPECT_EQ(pc.attribute().reg(0x14), 0x09);
    RealModeCallRegs r = call(pc, 0x101A);
    EXPECT_EQ(r.ebx & 0xFFFF, 0x0901u);
    call(pc, 0x1013, 0x0000);  // 4 pages of 64
    call(pc, 0x1013, 0x0201);  // page 2
    // With pages of 64 the page number sits in bits 2-3: 2 << 2 = 8.
    EXPECT_EQ(pc.attribute().reg(0x14), 0x08);
    EXPECT_EQ(call(pc, 0x101A).ebx & 0xFFFF, 0x0200u);
}

TEST(CgaPalette, BackgroundAndPaletteOfMode04h) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x04, true));
    call(pc, 0x0B00, 0x0100);  // palette 0, kept intensity
    // 0x12 is colour 2 plus the intensity bit 0x10; palette 0 uses 2, 4 and 6.
    EXPECT_EQ(pc.attribute().reg(1), 0x12);
    EXPECT_EQ(pc.attribute().reg(2), 0x14);
    EXPECT_EQ(pc.attribute().reg(3), 0x16);
    call(pc, 0x0B00, 0x0001);  // background blue, intensity off
    EXPECT_EQ(pc.attribute().reg(0), 0x01);
    EXPECT_EQ(pc.attribute().reg(3), 0x06);
    call(pc, 0x0B00, 0x0101);  // palette 1
    EXPECT_EQ(pc.attribute().reg(1), 0x03);
    // Bit 5 records palette 1 and the low bits the background, 1.
    EXPECT_EQ(pc.memory().bdaByte(0x66), 0x21);
    call(pc, 0x0B00, 0x001C);  // bright red background (bit 3), intensity (bit 4)
    // 0x1C has colour 4 in its low three bits; bit 3 brightens the background to 0x14, and bit 4
    // raises colour 5 of palette 1 to 0x15.
    EXPECT_EQ(pc.attribute().reg(0), 0x14);
    EXPECT_EQ(pc.attribute().reg(2), 0x15);
}

}  // namespace
}  // namespace quorvan
