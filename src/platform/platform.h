// The platform: every operation the library asks of the DPMI host, the
// extender's kernel services, the video firmware, the VGA registers and the
// run-time (console, keyboard, files, heap). The library reaches the machine
// only through this interface; the default implementation is the emulated PC
// (platform/emulated/), and tests substitute their own.
#pragma once

#include <cstdint>
#include <span>

#include "platform/firmware_blocks.h"

namespace quorvan {

// Result of DPMI 0100h.
struct DosBlock {
    bool ok = false;       // carry clear
    uint16_t segment = 0;  // real-mode segment of the block
    uint16_t selector = 0; // selector with base segment * 16
};

class Platform {
public:
    virtual ~Platform() = default;

    // ---- DPMI host -------------------------------------------------------

    // DPMI 0100h: allocate `paragraphs` x 16 bytes of conventional memory.
    // Failure: ok false (carry set), segment and selector 0.
    virtual DosBlock dpmiAllocateDosMemory(uint16_t paragraphs) = 0;

    // DPMI 0300h: simulate real-mode interrupt `vector` with `regs`; the
    // registers are updated with what the real-mode handler returned.
    // Returns false when the host could not make the call (carry set).
    virtual bool dpmiSimulateRealModeInterrupt(uint8_t vector, uint8_t flags, uint16_t stackWords,
                                               RealModeCallRegs& regs) = 0;

    // DPMI 0800h: map `size` bytes at physical address `physical` into the
    // linear address space; returns the linear address. On failure (carry
    // set) BX:CX keep their input, so the physical address comes back.
    virtual uint32_t dpmiMapPhysicalAddress(uint32_t physical, uint32_t size, bool& carry) = 0;

    // DPMI 0008h: set the limit of `selector` (the last reachable offset).
    // Returns false (carry set) for a selector that is not allocated.
    virtual bool dpmiSetSegmentLimit(uint16_t selector, uint32_t limit) = 0;

    // DPMI 0900h / 0901h: disable and enable hardware interrupts.
    virtual void disableInterrupts() = 0;
    virtual void enableInterrupts() = 0;

    // ---- kernel services of the extender ----------------------------------

    // KERNEL.175 AllocSelector(0): a fresh data selector with base 0 and
    // limit 0. Returns 0 when the descriptor table is full.
    virtual uint16_t allocSelector(uint16_t templateSelector) = 0;

    // KERNEL.187 SetSelectorBase: returns the selector, or 0 on failure.
    virtual uint16_t setSelectorBase(uint16_t selector, uint32_t base) = 0;

    // KERNEL.15 GlobalAlloc: a handle, 0 on failure.
    virtual uint16_t globalAlloc(uint16_t flags, uint32_t size) = 0;

    // KERNEL.18 GlobalLock: a pointer to the block that stays valid for the
    // life of the machine; null for an unknown handle.
    virtual void* globalLock(uint16_t handle) = 0;

    // ---- video firmware and VGA registers ----------------------------------

    // Interrupt 10h issued directly from protected mode (register values as
    // in `regs`; no transfer buffer is involved).
    virtual void videoInterrupt(RealModeCallRegs& regs) = 0;

    // A byte of the BIOS data area (segment 0040h).
    virtual uint8_t readBiosDataArea(uint16_t offset) = 0;

    // IN / OUT of one byte, and REP OUTSB / REP INSB on one port.
    virtual uint8_t inPort(uint16_t port) = 0;
    virtual void outPort(uint16_t port, uint8_t value) = 0;
    virtual void outPortString(uint16_t port, std::span<const uint8_t> bytes) = 0;
    virtual void inPortString(uint16_t port, std::span<uint8_t> bytes) = 0;

    // ---- memory -------------------------------------------------------------

    // The host memory that `selector` designates: from its base up to its
    // limit, cut to the memory that really backs those linear addresses.
    // Empty for a selector that is not allocated or has no memory behind it.
    virtual std::span<uint8_t> resolveSelector(uint16_t selector) = 0;

    // ---- run-time services ---------------------------------------------------

    // Installs the run-time's Ctrl-Break handler: from now on a Ctrl-Break
    // keystroke only marks a break as pending.
    virtual void installBreakHandler() = 0;

    // Writes bytes to the console at the cursor of the text screen.
    virtual void consoleWrite(std::span<const uint8_t> bytes) = 0;

    // True while a Ctrl-Break is pending; clearBreak() takes it back.
    virtual bool breakPending() = 0;
    virtual void clearBreak() = 0;

    // Empties the keyboard type-ahead buffer.
    virtual void flushKeyboard() = 0;

    // Ends the client program with `exitCode`. Never returns.
    [[noreturn]] virtual void endProgram(int exitCode) = 0;

    // Files: a handle >= 0, or -1 when the file cannot be opened or is not a
    // regular file.
    virtual int fileOpen(const char* name) = 0;
    // Sets the position; false on failure. A position beyond the end is fine.
    virtual bool fileSeek(int handle, uint32_t position) = 0;
    // Reads up to `bytes.size()` bytes; returns how many were read.
    virtual uint32_t fileRead(int handle, std::span<uint8_t> bytes) = 0;
    virtual void fileClose(int handle) = 0;

    // Run-time heap: a zeroed block of `size` bytes that lives as long as the
    // machine, or null when the heap is exhausted. Size 0 gives null.
    virtual void* heapAllocate(uint32_t size) = 0;
};

}  // namespace quorvan
