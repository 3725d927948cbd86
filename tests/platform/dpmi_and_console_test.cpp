// The DPMI host's failures and the text console.
#include <gtest/gtest.h>

#include <string>

#include "platform/emulated/emulated_pc.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

// Exercises selectors, DOS memory and physical mappings on an EmulatedPc that each test owns,
// calling its methods directly. A selector is checked by resolving it to a span and comparing the
// span's start with the array expected behind it. The console tests instead start the current
// machine, because the cells and the cursor are read back through C functions that take no machine
// argument.
TEST(DpmiHost, DosBlocksAreDistinctRealModeSegments) {
    EmulatedPc pc(testing::quietConfig());
    DosBlock a = pc.dpmiAllocateDosMemory(0x10);
    DosBlock b = pc.dpmiAllocateDosMemory(0x10);
    ASSERT_TRUE(a.ok && b.ok);
    // The blocks touch: 10h paragraphs after the first segment comes the second, with no header
    // between them.
    EXPECT_EQ(b.segment, a.segment + 0x10);
    std::span<uint8_t> memory = pc.resolveSelector(a.selector);
    ASSERT_EQ(memory.size(), 256u);
    EXPECT_EQ(memory.data(), pc.memory().conventional.data() + (uint32_t{a.segment} << 4));
    EXPECT_FALSE(pc.dpmiAllocateDosMemory(0xF000).ok);  // more than there is: carry
    EXPECT_FALSE(pc.dpmiAllocateDosMemory(0).ok);
}

// Drawing calls resolve the video selector every time and the host keeps the
// last answer; each change of a descriptor or of the address space must show
// at the very next resolution.
TEST(DpmiHost, EveryChangeOfASelectorShowsAtTheNextResolution) {
    EmulatedPc pc(testing::quietConfig());
    DosBlock block = pc.dpmiAllocateDosMemory(0x10);
    ASSERT_TRUE(block.ok);
    uint8_t* const conventional = pc.memory().conventional.data();
    // A second selector with the block's base: the changes below go to this one and leave the
    // block's own selector alone.
    const uint16_t selector = pc.allocSelector(block.selector);
    ASSERT_NE(selector, 0);
    EXPECT_EQ(pc.resolveSelector(selector).data(), conventional + (uint32_t{block.segment} << 4));

    pc.setSelectorBase(selector, 0x2000);
    EXPECT_EQ(pc.resolveSelector(selector).data(), conventional + 0x2000);
    // A limit is the last valid offset, so 15 gives 16 bytes.
    ASSERT_TRUE(pc.dpmiSetSegmentLimit(selector, 15));
    EXPECT_EQ(pc.resolveSelector(selector).size(), 16u);

    // A linear range added where the base already pointed.
    uint8_t client[64] = {};
    const uint16_t clientSelector = pc.dpmi().selectorForClientMemory(client, sizeof client);
    ASSERT_NE(clientSelector, 0);
    const uint32_t clientBase = pc.dpmi().descriptors().find(clientSelector)->base;
    // The limit of 15 set earlier still holds after the base moves, so the selector now covers
    // client[8] to client[23].
    pc.setSelectorBase(selector, clientBase + 8);
    EXPECT_EQ(pc.resolveSelector(selector).data(), client + 8);
    EXPECT_EQ(pc.resolveSelector(selector).size(), 16u);

    // A freed selector resolves to an empty span at once, although it was resolved just before;
    // the client's selector is not affected.
    ASSERT_TRUE(pc.dpmi().freeDescriptor(selector));
    EXPECT_TRUE(pc.resolveSelector(selector).empty());
    EXPECT_EQ(pc.resolveSelector(clientSelector).data(), client);
}

// The last answer is kept under the sum of two versions, the descriptor
// table's and the linear address space's: a change of either alone shows.
TEST(DpmiHost, TheKeptResolutionFollowsEachVersionAlone) {
    EmulatedPc pc(testing::quietConfig());
    uint8_t* const conventional = pc.memory().conventional.data();
    emulated::DescriptorTable& table = pc.dpmi().descriptors();

    // Descriptors only: allocated, freed, allocated again.
    const uint16_t selector = table.allocate();
    ASSERT_NE(selector, 0);
    ASSERT_TRUE(table.setBase(selector, 0x2000));
    ASSERT_TRUE(table.setLimit(selector, 15));
    EXPECT_EQ(pc.resolveSelector(selector).data(), conventional + 0x2000);
    ASSERT_TRUE(table.free(selector));
    EXPECT_TRUE(pc.resolveSelector(selector).empty());
    ASSERT_EQ(table.allocate(), selector);  // the lowest free entry: the same selector, base 0, limit 0
    std::span<uint8_t> fresh = pc.resolveSelector(selector);
    EXPECT_EQ(fresh.data(), conventional);
    EXPECT_EQ(fresh.size(), 1u);

    // Linear ranges only: the base where video memory is mapped, before and
    // after DPMI 0800h maps it there.
    const uint16_t ahead = table.allocate();
    ASSERT_TRUE(table.setBase(ahead, emulated::kVideoMemoryLinear));
    ASSERT_TRUE(table.setLimit(ahead, 0xFFFF));
    EXPECT_TRUE(pc.resolveSelector(ahead).empty());
    bool carry = true;
    ASSERT_EQ(pc.dpmiMapPhysicalAddress(0xE0000000, 8u << 20, carry), emulated::kVideoMemoryLinear);
    ASSERT_FALSE(carry);
    std::span<uint8_t> video = pc.resolveSelector(ahead);
    EXPECT_EQ(video.data(), pc.memory().video.data());
    EXPECT_EQ(video.size(), 0x10000u);
}

TEST(DpmiHost, MappingsOutsideVideoMemoryFail) {
    EmulatedPc pc(testing::quietConfig());
    struct Case {
        uint32_t physical, size;
        bool ok;
    };
    // The upper bound is exact: 8 MB maps and one byte more fails. The last case starts 4 KB below
    // video memory, so a range that lies only partly inside fails too.
    const Case cases[] = {{0xE0000000, 307200, true},  {0xE0000000, 8u << 20, true}, {0xE0000000, (8u << 20) + 1, false},
                          {0x000A0000, 65536, false},  {0xE0000000, 0, false},        {0xDFFFF000, 8192, false}};
    for (const Case& c : cases) {
        bool carry = false;
        uint32_t linear = pc.dpmiMapPhysicalAddress(c.physical, c.size, carry);
        EXPECT_EQ(carry, !c.ok) << std::hex << c.physical << " " << c.size;
        if (!c.ok) {
            // On failure the physical address comes back unchanged, so only the carry tells the
            // two outcomes apart.
            EXPECT_EQ(linear, c.physical);
        }
    }
}

TEST(TextConsole, TeletypeOutputScrollsAndEchoes) {
    testing::startMachine();
    emulated::EmulatedPc& pc = *emulated::EmulatedPc::current();
    std::string text;
    for (int i = 0; i < 30; ++i) text += "line " + std::to_string(i) + "\r\n";
    // The backspace only moves the cursor, so c replaces b, and the bell takes no cell: "ac"
    // remains with the cursor in column 2.
    text += "ab\bc\a";
    pc.consoleWrite({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    auto rowText = [](int row) {
        std::string s;
        for (int c = 0; c < 80; ++c) {
            uint8_t ch = 0;
            qv_machine_text_cell(row, c, &ch, nullptr);
            s += static_cast<char>(ch);
        }
        // Trailing blanks are cut. On a blank row the search gives npos, and npos + 1 is 0, so the
        // result is empty.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(rowText(0), "line 6");
    EXPECT_EQ(rowText(23), "line 29");
    EXPECT_EQ(rowText(24), "ac");
    int row = 0, column = 0;
    qv_machine_text_cursor(&row, &column);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(column, 2);
    // The output keeps each byte written, control characters and scrolled-off lines included.
    EXPECT_EQ(pc.console().output().size(), text.size());
    // The line fills up and wraps to the next.
    std::string wide(85, 'x');
    // Row 24 already holds two characters, so 78 of the 85 fill it; the screen then scrolls once
    // and the other 7 start the new bottom row.
    pc.consoleWrite({reinterpret_cast<const uint8_t*>(wide.data()), wide.size()});
    EXPECT_EQ(rowText(23), "ac" + std::string(78, 'x'));
    EXPECT_EQ(rowText(24), "xxxxxxx");
}

TEST(TextConsole, GraphicsModesShowNothingButTheBytesStillCount) {
    testing::startMachine();
    emulated::EmulatedPc& pc = *emulated::EmulatedPc::current();
    RealModeCallRegs r{};
    r.eax = 0x13;
    pc.videoInterrupt(r);
    const uint8_t bytes[] = {'h', 'i'};
    pc.consoleWrite(bytes);
    EXPECT_EQ(pc.console().output().size(), 2u);
    EXPECT_EQ(pc.memory().bdaByte(0x50), 0);
}

}  // namespace
}  // namespace quorvan
