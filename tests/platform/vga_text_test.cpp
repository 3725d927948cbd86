// Text modes from the VGA's registers: random character, attribute and font
// planes under random text registers (8/9 dots, line graphics, blinking,
// character map select, row height, cursor, underline) in both blink
// phases, against the pixel-by-pixel reference; and the ROM fonts that int
// 10h AH=11h loads and 1130h points at.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/emulated/rom_fonts.h"
#include "platform/emulated/scanout.h"
#include "platform/scanout_reference.h"
#include "support/test_machine.h"

namespace quorvan::testing {
namespace {

using emulated::EmulatedPc;

RealModeCallRegs interrupt10(EmulatedPc& pc, uint32_t ax, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0) {
    RealModeCallRegs regs{};
    regs.eax = ax;
    regs.ebx = bx;
    regs.ecx = cx;
    regs.edx = dx;
    pc.videoInterrupt(regs);
    return regs;
}

void set(EmulatedPc& pc, uint16_t port, uint8_t index, uint8_t value) {
    pc.outPort(port, index);
    pc.outPort(static_cast<uint16_t>(port + 1), value);
}

TEST(VgaText, RandomTextRegistersShowAsTheReferenceInBothBlinkPhases) {
    const uint32_t seed = 30127;
    std::mt19937 engine(seed);
    auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(engine); };
    EmulatedPc& pc = startMachineWithManualClock();
    for (int round = 0; round < 24; ++round) {
        const uint8_t mode = round % 3 == 0 ? 7 : round % 3 == 1 ? 3 : 1;
        interrupt10(pc, mode);
        const uint32_t screen = mode == 7 ? emulated::kMonoTextBuffer : emulated::kColorTextBuffer;
        for (uint32_t i = 0; i < 0x8000; ++i) pc.memory().conventional[screen + i] = static_cast<uint8_t>(pick(0, 255));
        for (uint32_t o = 0; o < 0x10000; o += pick(1, 7)) pc.vgaMemory().setPlane(2, o, static_cast<uint8_t>(pick(0, 255)));
        const uint16_t crtc = mode == 7 ? 0x3B4 : 0x3D4;
        set(pc, 0x3C4, 0x01, static_cast<uint8_t>((mode == 1 ? 0x08 : 0x00) | pick(0, 1)));  // 8 or 9 dots
        set(pc, 0x3C4, 0x03, static_cast<uint8_t>(pick(0, 0x3F)));                         // fonts A and B
        set(pc, crtc, 0x09, static_cast<uint8_t>(pick(3, 15)));                            // row height
        set(pc, crtc, 0x0A, static_cast<uint8_t>(pick(0, 0x2F)));                          // cursor start, off
        set(pc, crtc, 0x0B, static_cast<uint8_t>(pick(0, 15)));
        set(pc, crtc, 0x0E, static_cast<uint8_t>(pick(0, 7)));
        set(pc, crtc, 0x0F, static_cast<uint8_t>(pick(0, 255)));
        set(pc, crtc, 0x14, static_cast<uint8_t>(pick(0, 15)));                            // underline row
        pc.inPort(static_cast<uint16_t>(crtc + 6));                                        // attribute flip-flop
        pc.outPort(0x3C0, 0x30);  // mode control, display kept on
        pc.outPort(0x3C0, static_cast<uint8_t>((mode == 7 ? 0x02 : 0x00) | (pick(0, 1) << 2) | (pick(0, 1) << 3)));
        for (int phase = 0; phase < 4; ++phase) {
            const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) + " mode " +
                                      std::to_string(mode) + " retrace " + std::to_string(pc.clock().retraceCount());
            const emulated::Picture expected = referenceScanout(pc);
            const emulated::Picture picture = emulated::scanout(pc);
            ASSERT_EQ(picture.width, expected.width) << where;
            ASSERT_EQ(picture.height, expected.height) << where;
            ASSERT_EQ(picture.rgb, expected.rgb) << where;
            for (int i = 0; i < 8; ++i) pc.waitForRetrace();  // the next cursor phase
        }
    }
}

struct FontCase {
    const char* name;
    uint16_t load;       // AX of the load
    uint8_t pointer;     // BH of 1130h
    const uint8_t* glyphs;
    uint8_t height;
    uint8_t rows;
    uint16_t pictureHeight;
};

TEST(VgaText, RomFontLoadsFitTheRowsAndPointIntoTheVideoRom) {
    const FontCase cases[] = {
        {"8 x 16", 0x1114, 6, emulated::kRomFont8x16, 16, 25, 400},
        {"8 x 14", 0x1111, 2, emulated::kRomFont8x14, 14, 28, 400},
        {"8 x 8", 0x1112, 3, emulated::kRomFont8x8, 8, 50, 400},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedPc& pc = startMachine(quietConfig());
        interrupt10(pc, 0x0003);
        interrupt10(pc, c.load, 0x0000);
        const uint8_t* bda = pc.memory().bda();
        EXPECT_EQ(bda[emulated::kBdaRows], c.rows - 1);
        EXPECT_EQ(bda[emulated::kBdaCharHeight], c.height);
        EXPECT_EQ(pc.crtc().reg(0x09) & 0x1F, c.height - 1);
        // Plane 2 holds the glyphs, 32 bytes a character.
        for (unsigned ch : {0x00u, 0x41u, 0xB3u, 0xDBu, 0xFFu}) {
            for (unsigned row = 0; row < c.height; ++row)
                ASSERT_EQ(pc.vgaMemory().plane(2, ch * 32 + row), c.glyphs[ch * c.height + row]) << ch << " " << row;
        }
        uint16_t w = 0, h = 0;
        emulated::pictureSize(pc, w, h);
        EXPECT_EQ(w, 720);
        EXPECT_EQ(h, c.pictureHeight);

        const RealModeCallRegs info = interrupt10(pc, 0x1130, uint32_t{c.pointer} << 8);
        EXPECT_EQ(info.ecx & 0xFFFF, c.height);
        EXPECT_EQ(info.edx & 0xFF, c.rows - 1);
        const uint32_t linear = (uint32_t{info.es} << 4) + (info.ebp & 0xFFFF);
        ASSERT_GE(linear, emulated::kVideoRom);
        EXPECT_EQ(std::memcmp(pc.memory().conventional.data() + linear, c.glyphs, size_t{256} * c.height), 0);
    }
}

// A user font through 1110h: the glyphs land in the block BL names, a table
// that runs past conventional memory is refused whole.
TEST(VgaText, UserFontsLoadIntoTheirBlockAndStayInsideConventionalMemory) {
    EmulatedPc& pc = startMachine(quietConfig());
    interrupt10(pc, 0x0003);
    uint8_t* table = pc.memory().conventional.data() + 0x7000;
    for (unsigned i = 0; i < 2 * 10; ++i) table[i] = static_cast<uint8_t>(0xA0 + i);
    RealModeCallRegs regs{};
    regs.eax = 0x1110;
    regs.ebx = 0x0A02;  // 10 bytes a character, block 2
    regs.ecx = 2;
    regs.edx = 0x41;
    regs.es = 0x0700;
    regs.ebp = 0;
    pc.videoInterrupt(regs);
    const uint32_t block2 = emulated::VgaTextRaster::fontOffset(2);
    for (unsigned i = 0; i < 20; ++i) EXPECT_EQ(pc.vgaMemory().plane(2, block2 + (0x41 + i / 10) * 32 + i % 10), 0xA0 + i);
    // Block 2 is not the shown one: the rows stay as they were.
    EXPECT_EQ(pc.memory().bda()[emulated::kBdaRows], 24);

    const uint8_t before = pc.vgaMemory().plane(2, 0x41 * 32);
    regs.ebx = 0x1000;  // 16 bytes, block 0
    regs.ecx = 256;
    regs.edx = 0;
    regs.es = 0xFFFF;
    regs.ebp = 0x0000;  // FFFF0h: 16 bytes to the end of the first megabyte
    pc.videoInterrupt(regs);
    EXPECT_EQ(pc.vgaMemory().plane(2, 0x41 * 32), before);
}

// int 10h 01h with the BIOS's CGA-style values gives the VGA cell's lines,
// and 02h moves the cursor the CRT controller shows.
TEST(VgaText, CursorShapeAndPlaceReachTheCrtController) {
    struct Case {
        uint16_t cx;
        uint8_t start, end;
    };
    const Case cases[] = {{0x0607, 0x0D, 0x0E}, {0x0007, 0x00, 0x0F}, {0x2000, 0x20, 0x00}, {0x0E0F, 0x0D, 0x0E}};
    for (const Case& c : cases) {
        EmulatedPc& pc = startMachine(quietConfig());
        interrupt10(pc, 0x0003);
        interrupt10(pc, 0x0100, 0, c.cx);
        EXPECT_EQ(pc.crtc().reg(0x0A) & 0x3F, c.start) << std::hex << c.cx;
        EXPECT_EQ(pc.crtc().reg(0x0B) & 0x1F, c.end) << std::hex << c.cx;
        EXPECT_EQ(pc.memory().bda()[emulated::kBdaCursorType + 1] << 8 | pc.memory().bda()[emulated::kBdaCursorType], c.cx);
    }
    EmulatedPc& pc = startMachine(quietConfig());
    interrupt10(pc, 0x0003);
    interrupt10(pc, 0x0200, 0, 0, 0x0510);
    EXPECT_EQ(pc.crtc().reg(0x0E) << 8 | pc.crtc().reg(0x0F), 5 * 80 + 16);
}

}  // namespace
}  // namespace quorvan::testing

namespace quorvan::testing {
namespace {

// Teletype output through the console moves the cursor on the screen.
TEST(VgaText, ConsoleOutputMovesTheShownCursor) {
    EmulatedPc& pc = startMachine(quietConfig());
    const std::string text = "ab\r\ncd";
    pc.consoleWrite({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    EXPECT_EQ(pc.crtc().reg(0x0E) << 8 | pc.crtc().reg(0x0F), 80 + 2);
}

}  // namespace
}  // namespace quorvan::testing
