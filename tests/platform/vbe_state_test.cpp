// VBE 4F04h: the buffer size, and a real round trip of the VGA's registers,
// the mode, the BIOS data, the DAC and the SuperVGA state.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/emulated/physical_memory.h"
#include "platform/emulated/scanout.h"
#include "support/firmware_client.h"

namespace quorvan {
namespace {

using testing::FirmwareClient;
using testing::Registers;

// Checks 4F04h by comparing the emulated machine with itself, not by reading the saved bytes. A
// test puts the adapter into a known state, takes an Everything snapshot, saves to the client's
// block and disturbs the machine; after the restore, expectSame compares a new snapshot with the
// old one. The block is shared by the calls of one client, so a second save overwrites the first
// and a test that needs the earlier contents must copy them out.
constexpr uint16_t kOk = 0x004F, kFailed = 0x014F;

uint16_t stateBlocks(FirmwareClient& client, uint16_t states) {
    RealModeCallRegs r = client.call(0x4F04, 0, states, 0x00);
    EXPECT_EQ(r.eax & 0xFFFF, kOk);
    return static_cast<uint16_t>(r.ebx);
}

// The offset goes into BX, relative to the client's block. AX is returned as it is, so that a test
// can tell a refusal (014Fh) from success.
uint16_t save(FirmwareClient& client, uint16_t states, uint16_t offset = 0) {
    return static_cast<uint16_t>(client.call(0x4F04, offset, states, 0x01).eax);
}
uint16_t restore(FirmwareClient& client, uint16_t states, uint16_t offset = 0) {
    return static_cast<uint16_t>(client.call(0x4F04, offset, states, 0x02).eax);
}

// Everything the states cover, to compare.
struct Everything {
    emulated::VgaCrtc::State crtc;
    emulated::VgaAttributeController::State attribute;
    emulated::VgaSequencer::State sequencer;
    emulated::VgaGraphicsController::State graphics;
    uint8_t misc;
    emulated::DisplayState display;
    std::vector<uint8_t> bda;
    emulated::VgaDac::State dac;
    uint32_t bank;

    static Everything of(emulated::EmulatedPc& pc) {
        Everything e{pc.crtc().state(),     pc.attribute().state(),     pc.sequencer().state(),
                     pc.graphics().state(), pc.miscOutput().value(),    pc.bios().display(),
                     {},                    pc.dac().state(),           pc.bios().bankWindow().bank()};
        const uint8_t* bda = pc.memory().bda();
        e.bda.assign(bda + 0x49, bda + 0x67);
        e.bda.insert(e.bda.end(), bda + 0x84, bda + 0x8B);
        return e;
    }
};

void expectSame(const Everything& a, const Everything& b) {
    EXPECT_EQ(a.crtc.regs, b.crtc.regs);
    EXPECT_EQ(a.crtc.index, b.crtc.index);
    EXPECT_EQ(a.attribute.regs, b.attribute.regs);
    EXPECT_EQ(a.attribute.index, b.attribute.index);
    EXPECT_EQ(a.attribute.expectingData, b.attribute.expectingData);
    EXPECT_EQ(a.sequencer.regs, b.sequencer.regs);
    EXPECT_EQ(a.sequencer.index, b.sequencer.index);
    EXPECT_EQ(a.graphics.regs, b.graphics.regs);
    EXPECT_EQ(a.graphics.index, b.graphics.index);
    EXPECT_EQ(a.misc, b.misc);
    EXPECT_EQ(a.display.kind, b.display.kind);
    EXPECT_EQ(a.display.biosMode, b.display.biosMode);
    EXPECT_EQ(a.display.vbeMode, b.display.vbeMode);
    EXPECT_EQ(a.display.width, b.display.width);
    EXPECT_EQ(a.display.bytesPerLine, b.display.bytesPerLine);
    EXPECT_EQ(a.display.startX, b.display.startX);
    EXPECT_EQ(a.display.startY, b.display.startY);
    EXPECT_EQ(a.bda, b.bda);
    EXPECT_EQ(a.dac.width, b.dac.width);
    EXPECT_EQ(a.dac.pixelMask, b.dac.pixelMask);
    EXPECT_EQ(a.dac.writeIndex, b.dac.writeIndex);
    EXPECT_EQ(a.dac.readIndex, b.dac.readIndex);
    EXPECT_EQ(a.dac.writeComponent, b.dac.writeComponent);
    EXPECT_EQ(a.dac.readComponent, b.dac.readComponent);
    EXPECT_EQ(a.dac.readMode, b.dac.readMode);
    EXPECT_EQ(std::memcmp(a.dac.latch, b.dac.latch, 3), 0);
    EXPECT_EQ(std::memcmp(a.dac.entries.data(), b.dac.entries.data(), sizeof a.dac.entries), 0);
    EXPECT_EQ(a.bank, b.bank);
}

// Leaves the adapter in an unusual state of every kind.
void stir(FirmwareClient& client, uint16_t mode) {
    emulated::EmulatedPc& pc = client.pc;
    client.call(0x4F02, mode);
    client.call(0x4F06, 0x00, 1000);
    client.call(0x4F07, 0x00, 8, 16);
    client.call(0x4F05, 0x0000, 0, 2);
    client.call(0x4F08, 0x0800);
    pc.outPort(0x3C8, 40);
    for (int i = 0; i < 7; ++i) pc.outPort(0x3C9, static_cast<uint8_t>(200 + i));  // two entries and a half
    pc.outPort(0x3C6, 0x7F);
    pc.outPort(0x3D4, 0x18);
    pc.outPort(0x3D5, 0x33);
    pc.outPort(0x3D4, 0x0C);
    pc.inPort(0x3DA);
    pc.outPort(0x3C0, 0x05);  // attribute index 5, data next
    pc.outPort(0x3C4, 0x02);
    pc.outPort(0x3C5, 0x05);  // map mask: planes 0 and 2
    pc.outPort(0x3CE, 0x08);
    pc.outPort(0x3CF, 0x3C);  // bit mask
    pc.outPort(0x3CE, 0x03);
    pc.outPort(0x3C2, 0xA3);
    pc.memory().bda()[0x50] = 17;
}

TEST(VbeState, BufferSizeInBlocksOf64Bytes) {
    FirmwareClient client;
    struct Case {
        uint16_t states, blocks;
    };
    // Header 8 bytes; hardware 80, BIOS data 64, DAC 784, SuperVGA 64.
    for (Case c : {Case{0x0, 1}, Case{0x1, 2}, Case{0x2, 2}, Case{0x4, 13}, Case{0x8, 2}, Case{0xF, 16},
                   Case{0xFFF0, 1}, Case{0xFFFF, 16}}) {
        // Sizes round up: the DAC alone is 8 + 784 = 792 bytes, 12.4 blocks, so 13; all four are
        // 984 bytes, so 16. Bits above the low four are ignored, which makes FFF0h equal to 0.
        EXPECT_EQ(stateBlocks(client, c.states), c.blocks) << c.states;
    }
}

TEST(VbeState, SaveEverythingAndRestoreItAfterAnotherMode) {
    for (uint16_t mode : {0x0101, 0x4150}) {
        FirmwareClient client;
        stir(client, mode);
        if (mode & 0x4000) {
            EXPECT_EQ(client.call(0x4F05, 0x0100).eax & 0xFFFF, 0x034Fu);
        }
        Everything before = Everything::of(client.pc);
        ASSERT_EQ(save(client, 0x000F), kOk);
        // Another mode, other colours, other registers.
        client.call(0x0003);
        client.pc.outPort(0x3C8, 40);
        client.pc.outPort(0x3C9, 1);
        client.pc.memory().bda()[0x50] = 3;
        uint32_t serial = client.pc.bios().modeSerial();
        ASSERT_EQ(restore(client, 0x000F), kOk);
        expectSame(Everything::of(client.pc), before);
        EXPECT_NE(client.pc.bios().modeSerial(), serial) << "the host hears of the mode coming back";
        // The DAC's state machine goes on where it stood: the half entry.
        client.pc.outPort(0x3C9, 99);
        client.pc.outPort(0x3C9, 98);
        // 206 is the seventh byte stir wrote, latched as the red of entry 42 before the save. The
        // 99 must therefore land in green and the 98 complete the entry; a lost latch would make
        // 99 the red.
        EXPECT_EQ(client.pc.dac().entry(42).red, 206);
        EXPECT_EQ(client.pc.dac().entry(42).blue, 98);
    }
}

TEST(VbeState, SaveAndRestoreInTextMode) {
    FirmwareClient client;
    client.pc.outPort(0x3C8, 1);
    client.pc.outPort(0x3C9, 9);
    Everything before = Everything::of(client.pc);
    ASSERT_EQ(save(client, 0x000F), kOk);
    client.call(0x4F02, 0x4105);
    ASSERT_EQ(restore(client, 0x000F), kOk);
    expectSame(Everything::of(client.pc), before);
}

// One full save is restored one state bit at a time; after a step the part restored must be back,
// and a part not asked for must still hold the new value.
TEST(VbeState, EachStateAlone) {
    FirmwareClient client;
    stir(client, 0x0101);
    Everything saved = Everything::of(client.pc);
    ASSERT_EQ(save(client, 0x000F), kOk);
    client.call(0x4F06, 0x00, 2000);
    client.call(0x4F07, 0x00, 0, 3);
    client.call(0x4F05, 0x0000, 0, 5);
    client.call(0x4F08, 0x0600);
    client.pc.memory().bda()[0x50] = 1;
    // The DAC alone.
    ASSERT_EQ(restore(client, 0x0004), kOk);
    EXPECT_EQ(client.pc.dac().width(), 8);
    EXPECT_EQ(client.pc.bios().display().bytesPerLine, 2000u);
    // The SuperVGA state alone.
    ASSERT_EQ(restore(client, 0x0008), kOk);
    EXPECT_EQ(client.pc.bios().display().bytesPerLine, 1000u);
    EXPECT_EQ(client.pc.bios().display().startY, 16u);
    EXPECT_EQ(client.pc.bios().bankWindow().bank(), 2u);
    EXPECT_EQ(client.pc.memory().bdaByte(0x50), 1);
    // The BIOS data alone.
    ASSERT_EQ(restore(client, 0x0002), kOk);
    EXPECT_EQ(client.pc.memory().bdaByte(0x50), 17);
    // Bit 0 was not restored: the calls above change nothing that only the hardware part holds.
    expectSame(Everything::of(client.pc), saved);
}

TEST(VbeState, RestoreRefusesWhatItCannotShowAndChangesNothing) {
    FirmwareClient client;
    stir(client, 0x0101);
    ASSERT_EQ(save(client, 0x000F), kOk);
    std::vector<uint8_t> good(client.buffer(), client.buffer() + 1024);
    client.call(0x4F02, 0x0103);
    Everything now = Everything::of(client.pc);
    struct Spoil {
        const char* name;
        uint32_t offset;
        uint8_t value;
    };
    // Offsets: header 0-7, hardware 8-87, BIOS data 88-151, DAC 152-935,
    // SuperVGA 936-999.
    const Spoil spoils[] = {
        {"signature", 0, 'X'},
        {"layout", 6, 1},
        {"states saved", 5, 0x10},
        {"display kind", 8 + 49, 7},
        {"unknown VBE mode", 8 + 51, 0x7F},
        {"reserved mode bits", 8 + 52, 0x02},
        {"DAC width", 152, 7},
        {"DAC component", 152 + 4, 3},
        {"scan line shorter than the screen", 936 + 3, 0x00},
        {"scan line past video memory", 936 + 5, 0x01},
        {"start past video memory", 936 + 12, 0x01},
        {"bank past video memory", 936 + 14, 0x80},
    };
    for (const Spoil& s : spoils) {
        std::memcpy(client.buffer(), good.data(), good.size());
        client.buffer()[s.offset] = s.value;
        EXPECT_EQ(restore(client, 0x000F), kFailed) << s.name;
        expectSame(Everything::of(client.pc), now);
    }
    // A state that was not saved cannot be restored.
    std::memcpy(client.buffer(), good.data(), good.size());
    ASSERT_EQ(save(client, 0x0004), kOk);
    EXPECT_EQ(restore(client, 0x0005), kFailed);
    EXPECT_EQ(restore(client, 0x0004), kOk);
    // The SuperVGA state of mode 101h does not fit mode 103h.
    std::memcpy(client.buffer(), good.data(), good.size());
    EXPECT_EQ(restore(client, 0x0008), kFailed);
}

// A program in Mode X (mode 13h unchained and retimed to 240 lines) saves the
// hardware, BIOS data and DAC states, sets text mode for a shell (keeping
// video memory) and restores: the planes are addressed, shown and timed as
// before, though mode 13h is the mode the restore shows.
TEST(VbeState, ModeXComesBackAroundATextModeShell) {
    FirmwareClient client;
    emulated::EmulatedPc& pc = client.pc;
    client.call(0x0013);
    auto crtc = [&](uint8_t index, uint8_t value) {
        pc.outPort(0x3D4, index);
        pc.outPort(0x3D5, value);
    };
    pc.outPort(0x3C4, 0x04);
    pc.outPort(0x3C5, 0x06);  // chain-4 off
    crtc(0x11, 0x2C);         // unprotect 00h-07h
    crtc(0x14, 0x00);         // doubleword addressing off
    crtc(0x17, 0xE3);         // byte mode
    pc.outPort(0x3C2, 0xE3);  // 480-line polarities
    for (auto [index, value] : {std::pair{0x06, 0x0D}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF},
                                {0x15, 0xE7}, {0x16, 0x06}}) {
        crtc(static_cast<uint8_t>(index), static_cast<uint8_t>(value));
    }
    pc.outPort(0x3C4, 0x02);
    pc.outPort(0x3C5, 0x04);  // map mask: plane 2
    pc.vgaMemory().write(0x2005, 0x2A);  // beyond the 8 KB that the text mode's font takes
    const Everything before = Everything::of(pc);
    const emulated::CrtTiming timing = pc.clock().timing();
    const emulated::Picture picture = emulated::scanout(pc);
    ASSERT_EQ(picture.height, 240);
    ASSERT_EQ(save(client, 0x0007), kOk);

    // The text mode's font load takes plane 2's first 8 KB, as a VGA BIOS's
    // does; a program that shells out keeps what it has there.
    std::vector<uint8_t> fontArea(0x2000);
    for (uint32_t o = 0; o < fontArea.size(); ++o) fontArea[o] = pc.vgaMemory().plane(2, o);
    client.call(0x0083);
    ASSERT_EQ(restore(client, 0x0007), kOk);
    for (uint32_t o = 0; o < fontArea.size(); ++o) pc.vgaMemory().setPlane(2, o, fontArea[o]);
    expectSame(Everything::of(pc), before);
    EXPECT_FALSE(pc.sequencer().chain4());
    EXPECT_EQ(pc.vgaMemory().plane(2, 0x2005), 0x2A);
    const emulated::CrtTiming now = pc.clock().timing();
    EXPECT_EQ(now.refreshMilliHz, timing.refreshMilliHz);
    EXPECT_EQ(now.activeLines, timing.activeLines);
    EXPECT_EQ(now.totalLines, timing.totalLines);
    const emulated::Picture shown = emulated::scanout(pc);
    EXPECT_EQ(shown.width, picture.width);
    EXPECT_EQ(shown.height, picture.height);
    EXPECT_EQ(shown.rgb, picture.rgb);

    // The same mode, retimed back to mode 13h's 400 lines by hand, comes
    // back to 240 lines at the restore though no mode is set.
    crtc(0x12, 0x8F);
    crtc(0x07, 0x1F);
    ASSERT_EQ(restore(client, 0x0001), kOk);
    EXPECT_EQ(pc.clock().timing().activeLines, timing.activeLines);
}

// A buffer that lies over the BIOS data area's video fields (49h-66h,
// 84h-8Ah) itself: the save stores the fields as they were at the call, and
// the restore sets them to what the buffer held at the call.
TEST(VbeState, ABufferOverTheBiosDataKeepsTheFieldsAsTheyWereAtTheCall) {
    constexpr uint16_t kBiosDataOnly = 0x0002;
    constexpr uint32_t kFieldCount = 30 + 7;
    for (uint16_t offset : {0x0030, 0x0040, 0x0041, 0x0049, 0x0060, 0x0080}) {
        char where[32];
        std::snprintf(where, sizeof where, "ES:BX = 0040:%04X", offset);
        SCOPED_TRACE(where);
        FirmwareClient client;
        uint8_t* bda = client.pc.memory().bda();
        std::vector<uint8_t> fields(bda + 0x49, bda + 0x67);
        fields.insert(fields.end(), bda + 0x84, bda + 0x8B);
        const uint8_t* section = bda + offset + 8;

        ASSERT_EQ(client.ax(client.call(Registers{0x4F04, offset, kBiosDataOnly, 0x01}, 0x0040)), kOk);
        EXPECT_EQ(std::vector<uint8_t>(section, section + kFieldCount), fields);

        // What the buffer holds now, wherever it lies, becomes the fields.
        const std::vector<uint8_t> held(section, section + kFieldCount);
        ASSERT_EQ(client.ax(client.call(Registers{0x4F04, offset, kBiosDataOnly, 0x02}, 0x0040)), kOk);
        std::vector<uint8_t> now(bda + 0x49, bda + 0x67);
        now.insert(now.end(), bda + 0x84, bda + 0x8B);
        EXPECT_EQ(now, held);
    }
}

// VBE 1.2 has no linear frame buffer: a saved mode word that asks for one is
// refused, and the mode stays.
TEST(VbeState, Vbe12RefusesASavedModeWithTheLinearFrameBufferBit) {
    FirmwareClient client(testing::vbeConfig(0x0102));
    ASSERT_EQ(client.call(0x4F02, 0x0100).eax & 0xFFFF, kOk);
    ASSERT_EQ(save(client, 0x0001), kOk);
    // The hardware state's VBE mode word (offsets 8 + 51 and 52): 4100h.
    client.buffer()[8 + 51] = 0x00;
    client.buffer()[8 + 52] = 0x41;
    const Everything before = Everything::of(client.pc);
    EXPECT_EQ(restore(client, 0x0001), kFailed);
    EXPECT_EQ(client.pc.bios().display().vbeMode, 0x0100);
    EXPECT_EQ(static_cast<uint16_t>(client.call(0x4F03).ebx), 0x0100);
    expectSame(Everything::of(client.pc), before);
}

}  // namespace
}  // namespace quorvan
