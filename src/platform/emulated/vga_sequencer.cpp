#include "platform/emulated/vga_sequencer.h"

namespace quorvan::emulated {

// Power-on: the registers of the colour text modes.
VgaSequencer::VgaSequencer() : regs_{0x03, 0x00, 0x03, 0x00, 0x02} {}

void VgaSequencer::write_p3c5(uint8_t value) {
    if (index_ < kRegisterCount) regs_[index_] = value;
}

}  // namespace quorvan::emulated
