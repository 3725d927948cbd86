// VBE 4F05h: the CPU window at A000h of the banked modes.
#include "platform/emulated/vbe_registers.h"
#include "platform/emulated/video_bios.h"

namespace quorvan::emulated {

using namespace vbe;

// 4F05h, in banked VBE modes only (034Fh in BIOS modes and with the linear
// frame buffer):
//   BH 00h select: BL window (00h A; there is no window B), DX position in
//     64 KB granules; a position past video memory fails with 014Fh.
//   BH 01h get: DX the position of window BL.
// The far call at WinFuncPtr does the same, without a status.
void VideoBios::windowControl(RealModeCallRegs& regs) {
    if (display_.kind != DisplayKind::Vbe || isLinear()) {
        setAx(regs, kInvalidInMode);
        return;
    }
    if (bl(regs) != 0x00 || bh(regs) > 0x01) {
        setAx(regs, kFailed);
        return;
    }
    if (bh(regs) == 0x00) {
        setAx(regs, window_.select(dx(regs)) ? kOk : kFailed);
        return;
    }
    setAx(regs, kOk);
    setDx(regs, static_cast<uint16_t>(window_.bank()));
}

}  // namespace quorvan::emulated
