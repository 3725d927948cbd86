// The nearest-colour scan and the recolouring it drives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "palette/color_matching.h"
#include "palette/palette_fixtures.h"
#include "palette/palette_test_support.h"
#include "palette/reference_palette.h"

namespace quorvan::testing {
namespace {

using fixtures::Palette;

// A palette of greys 0..63 (entry i is grey i / 4) with room for the case's
// own entries.
Palette greys() { return fixtures::greyRamp(); }

TEST(NearestScan, ChoosesByTheWrittenRules) {
    struct Case {
        const char* name;
        bool remap;          // MATCHREMAP, else MATCHUSER
        uint8_t k;
        PaletteEntry current;  // palette[k], which gives the weight
        PaletteEntry target;
        std::function<void(Palette&)> arrange;
        uint8_t expected;
    };
    // Each case lays its own entries over the grey ramp, which supplies the other candidates. In
    // the tie case entries 3 and 9 both miss the target by 2 in blue alone, so the lower index
    // must win.
    const Case cases[] = {
        {"exact match wins", false, 100, {30, 30, 30}, {1, 50, 3},
         [](Palette& p) { p[7] = {1, 50, 3}; p[8] = {1, 50, 3}; }, 7},
        {"tie goes to the lowest index", true, 100, {30, 30, 30}, {20, 50, 20},
         [](Palette& p) { p[3] = {20, 50, 22}; p[9] = {20, 50, 18}; }, 3},
        {"green weighs most, blue least", false, 100, {30, 30, 30}, {40, 0, 40},
         // one step of green costs 5, of red 3, of blue 2
         [](Palette& p) { p[19] = {40, 1, 40}; p[20] = {41, 0, 40}; p[21] = {40, 0, 41}; }, 21},
        {"weight 0 maps to 0", true, 100, {5, 7, 2}, {60, 10, 60},
         [](Palette& p) { p[50] = {60, 10, 60}; }, 0},
        {"weight 1 still matches", true, 100, {8, 0, 0}, {60, 10, 60},
         [](Palette& p) { p[50] = {60, 10, 60}; }, 50},
        {"user weight is never 0", false, 100, {0, 0, 0}, {60, 10, 60},
         [](Palette& p) { p[50] = {60, 10, 60}; }, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        Palette p = greys();
        c.arrange(p);
        // Set after arrange, so the entry that gives the weight holds even if a case also writes
        // to index k. It is a candidate of the scan as well.
        p[c.k] = c.current;
        LibraryState& s = state();
        std::memcpy(s.palette, p.data(), 768);
        // Without user colours the remap scan is the last one run.
        s.lastUserColor = c.remap ? -1 : 255;
        // The two matches differ in where the target comes from (previousPalette or userPalette)
        // and where the choice goes (remapTable or userMap). Both search the current palette.
        if (c.remap) {
            s.previousPalette[c.k] = c.target;
            palette::MATCHREMAP(c.k);
            EXPECT_EQ(s.remapTable[c.k], c.expected);
        } else {
            s.userPalette[c.k] = c.target;
            palette::MATCHUSER(c.k);
            EXPECT_EQ(s.userMap[c.k], c.expected);
        }
        // The scan's working values are part of the contract: they end on entry 255 even when an
        // exact match sits at entry 7. The distance is compared as an unsigned 16-bit value, so a
        // product with the top bit set does not fail on its sign.
        EXPECT_EQ(s.scratchIndex, 255);
        const uint8_t w = c.remap ? reference::remapWeight(c.current) : reference::userWeight(c.current);
        EXPECT_EQ(static_cast<uint16_t>(s.scratchDistance), reference::scan(s.palette, c.target, w).lastProduct);
    }
}

TEST(NearestScan, UserColoursAboveTheLastAreLeftAlone) {
    struct Case {
        int16_t lastUserColor;
        bool matched;
    };
    // Index 12 is just above the last user colour, exactly on it, and above -1, which stands for
    // no user colours at all.
    for (const Case& c : {Case{11, false}, Case{12, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.lastUserColor);
        startMachine();
        LibraryState& s = state();
        std::memcpy(s.palette, greys().data(), 768);
        s.userPalette[12] = {63, 63, 63};
        // Marks that show whether MATCHUSER wrote anything: a skipped colour must leave both the
        // map entry and scratchIndex as they were.
        s.userMap[12] = 9;
        s.scratchIndex = 4;
        s.lastUserColor = c.lastUserColor;
        palette::MATCHUSER(12);
        // White is grey 63, which the ramp holds in entries 252 to 255; the lowest of them is
        // chosen.
        EXPECT_EQ(s.userMap[12], c.matched ? 252 : 9);
        EXPECT_EQ(s.scratchIndex, c.matched ? 255 : 4);
    }
}

TEST(CalcPal, WithoutUserColoursOnlyTheRemapChanges) {
    startMachine();
    std::mt19937 rng(3);
    const Palette a = fixtures::randomPalette(rng), b = fixtures::randomPalette(rng);
    SETPALETTE(a.data(), 0);
    // The second call makes b the current palette and leaves a as the previous one. Each remap
    // entry k is then expected to lead from a[k] to its nearest colour in b, with the weight taken
    // from b[k].
    SETPALETTE(b.data(), 0);
    LibraryState& s = state();
    s.lastUserColor = -1;
    // A fill that CALCPAL must leave untouched, since lastUserColor is -1.
    std::memset(s.userMap, 0x5A, 256);
    CALCPAL();
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(s.userMap[k], 0x5A) << k;
        EXPECT_EQ(s.remapTable[k], reference::scan(b.data(), a[k], reference::remapWeight(b[k])).choice) << k;
    }
}

TEST(UserCol, TakesWhateverTheMapHolds) {
    startMachine();
    SETUSERPAL(greys().data(), 10);
    // Colour 200 lies beyond the last one installed, 10, so its map entry is still 0. USERCOL does
    // not refuse it and takes the entry as it stands.
    USERCOL(200);
    EXPECT_EQ(state().drawColor, 0);
    state().userMap[200] = 42;
    USERCOL(200);
    EXPECT_EQ(state().drawColor, 42);
}

TEST(Adjust, RecoloursExactlyCountBytes) {
    // 65536 and 70000 do not fit in 16 bits: a count cut to its low word would recolour 0 and 4464
    // bytes. A negative count must change nothing.
    const int32_t counts[] = {0, 1, 65536, 70000, -1};
    for (int32_t count : counts) {
        SCOPED_TRACE(count);
        startMachine();
        // No value maps to itself, because 255 is odd, so a byte that is skipped by mistake always
        // shows.
        for (int i = 0; i < 256; ++i) state().userMap[i] = static_cast<uint8_t>(255 - i);
        // One byte longer than the largest count, so that a write just past the end is caught.
        std::vector<uint8_t> block(70001);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
        ADJUST(block.data(), count);
        const size_t changed = count > 0 ? static_cast<size_t>(count) : 0;
        for (size_t i = 0; i < block.size(); ++i) {
            const uint8_t original = static_cast<uint8_t>(i * 7);
            ASSERT_EQ(block[i], i < changed ? 255 - original : original) << i;
        }
    }
}

TEST(AdjustBar, RecoloursTheRectangleThroughTheRemap) {
    struct Case {
        const char* name;
        int16_t x1, y1, x2, y2;
        int times;
        int expectedChanged;  // -1: not counted
    };
    const Case cases[] = {
        {"six pixels", 10, 20, 12, 21, 1, 6},
        {"x2 = x1 - 1", 10, 20, 9, 21, 1, 0},
        {"y2 = y1 - 1", 10, 20, 12, 19, 1, 0},
        {"one pixel", 639, 479, 639, 479, 1, 1},
        {"twice", 0, 0, 639, 479, 2, 640 * 480},
        {"full screen", 0, 0, 639, 479, 1, 640 * 480},
        {"running past the end of the memory", 600, 470, 700, 2000, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::span<uint8_t> memory = startScreenMachine();
        ASSERT_GE(memory.size(), 640u * 480u);
        auto original = [](size_t offset) { return static_cast<uint8_t>(offset * 13 + offset / 640); };
        for (size_t i = 0; i < memory.size(); ++i) memory[i] = original(i);
        // A one-to-one table without a fixed point: 0 becomes 1, and 1 becomes 6. Each recoloured
        // byte therefore changes, and a second pass gives a different result from the first.
        for (int i = 0; i < 256; ++i) state().remapTable[i] = static_cast<uint8_t>(i * 5 + 1);
        for (int t = 0; t < c.times; ++t) ADJUSTBAR(c.x1, c.y1, c.x2, c.y2);

        // Expected: each line's run of bytes, by offset, cut to the memory.
        std::vector<uint8_t> expected(memory.size());
        for (size_t i = 0; i < memory.size(); ++i) expected[i] = original(i);
        const size_t reach = qv_machine_selector_size(GETVSEG());
        size_t changed = 0;
        for (int t = 0; t < c.times; ++t)
            for (int y = c.y1; y <= c.y2; ++y)
                for (int x = c.x1; x <= c.x2; ++x) {
                    const size_t offset = static_cast<size_t>(y) * 640 + static_cast<size_t>(x);
                    // Bytes past the end of the video selector are skipped, while the rest of the
                    // rectangle still counts.
                    if (offset >= reach) continue;
                    expected[offset] = state().remapTable[expected[offset]];
                    // Counted in the first pass only, so the case drawn twice still expects 640 *
                    // 480.
                    changed += t == 0;
                }
        // Covers the whole memory, so a stray write outside the rectangle fails too.
        for (size_t i = 0; i < memory.size(); ++i)
            ASSERT_EQ(memory[i], expected[i]) << "x " << i % 640 << " y " << i / 640;
        if (c.expectedChanged >= 0) {
            EXPECT_EQ(changed, static_cast<size_t>(c.expectedChanged));
        }
    }
}

}  // namespace
}  // namespace quorvan::testing
