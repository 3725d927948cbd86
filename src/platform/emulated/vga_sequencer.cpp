#include "platform/emulated/vga_sequencer.h"

namespace quorvan::emulated {

// Power-on: the registers of the colour text modes.
VgaSequencer::VgaSequencer() : VgaRegisterFile({0x03, 0x00, 0x03, 0x00, 0x02}) {}

}  // namespace quorvan::emulated
