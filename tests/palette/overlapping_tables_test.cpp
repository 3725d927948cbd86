// Recolouring and installing colours from blocks that overlap the library's
// own tables: the result is that of the plain reading, one byte after the
// other from the first, each read when its turn comes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "palette/palette_test_support.h"

namespace quorvan::testing {
namespace {

TEST(OverlappingTables, AdjustOverTheUserMapItself) {
    struct Case {
        uint32_t first, count;
    };
    const Case cases[] = {{0, 256}, {1, 255}, {0, 100}, {100, 156}, {200, 56}, {31, 33}, {255, 1}};
    std::mt19937 rng(1234);
    for (const Case& c : cases) {
        SCOPED_TRACE("bytes " + std::to_string(c.first) + " to " + std::to_string(c.first + c.count - 1));
        startMachine();
        QV_MAIN_ADDR_TABLE tables;
        GETMAINADDR(&tables);
        std::array<uint8_t, 256> map;
        for (uint8_t& b : map) b = static_cast<uint8_t>(rng());
        std::memcpy(tables.user_map, map.data(), 256);
        for (uint32_t i = c.first; i < c.first + c.count; ++i) map[i] = map[map[i]];
        ADJUST(tables.user_map + c.first, static_cast<int32_t>(c.count));
        for (int i = 0; i < 256; ++i) ASSERT_EQ(tables.user_map[i], map[i]) << "entry " << i;
    }
}

TEST(OverlappingTables, AdjustbarOverTheRemapTableItself) {
    startMachine();
    std::mt19937 rng(77);
    uint8_t* remap = state().remapTable;
    std::array<uint8_t, 256> expected;
    for (uint8_t& b : expected) b = static_cast<uint8_t>(rng());
    std::memcpy(remap, expected.data(), 256);
    SETVSEG(qv_machine_client_selector(remap, 256));
    state().bytesPerLine = 16;
    for (int y = 2; y <= 13; ++y)
        for (int x = 1; x <= 14; ++x) expected[y * 16 + x] = expected[expected[y * 16 + x]];
    ADJUSTBAR(1, 2, 14, 13);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(remap[i], expected[i]) << "entry " << i;
}

TEST(OverlappingTables, SetuserpalFromABlockOverTheUserPalette) {
    struct Case {
        const char* name;
        int32_t offset;  // of the block from the start of the palette table, in bytes
        int16_t n;
    };
    // The palette table lies right before the user palette.
    const Case cases[] = {
        {"the user palette itself", 768, 255},
        {"one byte into it", 769, 200},
        {"five entries into it", 768 + 15, 240},
        {"from the palette, reaching into it", 300, 255},
        {"from the palette, one entry before it", 765, 100},
    };
    std::mt19937 rng(4242);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        QV_MAIN_ADDR_TABLE tables;
        GETMAINADDR(&tables);
        uint8_t* const palette = reinterpret_cast<uint8_t*>(tables.palette);
        ASSERT_EQ(reinterpret_cast<uint8_t*>(tables.user_palette), palette + 768);
        std::vector<uint8_t> both(1536);
        for (uint8_t& b : both) b = static_cast<uint8_t>(rng() % 64);
        std::memcpy(palette, both.data(), both.size());
        const size_t bytes = 3 * (size_t(c.n) + 1);
        for (size_t i = 0; i < bytes; ++i) both[768 + i] = both[static_cast<size_t>(c.offset) + i];

        SETUSERPAL(palette + c.offset, c.n);
        for (size_t i = 0; i < 768; ++i) ASSERT_EQ(palette[768 + i], both[768 + i]) << "byte " << i;
        EXPECT_EQ(state().lastUserColor, c.n);

        // The matches are those of the same colours from a block of their own.
        const std::array<uint8_t, 256> matched = std::to_array(state().userMap);
        const std::vector<uint8_t> copy(palette + 768, palette + 768 + 768);
        SETUSERPAL(copy.data(), c.n);
        for (int k = 0; k < 256; ++k) ASSERT_EQ(state().userMap[k], matched[k]) << "user colour " << k;
    }
}

}  // namespace
}  // namespace quorvan::testing
