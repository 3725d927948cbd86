// Interrupt 31h as a protected-mode program issues it: the DPMI functions
// that the library itself relies on, and the few that go with them.
//   0000h  allocate CX descriptors: AX = the first (each next one 8 higher)
//   0001h  free descriptor BX
//   0002h  real-mode segment BX to a descriptor: AX (limit FFFFh)
//   0003h  AX = 0008h, the selector increment
//   0004h/0005h  lock / unlock selector BX: nothing is ever paged out, so
//          they only check the selector
//   0006h  CX:DX = base of selector BX;  0007h  set it to CX:DX
//   0008h  set the limit of selector BX to CX:DX (1 MB and more page
//          granular; refused with 8021h unless the low 12 bits are set
//          when the host is strict)
//   0100h  allocate BX paragraphs of conventional memory: AX = segment,
//          DX = selector; on failure AX = 0008h, BX = the largest block
//   0101h  free the block of selector DX
//   0300h  simulate real-mode interrupt BL with the 50-byte real-mode call
//          structure at ES:EDI (ES a selector, EDI an offset in it); CX stack
//          words are not copied: no emulated handler reads the stack
//   0400h  version 0.90, 32-bit host
//   0800h  map BX:CX physical, SI:DI bytes: BX:CX = linear address
//   0900h/0901h/0902h  interrupt flag: AL = its state before
// Failure sets carry with AX = the DPMI error code (8011h no descriptor,
// 8021h invalid value, 8022h invalid selector, 0008h/0009h memory). Other
// functions fail with 8001h and one line on standard error.
#pragma once

#include "platform/emulated/client_registers.h"

namespace quorvan::emulated {

class EmulatedPc;

void dpmiInterrupt(EmulatedPc& pc, ClientRegs& regs);

}  // namespace quorvan::emulated
