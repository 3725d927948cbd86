// The attribute controller in 8-bit colour (mode 13h and its unchained
// forms): each half of a pixel goes through colour plane enable and its
// palette register, whose low four bits make that half of the DAC index.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/emulated/physical_memory.h"
#include "platform/emulated/scanout.h"
#include "platform/emulated/vga_raster.h"
#include "support/firmware_client.h"

namespace quorvan {
namespace {

void setAttribute(emulated::EmulatedPc& pc, uint8_t index, uint8_t value) {
    pc.inPort(0x3DA);
    pc.outPort(0x3C0, index);
    pc.outPort(0x3C0, value);
    pc.outPort(0x3C0, 0x20);  // palette address source: the screen on again
}

std::vector<uint8_t> firstLine(emulated::EmulatedPc& pc) {
    emulated::VgaRaster raster(pc.crtc(), pc.sequencer(), pc.graphics(), pc.attribute(), pc.vgaMemory());
    std::vector<uint8_t> line(raster.width());
    raster.line(0, line.data());
    return line;
}

TEST(VgaAttributePalette, EightBitPixelsGoThroughThePaletteNibbleByNibble) {
    struct Register {
        uint8_t index, value;
    };
    struct Case {
        const char* name;
        std::vector<Register> registers;
        uint8_t pixel, shown;
    };
    const Case cases[] = {
        {"identity", {}, 0x5A, 0x5A},
        {"low half", {{0x01, 0x05}}, 0x21, 0x25},
        {"high half", {{0x01, 0x05}}, 0x12, 0x52},
        {"both halves", {{0x01, 0x05}}, 0x11, 0x55},
        {"bits 4-5 of a palette register take no part", {{0x03, 0x3C}}, 0x33, 0xCC},
        {"colour select takes no part", {{0x14, 0x0F}, {0x10, 0xC1}}, 0x12, 0x12},
        {"colour plane enable masks each half", {{0x12, 0x05}}, 0xFF, 0x55},
        {"plane enable, then the palette", {{0x12, 0x03}, {0x03, 0x09}}, 0x7B, 0x99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FirmwareClient client;
        emulated::EmulatedPc& pc = client.pc;
        client.call(0x0013);
        for (Register r : c.registers) setAttribute(pc, r.index, r.value);
        pc.memory().conventional[emulated::kGraphicsWindow + 1] = c.pixel;
        const std::vector<uint8_t> line = firstLine(pc);
        EXPECT_EQ(line[1], c.shown);
        EXPECT_EQ(line[0], (pc.attribute().reg(0) & 0x0F) * 0x11) << "pixel 0 through palette register 0";
        EXPECT_EQ(emulated::isStandardMode13h(pc.crtc(), pc.sequencer(), pc.attribute()), c.registers.empty())
            << "only the identity palette keeps the plain-memory picture";
    }
}

// The picture follows the raster once the palette is not the identity, and
// goes back to plain memory when it is again.
TEST(VgaAttributePalette, ThePictureFollowsThePaletteRegisters) {
    testing::FirmwareClient client;
    emulated::EmulatedPc& pc = client.pc;
    client.call(0x0013);
    pc.memory().conventional[emulated::kGraphicsWindow] = 0x01;
    const emulated::Picture before = emulated::scanout(pc);
    setAttribute(pc, 0x01, 0x04);
    const emulated::Picture changed = emulated::scanout(pc);
    const emulated::VgaDac::Color red = pc.dac().entry(0x04);
    EXPECT_EQ(changed.rgb[0], static_cast<uint8_t>((red.red << 2) | (red.red >> 4)));
    EXPECT_NE(changed.rgb, before.rgb);
    setAttribute(pc, 0x01, 0x01);
    EXPECT_EQ(emulated::scanout(pc).rgb, before.rgb);
}

}  // namespace
}  // namespace quorvan
