// dpmi.h: each call as the host's interrupt 31h function of its number.
#include "dos/dos_machine.h"
#include "quorvan/dos/dpmi.h"

using quorvan::dos::dpmi;

namespace {

uint16_t low(uint32_t value) { return static_cast<uint16_t>(value); }
uint32_t pair(uint32_t high, uint32_t lowWord) { return (uint32_t{low(high)} << 16) | low(lowWord); }

QV_REGS function(uint16_t number, uint32_t ebx = 0) {
    QV_REGS r{};
    r.x.eax = number;
    r.x.ebx = ebx;
    return r;
}

}  // namespace

extern "C" {

// Real-mode interrupts reach the same handlers that 0300h reaches; DOS
// (21h) is this layer's own, with DS:DX a real-mode address.
int __dpmi_int(int vector, __dpmi_regs* regs) {
    QV_REGS r{};
    r.x.eax = regs->d.eax;
    r.x.ebx = regs->d.ebx;
    r.x.ecx = regs->d.ecx;
    r.x.edx = regs->d.edx;
    r.x.esi = regs->d.esi;
    r.x.edi = regs->d.edi;
    r.x.es = regs->x.es;
    r.x.ds = regs->x.ds;
    r.x.flags = regs->x.flags;
    if ((vector & 0xFF) == 0x21) {
        quorvan::dos::dosInterrupt(r, true);
    } else {
        qv_machine_int86(vector, &r);
    }
    regs->d.eax = r.x.eax;
    regs->d.ebx = r.x.ebx;
    regs->d.ecx = r.x.ecx;
    regs->d.edx = r.x.edx;
    regs->d.esi = r.x.esi;
    regs->d.edi = r.x.edi;
    regs->x.es = r.x.es;
    regs->x.ds = r.x.ds;
    regs->x.flags = static_cast<unsigned short>(r.x.flags);
    return 0;
}

int __dpmi_simulate_real_mode_interrupt(int vector, __dpmi_regs* regs) { return __dpmi_int(vector, regs); }

int __dpmi_allocate_dos_memory(int paragraphs, int* selector) {
    QV_REGS r = function(0x0100, static_cast<uint32_t>(paragraphs));
    if (!dpmi(r)) {
        if (selector) *selector = low(r.x.ebx);
        return -1;
    }
    if (selector) *selector = low(r.x.edx);
    return low(r.x.eax);
}

int __dpmi_free_dos_memory(int selector) {
    QV_REGS r = function(0x0101);
    r.x.edx = static_cast<uint32_t>(selector);
    return dpmi(r) ? 0 : -1;
}

int __dpmi_resize_dos_memory(int selector, int paragraphs, int* largest) {
    QV_REGS r = function(0x0102, static_cast<uint32_t>(paragraphs));
    r.x.edx = static_cast<uint32_t>(selector);
    if (dpmi(r)) return 0;
    if (largest && __dpmi_error == 0x0008) *largest = low(r.x.ebx);  // insufficient memory: BX the most it can have
    return -1;
}

int __dpmi_physical_address_mapping(__dpmi_meminfo* info) {
    const auto address = static_cast<uint32_t>(info->address);
    const auto size = static_cast<uint32_t>(info->size);
    QV_REGS r = function(0x0800, address >> 16);
    r.x.ecx = address & 0xFFFF;
    r.x.esi = size >> 16;
    r.x.edi = size & 0xFFFF;
    if (!dpmi(r)) return -1;
    info->address = pair(r.x.ebx, r.x.ecx);
    return 0;
}

// Mappings are never given back, and nothing is ever paged out: these have
// nothing to do.
int __dpmi_free_physical_address_mapping(__dpmi_meminfo*) { return 0; }
int __dpmi_lock_linear_region(__dpmi_meminfo*) { return 0; }
int __dpmi_unlock_linear_region(__dpmi_meminfo*) { return 0; }

// The host keeps no count of extended memory: every field says "unknown"
// (FFFFFFFFh) but the largest block, which is what programs print.
int __dpmi_get_free_memory_information(__dpmi_free_mem_info* info) {
    unsigned long* field = &info->largest_available_free_block_in_bytes;
    for (unsigned i = 0; i < sizeof *info / sizeof *field; ++i) field[i] = 0xFFFFFFFFul;
    info->largest_available_free_block_in_bytes = 0x10000000ul;  // 256 MB
    return 0;
}

int __dpmi_allocate_ldt_descriptors(int count) {
    QV_REGS r = function(0x0000);
    r.x.ecx = static_cast<uint32_t>(count);
    return dpmi(r) ? low(r.x.eax) : -1;
}

int __dpmi_free_ldt_descriptor(int selector) {
    QV_REGS r = function(0x0001, static_cast<uint32_t>(selector));
    return dpmi(r) ? 0 : -1;
}

int __dpmi_get_segment_base_address(int selector, unsigned long* address) {
    QV_REGS r = function(0x0006, static_cast<uint32_t>(selector));
    if (!dpmi(r)) return -1;
    *address = pair(r.x.ecx, r.x.edx);
    return 0;
}

int __dpmi_set_segment_base_address(int selector, unsigned long address) {
    QV_REGS r = function(0x0007, static_cast<uint32_t>(selector));
    r.x.ecx = static_cast<uint32_t>(address >> 16) & 0xFFFF;
    r.x.edx = static_cast<uint32_t>(address) & 0xFFFF;
    return dpmi(r) ? 0 : -1;
}

int __dpmi_set_segment_limit(int selector, unsigned long limit) {
    QV_REGS r = function(0x0008, static_cast<uint32_t>(selector));
    r.x.ecx = static_cast<uint32_t>(limit >> 16) & 0xFFFF;
    r.x.edx = static_cast<uint32_t>(limit) & 0xFFFF;
    return dpmi(r) ? 0 : -1;
}

}  // extern "C"
