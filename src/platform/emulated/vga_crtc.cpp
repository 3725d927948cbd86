/*
 * Keeps the bytes written through the data port and assembles line compare from three registers.
 */
#include "platform/emulated/vga_crtc.h"

namespace quorvan::emulated {

void VgaCrtc::write_p3d5(uint8_t value) {
    // Indexes 19h to 1Fh have no register; their writes are dropped.
    if (index_ < kRegisterCount) regs_[index_] = value;
}

uint8_t VgaCrtc::read_p3d5() const { return reg(index_); }

void VgaCrtc::loadMode(uint8_t overflow, uint8_t maxScanLine) {
    regs_.fill(0);
    regs_[kOverflow] = overflow;
    regs_[kMaxScanLine] = maxScanLine;
    regs_[kLineCompare] = 0xff;  // no split: line compare 3FFh
}

uint16_t VgaCrtc::lineCompare() const {
    // With 1Fh in 07h, 41h in 09h and FFh in 18h: 100h + 200h + FFh = 3FFh.
    return static_cast<uint16_t>(regs_[kLineCompare] | ((regs_[kOverflow] & 0x10) << 4) |
                                 ((regs_[kMaxScanLine] & 0x40) << 3));
}

}  // namespace quorvan::emulated
