// What the DOS layer keeps of the current machine: the selectors it made
// (the program's own, all of linear memory) and the transfer buffer, made
// afresh when the machine is replaced; and the checked way from a
// selector:offset to host memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quorvan/machine.h"

namespace quorvan::dos {

struct DosMachine {
    uint64_t generation = 0;
    uint8_t* window = nullptr;     // host address of linear address 0
    uint16_t linearSelector = 0;   // _dos_ds: base 0, limit 4 GB
    uint16_t dataSelector = 0;     // _my_ds: offsets are host pointers
    uint16_t codeSelector = 0;     // _my_cs
    uint32_t transferBuffer = 0;   // linear address of __tb, 0 until made
    uint16_t callSelector = 0;     // a real-mode call structure's block, 0 until made
};

// The state for the current machine, made on first use after each restart.
DosMachine& machine();

// The conventional-memory transfer buffer's linear address and size.
uint32_t transferBuffer();
inline constexpr uint32_t kTransferBufferSize = 16384;

// The selector of a conventional-memory block for one 50-byte real-mode
// call structure, 0 when none can be had.
uint16_t callBlock();
inline constexpr uint32_t kCallStructureSize = 50;

// Interrupt `vector` with `regs`; true when the carry flag is clear.
bool interrupt(int vector, QV_REGS& regs);
// DPMI: true on success; on failure __dpmi_error gets AX.
bool dpmi(QV_REGS& regs);

// Host memory of `size` bytes at selector:offset, or the end of the program
// with one line, as a general protection fault ends a DOS program.
uint8_t* farAddress(uint16_t selector, uint32_t offset, uint32_t size);

// Installs `handler` on `vector`, followed by `old` at each interrupt
// (go32.h's chaining), through a function of the vectors' own.
void chainHandler(unsigned vector, void (*handler)(), void (*old)());

// Interrupt 33h 0Ch/14h with ES:EDX a protected-mode far pointer to the
// program's handler (real_mode_callbacks.cpp): whether `regs` is such a
// call, and the call through a callback the driver can reach.
bool programMouseHandler(const QV_REGS& regs);
void mouseHandlerCall(QV_REGS& regs);

// Interrupt 21h (dos_functions.cpp): console output on the emulated screen,
// keyboard input, vectors, date, time, version, program end.
// With `realMode`, DS:DX is a real-mode segment:offset (__dpmi_int and DPMI
// 0300h), else a selector:offset.
void dosInterrupt(QV_REGS& regs, bool realMode = false);

// Ends the program with one line on standard error naming the fault.
[[noreturn]] void fault(const char* what, uint16_t selector, uint32_t offset, uint32_t size);

}  // namespace quorvan::dos
