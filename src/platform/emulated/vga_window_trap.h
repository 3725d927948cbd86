// Plain pointers into the A000h window in planar and unchained modes: the
// window's host pages (the flat window and the views at A0000h and
// A0000000h) are protected, and each access that faults on them is carried
// out through the VGA's read and write logic by decoding the instruction
// (x86_decoder.h, x86_executor.h). The instructions that follow are
// emulated as well while they keep touching the window, so that a loop over
// a frame costs one fault, not one per byte; then the program resumes
// natively. In chain-4, text and VBE modes the pages stay plain memory.
//
// Linux on x86-64 only; elsewhere (the web build, arm64, i386, under
// ThreadSanitizer, which defers signals, and under valgrind, whose signal
// frames differ) available() is false and the window is plain memory, with
// qv_machine_vga_read/write as the way to the planes.
//
// The fault handler touches only the VGA logic and the faulting thread's
// registers: no allocation, no locks. The window belongs to the thread that
// set the mode; faults of other threads, and faults anywhere else, go to the
// handler that was installed before (by default the process ends as it would
// have). An instruction that touches the window and that the decoder does not
// know ends the program with one line naming its address and bytes.
#pragma once

#include <cstdint>

#include "platform/emulated/memory_views.h"
#include "platform/emulated/vga_memory.h"
#include "platform/emulated/vga_memory_unit.h"

namespace quorvan::emulated {

class VgaWindowTrap {
public:
    VgaWindowTrap(const MemoryViews& views, VgaMemoryUnit& vga);
    ~VgaWindowTrap();
    VgaWindowTrap(const VgaWindowTrap&) = delete;
    VgaWindowTrap& operator=(const VgaWindowTrap&) = delete;

    // Whether this build and machine trap the window at all.
    static bool available();
    // Whether the window's pages are protected now.
    bool armed() const { return spanCount_ != 0; }

    // How many faults on a trapped window this process has served: a loop
    // over a frame should cost one, not one per byte.
    static uint64_t faultsServed();

    // Follows the window's addressing (VgaMemory's listener).
    void update(bool moving);

    // While the machine serves an interrupt, the window is plain memory:
    // the firmware's own reads and writes of a program's buffers (string
    // and block functions of the C library) are not the program's accesses
    // to emulate. Nests.
    class PlainWhileServing {
    public:
        explicit PlainWhileServing(VgaWindowTrap& trap) : trap_(trap) { trap_.beginPlain(); }
        ~PlainWhileServing() { trap_.endPlain(); }
        PlainWhileServing(const PlainWhileServing&) = delete;
        PlainWhileServing& operator=(const PlainWhileServing&) = delete;

    private:
        VgaWindowTrap& trap_;
    };

    // What the fault handler needs of one trapped window.
    static constexpr unsigned kMaxSpans = 4;
    struct Span {
        uintptr_t host;
        uint32_t offset;  // from A0000h
        uint32_t size;
    };

    VgaMemory& memory() { return memory_; }
    const VgaMemoryUnit& vga() const { return vga_; }
    // Where the trapped part of the window starts, from A0000h.
    uint32_t windowStart() const { return start_; }
    const Span* spans() const { return spans_; }
    unsigned spanCount() const { return spanCount_; }
    long owner() const { return owner_; }
    uint64_t serial() const { return serial_; }

private:
    void protect(uint32_t start, uint32_t length);
    void unprotect();
    void beginPlain();
    void endPlain();

    const MemoryViews& views_;
    VgaMemoryUnit& vga_;
    VgaMemory& memory_;
    Span spans_[kMaxSpans] = {};
    volatile unsigned spanCount_ = 0;
    uint32_t start_ = 0, length_ = 0;
    long owner_ = 0;
    unsigned plainDepth_ = 0;
    uint64_t serial_;
};

}  // namespace quorvan::emulated
