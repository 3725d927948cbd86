#include "platform/emulated/vga_graphics.h"

namespace quorvan::emulated {

// Power-on: the registers of the colour text modes.
VgaGraphicsController::VgaGraphicsController() : regs_{0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF} {}

void VgaGraphicsController::write_p3cf(uint8_t value) {
    if (index_ < kRegisterCount) regs_[index_] = value;
}

}  // namespace quorvan::emulated
