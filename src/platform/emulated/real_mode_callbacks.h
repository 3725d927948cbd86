// Real-mode callbacks: real-mode addresses that stand for host functions, as
// a DPMI host's callbacks stand for protected-mode procedures. A device that
// calls a far address a program gave it (the mouse driver's event handler)
// runs the function behind it with the registers of the call; the machine
// runs no real-mode code of its own, so any other address does nothing.
//
// The addresses are F800h:0000h, F800h:0010h, ... (one paragraph each, in
// the BIOS's area, where no program's memory lies).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/firmware_blocks.h"

namespace quorvan::emulated {

class RealModeCallbacks {
public:
    using Function = std::function<void(RealModeCallRegs&)>;
    static constexpr uint16_t kSegment = 0xF800;
    static constexpr unsigned kCount = 32;

    // segment << 16 | offset of a new callback, or 0 when all are taken.
    uint32_t allocate(Function function);
    // False for an address that is not a callback in use.
    bool free(uint32_t address);
    // Runs the callback at `address` with `regs`; false (nothing run) for an
    // address that is not a callback in use.
    bool call(uint32_t address, RealModeCallRegs& regs) const;

private:
    static int slotOf(uint32_t address);
    std::array<Function, kCount> slots_;
};

}  // namespace quorvan::emulated
