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
};

const Case kModes[] = {
    {0x00, DisplayKind::Text, 360, 400, 40, 0x0800, 24, 16, 0x3D4, 0x2C, 0xB8000},
    {0x01, DisplayKind::Text, 360, 400, 40, 0x0800, 24, 16, 0x3D4, 0x28, 0xB8000},
    {0x02, DisplayKind::Text, 720, 400, 80, 0x1000, 24, 16, 0x3D4, 0x2D, 0xB8000},
    {0x03, DisplayKind::Text, 720, 400, 80, 0x1000, 24, 16, 0x3D4, 0x29, 0xB8000},
    {0x04, DisplayKind::BiosGraphics, 320, 200, 40, 0x4000, 24, 8, 0x3D4, 0x2A, 0xB8000},
    {0x05, DisplayKind::BiosGraphics, 320, 200, 40, 0x4000, 24, 8, 0x3D4, 0x2E, 0xB8000},
    {0x06, DisplayKind::BiosGraphics, 640, 200, 80, 0x4000, 24, 8, 0x3D4, 0x1E, 0xB8000},
    {0x07, DisplayKind::Text, 720, 400, 80, 0x1000, 24, 16, 0x3B4, 0x29, 0xB0000},
    {0x0D, DisplayKind::BiosGraphics, 320, 200, 40, 0x2000, 24, 8, 0x3D4, 0x29, 0xA0000},
    {0x0E, DisplayKind::BiosGraphics, 640, 200, 80, 0x4000, 24, 8, 0x3D4, 0x29, 0xA0000},
    {0x0F, DisplayKind::BiosGraphics, 640, 350, 80, 0x8000, 24, 14, 0x3B4, 0x29, 0xA0000},
    {0x10, DisplayKind::BiosGraphics, 640, 350, 80, 0x8000, 24, 14, 0x3D4, 0x29, 0xA0000},
    {0x11, DisplayKind::BiosGraphics, 640, 480, 80, 0xA000, 29, 16, 0x3D4, 0x29, 0xA0000},
    {0x12, DisplayKind::BiosGraphics, 640, 480, 80, 0xA000, 29, 16, 0x3D4, 0x29, 0xA0000},
    {0x13, DisplayKind::Graphics13h, 320, 200, 40, 0x2000, 24, 8, 0x3D4, 0x29, 0xA0000},
};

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
        memory[0x400 + emulated::kBdaCursorPage0] = 12;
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
        EXPECT_EQ(pc.memory().bdaByte(0x50), 0) << "cursor home";
        EXPECT_EQ(pc.memory().bdaByte(0x62), 0);
        EXPECT_EQ(bdaWord(pc, 0x63), c.crtcPort);
        EXPECT_EQ(pc.memory().bdaByte(0x65), c.modeSelect);
        EXPECT_EQ(pc.memory().bdaByte(0x84), c.rowsMinusOne);
        EXPECT_EQ(bdaWord(pc, 0x85), c.charHeight);
        EXPECT_EQ(pc.memory().bdaByte(0x87) & 0x80, 0) << "memory cleared";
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

TEST(BiosModes, Bit7KeepsMemoryAndIsReportedBackByFunction0Fh) {
    FirmwareClient client;
    uint8_t* memory = client.pc.memory().conventional.data();
    client.call(0x0013);
    memory[0xA0000 + 100] = 42;
    client.call(0x0093);  // mode 13h, memory kept
    EXPECT_EQ(memory[0xA0000 + 100], 42);
    EXPECT_EQ(client.pc.memory().bdaByte(0x49), 0x13);
    EXPECT_EQ(client.pc.memory().bdaByte(0x87) & 0x80, 0x80);
    EXPECT_EQ(client.call(0x0F00).eax & 0xFF, 0x93u);
    client.call(0x0013);
    EXPECT_EQ(memory[0xA0000 + 100], 0);
    EXPECT_EQ(client.call(0x0F00).eax & 0xFF, 0x13u);
}

TEST(BiosModes, ModesTheBiosLacksChangeNothing) {
    FirmwareClient client;
    client.call(0x0012);
    uint8_t bda[256];
    std::memcpy(bda, client.pc.memory().bda(), sizeof bda);
    uint32_t serial = client.pc.bios().modeSerial();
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
