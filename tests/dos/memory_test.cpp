// Conventional memory and the frame buffer as DOS programs reach them:
// dosmemput/dosmemget, far peeks and pokes, movedata, near pointers from
// __djgpp_conventional_base, MK_FP, and the faults of what lies outside.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dos_machine_fixture.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/dpmi.h"
#include "quorvan/dos/go32.h"
#include "quorvan/dos/sys/farptr.h"
#include "quorvan/dos/sys/movedata.h"
#include "quorvan/dos/sys/nearptr.h"
#include "quorvan/dos/sys/segments.h"

namespace quorvan::dostest {
namespace {

class DosMemory : public DosMachine {};

// The bytes of a place in conventional memory, as the machine holds them.
std::vector<uint8_t> conventional(uint32_t linear, uint32_t size) {
    const auto* p = static_cast<const uint8_t*>(qv_machine_linear(linear, size));
    return p ? std::vector<uint8_t>(p, p + size) : std::vector<uint8_t>{};
}

TEST_F(DosMemory, ConventionalRoundTripThroughEveryPath) {
    struct Case {
        const char* name;
        unsigned long linear;
    };
    // The transfer buffer, a DPMI block, the mode 13h window, the last bytes
    // of the first megabyte.
    int selector = 0;
    const int segment = __dpmi_allocate_dos_memory(64, &selector);
    ASSERT_GT(segment, 0);
    const Case cases[] = {{"transfer buffer", __tb},
                          {"0100h block", static_cast<unsigned long>(segment) << 4},
                          {"A000h", 0xA0000},
                          {"end of the first megabyte", 0xFFFF0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned char bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        dosmemput(bytes, sizeof bytes, c.linear);
        EXPECT_EQ(conventional(static_cast<uint32_t>(c.linear), 16), std::vector<uint8_t>(bytes, bytes + 16));
        EXPECT_EQ(_farpeekb(_dos_ds, c.linear + 3), 4);
        EXPECT_EQ(_farpeekw(_dos_ds, c.linear), 0x0201);
        EXPECT_EQ(_farpeekl(_dos_ds, c.linear + 4), 0x08070605ul);
        _farpokew(_dos_ds, c.linear + 14, 0xABCD);
        _farsetsel(_dos_ds);
        EXPECT_EQ(_farnspeekb(c.linear + 15), 0xAB);
        _farnspokel(c.linear, 0x44332211ul);
        unsigned char back[16];
        dosmemget(c.linear, sizeof back, back);
        EXPECT_EQ(back[0], 0x11);
        EXPECT_EQ(back[3], 0x44);
        EXPECT_EQ(back[14], 0xCD);
        // movedata from conventional memory into the program's buffer.
        unsigned char mine[16] = {};
        if (sizeof(void*) == 4) {
            movedata(_dos_ds, static_cast<unsigned>(c.linear), _my_ds(),
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(mine)), sizeof mine);
            EXPECT_EQ(std::memcmp(mine, back, 16), 0);
        }
        // and between two selectors of linear memory.
        movedata(_dos_ds, static_cast<unsigned>(c.linear), static_cast<unsigned>(selector), 0, 16);
        EXPECT_EQ(conventional(static_cast<uint32_t>(segment) << 4, 16), std::vector<uint8_t>(back, back + 16));
    }
}

TEST_F(DosMemory, DosBlocksResizeInPlace) {
    int first = 0, second = 0, largest = 0;
    const int segment = __dpmi_allocate_dos_memory(16, &first);
    ASSERT_GT(segment, 0);
    ASSERT_GT(__dpmi_allocate_dos_memory(16, &second), segment);
    struct Case {
        const char* name;
        int selector, paragraphs, result, largest;
        unsigned short error;
    };
    const Case cases[] = {{"shrink", first, 4, 0, -1, 0},
                          {"grow back to the next block", first, 16, 0, -1, 0},
                          {"past the next block", first, 17, -1, 16, 0x0008},
                          {"to nothing", first, 0, -1, 16, 0x0008},
                          {"not a block", 0x1234, 4, -1, -1, 0x0009}};
    for (const Case& c : cases) {
        largest = -1;
        EXPECT_EQ(__dpmi_resize_dos_memory(c.selector, c.paragraphs, &largest), c.result) << c.name;
        EXPECT_EQ(largest, c.largest) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(__dpmi_error, c.error) << c.name;
        }
        if (c.result == 0) {
            unsigned long base = 0;
            EXPECT_EQ(__dpmi_get_segment_base_address(c.selector, &base), 0);
            EXPECT_EQ(base, static_cast<unsigned long>(segment) << 4);
            uint32_t limitBase = 0, limit = 0;
            ASSERT_TRUE(qv_machine_selector_info(static_cast<uint16_t>(c.selector), &limitBase, &limit));
            EXPECT_EQ(limit, static_cast<uint32_t>(c.paragraphs) * 16 - 1) << c.name;
        }
    }
}

TEST_F(DosMemory, NearPointersAreHostPointersIntoConventionalMemory) {
    auto* base = reinterpret_cast<unsigned char*>(__djgpp_conventional_base);
    EXPECT_EQ(base + 0xB8000, qv_machine_linear(0xB8000, 4000));
    EXPECT_EQ(__djgpp_nearptr_enable(), 1);
    base[0xB8000] = 'Q';
    uint8_t character = 0;
    qv_machine_text_cell(0, 0, &character, nullptr);
    EXPECT_EQ(character, 'Q');
}

// DPMI 0800h gives a linear address in the flat window: the frame buffer is
// drawn through base + linear, in every VBE mode with a linear frame buffer.
TEST_F(DosMemory, PhysicalMappingDrawnThroughTheConventionalBase) {
    struct Case {
        uint16_t mode, width, height;
    };
    for (const Case& c : {Case{0x101, 640, 480}, Case{0x103, 800, 600}, Case{0x105, 1024, 768}}) {
        union REGS r;
        r.x.eax = 0x4F02;
        r.x.ebx = 0x4000u | c.mode;
        int386(0x10, &r, &r);
        ASSERT_EQ(r.w.ax, 0x004F);
        __dpmi_meminfo map;
        map.address = 0xE0000000ul;
        map.size = static_cast<unsigned long>(c.width) * c.height;
        ASSERT_EQ(__dpmi_physical_address_mapping(&map), 0);
        auto* screen = reinterpret_cast<unsigned char*>(map.address + __djgpp_conventional_base);
        for (uint32_t y = 0; y < c.height; ++y) screen[y * c.width + (y % c.width)] = static_cast<unsigned char>(y);
        screen[map.size - 1] = 0x5A;
        uint32_t size = 0;
        const uint8_t* video = qv_machine_video_memory(&size);
        EXPECT_EQ(video[0], 0);
        EXPECT_EQ(video[100 * c.width + 100], 100);
        EXPECT_EQ(video[map.size - 1], 0x5A) << c.mode;
        EXPECT_EQ(_farpeekb(_dos_ds, map.address + 100 * c.width + 100), 100);
    }
}

// MK_FP(0xA000, 0) in mode 13h is the picture's first pixel; FP_SEG and
// FP_OFF take it apart again.
TEST_F(DosMemory, FarPointerToTheMode13hScreen) {
    union REGS r;
    r.x.ax = 0x0013;
    int86(0x10, &r, &r);
    struct Case {
        unsigned segment, offset;
        uint32_t linear;
    };
    for (const Case& c : {Case{0xA000, 0, 0xA0000}, Case{0xA000, 320 * 199 + 319, 0xA0000 + 320 * 199 + 319},
                          Case{0xA7D0, 5, 0xA7D05}}) {
        auto* pixel = static_cast<unsigned char far*>(MK_FP(c.segment, c.offset));
        *pixel = 0x2A;
        EXPECT_EQ(*static_cast<uint8_t*>(qv_machine_linear(c.linear, 1)), 0x2A);
        EXPECT_EQ(FP_SEG(pixel) * 16u + FP_OFF(pixel), c.linear);
        EXPECT_EQ(MK_FP(FP_SEG(pixel), FP_OFF(pixel)), pixel);
    }
    // A selector from DPMI 0100h gives its block.
    int selector = 0;
    const int segment = __dpmi_allocate_dos_memory(1, &selector);
    EXPECT_EQ(MK_FP(selector, 4), MK_FP(segment, 4));
    // A pointer of the program's own: its data selector and the pointer.
    static unsigned char mine[4];
    EXPECT_EQ(FP_SEG(mine), _my_ds());
    EXPECT_EQ(FP_OFF(mine), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(mine)));
}

// In a planar mode the far accesses reach the planes through the VGA's
// logic on every build: the map mask picks the planes a poke writes, read map
// select the plane a peek reads, and a copy within the window in write mode 1
// moves all four planes through the latches.
TEST_F(DosMemory, FarAccessesInAPlanarModeGoThroughTheVgaLogic) {
    union REGS r;
    r.x.ax = 0x0012;
    int86(0x10, &r, &r);
    const auto set = [](uint16_t port, uint8_t index, uint8_t value) {
        qv_machine_outp(port, index);
        qv_machine_outp(static_cast<uint16_t>(port + 1), value);
    };
    const auto plane = [&](unsigned p, unsigned long linear) {
        set(0x3CE, 4, static_cast<uint8_t>(p));
        return _farpeekb(_dos_ds, linear);
    };
    set(0x3C4, 2, 0x05);
    _farpokeb(_dos_ds, 0xA0000, 0xAA);
    set(0x3C4, 2, 0x0A);
    const unsigned char bytes[2] = {0x11, 0x22};
    dosmemput(bytes, sizeof bytes, 0xA0001);
    set(0x3C4, 2, 0x0F);
    set(0x3CE, 5, 0x01);
    movedata(_dos_ds, 0xA0000, _dos_ds, 0xA0100, 3);
    set(0x3CE, 5, 0x00);
    struct Case {
        unsigned long linear;
        uint8_t planes[4];
    };
    for (const Case& c : {Case{0xA0000, {0xAA, 0, 0xAA, 0}}, Case{0xA0001, {0, 0x11, 0, 0x11}},
                          Case{0xA0002, {0, 0x22, 0, 0x22}}, Case{0xA0100, {0xAA, 0, 0xAA, 0}},
                          Case{0xA0102, {0, 0x22, 0, 0x22}}}) {
        for (unsigned p = 0; p < 4; ++p) {
            SCOPED_TRACE(testing::Message() << std::hex << c.linear << " plane " << p);
            EXPECT_EQ(plane(p, c.linear), c.planes[p]);
        }
    }
    unsigned char read[2] = {};
    set(0x3CE, 4, 1);
    dosmemget(0xA0001, sizeof read, read);
    EXPECT_EQ(read[0], 0x11);
    EXPECT_EQ(read[1], 0x22);
    uint32_t start = 1, length = 0;
    qv_machine_vga_planar_window(&start, &length);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(length, 0x10000u);
}

// Whether the host address `address` starts one of the machine's views of
// its memory (it cannot where the process has that address in use).
bool viewAt(unsigned long address) {
    std::ifstream maps("/proc/self/maps");
    char start[32];
    std::snprintf(start, sizeof start, "%08lx-", address);
    for (std::string line; std::getline(maps, line);) {
        if (line.rfind(start, 0) == 0 && line.find("quorvan-memory") != std::string::npos) return true;
    }
    return false;
}

// A real-mode far pointer written as a number (segment << 16 | offset)
// reaches the display segments' memory, where the host's address space
// leaves those addresses free.
TEST_F(DosMemory, FarPointersWrittenAsNumbersReachTheDisplaySegments) {
    struct Case {
        unsigned long pointer;
        uint32_t linear;
    };
    const Case cases[] = {{0xA0000000ul, 0xA0000}, {0xA000FFFFul, 0xAFFFF}, {0xB0000010ul, 0xB0010}, {0xB8000000ul, 0xB8000},
                          {0xB8000F9Ful, 0xB8F9F}};
    for (const Case& c : cases) {
        if (!viewAt(c.pointer & ~0xFFFFul)) GTEST_SKIP() << "the host's addresses there are taken (AddressSanitizer's shadow)";
        auto* far_pointer = reinterpret_cast<unsigned char far*>(static_cast<uintptr_t>(c.pointer));
        *far_pointer = 0x77;
        EXPECT_EQ(*static_cast<uint8_t*>(qv_machine_linear(c.linear, 1)), 0x77) << std::hex << c.pointer;
        EXPECT_EQ(FP_SEG(far_pointer), c.pointer >> 16);
        EXPECT_EQ(FP_OFF(far_pointer), c.pointer & 0xFFFF);
        static_cast<uint8_t*>(qv_machine_linear(c.linear, 1))[0] = 0x11;
        EXPECT_EQ(*far_pointer, 0x11);
    }
    // The text screen through B800h.
    auto* text = reinterpret_cast<unsigned short far*>(static_cast<uintptr_t>(0xB8000000ul));
    text[81] = 0x1F00 | 'Z';
    uint8_t character = 0, attribute = 0;
    qv_machine_text_cell(1, 1, &character, &attribute);
    EXPECT_EQ(character, 'Z');
    EXPECT_EQ(attribute, 0x1F);
}

// A flat program whose segments start at 0 takes linear addresses as
// pointers: the mode 13h screen at (char *)0xA0000, the frame buffer at the
// linear address of its 0800h mapping.
TEST_F(DosMemory, ZeroBasedNearPointersAreLinearAddresses) {
    if (!viewAt(0x10000) || !viewAt(0x00400000)) GTEST_SKIP() << "the host's low addresses are taken";
    union REGS r;
    r.x.eax = 0x0013;
    int386(0x10, &r, &r);
    auto* screen = reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(0xA0000));
    screen[320 * 10 + 5] = 0x3C;
    EXPECT_EQ(*static_cast<uint8_t*>(qv_machine_linear(0xA0000 + 320 * 10 + 5, 1)), 0x3C);
    EXPECT_EQ(FP_SEG(screen + 0x15), 0xA001);
    EXPECT_EQ(FP_OFF(screen + 0x15), 5u);
    // A conventional-memory block by its segment.
    int selector = 0;
    const int segment = __dpmi_allocate_dos_memory(4, &selector);
    auto* block = reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(segment) << 4);
    block[63] = 0x99;
    EXPECT_EQ(_farpeekb(static_cast<unsigned short>(selector), 63), 0x99);
    // The frame buffer of a VBE mode at its 0800h linear address.
    r.x.eax = 0x4F02;
    r.x.ebx = 0x4101;
    int386(0x10, &r, &r);
    __dpmi_meminfo map;
    map.address = 0xE0000000ul;
    map.size = 640 * 480;
    ASSERT_EQ(__dpmi_physical_address_mapping(&map), 0);
    auto* frame = reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(map.address));
    frame[640 * 479 + 639] = 0xEE;
    uint32_t size = 0;
    EXPECT_EQ(qv_machine_video_memory(&size)[640 * 479 + 639], 0xEE);
}

// A child has its own copy of conventional and video memory, as of any other
// memory.
TEST_F(DosMemory, AForkedChildWritesItsOwnConventionalMemory) {
    auto* bda = static_cast<volatile uint8_t*>(qv_machine_linear(0x500, 1));
    *bda = 1;
    uint32_t size = 0;
    volatile uint8_t* video = qv_machine_video_memory(&size);
    video[size - 1] = 1;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        *bda = 2;
        video[size - 1] = 2;
        auto* text = reinterpret_cast<volatile unsigned char*>(static_cast<uintptr_t>(0xB8000000ul));
        if (viewAt(0xB8000000ul)) *text = 'C';
        _exit(*bda == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(*bda, 1);
    EXPECT_EQ(video[size - 1], 1);
    uint8_t character = 0;
    qv_machine_text_cell(0, 0, &character, nullptr);
    EXPECT_NE(character, 'C');
}

// Past every mapping the window holds nothing: a stray near-pointer write
// ends the program with a fault (under the sanitizers too) instead of
// landing in host memory; so does a far access outside a selector.
using DosMemoryDeathTest = DosMemory;

TEST_F(DosMemoryDeathTest, StrayNearPointerWritesFault) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    struct Case {
        const char* name;
        unsigned long linear;
    };
    uint32_t size = 0;
    qv_machine_video_memory(&size);
    const Case cases[] = {{"just above the first megabyte", 0x100000 + 0x10000},
                          {"below the frame buffer", 0x00400000 - 1},
                          {"just past video memory", 0x00400000ul + size}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                volatile unsigned char* p = reinterpret_cast<unsigned char*>(c.linear + __djgpp_conventional_base);
                *p = 1;
            },
            "");
    }
}

TEST_F(DosMemoryDeathTest, FarAccessOutsideTheSelectorFaults) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    int selector = 0;
    __dpmi_allocate_dos_memory(1, &selector);  // 16 bytes
    EXPECT_DEATH(_farpokeb(static_cast<unsigned short>(selector), 16, 1), "General protection fault");
    EXPECT_DEATH(_farpeekl(static_cast<unsigned short>(selector), 13), "General protection fault");
    EXPECT_DEATH(_farpeekb(0x1234, 0), "General protection fault");
    EXPECT_DEATH(dosmemget(0xFFFFF, 2, &selector), "General protection fault");
}

}  // namespace
}  // namespace quorvan::dostest
