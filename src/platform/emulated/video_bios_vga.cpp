// The VGA side of a mode set: every register of the mode's parameter table,
// the colours a VGA BIOS loads for the 16- and 4-colour modes, and the
// planes cleared.
#include <cstring>

#include "platform/emulated/video_bios.h"
#include "platform/emulated/vga_mode_registers.h"

namespace quorvan::emulated {

namespace {

// The EGA's 64 colours: bits 0-2 blue, green, red at two thirds, bits 3-5
// the same at one third.
VgaDac::Color egaColor(unsigned i) {
    auto level = [&](unsigned primary, unsigned secondary) {
        return static_cast<uint8_t>(((i >> primary) & 1) * 42 + ((i >> secondary) & 1) * 21);
    };
    return {level(2, 5), level(1, 4), level(0, 3)};
}

// The CGA's 16 colours over 64 entries: bits 0-2 the colour, bit 4 the
// intensity, colour 6 brown.
VgaDac::Color cgaColor(unsigned i) {
    uint8_t intensity = ((i >> 4) & 1) ? 21 : 0;
    auto level = [&](unsigned bit) { return static_cast<uint8_t>(((i >> bit) & 1) * 42 + intensity); };
    VgaDac::Color c{level(2), level(1), level(0)};
    if ((i & 0x17) == 0x06) c.green = 21;
    return c;
}

// The monochrome modes' 64 entries: bit 3 the normal grey, bit 4 the bright
// part, so attribute values 08h, 10h and 18h show grey, dim and white.
VgaDac::Color monoColor(unsigned i) {
    uint8_t level = static_cast<uint8_t>(((i >> 3) & 1) * 42 + ((i >> 4) & 1) * 21);
    return {level, level, level};
}

}  // namespace

void VideoBios::programVgaMode(uint8_t mode) {
    const VgaModeRegisters* r = vgaModeRegisters(mode);
    if (!r) return;
    vga_.misc.write_p3c2(r->misc);
    vga_.sequencer.load(r->sequencer);
    crtc_.load(r->crtc);
    loadAttributeRegisters(r->attribute);
    vga_.graphics.load(r->graphics);
    vga_.memory.setVbeActive(false);
    if (!defaultPaletteLoading()) return;
    // Mode 13h keeps the 256-colour default palette; the colour text modes
    // and the 16-colour modes get the EGA's 64 colours, the CGA-derived ones
    // (04h-06h, 0Dh, 0Eh) the CGA's, the monochrome ones (07h, 0Fh) greys.
    if (mode == 0x07 || mode == 0x0F) {
        for (unsigned i = 0; i < 64; ++i) dac_.setEntry(static_cast<uint8_t>(i), monoColor(i));
    } else if (mode <= 0x03 || (mode >= 0x10 && mode <= 0x12) || mode == kPlanarVbeBiosMode) {
        for (unsigned i = 0; i < 64; ++i) dac_.setEntry(static_cast<uint8_t>(i), egaColor(i));
    } else if ((mode >= 0x04 && mode <= 0x06) || mode == 0x0D || mode == 0x0E) {
        for (unsigned i = 0; i < 64; ++i) dac_.setEntry(static_cast<uint8_t>(i), cgaColor(i));
    }
    finishModePalette();
}

// The VBE modes: packed pixels through chain-4, as mode 13h has them; video
// memory and the A000h window belong to the VBE mode.
void VideoBios::programVbeRegisters() {
    const VgaModeRegisters* r = vgaModeRegisters(0x13);
    vga_.misc.write_p3c2(0xE3);
    vga_.sequencer.load(r->sequencer);
    loadAttributeRegisters(r->attribute);
    vga_.graphics.load(r->graphics);
    vga_.memory.setVbeActive(true);
    if (defaultPaletteLoading()) finishModePalette();
}

// Mode-set options, 89h: bit 3 set keeps the palette registers, overscan and
// DAC as they are; bit 1 set sums the loaded colours to grey.
bool VideoBios::defaultPaletteLoading() const { return (memory_.bda()[kBdaModeSetOptions] & 0x08) == 0; }

void VideoBios::loadAttributeRegisters(const std::array<uint8_t, VgaAttributeController::kRegisterCount>& regs) {
    std::array<uint8_t, VgaAttributeController::kRegisterCount> loaded = regs;
    if (!defaultPaletteLoading()) {
        for (uint8_t i = 0; i < 16; ++i) loaded[i] = attribute_.reg(i);
        loaded[0x11] = attribute_.reg(0x11);
    }
    attribute_.load(loaded);
}

void VideoBios::finishModePalette() {
    if (memory_.bda()[kBdaModeSetOptions] & 0x02) sumToGrey(0, 256);
}

void VideoBios::clearVgaMemory(const BiosModeSpec& spec) {
    if (spec.kind != DisplayKind::Text) vga_.memory.clear();
}

}  // namespace quorvan::emulated
