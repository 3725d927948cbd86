// The registers of an interrupt that a protected-mode program issues, as the
// DOS compilers' union REGS and struct SREGS hold them: ES and DS are
// real-mode segments for the BIOS and mouse interrupts, selectors for DPMI.
#pragma once

#include <cstdint>

namespace quorvan::emulated {

inline constexpr uint16_t kCarryFlag = 0x0001;
inline constexpr uint16_t kZeroFlag = 0x0040;

struct ClientRegs {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
    uint16_t es = 0, ds = 0;
    uint16_t flags = 0x0202;  // after the call: carry in bit 0, zero in bit 6
};

}  // namespace quorvan::emulated
