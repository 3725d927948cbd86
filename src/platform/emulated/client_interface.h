// The way in for a program written for a DOS extender: interrupts, ports
// and linear memory as it would reach them. Unlike the library's own
// platform calls, these report what the machine lacks (UnsupportedNotices).
#pragma once

#include <cstdint>

#include "platform/emulated/client_registers.h"

namespace quorvan::emulated {

class EmulatedPc;

// Interrupt `vector`, to the handler the machine's vector table holds: a
// real-mode one (the BIOS, the mouse driver) with ES and DS as real-mode
// segments, a protected-mode one (DPMI) with them as they are. False, the
// registers unchanged, for a vector without a handler.
bool clientInterrupt(EmulatedPc& pc, int vector, ClientRegs& regs);

// IN and OUT of one byte; FFh from a port without a device.
uint8_t clientInPort(EmulatedPc& pc, uint16_t port);
void clientOutPort(EmulatedPc& pc, uint16_t port, uint8_t value);

// The host memory behind `size` bytes at linear address `linear`, or null
// unless one backing range holds all of them (and for size 0).
uint8_t* clientLinear(EmulatedPc& pc, uint32_t linear, uint32_t size);

}  // namespace quorvan::emulated
