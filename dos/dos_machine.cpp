/*
 * Caches the selectors and low-memory blocks of the current emulated machine and turns
 * selector:offset pairs into host pointers. Users of the cache go through machine(), which
 * rebuilds it when the generation number changes. DPMI requests pass through dpmi() and
 * interrupt(), and a far access that fails its checks ends in fault().
 */
#include "dos/dos_machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "quorvan/dos/dpmi.h"

namespace quorvan::dos {

namespace {

DosMachine g_machine;

uint16_t low(uint32_t value) { return static_cast<uint16_t>(value); }

// A descriptor with base 0 and a 4 GB limit.
uint16_t flatSelector() {
    QV_REGS r{};
    r.x.eax = 0x0000;
    r.x.ecx = 1;
    if (!dpmi(r)) return 0;
    const uint16_t selector = low(r.x.eax);
    r = {};
    r.x.eax = 0x0008;
    r.x.ebx = selector;
    // The limit is passed as CX:DX, so two FFFFh words make FFFFFFFFh.
    r.x.ecx = 0xFFFF;
    r.x.edx = 0xFFFF;
    dpmi(r);
    return selector;
}

}  // namespace

DosMachine& machine() {
    const uint64_t generation = qv_machine_generation();
    if (g_machine.generation != generation) {
        // Also zeroes transferBuffer and callSelector, so both blocks are allocated again on their
        // next use.
        g_machine = {};
        g_machine.generation = generation;
        g_machine.window = static_cast<uint8_t*>(qv_machine_linear(0, 1));
        g_machine.linearSelector = flatSelector();
        g_machine.dataSelector = flatSelector();
        g_machine.codeSelector = flatSelector();
    }
    return g_machine;
}

uint32_t transferBuffer() {
    DosMachine& m = machine();
    if (m.transferBuffer == 0) {
        QV_REGS r{};
        r.x.eax = 0x0100;
        r.x.ebx = kTransferBufferSize / 16;
        // AX is a real-mode segment: 1234h becomes linear 12340h. After a failure the field stays
        // 0 and the next call tries again.
        if (dpmi(r)) m.transferBuffer = uint32_t{low(r.x.eax)} << 4;
    }
    return m.transferBuffer;
}

uint16_t callBlock() {
    DosMachine& m = machine();
    if (m.callSelector == 0) {
        QV_REGS r{};
        r.x.eax = 0x0100;
        // Rounds up to whole paragraphs: (50 + 15) / 16 = 4, or 64 bytes.
        r.x.ebx = (kCallStructureSize + 15) / 16;
        if (dpmi(r)) m.callSelector = low(r.x.edx);
    }
    return m.callSelector;
}

bool interrupt(int vector, QV_REGS& regs) {
    qv_machine_int86(vector, &regs);
    return (regs.x.flags & 1) == 0;
}

bool dpmi(QV_REGS& regs) {
    if (interrupt(0x31, regs)) return true;
    __dpmi_error = low(regs.x.eax);
    return false;
}

void fault(const char* what, uint16_t selector, uint32_t offset, uint32_t size) {
    std::fflush(stdout);
    std::fprintf(stderr, "General protection fault: %s %u byte(s) at %04X:%08X, outside the selector's memory\n", what,
                 static_cast<unsigned>(size), static_cast<unsigned>(selector), static_cast<unsigned>(offset));
    std::abort();
}

uint8_t* farAddress(uint16_t selector, uint32_t offset, uint32_t size) {
    DosMachine& m = machine();
    // A data selector of 0 means its allocation failed, so selector 0 must not match here.
    if (selector == m.dataSelector && selector != 0) {
        // The program's own memory: the offset is its pointer.
        return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(offset));
    }
    uint32_t base = 0, limit = 0;
    if (size == 0) return m.window;
    // The 64-bit sum cannot wrap: offset FFFFFFFFh with size 2 gives 100000000h, above any limit.
    if (!qv_machine_selector_info(selector, &base, &limit) || uint64_t{offset} + size - 1 > limit) {
        fault("access of", selector, offset, size);
    }
    auto* memory = static_cast<uint8_t*>(qv_machine_linear(base + offset, size));
    if (!memory) fault("access of", selector, offset, size);
    return memory;
}

}  // namespace quorvan::dos

extern "C" {
unsigned short __dpmi_error = 0;
}
