/*
 * Clears and loads a mode's CRTC registers, and assembles the split line.
 */
#include "platform/emulated/vga_crtc.h"

namespace quorvan::emulated {

void VgaCrtc::loadMode(uint8_t overflow, uint8_t maxScanLine) {
    regs_.fill(0);
    regs_[kOverflow] = overflow;
    regs_[kMaxScanLine] = maxScanLine;
    regs_[kLineCompare] = 0xff;  // no split: line compare 3FFh
}

uint16_t VgaCrtc::lineCompare() const {
    // Bit 4 moves to 100h and bit 6 to 200h: FFh with both set gives 3FFh.
    return static_cast<uint16_t>(regs_[kLineCompare] | ((regs_[kOverflow] & 0x10) << 4) |
                                 ((regs_[kMaxScanLine] & 0x40) << 3));
}

}  // namespace quorvan::emulated
