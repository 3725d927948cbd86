// Plain pointers into the A000h window in unchained and planar modes: each
// instruction form a program uses, carried out through a pointer on one
// machine, leaves the planes (and gives the value) that the same bytes
// through the VGA memory calls give on a second machine.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>

#include <array>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/vga_window_trap.h"
#include "platform/window_loops.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;
using emulated::VgaMemory;
using emulated::VgaWindowTrap;

// The fault counter is static and so outlives a single machine. The test therefore compares it
// before and after a store instead of expecting zero. The modes are set in an order that disarms,
// arms and disarms the trap again, so a trap left over from mode 12h would show up in the last
// part.
TEST(VgaWindowTrap, ChainFourAndTextModesLeaveTheWindowPlainMemory) {
    EmulatedPc pc(testing::quietConfig());
    ASSERT_TRUE(pc.bios().setBiosMode(0x13, true));
    EXPECT_FALSE(pc.windowTrap().armed());
    const uint64_t before = VgaWindowTrap::faultsServed();
    uint8_t* window = pc.memory().conventional.data() + 0xA0000;
    window[6] = 0x66;
    // With chain-4 on, the low two address bits pick the plane and the rest give the offset: 6 is
    // plane 6 & 3 = 2 at offset 6 & ~3 = 4. In the same way address 7 further down lands in plane
    // 3 at offset 4.
    EXPECT_EQ(pc.vgaMemory().plane(2, 4), 0x66);
    EXPECT_EQ(VgaWindowTrap::faultsServed(), before);
    ASSERT_TRUE(pc.bios().setBiosMode(0x03, true));
    EXPECT_FALSE(pc.windowTrap().armed());
    ASSERT_TRUE(pc.bios().setBiosMode(0x12, true));
    // Compared with available() and not with true, so that the test also holds in a build that has
    // no trap, where the planar mode must leave it unarmed.
    EXPECT_EQ(pc.windowTrap().armed(), VgaWindowTrap::available());
    ASSERT_TRUE(pc.bios().setBiosMode(0x13, true));
    EXPECT_FALSE(pc.windowTrap().armed());
    const uint64_t again = VgaWindowTrap::faultsServed();
    window[7] = 0x77;
    EXPECT_EQ(pc.vgaMemory().plane(3, 4), 0x77);
    EXPECT_EQ(VgaWindowTrap::faultsServed(), again);
}

#if defined(__x86_64__) || defined(__i386__)
// The instruction forms are x86 code (64-bit, or 32-bit in the i386 build);
// elsewhere the window is plain memory.
void indexed(EmulatedPc& pc, uint16_t port, uint8_t index, uint8_t value) {
    // The index has to go out first: it selects which register the data port, one above, then
    // writes.
    pc.outPort(port, index);
    pc.outPort(static_cast<uint16_t>(port + 1), value);
}

// Mode 13h unchained (the start of Mode X), the planes filled with a pattern.
void unchained(EmulatedPc& pc) {
    // A failed ASSERT here returns from this helper only, and the calling test runs on.
    ASSERT_TRUE(pc.bios().setBiosMode(0x13, true));
    // Sequencer index 4 with bit 3 clear turns chain-4 off and with bit 2 set keeps odd/even
    // addressing off, so a window offset is the same offset in each plane that the map mask
    // selects.
    indexed(pc, 0x3C4, 0x04, 0x06);
    // The four planes differ at every offset, because p * 61 gives 0, 61, 122 and 183. A byte from
    // the wrong plane or a neighbouring offset is thus noticed. For example, plane 2 at offset 5
    // holds 35 + 122 = 157.
    for (uint32_t o = 0; o < 0x10000; ++o)
        for (unsigned p = 0; p < 4; ++p) pc.vgaMemory().setPlane(p, o, static_cast<uint8_t>(o * 7 + p * 61));
}

// Compares the full 64 KB of all four planes, so a stray write far from the form's target is
// caught too. The limit of four differences is tested between offsets, not between planes: three
// reports followed by an offset wrong in four planes give seven. Failures are not fatal, so the
// caller goes on to its next form.
void expectSamePlanes(EmulatedPc& a, EmulatedPc& b, const char* name) {
    unsigned differences = 0;
    for (uint32_t o = 0; o < 0x10000 && differences < 4; ++o) {
        for (unsigned p = 0; p < 4; ++p) {
            if (a.vgaMemory().plane(p, o) != b.vgaMemory().plane(p, o)) {
                ADD_FAILURE() << name << ": plane " << p << " offset " << o << ": pointer "
                              << int(a.vgaMemory().plane(p, o)) << ", calls " << int(b.vgaMemory().plane(p, o));
                ++differences;
            }
        }
    }
    // The latches are compared as well, since each load from the window refills them and a later
    // write may use them. A load that returned the right value but left the latches stale would
    // pass the plane comparison.
    for (unsigned p = 0; p < 4; ++p) EXPECT_EQ(a.vgaMemory().latches()[p], b.vgaMemory().latches()[p]) << name;
}

using Result = std::array<uint64_t, 8>;

// One instruction form, done twice: viaPointer runs the real instruction on one machine, viaCalls
// spells out the same accesses byte by byte on the other. The registers below are set alike on
// both machines before either runs.
struct Form {
    // More than a label: the test enables set/reset for a form whose name contains "set_reset", so
    // renaming such a form changes what it tests.
    const char* name;
    // Bits 0-1 are the write mode and bit 3 the read mode: 0x41 is write mode 1, 0x42 write mode
    // 2, 0x48 read mode 1.
    uint8_t graphicsMode;  // write mode and read mode (graphics index 5)
    // 0x10 ORs the written byte with the latches, so the form that uses it gives the right planes
    // only if the read half of its instruction has loaded them.
    uint8_t function;      // data rotate (graphics index 3)
    // Bit p lets writes through to plane p: 0x05 reaches planes 0 and 2, and the other two must
    // keep their pattern.
    uint8_t mapMask;
    bool (*cpuHas)();      // null: every x86-64
    // w is the start of the window, so displacements in the assembly equal the offsets used in
    // viaCalls. r has room for 64 bytes, the most that a form copies out.
    void (*viaPointer)(uint8_t* w, Result& r);
    void (*viaCalls)(VgaMemory& v, Result& r);
};

// Assembles a little-endian value from single reads in rising address order, which leaves the
// latches holding the last byte's planes, as they are after a wide load. Bytes 0x34, 0x12 give
// 0x1234. n may be at most 8.
uint64_t readBytes(VgaMemory& v, uint32_t at, unsigned n) {
    uint64_t x = 0;
    for (unsigned i = 0; i < n; ++i) x |= uint64_t{v.read(at + i)} << (8 * i);
    return x;
}
// Stores the low byte first and drops whatever lies above n bytes. The 16-bit add relies on this:
// 0x9000 + 0x8181 = 0x11181 is passed in whole and stored as 0x81, 0x11.
void writeBytes(VgaMemory& v, uint32_t at, uint64_t x, unsigned n) {
    for (unsigned i = 0; i < n; ++i) v.write(at + i, static_cast<uint8_t>(x >> (8 * i)));
}

// Only the first 64 bytes are listed; the others are zero. No form reads beyond those 64, the
// furthest being the 64-byte rep movsl and the masked store that starts at byte 32.
alignas(64) const uint8_t kSource[128] = {
    0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F,
    0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x89, 0x9A, 0xAB, 0xBC, 0xCD, 0xDE, 0xEF, 0xF0,
    0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00,
    0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71, 0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9};

bool hasAvx2() { return __builtin_cpu_supports("avx2"); }
// Byte masks need avx512bw, and using them on 256-bit registers needs avx512vl. The one form that
// asks for this is compiled for 64-bit only, so a 32-bit build would otherwise warn of an unused
// function.
[[maybe_unused]] bool hasAvx512() { return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"); }

// Both macros open a lambda without captures, which is what lets it convert to the plain function
// pointers in Form. A form with nothing to return casts r to void to silence the unused-parameter
// warning.
#define POINTER [](uint8_t * w, Result & r)
#define CALLS [](VgaMemory & v, Result & r)

// The calls side must name the offsets the instruction really reaches: the scaled store goes to 4
// + 2 * 4 = 12, and the backwards fill starts at 399 and ends at 380, followed by cld because
// compiled code expects the direction flag clear. Forms that change memory read before they write,
// since the read loads the latches. In write mode 1 the written value is ignored and the latches
// are stored, so the latch copy passes 0. Flags are returned in r where the instruction sets them,
// so that a carry or zero flag lost in the trap is seen.
const Form kForms[] = {
    {"store8_immediate", 0x40, 0x00, 0x0F, nullptr, POINTER { (void)r; asm volatile("movb $0x5A, 3(%0)" ::"r"(w) : "memory"); },
     CALLS { (void)r; v.write(3, 0x5A); }},
    {"store8_high_byte_register", 0x40, 0x00, 0x05, nullptr,
     POINTER { (void)r; asm volatile("movl $0x3412, %%eax\n\tmovb %%ah, 7(%0)" ::"r"(w) : "eax", "memory"); },
     CALLS { (void)r; v.write(7, 0x34); }},
    {"store16_immediate", 0x40, 0x00, 0x0F, nullptr, POINTER { (void)r; asm volatile("movw $0xBEEF, 10(%0)" ::"r"(w) : "memory"); },
     CALLS { (void)r; writeBytes(v, 10, 0xBEEF, 2); }},
    {"store32_scaled_index", 0x40, 0x00, 0x0F, nullptr,
     POINTER { (void)r; asm volatile("movl %k1, 4(%0,%2,4)" ::"r"(w), "r"(0x11223344), "r"(uintptr_t{2}) : "memory"); },
     CALLS { (void)r; writeBytes(v, 12, 0x11223344, 4); }},
#if defined(__x86_64__)
    {"store64_register", 0x40, 0x00, 0x0F, nullptr,
     POINTER { (void)r; asm volatile("movq %1, 32(%0)" ::"r"(w), "r"(0x0102030405060708ull) : "memory"); },
     CALLS { (void)r; writeBytes(v, 32, 0x0102030405060708ull, 8); }},
#else
    // 32-bit code: inc and dec of a register in their one-byte forms, and a
    // 16-bit store through the operand-size prefix, in a loop.
    {"short_inc_dec_loop", 0x40, 0x00, 0x0F, nullptr,
     POINTER {
         (void)r;
         uint8_t* d = w + 600;
         uintptr_t c = 12;
         asm volatile("1:\n\tmovw $0x1234, (%0)\n\tincl %0\n\tincl %0\n\tdecl %1\n\tjnz 1b"
                      : "+r"(d), "+r"(c) : : "memory", "cc");
     },
     CALLS { (void)r; for (uint32_t i = 0; i < 12; ++i) writeBytes(v, 600 + 2 * i, 0x1234, 2); }},
#endif
    {"store32_immediate_set_reset", 0x40, 0x00, 0x0F, nullptr,
     POINTER { (void)r; asm volatile("movl $0xCAFEBABE, 40(%0)" ::"r"(w) : "memory"); },
     CALLS { (void)r; writeBytes(v, 40, 0xCAFEBABE, 4); }},
    {"load8", 0x40, 0x00, 0x0F, nullptr,
     POINTER { uint8_t x; asm volatile("movb 5(%1), %0" : "=q"(x) : "r"(w) : "memory"); r[0] = x; },
     CALLS { r[0] = v.read(5); }},
    {"load32_read_mode_1", 0x48, 0x00, 0x0F, nullptr,
     POINTER { uint32_t x; asm volatile("movl 8(%1), %0" : "=r"(x) : "r"(w) : "memory"); r[0] = x; },
     CALLS { r[0] = readBytes(v, 8, 4); }},
    {"movzx_byte_and_sign_extend_word", 0x40, 0x00, 0x0F, nullptr,
     POINTER {
         uint32_t a, b;
         asm volatile("movzbl 9(%2), %0\n\tmovswl 14(%2), %1" : "=&r"(a), "=&r"(b) : "r"(w) : "memory");
         r[0] = a, r[1] = b;
     },
     CALLS { r[0] = v.read(9); r[1] = static_cast<uint32_t>(static_cast<int16_t>(readBytes(v, 14, 2))); }},
    {"or8_register", 0x40, 0x00, 0x0F, nullptr, POINTER { (void)r; asm volatile("orb %b1, 20(%0)" ::"r"(w), "q"(0x0F) : "memory"); },
     CALLS { (void)r; v.write(20, static_cast<uint8_t>(v.read(20) | 0x0F)); }},
    {"and8_immediate_with_function_or", 0x40, 0x10, 0x0F, nullptr,
     POINTER { (void)r; asm volatile("andb $0xF0, 21(%0)" ::"r"(w) : "memory"); },
     CALLS { (void)r; v.write(21, static_cast<uint8_t>(v.read(21) & 0xF0)); }},
    {"xor32_register_flags", 0x40, 0x00, 0x0F, nullptr,
     POINTER {
         uint8_t zero;
         asm volatile("xorl %k2, 24(%1)\n\tsetz %0" : "=q"(zero) : "r"(w), "r"(0x00FF00FF) : "memory", "cc");
         r[0] = zero;
     },
     CALLS {
         const uint64_t x = readBytes(v, 24, 4) ^ 0x00FF00FF;
         writeBytes(v, 24, x, 4);
         r[0] = x == 0;
     }},
    {"add16_immediate_carry", 0x40, 0x00, 0x0F, nullptr,
     POINTER {
         uint8_t carry;
         asm volatile("addw $0x8181, 28(%1)\n\tsetc %0" : "=q"(carry) : "r"(w) : "memory", "cc");
         r[0] = carry;
     },
     CALLS {
         const uint64_t a = readBytes(v, 28, 2);
         writeBytes(v, 28, a + 0x8181, 2);
         r[0] = a + 0x8181 > 0xFFFF;
     }},
    {"add_memory_to_register", 0x40, 0x00, 0x0F, nullptr,
     POINTER { uint32_t x = 5; asm volatile("addl 8(%1), %0" : "+r"(x) : "r"(w) : "memory", "cc"); r[0] = x; },
     CALLS { r[0] = static_cast<uint32_t>(readBytes(v, 8, 4) + 5); }},
    {"rep_stosb", 0x40, 0x00, 0x03, nullptr,
     POINTER { (void)r; uint8_t* d = w + 100; uintptr_t c = 50; asm volatile("rep stosb" : "+D"(d), "+c"(c) : "a"(0x77) : "memory"); },
     CALLS { (void)r; for (uint32_t i = 0; i < 50; ++i) v.write(100 + i, 0x77); }},
    {"rep_stosw", 0x40, 0x00, 0x0F, nullptr,
     POINTER { (void)r; uint8_t* d = w + 160; uintptr_t c = 9; asm volatile("rep stosw" : "+D"(d), "+c"(c) : "a"(0xA55A) : "memory"); },
     CALLS { (void)r; for (uint32_t i = 0; i < 9; ++i) writeBytes(v, 160 + 2 * i, 0xA55A, 2); }},
    {"rep_stosd_write_mode_2", 0x42, 0x00, 0x0F, nullptr,
     POINTER { (void)r; uint8_t* d = w + 180; uintptr_t c = 5; asm volatile("rep stosl" : "+D"(d), "+c"(c) : "a"(0x0F03090C) : "memory"); },
     CALLS { (void)r; for (uint32_t i = 0; i < 5; ++i) writeBytes(v, 180 + 4 * i, 0x0F03090C, 4); }},
    {"rep_movsb_latch_copy", 0x41, 0x00, 0x0F, nullptr,
     POINTER {
         (void)r;
         const uint8_t* s = w;
         uint8_t* d = w + 200;
         uintptr_t c = 80;
         asm volatile("rep movsb" : "+S"(s), "+D"(d), "+c"(c) : : "memory");
     },
     CALLS { (void)r; for (uint32_t i = 0; i < 80; ++i) { v.read(i); v.write(200 + i, 0); } }},
    {"rep_movsd_from_memory", 0x40, 0x00, 0x0F, nullptr,
     POINTER {
         (void)r;
         const uint8_t* s = kSource;
         uint8_t* d = w + 300;
         uintptr_t c = 16;
         asm volatile("rep movsl" : "+S"(s), "+D"(d), "+c"(c) : : "memory");
     },
     CALLS { (void)r; for (uint32_t i = 0; i < 64; ++i) v.write(300 + i, kSource[i]); }},
    {"rep_movsb_into_memory_read_mode_0", 0x40, 0x00, 0x0F, nullptr,
     POINTER {
         uint8_t to[16];
         const uint8_t* s = w + 33;
         uint8_t* d = to;
         uintptr_t c = 16;
         asm volatile("rep movsb" : "+S"(s), "+D"(d), "+c"(c) : : "memory");
         std::memcpy(&r[0], to, 16);
     },
     CALLS { for (uint32_t i = 0; i < 16; ++i) reinterpret_cast<uint8_t*>(&r[0])[i] = v.read(33 + i); }},
    {"std_rep_stosb_backwards", 0x40, 0x00, 0x0F, nullptr,
     POINTER {
         (void)r;
         uint8_t* d = w + 399;
         uintptr_t c = 20;
         asm volatile("std\n\trep stosb\n\tcld" : "+D"(d), "+c"(c) : "a"(0x3C) : "memory", "cc");
     },
     CALLS { (void)r; for (uint32_t i = 0; i < 20; ++i) v.write(399 - i, 0x3C); }},
    {"movdqu_store", 0x40, 0x00, 0x0F, nullptr,
     POINTER { (void)r; asm volatile("movdqu (%1), %%xmm0\n\tmovdqu %%xmm0, 48(%0)" ::"r"(w), "r"(kSource) : "xmm0", "memory"); },
     CALLS { (void)r; for (uint32_t i = 0; i < 16; ++i) v.write(48 + i, kSource[i]); }},
    {"movups_load_movq_store", 0x40, 0x00, 0x0F, nullptr,
     POINTER {
         asm volatile("movups 64(%0), %%xmm1\n\tmovups %%xmm1, (%1)\n\tmovq %%xmm1, 500(%0)" ::"r"(w), "r"(&r[0]) : "xmm1", "memory");
     },
     CALLS {
         for (uint32_t i = 0; i < 16; ++i) reinterpret_cast<uint8_t*>(&r[0])[i] = v.read(64 + i);
         for (uint32_t i = 0; i < 8; ++i) v.write(500 + i, reinterpret_cast<uint8_t*>(&r[0])[i]);
     }},
    {"vmovdqu_ymm_store_and_load", 0x40, 0x00, 0x0F, &hasAvx2,
     POINTER {
         asm volatile("vmovdqu (%1), %%ymm2\n\tvmovdqu %%ymm2, 64(%0)\n\tvmovdqu 96(%0), %%ymm3\n\tvmovdqu %%ymm3, (%2)\n\tvzeroupper"
                      ::"r"(w), "r"(kSource), "r"(&r[0]) : "xmm2", "xmm3", "memory");
     },
     CALLS {
         for (uint32_t i = 0; i < 32; ++i) v.write(64 + i, kSource[i]);
         for (uint32_t i = 0; i < 32; ++i) reinterpret_cast<uint8_t*>(&r[0])[i] = v.read(96 + i);
     }},
#if defined(__x86_64__)
    {"vmovdqu8_masked_store_upper_registers", 0x40, 0x00, 0x0F, &hasAvx512,
     POINTER {
         (void)r;
         asm volatile("vmovdqu8 (%1), %%ymm17\n\tmovl $0x00F0FFF0, %%eax\n\tkmovd %%eax, %%k1\n\t"
                      "vmovdqu8 %%ymm17, 128(%0)%{%%k1%}\n\tvmovdqu64 %%ymm17, 192(%0)"
                      ::"r"(w), "r"(kSource + 32) : "rax", "memory");  // k1 and ymm17: this target allocates neither
     },
     CALLS {
         (void)r;
         for (uint32_t i = 0; i < 32; ++i)
             if ((0x00F0FFF0u >> i) & 1) v.write(128 + i, kSource[32 + i]);
         for (uint32_t i = 0; i < 32; ++i) v.write(192 + i, kSource[32 + i]);
     }},
#endif
    {"vectorised_ramp_loop", 0x40, 0x00, 0x0F, nullptr, POINTER { (void)r; testing::rampLoop(w + 1000, 301); },
     CALLS { (void)r; for (uint32_t i = 0; i < 301; ++i) v.write(1000 + i, static_cast<uint8_t>(i * 3 + 1)); }},
    {"vectorised_or_loop", 0x40, 0x00, 0x0F, nullptr, POINTER { (void)r; testing::orLoop(w + 1400, 77, 0x81); },
     CALLS {
         (void)r;
         for (uint32_t i = 0; i < 77; ++i) {
             // In read mode 0 the read yields one plane's byte, and the write then sends that
             // byte, ORed with 0x81, to all four planes. With plane 0 selected for reading, offset
             // 1400 holds 9800 mod 256 = 0x48, so each plane ends with 0xC9.
             const uint8_t x = v.read(1400 + i);
             v.write(1400 + i, static_cast<uint8_t>(x | 0x81));
         }
     }},
    {"vectorised_copy_loop_out", 0x40, 0x00, 0x0F, nullptr,
     POINTER { uint8_t to[64]; testing::copyLoop(to, w + 2000, 64); std::memcpy(&r[0], to, 64); },
     CALLS { for (uint32_t i = 0; i < 64; ++i) reinterpret_cast<uint8_t*>(&r[0])[i] = v.read(2000 + i); }},
    {"library_memset_small", 0x40, 0x00, 0x0F, nullptr, POINTER { (void)r; testing::libraryFill(w + 3001, 0x99, 45); },
     CALLS { (void)r; for (uint32_t i = 0; i < 45; ++i) v.write(3001 + i, 0x99); }},
    {"library_memset_large", 0x40, 0x00, 0x0F, nullptr, POINTER { (void)r; testing::libraryFill(w + 4000, 0x42, 19200); },
     CALLS { (void)r; for (uint32_t i = 0; i < 19200; ++i) v.write(4000 + i, 0x42); }},
    {"library_memcpy_out", 0x40, 0x00, 0x0F, nullptr,
     POINTER { uint8_t to[64]; testing::libraryCopy(to, w + 777, 59); std::memcpy(&r[0], to, 59); },
     CALLS { for (uint32_t i = 0; i < 59; ++i) reinterpret_cast<uint8_t*>(&r[0])[i] = v.read(777 + i); }},
    {"library_memcpy_in", 0x40, 0x00, 0x0F, nullptr, POINTER { (void)r; testing::libraryCopy(w + 30003, kSource, 61); },
     CALLS { (void)r; for (uint32_t i = 0; i < 61; ++i) v.write(30003 + i, kSource[i]); }},
};

TEST(VgaWindowTrap, EachInstructionFormReachesThePlanesAsTheCallsDo) {
    if (!VgaWindowTrap::available()) GTEST_SKIP() << "this build keeps the window plain memory";
    for (const Form& f : kForms) {
        // Running a form the processor lacks would end the whole test program with an illegal
        // instruction, so it is passed over without a failure.
        if (f.cpuHas && !f.cpuHas()) continue;
        // New machines for each form, so that planes, latches and registers changed by one form
        // cannot hide or cause a difference in the next.
        EmulatedPc calls(testing::quietConfig());
        EmulatedPc pointer(testing::quietConfig());
        for (EmulatedPc* pc : {&calls, &pointer}) {
            // Must come before the register writes below, because setting a BIOS mode loads these
            // registers with the mode's own values.
            unchained(*pc);
            indexed(*pc, 0x3CE, 0x05, f.graphicsMode);
            indexed(*pc, 0x3CE, 0x03, f.function);
            indexed(*pc, 0x3CE, 0x00, 0x0A);  // set/reset, for write modes 3 and 0 with enable
            // Enabling 0x05 makes planes 0 and 2 take their bits from the set/reset value 0x0A,
            // where both are 0. The store of 0xCAFEBABE at 40 thus clears four bytes in those
            // planes, while planes 1 and 3 receive BE, BA, FE, CA.
            indexed(*pc, 0x3CE, 0x01, std::strstr(f.name, "set_reset") ? 0x05 : 0x00);
            indexed(*pc, 0x3C4, 0x02, f.mapMask);
        }
        // Checked before the pointer is used: without the trap the store would stay in plain
        // memory, and the plane comparison would fail with a less telling message.
        ASSERT_TRUE(pointer.windowTrap().armed()) << f.name;
        // Both start as zeros, so the slots a form leaves alone compare equal.
        Result viaPointer{}, viaCalls{};
        f.viaPointer(pointer.memory().conventional.data() + 0xA0000, viaPointer);
        f.viaCalls(calls.vgaMemory(), viaCalls);
        EXPECT_EQ(viaPointer, viaCalls) << f.name;
        expectSamePlanes(pointer, calls, f.name);
    }
}

// Mode X as games draw it: each plane under its map mask, 19 200 byte
// writes each, through a pointer in a plain C loop.
void drawModeX(uint8_t* window, EmulatedPc& pc) {
    // volatile keeps the loop as single byte stores; without it the compiler could merge them into
    // wide stores or a library fill, which other forms already test.
    volatile uint8_t* w = window;
    for (unsigned plane = 0; plane < 4; ++plane) {
        indexed(pc, 0x3C4, 0x02, static_cast<uint8_t>(1u << plane));
        // The value is the low byte of the pixel's number in the picture: offset 3 in plane 2 is
        // pixel 3 * 4 + 2 = 14. The 19200 bytes in each of four planes make 76800 pixels, a 320 x
        // 240 screen.
        for (uint32_t i = 0; i < 19200; ++i) w[i] = static_cast<uint8_t>(i * 4 + plane);
    }
}

TEST(VgaWindowTrap, AModeXFrameThroughAPointerIsTheFrameThroughCallsAndCostsAFewFaults) {
    if (!VgaWindowTrap::available()) GTEST_SKIP() << "this build keeps the window plain memory";
    EmulatedPc calls(testing::quietConfig());
    EmulatedPc pointer(testing::quietConfig());
    unchained(calls);
    unchained(pointer);
    for (unsigned plane = 0; plane < 4; ++plane) {
        indexed(calls, 0x3C4, 0x02, static_cast<uint8_t>(1u << plane));
        for (uint32_t i = 0; i < 19200; ++i) calls.vgaMemory().write(i, static_cast<uint8_t>(i * 4 + plane));
    }
    const uint64_t before = VgaWindowTrap::faultsServed();
    drawModeX(pointer.memory().conventional.data() + 0xA0000, pointer);
    // The frame takes 76800 stores, so eight faults allow about two for each plane. The bound
    // fails if stores are served one fault at a time.
    EXPECT_LE(VgaWindowTrap::faultsServed() - before, 8u);
    expectSamePlanes(pointer, calls, "mode X frame");
}

TEST(VgaWindowTrap, TwoMachinesOnTwoThreadsDrawThroughTheirOwnWindowsAtOnce) {
    if (!VgaWindowTrap::available()) GTEST_SKIP() << "this build keeps the window plain memory";
    // Each round overwrites the one before, so the last, round 19, decides the result: byte 100
    // ends as 100 + seed + 19, which is 0xB7 for seed 0x40 and 0x87 for seed 0x10.
    auto draw = [](EmulatedPc& pc, uint8_t seed) {
        unchained(pc);
        indexed(pc, 0x3C4, 0x02, 0x0F);
        volatile uint8_t* w = pc.memory().conventional.data() + 0xA0000;
        for (unsigned round = 0; round < 20; ++round)
            for (uint32_t i = 0; i < 4096; ++i) w[i] = static_cast<uint8_t>(i + seed + round);
    };
    EmulatedPc first(testing::quietConfig());
    bool secondRight = false;
    std::thread other([&] {
        // Created on the thread that draws with it, because the trap serves a window only for its
        // own thread, as the death test on another thread's fault shows.
        EmulatedPc second(testing::quietConfig());
        draw(second, 0x40);
        // Evaluated here because the machine is gone when the lambda returns. The main thread
        // reads the flag only after join, so it needs no lock.
        secondRight = second.vgaMemory().plane(2, 100) == static_cast<uint8_t>(100 + 0x40 + 19);
    });
    draw(first, 0x10);
    other.join();
    EXPECT_TRUE(secondRight);
    for (unsigned p = 0; p < 4; ++p) EXPECT_EQ(first.vgaMemory().plane(p, 100), static_cast<uint8_t>(100 + 0x10 + 19));
}

TEST(VgaWindowTrap, FarPointersAndZeroBasedPointersTrapToo) {
    if (!VgaWindowTrap::available()) GTEST_SKIP() << "this build keeps the window plain memory";
    EmulatedPc pc(testing::quietConfig());
    unchained(pc);
    indexed(pc, 0x3C4, 0x02, 0x0F);
    // The real-mode segment sits in the upper 16 bits and the offset in the lower 16. Segment
    // 0xA000 times 16 is 0xA0000, so far[n] and flat[n] mean the same display byte.
    auto* far = reinterpret_cast<volatile uint8_t*>(uintptr_t{0xA0000000});  // MK_FP(0xA000, 0)
    auto* flat = reinterpret_cast<volatile uint8_t*>(uintptr_t{0xA0000});     // zero-based
    emulated::MemoryViews::HostSpan spans[4];
    const size_t n = pc.memory().views().hostSpans(0xA0000, 0x10000, spans, 4);
    bool viewsMapped = false;
    // The test goes on only if one of the spans for the window starts at the far address.
    // Otherwise the stores below could hit an address that this process has not mapped.
    for (size_t i = 0; i < n; ++i) viewsMapped |= spans[i].host == const_cast<uint8_t*>(far);
    if (!viewsMapped) GTEST_SKIP() << "the process keeps no display segment views here";
    far[10] = 0x21;
    flat[11] = 0x43;
#if defined(__i386__)
    // A store to an absolute 32-bit address (A2h): zero-based code's form.
    asm volatile("movb $0x65, %%al\n\tmovb %%al, 0xA000C" ::: "eax", "memory");
#else
    flat[12] = 0x65;
#endif
    for (unsigned p = 0; p < 4; ++p) {
        EXPECT_EQ(pc.vgaMemory().plane(p, 10), 0x21);
        EXPECT_EQ(pc.vgaMemory().plane(p, 11), 0x43);
        EXPECT_EQ(pc.vgaMemory().plane(p, 12), 0x65);
    }
    // Written through the zero-based pointer and read through the far one, which shows that both
    // lead to the same planes and that loads trap as well as stores.
    EXPECT_EQ(far[11], 0x43);
}

// How a fault that is not the window's ends the process: by the signal, or
// through AddressSanitizer's handler, installed before ours, which exits
// with 1 or aborts (ASAN_OPTIONS=abort_on_error=1, as CI runs it).
#if defined(__SANITIZE_ADDRESS__)
bool kEndedByTheFault(int status) {
    // Takes the status in the form that wait returns, which is what EXPECT_EXIT hands to its
    // predicate.
    return (WIFEXITED(status) && WEXITSTATUS(status) == 1) || (WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
}
constexpr const char* kFaultReport = "SEGV on unknown address";
#else
const auto kEndedByTheFault = ::testing::KilledBySignal(SIGSEGV);
constexpr const char* kFaultReport = "";
#endif

TEST(VgaWindowTrapDeathTest, AnUnknownInstructionEndsTheProgramNamingItsAddressAndBytes) {
    if (!VgaWindowTrap::available()) GTEST_SKIP() << "this build keeps the window plain memory";
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // so the child does not depend on threads or locks of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exchange stands for an instruction the trap does not carry out. In the pattern, 86 is
    // its opcode and 03 the displacement; the byte between them names the registers and is left
    // open because the compiler chooses the one that holds w.
    EXPECT_EXIT(
        {
            EmulatedPc pc(testing::quietConfig());
            unchained(pc);
            uint8_t* w = pc.memory().conventional.data() + 0xA0000;
            asm volatile("movb $1, %%al\n\txchgb %%al, 3(%0)" ::"r"(w) : "eax", "memory");
        },
        ::testing::ExitedWithCode(134), "instruction at 0x[0-9a-f]+ \\(bytes 86 [0-9a-f]{2} 03 .*\\) touches VGA memory at 0x");
}

TEST(VgaWindowTrapDeathTest, AFaultOnAnotherThreadIsThatThreads) {
    if (!VgaWindowTrap::available()) GTEST_SKIP() << "this build keeps the window plain memory";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The machine belongs to the child's main thread, and the store to its window comes from a
    // second one. It must end the process like an ordinary bad access and not be served.
    EXPECT_EXIT(
        {
            EmulatedPc pc(testing::quietConfig());
            unchained(pc);
            uint8_t* w = pc.memory().conventional.data() + 0xA0000;
            std::thread other([w] { *reinterpret_cast<volatile uint8_t*>(w) = 1; });
            other.join();
        },
        kEndedByTheFault, kFaultReport);
}

TEST(VgaWindowTrapDeathTest, AFaultOutsideTheWindowStaysTheProgramsOwn) {
    if (!VgaWindowTrap::available()) GTEST_SKIP() << "this build keeps the window plain memory";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The machine is unchained first so that the trap is armed when the stray store comes. An
    // armed trap must still hand on a fault at an address outside its window.
    EXPECT_EXIT(
        {
            EmulatedPc pc(testing::quietConfig());
            unchained(pc);
            // An address no mapping covers, kept from the optimiser's sight.
            volatile uintptr_t stray = 16;
            *reinterpret_cast<volatile uint8_t*>(stray) = 1;
        },
        kEndedByTheFault, kFaultReport);
}

#endif

}  // namespace
}  // namespace quorvan
