// VBE 4F08h (DAC palette format), 4F09h (palette data) and 4F0Ah (the
// protected-mode interface, not offered).
#include "platform/emulated/vbe_registers.h"
#include "platform/emulated/video_bios.h"

namespace quorvan::emulated {

using namespace vbe;

// 4F08h, in every mode (all modes here are palette modes):
//   BL 00h set: BH the desired bits per primary; 8 or more gives 8, less
//     gives the standard 6 (the next lower width the DAC has).
//   BL 01h get.
// Both return BH, the width now in force. Every mode set goes back to 6.
void VideoBios::dacPaletteFormat(RealModeCallRegs& regs) {
    uint8_t sub = bl(regs);
    if (sub == 0x00) {
        dac_.setWidth(bh(regs) >= 8 ? 8 : 6);
    } else if (sub != 0x01) {
        setAx(regs, kFailed);
        return;
    }
    setAx(regs, kOk);
    setBh(regs, dac_.width());
}

// 4F09h (VBE 2.0): CX entries from entry DX, in a table at ES:DI of 4 bytes
// each: blue, green, red, alignment, in the DAC's width.
//   BL 00h set, 80h set at the start of the next vertical retrace, 01h get;
//   02h, 03h (the secondary palette): 024Fh, there is none.
// The entries go through the DAC's own ports (3C8h/3C9h to set, 3C7h/3C9h to
// get), so they are the same DAC and leave its index as the ports would.
// DX + CX beyond 256 or a table beyond conventional memory: 014Fh, nothing
// changes.
void VideoBios::paletteData(RealModeCallRegs& regs) {
    uint8_t sub = bl(regs);
    if (sub == 0x02 || sub == 0x03) {
        setAx(regs, kNotInHardware);
        return;
    }
    if (sub != 0x00 && sub != 0x01 && sub != 0x80) {
        setAx(regs, kFailed);
        return;
    }
    uint32_t first = dx(regs);
    uint32_t count = cx(regs);
    uint8_t* table = realModeAddress(regs.es, di(regs), count * 4);
    if (first + count > 256 || !table) {
        setAx(regs, kFailed);
        return;
    }
    if (sub == 0x01) {
        dac_.write_p3c7(static_cast<uint8_t>(first));
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* entry = table + i * 4;
            entry[2] = dac_.read_p3c9();
            entry[1] = dac_.read_p3c9();
            entry[0] = dac_.read_p3c9();
            entry[3] = 0;
        }
    } else {
        if (sub == 0x80) waitForRetrace();
        dac_.write_p3c8(static_cast<uint8_t>(first));
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* entry = table + i * 4;
            dac_.write_p3c9(entry[2]);
            dac_.write_p3c9(entry[1]);
            dac_.write_p3c9(entry[0]);
        }
    }
    setAx(regs, kOk);
}

// 4F0Ah (VBE 2.0): the protected-mode interface. This adapter offers none:
// the emulated PC runs no x86 code, so a table of code would be a promise it
// cannot keep. Programs use interrupt 10h instead; the call fails with
// 014Fh and leaves ES, DI and CX unchanged.
void VideoBios::protectedModeInterface(RealModeCallRegs& regs) { setAx(regs, kFailed); }

}  // namespace quorvan::emulated
