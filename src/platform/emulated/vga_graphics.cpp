#include "platform/emulated/vga_graphics.h"

namespace quorvan::emulated {

// Power-on: the registers of the colour text modes.
VgaGraphicsController::VgaGraphicsController()
    : VgaRegisterFile({0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF}) {}

}  // namespace quorvan::emulated
