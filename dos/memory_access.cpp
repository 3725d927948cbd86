// Far pointers, copies and near pointers: sys/farptr.h, sys/movedata.h,
// sys/nearptr.h, sys/segments.h, the transfer buffer and selector of
// go32.h, MK_FP/FP_SEG/FP_OFF. Every far access is checked against the
// selector's base and limit and the memory behind it.
#include <cstring>

#include "dos/dos_machine.h"
#include "quorvan/dos/crt0.h"
#include "quorvan/dos/go32.h"
#include "quorvan/dos/sys/farptr.h"
#include "quorvan/dos/sys/movedata.h"
#include "quorvan/dos/sys/nearptr.h"
#include "quorvan/dos/sys/segments.h"
#include "quorvan/dos/_qvdos_pointers.h"

using quorvan::dos::farAddress;
using quorvan::dos::machine;

namespace {

// The selector of the "ns" forms.
uint16_t g_farSelector = 0;

// The first megabyte and the 64 KB above it, as segment:offset reaches.
constexpr uint32_t kRealModeReach = 0x10FFF0;

// A far pointer written as a number, (char far *)0xB8000000: the host
// address segment << 16 | offset of a display segment.
bool displaySegmentPointer(uintptr_t address) {
    const uintptr_t segment = address >> 16;
    return segment == 0xA000 || segment == 0xB000 || segment == 0xB800;
}

// A zero-based flat pointer into the first megabyte, (char *)0xA0000.
bool zeroBasedPointer(uintptr_t address) { return address >= 0x10000 && address < kRealModeReach; }

// The host bytes of the window that reach the planes only through the VGA's
// logic (planar and unchained modes). Far accesses there are carried out
// through it byte by byte, as the processor's moves would be, on every
// build: with the pointer trap or without it.
struct PlanarBytes {
    uintptr_t begin = 0, end = 0;
    uint32_t start = 0;  // the offset from A0000h of `begin`
    bool holds(const volatile uint8_t* p) const {
        const auto a = reinterpret_cast<uintptr_t>(p);
        return a >= begin && a < end;
    }
    uint32_t offset(const volatile uint8_t* p) const {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) - begin) + start;
    }
};

constexpr uint32_t kVgaWindow = 0xA0000;

PlanarBytes planarBytes() {
    PlanarBytes planar;
    uint32_t length = 0;
    qv_machine_vga_planar_window(&planar.start, &length);
    if (length == 0) return planar;
    planar.begin = reinterpret_cast<uintptr_t>(machine().window) + kVgaWindow + planar.start;
    planar.end = planar.begin + length;
    return planar;
}

bool meets(const PlanarBytes& planar, const uint8_t* p, size_t size) {
    const auto a = reinterpret_cast<uintptr_t>(p);
    return planar.begin != planar.end && a < planar.end && a + size > planar.begin;
}

// Copies `size` bytes as a forward byte move, each planar byte read or
// written through the VGA (a window-to-window copy goes through the latches,
// as rep movsb does).
void copyBytes(uint8_t* to, const uint8_t* from, size_t size) {
    const PlanarBytes planar = planarBytes();
    if (!meets(planar, to, size) && !meets(planar, from, size)) {
        std::memmove(to, from, size);
        return;
    }
    for (size_t i = 0; i < size; ++i) {
        const uint8_t value = planar.holds(from + i) ? qv_machine_vga_read(planar.offset(from + i)) : from[i];
        if (planar.holds(to + i)) {
            qv_machine_vga_write(planar.offset(to + i), value);
        } else {
            to[i] = value;
        }
    }
}

template <typename T>
void poke(uint16_t selector, unsigned long offset, T value) {
    uint8_t bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    copyBytes(farAddress(selector, static_cast<uint32_t>(offset), sizeof value), bytes, sizeof value);
}

template <typename T>
T peek(uint16_t selector, unsigned long offset) {
    uint8_t bytes[sizeof(T)];
    copyBytes(bytes, farAddress(selector, static_cast<uint32_t>(offset), sizeof(T)), sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

extern "C" {

int _crt0_startup_flags __attribute__((weak)) = 0;

void _farpokeb(unsigned short s, unsigned long o, unsigned char v) { poke<uint8_t>(s, o, v); }
void _farpokew(unsigned short s, unsigned long o, unsigned short v) { poke<uint16_t>(s, o, v); }
void _farpokel(unsigned short s, unsigned long o, unsigned long v) { poke<uint32_t>(s, o, static_cast<uint32_t>(v)); }
unsigned char _farpeekb(unsigned short s, unsigned long o) { return peek<uint8_t>(s, o); }
unsigned short _farpeekw(unsigned short s, unsigned long o) { return peek<uint16_t>(s, o); }
unsigned long _farpeekl(unsigned short s, unsigned long o) { return peek<uint32_t>(s, o); }

void _farsetsel(unsigned short selector) { g_farSelector = selector; }
unsigned short _fargetsel(void) { return g_farSelector; }
void _farnspokeb(unsigned long o, unsigned char v) { poke<uint8_t>(g_farSelector, o, v); }
void _farnspokew(unsigned long o, unsigned short v) { poke<uint16_t>(g_farSelector, o, v); }
void _farnspokel(unsigned long o, unsigned long v) { poke<uint32_t>(g_farSelector, o, static_cast<uint32_t>(v)); }
unsigned char _farnspeekb(unsigned long o) { return peek<uint8_t>(g_farSelector, o); }
unsigned short _farnspeekw(unsigned long o) { return peek<uint16_t>(g_farSelector, o); }
unsigned long _farnspeekl(unsigned long o) { return peek<uint32_t>(g_farSelector, o); }

void dosmemget(unsigned long offset, size_t length, void* buffer) {
    if (length == 0) return;
    copyBytes(static_cast<uint8_t*>(buffer), farAddress(_dos_ds, static_cast<uint32_t>(offset), static_cast<uint32_t>(length)),
              length);
}

void dosmemput(const void* buffer, size_t length, unsigned long offset) {
    if (length == 0) return;
    copyBytes(farAddress(_dos_ds, static_cast<uint32_t>(offset), static_cast<uint32_t>(length)),
              static_cast<const uint8_t*>(buffer), length);
}

void movedata(unsigned source_selector, unsigned source_offset, unsigned destination_selector,
              unsigned destination_offset, size_t length) {
    if (length == 0) return;
    const auto n = static_cast<uint32_t>(length);
    const uint8_t* from = farAddress(static_cast<uint16_t>(source_selector), source_offset, n);
    uint8_t* to = farAddress(static_cast<uint16_t>(destination_selector), destination_offset, n);
    copyBytes(to, from, length);
}

long __qv_dos_conventional_base(void) { return static_cast<long>(reinterpret_cast<intptr_t>(machine().window)); }
int __djgpp_nearptr_enable(void) { return 1; }
void __djgpp_nearptr_disable(void) {}

unsigned short _my_ds(void) { return machine().dataSelector; }
unsigned short _my_cs(void) { return machine().codeSelector; }
unsigned short _my_ss(void) { return machine().dataSelector; }

unsigned long __qv_dos_transfer_buffer(void) { return quorvan::dos::transferBuffer(); }
unsigned long __qv_dos_transfer_buffer_size(void) { return quorvan::dos::kTransferBufferSize; }
unsigned short __qv_dos_linear_selector(void) { return machine().linearSelector; }

// A selector (low three bits set, as the host's are) that the host knows
// gives its base; anything else is a real-mode segment.
void* __qv_dos_mk_fp(unsigned int segment, unsigned long offset) {
    const auto selector = static_cast<uint16_t>(segment);
    if (selector == machine().dataSelector) return reinterpret_cast<void*>(static_cast<uintptr_t>(offset));
    uint32_t base = 0, limit = 0;
    if ((selector & 7) == 7 && qv_machine_selector_info(selector, &base, &limit)) {
        // Nothing behind it: a null pointer, which faults when used.
        return qv_machine_linear(base + static_cast<uint32_t>(offset), 1);
    }
    return machine().window + (uint32_t{selector} << 4) + static_cast<uint32_t>(offset);
}

unsigned short __qv_dos_fp_seg(const volatile void* pointer) {
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    const auto window = reinterpret_cast<uintptr_t>(machine().window);
    if (address >= window && address - window < kRealModeReach) return static_cast<unsigned short>((address - window) >> 4);
    if (displaySegmentPointer(address)) return static_cast<unsigned short>(address >> 16);
    if (zeroBasedPointer(address)) return static_cast<unsigned short>(address >> 4);
    return machine().dataSelector;
}

unsigned long __qv_dos_fp_off(const volatile void* pointer) {
    const auto address = reinterpret_cast<uintptr_t>(pointer);
    const auto window = reinterpret_cast<uintptr_t>(machine().window);
    if (address >= window && address - window < kRealModeReach) return (address - window) & 15;
    if (displaySegmentPointer(address)) return address & 0xFFFF;
    if (zeroBasedPointer(address)) return address & 15;
    return static_cast<unsigned long>(address);
}

}  // extern "C"
