// Interrupt 10h AH = 00h and 0Fh: every standard mode 00h-13h with the BIOS
// data a VGA BIOS leaves, and modes the BIOS lacks changing nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/emulated/physical_memory.h"
#include "support/firmware_client.h"

namespace quorvan {
namespace {

using emulated::DisplayKind;
using testing::FirmwareClient;

struct Case {
    uint8_t mode;
    DisplayKind kind;
    uint16_t width, height;
    uint16_t columns;
    uint16_t pageSize;
    uint8_t rowsMinusOne;
    uint16_t charHeight;
    uint16_t crtcPort;
    uint8_t modeSelect;  // 65h after the mode set from mode 3 (29h)
    uint32_t memory;     // where the mode's memory is cleared
    uint8_t cgaPalette;  // 66h from 11h before the mode set: the CGA modes and text set it
};

const Case kModes[] = {
    {0x00, DisplayKind::Text, 360, 400, 40, 0x0800, 24, 16, 0x3D4, 0x2C, 0xB8000, 0x30},
    {0x01, DisplayKind::Text, 360, 400, 40, 0x0800, 24, 16, 0x3D4, 0x28, 0xB8000, 0x30},
    {0x02, DisplayKind::Text, 720, 400, 80, 0x1000, 24, 16, 0x3D4, 0x2D, 0xB8000, 0x30},
    {0x03, DisplayKind::Text, 720, 400, 80, 0x1000, 24, 16, 0x3D4, 0x29, 0xB8000, 0x30},
    {0x04, DisplayKind::BiosGraphics, 320, 200, 40, 0x4000, 24, 8, 0x3D4, 0x2A, 0xB8000, 0x30},
    {0x05, DisplayKind::BiosGraphics, 320, 200, 40, 0x4000, 24, 8, 0x3D4, 0x2E, 0xB8000, 0x30},
    {0x06, DisplayKind::BiosGraphics, 640, 200, 80, 0x4000, 24, 8, 0x3D4, 0x1E, 0xB8000, 0x3F},
    {0x07, DisplayKind::Text, 720, 400, 80, 0x1000, 24, 16, 0x3B4, 0x29, 0xB0000, 0x30},
    {0x0D, DisplayKind::BiosGraphics, 320, 200, 40, 0x2000, 24, 8, 0x3D4, 0x29, 0xA0000, 0x11},
    {0x0E, DisplayKind::BiosGraphics, 640, 200, 80, 0x4000, 24, 8, 0x3D4, 0x29, 0xA0000, 0x11},
    {0x0F, DisplayKind::BiosGraphics, 640, 350, 80, 0x8000, 24, 14, 0x3B4, 0x29, 0xA0000, 0x11},
    {0x10, DisplayKind::BiosGraphics, 640, 350, 80, 0x8000, 24, 14, 0x3D4, 0x29, 0xA0000, 0x11},
    {0x11, DisplayKind::BiosGraphics, 640, 480, 80, 0xA000, 29, 16, 0x3D4, 0x29, 0xA0000, 0x11},
    {0x12, DisplayKind::BiosGraphics, 640, 480, 80, 0xA000, 29, 16, 0x3D4, 0x29, 0xA0000, 0x11},
    {0x13, DisplayKind::Graphics13h, 320, 200, 40, 0x2000, 24, 8, 0x3D4, 0x29, 0xA0000, 0x11},
};

// BIOS words lie low byte first and are built from two byte reads, so 50h at 4Ah and 00h at 4Bh
// give 0050h, 80 columns.
uint16_t bdaWord(emulated::EmulatedPc& pc, uint16_t offset) {
    return static_cast<uint16_t>(pc.memory().bdaByte(offset) | (pc.memory().bdaByte(offset + 1) << 8));
}

TEST(BiosModes, EveryStandardModeWithTheBiosDataOfAVgaBios) {
    for (const Case& c : kModes) {
        SCOPED_TRACE(::testing::Message() << "mode " << std::hex << int(c.mode));
        FirmwareClient client;
        emulated::EmulatedPc& pc = client.pc;
        uint8_t* memory = pc.memory().conventional.data();
        std::memset(memory + 0xA0000, 0x5A, 0x20000);  // A0000h-BFFFFh dirty
        std::memset(memory + 0x400 + emulated::kBdaCursorPage0, 12, 16);  // all eight pages away from home
        memory[0x400 + emulated::kBdaCgaPalette] = 0x11;
        client.call(c.mode);  // AH = 00h, AL = mode

        const emulated::DisplayState& d = pc.bios().display();
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.biosMode, c.mode);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(pc.memory().bdaByte(0x49), c.mode);
        EXPECT_EQ(bdaWord(pc, 0x4A), c.columns);
        EXPECT_EQ(bdaWord(pc, 0x4C), c.pageSize);
        EXPECT_EQ(bdaWord(pc, 0x4E), 0);
        for (uint16_t at = 0x50; at < 0x60; ++at) EXPECT_EQ(pc.memory().bdaByte(at), 0) << "cursor home, " << at;
        EXPECT_EQ(pc.memory().bdaByte(0x62), 0);
        EXPECT_EQ(bdaWord(pc, 0x63), c.crtcPort);
        EXPECT_EQ(pc.memory().bdaByte(0x65), c.modeSelect);
        EXPECT_EQ(pc.memory().bdaByte(0x66), c.cgaPalette);
        EXPECT_EQ(pc.memory().bdaByte(0x84), c.rowsMinusOne);
        EXPECT_EQ(bdaWord(pc, 0x85), c.charHeight);
        EXPECT_EQ(pc.memory().bdaByte(0x87), 0x60) << "memory cleared, 256 KB, VGA active";
        // What the BIOS set up at power-on, which mode sets leave: EGA
        // switches of a colour monitor, VGA active with 400-line text and
        // display switching, display combination VGA colour.
        EXPECT_EQ(pc.memory().bdaByte(0x88), 0x09);
        EXPECT_EQ(pc.memory().bdaByte(0x89), 0x51);
        EXPECT_EQ(pc.memory().bdaByte(0x8A), 0x0B);
        if (c.kind == DisplayKind::Text) {
            EXPECT_EQ(bdaWord(pc, 0x60), 0x0607);
        }

        // The mode's memory is cleared: text to grey blanks, graphics to 0.
        if (c.kind == DisplayKind::Text) {
            EXPECT_EQ(memory[c.memory], ' ');
            EXPECT_EQ(memory[c.memory + 1], 0x07);
            EXPECT_EQ(memory[c.memory + 0x7FFE], ' ');
        } else {
            uint32_t size = c.memory == 0xB8000 ? 0x8000 : 0x10000;
            for (uint32_t i = 0; i < size; i += 997) ASSERT_EQ(memory[c.memory + i], 0) << i;
            EXPECT_EQ(memory[c.memory + size - 1], 0);
        }

        // AH = 0Fh: AL the mode, AH the columns, BH the active page.
        RealModeCallRegs r = client.call(0x0F00, 0xFF00);
        EXPECT_EQ(r.eax & 0xFF, c.mode);
        EXPECT_EQ((r.eax >> 8) & 0xFF, c.columns);
        EXPECT_EQ((r.ebx >> 8) & 0xFF, 0u);
        // VBE 4F03h agrees.
        EXPECT_EQ(client.call(0x4F03).ebx & 0xFFFF, c.mode);
    }
}

// Mode-set options (89h): bit 3 keeps the palette registers, overscan and
// DAC through a mode set; bit 1 sums the loaded colours to grey.
TEST(BiosModes, ModeSetOptionsKeepOrGreyTheColours) {
    struct Case {
        const char* name;
        uint8_t options;
        uint8_t mode;
        bool kept;
        bool grey;
    };
    for (const Case& c : {Case{"loaded", 0x51, 0x12, false, false}, Case{"kept", 0x59, 0x12, true, false},
                          Case{"kept in mode 13h", 0x59, 0x13, true, false}, Case{"grey", 0x53, 0x12, false, true},
                          Case{"grey in mode 13h", 0x53, 0x13, false, true}, Case{"kept, not grey", 0x5B, 0x12, true, false}}) {
        SCOPED_TRACE(c.name);
        FirmwareClient client;
        emulated::EmulatedPc& pc = client.pc;
        client.call(0x1000, 0x2A01);  // palette register 1 = 2Ah
        client.call(0x1001, 0x3300);  // overscan 33h
        client.call(0x1010, 0x0001, 0x0A00, 0x3F00);  // DAC 1 = (3Fh, 0Ah, 00h)
        pc.memory().bda()[0x89] = c.options;
        client.call(c.mode);
        const emulated::VgaDac::Color one = pc.dac().entry(1);
        const emulated::VgaDac::Color two = pc.dac().entry(2);
        if (c.kept) {
            EXPECT_EQ(pc.attribute().reg(0x01), 0x2A);
            EXPECT_EQ(pc.attribute().reg(0x11), 0x33);
            EXPECT_EQ(one.red, 0x3F);
            EXPECT_EQ(one.green, 0x0A);
        } else {
            EXPECT_EQ(pc.attribute().reg(0x01), 0x01);
            EXPECT_EQ(pc.attribute().reg(0x11), 0x00);
            EXPECT_NE(one.red, 0x3F);
        }
        // The mode's own registers come whatever the options: mode control.
        EXPECT_EQ(pc.attribute().reg(0x10), c.mode == 0x13 ? 0x41 : 0x01);
        // Colour 2 is green in both modes' default colours.
        EXPECT_EQ(two.red == two.green && two.green == two.blue, c.grey) << int(two.red) << " " << int(two.green);
        if (c.grey) {
            EXPECT_EQ(two.green, (59 * 42 + 50) / 100);
        }
    }
}

// The byte 42 is the witness: it must survive the set with bit 7 and be gone after the next plain
// one.
TEST(BiosModes, Bit7KeepsMemoryAndIsReportedBackByFunction0Fh) {
    FirmwareClient client;
    uint8_t* memory = client.pc.memory().conventional.data();
    client.call(0x0013);
    memory[0xA0000 + 100] = 42;
    client.call(0x0093);  // mode 13h, memory kept
    EXPECT_EQ(memory[0xA0000 + 100], 42);
    // The mode byte is stored without bit 7, which is kept at 87h instead; function 0Fh is
    // expected to give both together, 13h + 80h = 93h.
    EXPECT_EQ(client.pc.memory().bdaByte(0x49), 0x13);
    EXPECT_EQ(client.pc.memory().bdaByte(0x87) & 0x80, 0x80);
    EXPECT_EQ(client.call(0x0F00).eax & 0xFF, 0x93u);
    client.call(0x0013);
    EXPECT_EQ(memory[0xA0000 + 100], 0);
    EXPECT_EQ(client.call(0x0F00).eax & 0xFF, 0x13u);
}

// Mode 12h is set first so that the data to be preserved is not simply what the machine starts
// with.
TEST(BiosModes, ModesTheBiosLacksChangeNothing) {
    FirmwareClient client;
    client.call(0x0012);
    uint8_t bda[256];
    std::memcpy(bda, client.pc.memory().bda(), sizeof bda);
    uint32_t serial = client.pc.bios().modeSerial();
    // One snapshot serves the whole list, since no call in it may change anything. The numbers are
    // all below 80h, so none of them carries the keep-memory bit.
    for (uint8_t mode : {0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x14, 0x54, 0x7F}) {
        client.call(mode);
        EXPECT_EQ(std::memcmp(bda, client.pc.memory().bda(), sizeof bda), 0) << int(mode);
        EXPECT_EQ(client.pc.bios().modeSerial(), serial);
        EXPECT_EQ(client.pc.bios().display().biosMode, 0x12);
    }
}

TEST(BiosModes, VbeModesKeepTheBiosDataTrue) {
    struct Vbe {
        uint16_t mode;
        uint16_t columns, pageSize;
        uint8_t rowsMinusOne, charHeight;
    };
    // A page size that does not fit in 16 bits is expected as 0, not cut to its low word: 640 *
    // 480 is 4B000h, which would be cut to B000h. The second row's 320 * 200 = 64000 still fits.
    const Vbe modes[] = {{0x4101, 80, 0, 29, 16}, {0x4150, 40, 64000, 24, 8}, {0x4155, 64, 0, 23, 16}};
    for (const Vbe& m : modes) {
        FirmwareClient client;
        client.call(0x4F02, m.mode);
        emulated::EmulatedPc& pc = client.pc;
        // A graphics mode, never text.
        EXPECT_EQ(pc.memory().bdaByte(0x49), 0x13);
        EXPECT_EQ(bdaWord(pc, 0x4A), m.columns);
        EXPECT_EQ(bdaWord(pc, 0x4C), m.pageSize);
        EXPECT_EQ(pc.memory().bdaByte(0x84), m.rowsMinusOne);
        EXPECT_EQ(bdaWord(pc, 0x85), m.charHeight);
    }
}

}  // namespace
}  // namespace quorvan
