// The VGA's planes through the graphics controller and sequencer: each write
// mode and read mode against the VGA rules, the latches, the memory map, and
// chain-4 and odd/even addressing with their direct windows.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/emulated/emulated_pc.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;
using Planes = std::array<uint8_t, 4>;

// Drives the emulated VGA from three sides and checks that they agree: registers through the I/O
// ports, CPU access through the qv_machine calls, and the planes' bytes set or read directly. The
// qv_machine calls name no machine, so each test constructs its EmulatedPc before using them.
// Their addresses count from A0000h, which puts colour text at 18000h. The write and read rules
// run from tables of cases; the remaining tests cover where bytes lie, how addresses pick planes,
// the memory map, register read-back and clearing on a mode set.
void sequencer(EmulatedPc& pc, uint8_t index, uint8_t value) {
    pc.outPort(0x3C4, index);
    pc.outPort(0x3C5, value);
}

// The index goes first, since the data port reaches whichever register was selected last. The
// index stays selected afterwards, and the read-back test relies on it.
void graphics(EmulatedPc& pc, uint8_t index, uint8_t value) {
    pc.outPort(0x3CE, index);
    pc.outPort(0x3CF, value);
}

// Looks at the planes directly and not by a CPU read, which would load the latches and depend on
// the read mode.
Planes planesAt(EmulatedPc& pc, uint32_t offset) {
    Planes p;
    for (unsigned i = 0; i < 4; ++i) p[i] = pc.vgaMemory().plane(i, offset);
    return p;
}

// Two digits a plane make equal text mean equal planes, and a failed comparison shows all four
// bytes at once.
std::string hex(const Planes& p) {
    char text[32];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X", p[0], p[1], p[2], p[3]);
    return text;
}

struct WriteCase {
    const char* name;
    // Mode 2 spreads the low four bits of the value over the planes: 06h under mask 81h gives
    // plane 0 a zero bit, so FFh becomes 7Eh. Mode 3 ANDs the rotated value with the bit mask and
    // takes its colour from set/reset: F0h with 3Ch leaves mask 30h.
    uint8_t writeMode;
    // One bit a plane. With set/reset 05h and enable 07h, planes 0 to 2 take FFh, 00h and FFh,
    // while plane 3 is not enabled and takes the CPU's byte. Mode 3 uses set/reset whatever the
    // enable bits say.
    uint8_t setReset, enableSetReset;
    // Bits 0-2 are the count of a rotation to the right, bits 3-4 the function: 08h is AND, 10h OR
    // and 18h XOR.
    uint8_t dataRotate;  // rotate count and function
    // A set bit in bitMask takes the new data, a clear one the latch: FFh through F0h over latch
    // 11h gives F1h. A plane whose mapMask bit is clear is not written.
    uint8_t bitMask, mapMask;
    Planes latches;      // the planes at offset 0, read into the latches
    // Mode 1 stores the latches and ignores this value. At offset 0 it would write back what is
    // already there and prove nothing, hence the other offset.
    uint8_t value;       // written at offset 0 (write mode 1: at offset 5)
    Planes expected;
};

// Expected bytes worked out from the VGA's write path: rotate, set/reset,
// function against the latch, bit mask, map mask.
const WriteCase kWriteCases[] = {
    {"mode0_plain", 0, 0, 0, 0x00, 0xFF, 0x0F, {0x0F, 0x0F, 0x0F, 0x0F}, 0xA5, {0xA5, 0xA5, 0xA5, 0xA5}},
    {"mode0_bit_mask_keeps_latch", 0, 0, 0, 0x00, 0xF0, 0x0F, {0x11, 0x22, 0x33, 0x44}, 0xFF, {0xF1, 0xF2, 0xF3, 0xF4}},
    {"mode0_set_reset_enabled_planes", 0, 0x05, 0x07, 0x00, 0xFF, 0x0F, {0, 0, 0, 0}, 0x3C, {0xFF, 0x00, 0xFF, 0x3C}},
    {"mode0_rotate_4", 0, 0, 0, 0x04, 0xFF, 0x0F, {0, 0, 0, 0}, 0x12, {0x21, 0x21, 0x21, 0x21}},
    {"mode0_rotate_1", 0, 0, 0, 0x01, 0xFF, 0x0F, {0, 0, 0, 0}, 0x01, {0x80, 0x80, 0x80, 0x80}},
    {"mode0_and", 0, 0, 0, 0x08, 0xFF, 0x0F, {0xF0, 0x0F, 0xFF, 0x00}, 0x3C, {0x30, 0x0C, 0x3C, 0x00}},
    {"mode0_or", 0, 0, 0, 0x10, 0xFF, 0x0F, {0xF0, 0x0F, 0xFF, 0x00}, 0x3C, {0xFC, 0x3F, 0xFF, 0x3C}},
    {"mode0_xor", 0, 0, 0, 0x18, 0xFF, 0x0F, {0xF0, 0x0F, 0xFF, 0x00}, 0x3C, {0xCC, 0x33, 0xC3, 0x3C}},
    {"mode0_xor_with_set_reset_and_mask", 0, 0x0F, 0x0F, 0x18, 0x0F, 0x0F, {0xF0, 0x0F, 0xFF, 0x00}, 0x00,
     {0xFF, 0x00, 0xF0, 0x0F}},
    {"mode0_map_mask_plane1", 0, 0, 0, 0x00, 0xFF, 0x02, {0x11, 0x22, 0x33, 0x44}, 0x99, {0x11, 0x99, 0x33, 0x44}},
    {"mode1_copies_latches", 1, 0, 0, 0x18, 0x00, 0x0F, {0x11, 0x22, 0x33, 0x44}, 0x00, {0x11, 0x22, 0x33, 0x44}},
    {"mode1_map_mask", 1, 0, 0, 0x00, 0xFF, 0x05, {0x11, 0x22, 0x33, 0x44}, 0x00, {0x11, 0x00, 0x33, 0x00}},
    {"mode2_colour_bits", 2, 0, 0, 0x00, 0x81, 0x0F, {0xFF, 0x00, 0x00, 0xFF}, 0x06, {0x7E, 0x81, 0x81, 0x7E}},
    {"mode2_ignores_rotate", 2, 0, 0, 0x03, 0xFF, 0x0F, {0, 0, 0, 0}, 0x09, {0xFF, 0x00, 0x00, 0xFF}},
    {"mode2_or", 2, 0, 0, 0x10, 0xFF, 0x0F, {0x0F, 0x0F, 0x0F, 0x0F}, 0x01, {0xFF, 0x0F, 0x0F, 0x0F}},
    {"mode3_value_masks_bit_mask", 3, 0x09, 0x00, 0x00, 0x3C, 0x0F, {0, 0, 0, 0}, 0xF0, {0x30, 0x00, 0x00, 0x30}},
    {"mode3_rotated_value", 3, 0x0F, 0x00, 0x01, 0xFF, 0x0F, {0x7F, 0x7F, 0x7F, 0x7F}, 0x01, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"mode3_xor", 3, 0x03, 0x00, 0x18, 0xFF, 0x0F, {0xAA, 0xAA, 0xAA, 0xAA}, 0x0F, {0xA5, 0xA5, 0xAA, 0xAA}},
};

class VgaWriteModes : public ::testing::TestWithParam<WriteCase> {};

TEST_P(VgaWriteModes, WriteTheVgaRules) {
    const WriteCase& c = GetParam();
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, true));
    for (unsigned p = 0; p < 4; ++p) pc.vgaMemory().setPlane(p, 0, c.latches[p]);
    // Write mode 0, read mode 0 and, on the next line, read map 0 make the following read return
    // plane 0. The latches must be loaded before the case's own registers go in.
    graphics(pc, 0x05, 0x00);
    graphics(pc, 0x04, 0x00);
    EXPECT_EQ(qv_machine_vga_read(0), c.latches[0]);  // loads all four latches
    graphics(pc, 0x00, c.setReset);
    graphics(pc, 0x01, c.enableSetReset);
    graphics(pc, 0x03, c.dataRotate);
    graphics(pc, 0x05, c.writeMode);
    graphics(pc, 0x08, c.bitMask);
    sequencer(pc, 0x02, c.mapMask);
    uint32_t offset = c.writeMode == 1 ? 5 : 0;
    qv_machine_vga_write(offset, c.value);
    EXPECT_EQ(hex(planesAt(pc, offset)), hex(c.expected));
}

// The case name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, VgaWriteModes, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
    const char* name;
    uint8_t mode;  // graphics mode register
    // Read mode 0 uses only readMap, read mode 1 only the other two. A set bit in dontCare makes
    // its plane count, despite the name; with none set every pixel matches and the result is FFh.
    uint8_t readMap, colorCompare, dontCare;
    // In read mode 1 each bit answers for one pixel. Bit 6 of the stored planes is 1, 1, 0, 0,
    // which is colour 3, so it is set when comparing with 03h.
    uint8_t expected;
};

// Planes at offset 7: F0h, CCh, AAh, 00h.
const ReadCase kReadCases[] = {
    {"mode0_plane0", 0x00, 0, 0, 0, 0xF0},
    {"mode0_plane2", 0x00, 2, 0, 0, 0xAA},
    {"mode0_plane3", 0x00, 3, 0, 0, 0x00},
    {"mode1_all_planes", 0x08, 0, 0x03, 0x0F, 0x40},   // F0 & CC & ~AA & ~00
    {"mode1_planes_0_1", 0x08, 0, 0x03, 0x03, 0xC0},   // F0 & CC
    {"mode1_colour_0", 0x08, 0, 0x00, 0x0F, 0x01},     // ~F0 & ~CC & ~AA
    {"mode1_nothing_counts", 0x08, 0, 0x0F, 0x00, 0xFF},
};

class VgaReadModes : public ::testing::TestWithParam<ReadCase> {};

TEST_P(VgaReadModes, ReadTheVgaRules) {
    const ReadCase& c = GetParam();
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, true));
    const Planes stored = {0xF0, 0xCC, 0xAA, 0x00};
    for (unsigned p = 0; p < 4; ++p) pc.vgaMemory().setPlane(p, 7, stored[p]);
    graphics(pc, 0x05, c.mode);
    graphics(pc, 0x04, c.readMap);
    graphics(pc, 0x02, c.colorCompare);
    graphics(pc, 0x07, c.dontCare);
    EXPECT_EQ(qv_machine_vga_read(7), c.expected);
    // The latches take the planes' bytes in both read modes, even where the CPU receives a
    // comparison result.
    EXPECT_EQ(hex(pc.vgaMemory().latches()), hex(stored));
}

INSTANTIATE_TEST_SUITE_P(Cases, VgaReadModes, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The byte is (offset & 3) * 10000h + (offset & ~3) + plane. Plane 1 at 1235h gives 10000h + 1234h
// + 1 = 11235h. Offsets that are multiples of four, the ones chain-4 uses, thus fall in the first
// 64 KB in the order of their addresses.
TEST(VgaMemory, PlanesLieInVideoMemoryWithChainFourBytesInPlace) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, true));
    const struct {
        unsigned plane;
        uint32_t offset;
        uint32_t byte;
    } cases[] = {{0, 0, 0x00000}, {3, 0, 0x00003}, {1, 4, 0x00005}, {0, 1, 0x10000}, {2, 2, 0x20002},
                 {3, 0xFFFF, 0x3FFFF}, {1, 0x1235, 0x11235}};
    for (const auto& c : cases) {
        qv_machine_vga_write(c.offset, 0);  // nothing left in the latches' way
        pc.vgaMemory().setPlane(c.plane, c.offset, 0x5A);
        EXPECT_EQ(pc.memory().video[c.byte], 0x5A) << c.plane << " " << c.offset;
        pc.vgaMemory().setPlane(c.plane, c.offset, 0);
    }
}

TEST(VgaMemory, ChainFourPicksThePlaneByTheLowAddressBits) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x13, true));
    uint8_t* window = pc.memory().conventional.data() + 0xA0000;
    // Address 5 splits into plane 5 & 3 = 1 and offset 5 & ~3 = 4.
    qv_machine_vga_write(5, 0x09);
    EXPECT_EQ(pc.vgaMemory().plane(1, 4), 0x09);
    EXPECT_EQ(window[5], 0x09);  // the window is the planes' memory
    window[6] = 0x77;            // a pointer write
    EXPECT_EQ(qv_machine_vga_read(6), 0x77);
    EXPECT_EQ(pc.vgaMemory().plane(2, 4), 0x77);
    // The map mask applies: plane 1 is off.
    sequencer(pc, 0x02, 0x0D);
    // 0Dh is 1101b, so this write is dropped and the earlier 09h remains.
    qv_machine_vga_write(5, 0x44);
    EXPECT_EQ(window[5], 0x09);
    // Unchained, the bytes are where chain-4 left them, in the planes.
    sequencer(pc, 0x04, 0x06);
    window[6] = 0x00;  // the window is no longer the planes
    EXPECT_EQ(pc.vgaMemory().plane(2, 4), 0x77);
    EXPECT_EQ(pc.memory().video[6], 0x77);
    // Without chain-4 the address no longer picks the plane, so the read map has to name plane 2,
    // and address 4 is the plane offset itself.
    graphics(pc, 0x04, 2);
    EXPECT_EQ(qv_machine_vga_read(4), 0x77);
    // Chained again: the window holds the planes once more.
    sequencer(pc, 0x04, 0x0E);
    // The 77h comes from the planes; the 00h stored through the pointer while unchained must not
    // reach them.
    EXPECT_EQ(window[6], 0x77);
}

TEST(VgaMemory, OddEvenSendsEvenBytesToPlaneZeroAndOddToPlaneOne) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x03, true));
    // Address bit 0 picks the plane and is cleared in the offset, so 18002h and 18003h are both
    // offset 2, in planes 0 and 1. Together they are the character and attribute of the second
    // cell of the top row.
    qv_machine_vga_write(0x18000 + 2, 'A');
    qv_machine_vga_write(0x18000 + 3, 0x1E);
    EXPECT_EQ(pc.vgaMemory().plane(0, 2), 'A');
    EXPECT_EQ(pc.vgaMemory().plane(1, 2), 0x1E);
    uint8_t character = 0, attribute = 0;
    ASSERT_EQ(qv_machine_text_cell(0, 1, &character, &attribute), 1);
    EXPECT_EQ(character, 'A');
    EXPECT_EQ(attribute, 0x1E);
    // Odd/even reads: read map 0 picks plane 0 or 1 by the address.
    EXPECT_EQ(qv_machine_vga_read(0x18000 + 3), 0x1E);
    EXPECT_EQ(qv_machine_vga_read(0x18000 + 2), 'A');
}

TEST(VgaMemory, TheMemoryMapDecidesWhatTheCpuReaches) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, true));  // A0000h, 64 KB
    qv_machine_vga_write(0x10000, 0x12);
    EXPECT_EQ(qv_machine_vga_read(0x10000), 0xFF);
    // A write past the 64 KB window must be dropped, not wrapped round to offset 0.
    EXPECT_EQ(pc.vgaMemory().plane(0, 0), 0x00);
    graphics(pc, 0x06, 0x01);  // A0000h, 128 KB
    qv_machine_vga_write(0x10003, 0x12);
    EXPECT_EQ(pc.vgaMemory().plane(0, 3), 0x12);  // the plane offset wraps at 64 KB
    graphics(pc, 0x06, 0x0D);  // B8000h, 32 KB
    // A0010h lies below the window now, so nothing may be stored; the same value at B8010h lands
    // at plane offset 10h, counted from the start of the window.
    qv_machine_vga_write(0x00010, 0x34);
    EXPECT_EQ(pc.vgaMemory().plane(0, 0x10), 0x00);
    qv_machine_vga_write(0x18010, 0x34);
    EXPECT_EQ(pc.vgaMemory().plane(0, 0x10), 0x34);
    EXPECT_EQ(qv_machine_vga_read(0x20000), 0xFF);
}

TEST(VgaMemory, RegistersReadBackAtTheirPorts) {
    EmulatedPc pc(testing::quietConfig());
    // 0Ah is 1010b, of which the low three bits, 010b, remain.
    pc.outPort(0x3C4, 0x0A);
    EXPECT_EQ(pc.inPort(0x3C4), 0x02);  // three index bits
    sequencer(pc, 0x02, 0x05);
    EXPECT_EQ(pc.inPort(0x3C5), 0x05);
    graphics(pc, 0x08, 0x3C);
    EXPECT_EQ(pc.inPort(0x3CF), 0x3C);
    EXPECT_EQ(pc.inPort(0x3CE), 0x08);
    // This register is written at 3C2h but read at 3CCh. Bits 2-3 of E7h are 01b, which selects
    // the 28.322 MHz clock.
    pc.outPort(0x3C2, 0xE7);
    EXPECT_EQ(pc.inPort(0x3CC), 0xE7);
    EXPECT_EQ(pc.miscOutput().dotClockHz(), 28322000u);
}

TEST(VgaMemory, AGraphicsModeSetClearsThePlanes) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, true));
    // Mode 10h shows 80 x 350 = 28000 bytes of a plane, and 8000h is 32768, so this byte tests
    // that the clearing goes beyond the visible part.
    pc.vgaMemory().setPlane(3, 0x8000, 0xEE);
    ASSERT_TRUE(pc.bios().setBiosMode(0x10, true));
    EXPECT_EQ(pc.vgaMemory().plane(3, 0x8000), 0x00);
    pc.vgaMemory().setPlane(3, 0x8000, 0xEE);
    // With false the planes keep their contents, even though the mode changes from 10h to 12h.
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, false));
    EXPECT_EQ(pc.vgaMemory().plane(3, 0x8000), 0xEE);
}

}  // namespace
}  // namespace quorvan
