// Interrupt 31h through qv_machine_int86: every DPMI function with valid and
// invalid input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/emulated/emulated_pc.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

// Requests go through int31(), which loads the registers, issues the interrupt and hands back the
// register block; a test then reads carry, AX and whichever other registers the function answers
// in. Descriptor results are cross-checked with the qv_machine_selector and qv_machine_linear
// calls, which look at the same machine from outside DPMI. Each test starts a machine of its own,
// so selectors and DOS blocks do not carry over, but inside a test the order of calls matters,
// since later expectations depend on what was allocated or freed before.
struct Dpmi {
    QV_REGS r;
    bool carry() const { return r.x.cflag != 0; }
    uint16_t ax() const { return r.w.ax; }
};

// The return value of 1 says only that interrupt 31h has a handler. It is expected for failing
// functions too, whose failure shows in carry and AX.
Dpmi int31(uint16_t function, uint32_t bx = 0, uint32_t cx = 0, uint32_t dx = 0, uint32_t si = 0, uint32_t di = 0,
           uint16_t es = 0) {
    Dpmi d{};
    d.r.x.eax = function;
    d.r.x.ebx = bx;
    d.r.x.ecx = cx;
    d.r.x.edx = dx;
    d.r.x.esi = si;
    d.r.x.edi = di;
    d.r.x.es = es;
    d.r.x.cflag = 0xDEAD;  // every served call sets it
    EXPECT_EQ(qv_machine_int86(0x31, &d.r), 1);
    // The separate cflag field must mirror bit 0 of the flags; the DEADh put in beforehand would
    // expose a call that left it alone.
    EXPECT_EQ(d.r.x.cflag, d.r.x.flags & 1u);
    return d;
}

// Carry set with `error` in AX.
void expectError(const Dpmi& d, uint16_t error, const std::string& what) {
    EXPECT_TRUE(d.carry()) << what;
    EXPECT_EQ(d.ax(), error) << what;
}

// Function 0006h answers in CX:DX with the high word in CX, so 000Bh and 8000h make B8000h.
uint32_t base(uint16_t selector) {
    Dpmi d = int31(0x0006, selector);
    EXPECT_FALSE(d.carry());
    return (uint32_t{d.r.w.cx} << 16) | d.r.w.dx;
}

TEST(DpmiServices, AllocateAndFreeDescriptors) {
    testing::startMachine();
    Dpmi d = int31(0x0000, 0, 3);
    ASSERT_FALSE(d.carry());
    uint16_t first = d.ax();
    // Selectors of one request lie 8 apart, the increment that function 0003h reports: three of
    // them are first, first + 8 and first + 16.
    for (uint16_t s = first; s < first + 24; s += 8) {
        uint32_t b = 1, limit = 1;
        EXPECT_EQ(qv_machine_selector_info(s, &b, &limit), 1);
        EXPECT_EQ(b, 0u);
        EXPECT_EQ(limit, 0u);
    }
    EXPECT_EQ(int31(0x0003).ax(), 8);
    // Free the middle one; a request for one takes its place, two go after.
    EXPECT_FALSE(int31(0x0001, first + 8).carry());
    expectError(int31(0x0001, first + 8), 0x8022, "freed twice");
    EXPECT_EQ(qv_machine_selector_info(static_cast<uint16_t>(first + 8), nullptr, nullptr), 0);
    EXPECT_EQ(int31(0x0000, 0, 1).ax(), first + 8);
    // Two descriptors must be neighbours, and everything up to first + 16 is taken again by now,
    // so the pair has to start beyond it.
    EXPECT_GT(int31(0x0000, 0, 2).ax(), first + 16);
    expectError(int31(0x0000, 0, 0), 0x8021, "no descriptors");
    expectError(int31(0x0000, 0, 9000), 0x8011, "more than the table holds");
    expectError(int31(0x0001, 0), 0x8022, "selector 0");
    expectError(int31(0x0001, 0x1234), 0x8022, "a GDT selector");
    expectError(int31(0x0001, 0xFFFF), 0x8022, "beyond the table");
}

TEST(DpmiServices, SegmentDescriptorsAreSharedAndStay) {
    testing::startMachine();
    Dpmi d = int31(0x0002, 0xB800);
    ASSERT_FALSE(d.carry());
    uint16_t selector = d.ax();
    EXPECT_EQ(base(selector), 0xB8000u);
    EXPECT_EQ(qv_machine_selector_size(selector), 0x10000u);
    // Asking for the same segment again gives the same selector instead of using up another
    // descriptor.
    EXPECT_EQ(int31(0x0002, 0xB800).ax(), selector);
    EXPECT_NE(int31(0x0002, 0xA000).ax(), selector);
    expectError(int31(0x0001, selector), 0x8022, "a segment's selector cannot be freed");
    // Segment FFFFh reaches just past the first megabyte, where nothing is.
    uint16_t high = int31(0x0002, 0xFFFF).ax();
    // The base is FFFF0h, and from there to 100000h only 10h bytes are left of the 64 KB that the
    // limit allows.
    EXPECT_EQ(qv_machine_selector_size(high), 0x10u);
}

TEST(DpmiServices, LockUnlockBaseAndLimit) {
    testing::startMachine();
    uint16_t s = int31(0x0000, 0, 1).ax();
    for (uint16_t function : {0x0004, 0x0005}) {
        EXPECT_FALSE(int31(function, s).carry());
        expectError(int31(function, 0xFFF7), 0x8022, "lock of a free selector");
    }
    // The new base is passed in CX:DX, here 000Bh:8000h.
    EXPECT_FALSE(int31(0x0007, s, 0x000B, 0x8000).carry());
    EXPECT_EQ(base(s), 0xB8000u);
    EXPECT_FALSE(int31(0x0008, s, 0, 0x0FFF).carry());
    // A limit is the last valid offset, so 0FFFh gives a size of 1000h.
    EXPECT_EQ(qv_machine_selector_size(s), 0x1000u);
    uint8_t* text = static_cast<uint8_t*>(qv_machine_linear(0xB8000, 0x1000));
    ASSERT_NE(text, nullptr);
    // A limit of 1 MB and more is page granular.
    EXPECT_FALSE(int31(0x0008, s, 0x0010, 0x0000).carry());
    uint32_t limit = 0;
    qv_machine_selector_info(s, nullptr, &limit);
    // The low 12 bits of a page granular limit read as ones: 100000h becomes 100FFFh.
    EXPECT_EQ(limit, 0x100FFFu);
    for (uint16_t function : {0x0006, 0x0007, 0x0008}) {
        expectError(int31(function, 0), 0x8022, "function " + std::to_string(function) + " on selector 0");
    }
}

TEST(DpmiServices, AStrictHostRefusesLimitsThatAreNotPageGranular) {
    emulated::MachineConfig config = testing::quietConfig();
    config.strictDpmi = true;
    testing::startMachine(config);
    uint16_t s = int31(0x0000, 0, 1).ax();
    // The low 12 bits of 100000h are zero, so the strict host refuses what the default host rounds
    // up; 100FFFh ends on a page boundary and passes.
    expectError(int31(0x0008, s, 0x0010, 0x0000), 0x8021, "limit 100000h");
    EXPECT_FALSE(int31(0x0008, s, 0x0010, 0x0FFF).carry());
    EXPECT_FALSE(int31(0x0008, s, 0x0000, 0x1234).carry());  // below 1 MB: byte granular
    // The limit is a valid one here, so the error can come only from the selector.
    expectError(int31(0x0008, 0, 0x0010, 0x0FFF), 0x8022, "selector 0");
}

TEST(DpmiServices, ConventionalMemoryComesAndGoes) {
    testing::startMachine();
    Dpmi a = int31(0x0100, 0x20);
    Dpmi b = int31(0x0100, 0x20);
    ASSERT_FALSE(a.carry() || b.carry());
    // Blocks are counted in paragraphs of 16 bytes: 20h of them are 200h bytes, and the second
    // block starts 20h segments after the first.
    EXPECT_EQ(b.ax(), a.ax() + 0x20);
    EXPECT_EQ(base(a.r.w.dx), uint32_t{a.ax()} << 4);
    EXPECT_EQ(qv_machine_selector_size(a.r.w.dx), 0x200u);
    expectError(int31(0x0001, a.r.w.dx), 0x8022, "a block's selector goes with 0101h only");
    // Freed, the hole is used again, first fit.
    EXPECT_FALSE(int31(0x0101, 0, 0, a.r.w.dx).carry());
    expectError(int31(0x0101, 0, 0, a.r.w.dx), 0x0009, "freed twice");
    expectError(int31(0x0101, 0, 0, 0x1234), 0x0009, "no block");
    Dpmi c = int31(0x0100, 0x10);
    // The new block takes the first 10h paragraphs of the 20h that were freed, which leaves a hole
    // of 10h between c and b.
    EXPECT_EQ(c.ax(), a.ax());
    // Too much: AX 0008h and BX the largest block there is.
    Dpmi big = int31(0x0100, 0xFFFF);
    expectError(big, 0x0008, "64K paragraphs");
    uint16_t largest = big.r.w.bx;
    EXPECT_GT(largest, 0x1000);
    // The reported size must really be obtainable. Taking it also uses up the large free area, so
    // that the next request finds only the small hole.
    EXPECT_FALSE(int31(0x0100, largest).carry());
    // One paragraph more than the hole holds: it fails, and BX reports 10h, which the request
    // further down then gets.
    Dpmi none = int31(0x0100, 0x11);
    expectError(none, 0x0008, "only a small hole left");
    EXPECT_EQ(none.r.w.bx, 0x10);  // the hole after c
    EXPECT_EQ(int31(0x0100, 0x10).ax(), c.ax() + 0x10);
    expectError(int31(0x0100, 0), 0x0008, "zero paragraphs");
}

// The 50-byte real-mode call structure at the start of a DOS block.
struct CallBlock {
    uint16_t segment, selector;
    uint8_t* memory;
};

// The same 400h bytes are reached in three ways: by real-mode segment for the handlers, by
// selector for ES of the DPMI call, and by host pointer for the test. Clearing them keeps old
// contents from passing for a result.
CallBlock callBlock() {
    Dpmi d = int31(0x0100, 0x40);
    EXPECT_FALSE(d.carry());
    CallBlock b{d.ax(), d.r.w.dx, static_cast<uint8_t*>(qv_machine_linear(uint32_t{d.ax()} << 4, 0x400))};
    EXPECT_NE(b.memory, nullptr);
    std::memset(b.memory, 0, 0x400);
    return b;
}

TEST(DpmiServices, SimulateRealModeInterrupt) {
    testing::startMachine();
    CallBlock b = callBlock();
    RealModeCallRegs call{};
    call.eax = 0x4F00;
    call.es = b.segment;
    // The buffer for the answer lies at 100h in the same block, clear of the 50-byte structure at
    // offset 0. The handler finds it through the real-mode ES and DI inside the structure, not
    // through the selector given to DPMI.
    call.edi = 0x100;
    std::memcpy(b.memory, &call, sizeof call);
    Dpmi d = int31(0x0300, 0x10, 0, 0, 0, 0, b.selector);
    EXPECT_FALSE(d.carry());
    std::memcpy(&call, b.memory, sizeof call);
    EXPECT_EQ(call.eax & 0xFFFF, 0x004Fu);
    EXPECT_EQ(std::memcmp(b.memory + 0x100, "VESA", 4), 0);
    // The keyboard through 0300h: the zero flag comes back in the structure.
    call = RealModeCallRegs{};
    call.eax = 0x0100;
    std::memcpy(b.memory + 0x200, &call, sizeof call);
    EXPECT_FALSE(int31(0x0300, 0x16, 0, 0, 0, 0x200, b.selector).carry());
    std::memcpy(&call, b.memory + 0x200, sizeof call);
    // Bit 6 is the zero flag; set after keyboard function 01h it means that no key is waiting.
    EXPECT_EQ(call.flags & 0x40, 0x40);
    // A structure past the end of the selector's memory, or no selector.
    expectError(int31(0x0300, 0x10, 0, 0, 0, 0x400 - 49, b.selector), 0x8021, "structure cut");
    // In 32 bits, FFFFFFF0h + 50 wraps to 22h, which would look like an end inside the block.
    expectError(int31(0x0300, 0x10, 0, 0, 0, 0xFFFFFFF0, b.selector), 0x8021, "offset wraps");
    expectError(int31(0x0300, 0x10, 0, 0, 0, 0, 0), 0x8022, "ES 0");
    // A structure in the client's own memory, through a client selector.
    RealModeCallRegs own{};
    own.eax = 0x0003;
    own.ebx = 0x1234;
    uint16_t ownSelector = qv_machine_client_selector(&own, sizeof own);
    EXPECT_FALSE(int31(0x0300, 0x33, 0, 0, 0, 0, ownSelector).carry());
    // BX went in as 1234h, so a zero also proves that the registers were written back to the
    // client's memory.
    EXPECT_EQ(own.ebx & 0xFFFF, 0u);  // no buttons held
}

// Simulating an interrupt that has no real-mode handler is not a DPMI error: carry stays clear,
// EAX comes back as it was, and two calls give a single notice.
TEST(DpmiServices, SimulatedInterruptWithoutHandlerReturnsOnceWarned) {
    testing::startMachine();
    CallBlock b = callBlock();
    RealModeCallRegs call{};
    call.eax = 0x4C00;
    std::memcpy(b.memory, &call, sizeof call);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(int31(0x0300, 0x21, 0, 0, 0, 0, b.selector).carry());
    EXPECT_FALSE(int31(0x0300, 0x21, 0, 0, 0, 0, b.selector).carry());
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "QUORVAN: interrupt 21h is not emulated; the registers are left unchanged.\n");
    std::memcpy(&call, b.memory, sizeof call);
    EXPECT_EQ(call.eax, 0x4C00u);
}

TEST(DpmiServices, MapPhysicalAddress) {
    testing::startMachine();
    // The physical address goes in as BX:CX and the size as SI:DI, here E0000000h and 4B000h
    // bytes; the linear address comes back in BX:CX.
    Dpmi d = int31(0x0800, 0xE000, 0x0000, 0, 0x0004, 0xB000);
    ASSERT_FALSE(d.carry());
    uint32_t linear = (uint32_t{d.r.w.bx} << 16) | d.r.w.cx;
    uint32_t size = 0;
    uint8_t* video = qv_machine_video_memory(&size);
    EXPECT_EQ(qv_machine_linear(linear, 0x4B000), video);
    EXPECT_EQ(qv_machine_linear(linear + 0x100, 16), video + 0x100);
    struct Case {
        uint32_t physical, size;
    };
    // In turn: a range outside video memory, an empty one, one longer than the memory, and one
    // that begins 1000h bytes before it.
    const Case bad[] = {{0x000A0000, 0x10000}, {0xE0000000, 0}, {0xE0000000, 0x00900000}, {0xDFFFF000, 0x2000}};
    for (const Case& c : bad) {
        Dpmi e = int31(0x0800, c.physical >> 16, c.physical & 0xFFFF, 0, c.size >> 16, c.size & 0xFFFF);
        expectError(e, 0x8021, "map " + std::to_string(c.physical));
    }
}

TEST(DpmiServices, VersionAndInterruptFlag) {
    testing::startMachine();
    Dpmi v = int31(0x0400);
    EXPECT_FALSE(v.carry());
    // AH is the major version and AL the minor one in binary: 00h and 5Ah are 0.90.
    EXPECT_EQ(v.ax(), 0x005A);
    EXPECT_EQ(v.r.w.bx & 1, 1);
    EXPECT_EQ(int31(0x0902).r.h.al, 1);
    // Functions 0900h and 0901h return the state from before the call while they clear and set the
    // flag. The answers therefore run 1, 1, 0, 0, 1.
    EXPECT_EQ(int31(0x0900).r.h.al, 1);
    EXPECT_EQ(int31(0x0902).r.h.al, 0);
    EXPECT_EQ(int31(0x0901).r.h.al, 0);
    EXPECT_EQ(int31(0x0902).r.h.al, 1);
}

TEST(DpmiServices, OtherFunctionsFailOnceWarned) {
    testing::startMachine();
    ::testing::internal::CaptureStderr();
    for (uint16_t function : {0x0009, 0x0503, 0x0200, 0x0301, 0x0501, 0x0501, 0xFFFF}) {
        Dpmi d = int31(function, 0x1111, 0x2222);
        expectError(d, 0x8001, "function " + std::to_string(function));
        EXPECT_EQ(d.r.w.bx, 0x1111);
    }
    std::string err = ::testing::internal::GetCapturedStderr();
    // Seven calls give six lines, because 0501h is asked for twice and warned of once.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 6) << err;
    EXPECT_NE(err.find("DPMI function 0501h is not emulated"), std::string::npos) << err;
}

}  // namespace
}  // namespace quorvan
