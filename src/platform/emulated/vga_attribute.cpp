/*
 * Alternates 3C0h writes between selecting a register and filling it; 3C1h reads leave that
 * alternation alone.
 */
#include "platform/emulated/vga_attribute.h"

namespace quorvan::emulated {

void VgaAttributeController::write_p3c0(uint8_t value) {
    if (!expectingData_) {
        index_ = value & 0x3F;
    } else {
        // Drops bit 5, so index 30h selects register 10h.
        uint8_t reg = index_ & 0x1F;
        if (reg < kRegisterCount) regs_[reg] = value;
    }
    expectingData_ = !expectingData_;
}

uint8_t VgaAttributeController::read_p3c1() const { return reg(index_ & 0x1F); }

}  // namespace quorvan::emulated
