// The palette tables, the DAC sequences and the table addresses handed out.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "palette/color_matching.h"
#include "palette/palette_fixtures.h"
#include "palette/palette_test_support.h"
#include "palette/reference_palette.h"

namespace quorvan::testing {
namespace {

using fixtures::Palette;

// These tests check which tables, DAC entries and match results change when a palette call is
// made, and which must stay untouched. A test starts a fresh machine, installs made-up palettes,
// fills the tables it watches with marker bytes and then makes the call under test. Results are
// read back through the shared library state, through the emulated DAC, or through the recorded
// port accesses. Expected matches come from the slow reference scan or from exact colours planted
// in the palette. The order matters, because SETPALETTE itself overwrites the previous palette, so
// markers go in after it.
Palette numbered(int salt) {
    Palette p{};
    for (int i = 0; i < 256; ++i)
        p[i] = {static_cast<uint8_t>((i + salt) % 64), static_cast<uint8_t>((i * 3 + salt) % 64),
                static_cast<uint8_t>((i * 7 + salt) % 64)};
    return p;
}

TEST(SetRgbReg, SetsOneEntryAndRematchesOnlyItWhenAsked) {
    struct Case {
        const char* name;
        uint8_t recalculate;
        int16_t lastUserColor;
        bool remapSet, userSet;
    };
    // Index 5 is written in each case. With lastUserColor 3 it lies above the user colours, so
    // only the remap entry is rematched; with 5 it is the last valid user colour. The 7 shows that
    // a nonzero value other than 1 also asks for recalculation.
    const Case cases[] = {
        {"no recalculation", 0, 3, false, false},
        {"recalculation, index above the user colours", 1, 3, true, false},
        {"recalculation, index among the user colours", 7, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        const Palette before = numbered(1);
        SETPALETTE(before.data(), 0);
        // A different salt keeps the two old tables apart: before[5] is {6, 16, 36} and
        // previousBefore[5] is {7, 17, 37}. The previous entry can then be seen to come from the
        // live palette.
        const Palette previousBefore = numbered(2);
        LibraryState& s = state();
        std::memcpy(s.previousPalette, previousBefore.data(), 768);
        std::memset(s.userMap, 0xAA, 256);
        std::memset(s.remapTable, 0xBB, 256);
        s.lastUserColor = c.lastUserColor;

        SETRGBREG(5, 10, 20, 30, c.recalculate);

        EXPECT_TRUE(s.palette[5] == (PaletteEntry{10, 20, 30}));
        EXPECT_TRUE(dacEntry(5) == (PaletteEntry{10, 20, 30}));
        EXPECT_TRUE(s.previousPalette[5] == before[5]);
        for (int i = 0; i < 256; ++i) {
            if (i != 5) {
                EXPECT_TRUE(s.previousPalette[i] == previousBefore[i]) << i;
            }
            if (i != 5 || !c.remapSet) {
                EXPECT_EQ(s.remapTable[i], 0xBB) << i;
            }
            if (i != 5 || !c.userSet) {
                EXPECT_EQ(s.userMap[i], 0xAA) << i;
            }
        }
        // The old colour of 5 is matched against the new palette.
        if (c.remapSet) {
            // Colours repeat every 64 entries, so the old {6, 16, 36} is still present at 69, 133
            // and 197. The weight comes from the new colour, 2 * 30 / 16 = 3, so just an exact
            // match gives product 0, and the first one, 69, wins.
            EXPECT_EQ(s.remapTable[5],
                      reference::scan(s.palette, before[5], reference::remapWeight(s.palette[5])).choice);
        }
        if (c.userSet) {
            // The marker 0xAA is index 170, which has the same colour as 42. A scan that keeps the
            // first of equal products cannot return 170, so a changed byte proves that the match
            // ran.
            EXPECT_NE(s.userMap[5], 0xAA);
        }
    }
}

TEST(SetPalette, KeepsTheOldPaletteAsPrevious) {
    startMachine();
    const Palette a = numbered(1), b = numbered(9);
    SETPALETTE(a.data(), 0);
    SETPALETTE(b.data(), 0);
    EXPECT_EQ(std::memcmp(state().palette, b.data(), 768), 0);
    // The salts differ by 8, so no entry of a equals the entry of b at the same index, and a
    // missed copy would show.
    EXPECT_EQ(std::memcmp(state().previousPalette, a.data(), 768), 0);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(dacEntry(static_cast<uint8_t>(i)) == b[i]) << i;
}

TEST(SetPalette, OwnTableResendsAndMakesPreviousEqual) {
    startMachine();
    SETPALETTE(numbered(4).data(), 0);
    QV_PALETTE_ENTRY* table = GETPALETTE();
    table[3] = {1, 2, 3};  // only in the table so far
    EXPECT_FALSE(dacEntry(3) == (PaletteEntry{1, 2, 3}));
    // The edit is already in the live table when that same table is passed in, so the old {7, 13,
    // 25} of entry 3 is gone and the previous palette ends up equal to the new one.
    SETPALETTE(table, 0);
    EXPECT_EQ(std::memcmp(state().palette, state().previousPalette, 768), 0);
    EXPECT_TRUE(dacEntry(3) == (PaletteEntry{1, 2, 3}));
}

TEST(SetPalette, RecalculationMapsEachIndexToItsFirstTwin) {
    startMachine();
    std::mt19937 rng(7);
    const Palette p = fixtures::randomPalette(rng, 63, 40);
    SETPALETTE(p.data(), 0);
    // The second call with the same colours makes the previous and current palettes equal, so each
    // index looks for its own colour.
    SETPALETTE(p.data(), 1);
    for (int k = 0; k < 256; ++k) {
        int expected = 0;
        // The remap weight is 2 * largest / 16 in whole numbers. A largest component of 7 gives 0,
        // every product is then 0 and index 0 wins; 8 gives weight 1, and just an identical colour
        // reaches 0. The search below ends at k at the latest.
        if (p[k].red >= 8 || p[k].green >= 8 || p[k].blue >= 8) {
            while (!(p[expected] == p[k])) ++expected;
        }
        EXPECT_EQ(state().remapTable[k], expected) << k;
    }
}

TEST(GetPalette, ReadsTheDacIntoTheLiveTable) {
    startMachine();
    LibraryState& s = state();
    // Marker bytes in the tables that GETPALETTE must leave alone; both are checked byte by byte
    // at the end.
    std::memset(s.previousPalette, 0x11, 768);
    std::memset(s.remapTable, 0x22, 256);
    QV_PALETTE_ENTRY* first = GETPALETTE();
    QV_MAIN_ADDR_TABLE table;
    GETMAINADDR(&table);
    EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(s.palette));
    EXPECT_EQ(GETPALETTE(), first);
    EXPECT_EQ(table.palette, first);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(s.palette[i] == dacEntry(static_cast<uint8_t>(i))) << i;
    for (int i = 0; i < 768; ++i) ASSERT_EQ(reinterpret_cast<uint8_t*>(s.previousPalette)[i], 0x11);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s.remapTable[i], 0x22);
}

TEST(SetUserPal, InstallsAndMatchesColoursZeroToN) {
    struct Case {
        const char* name;
        int16_t firstN;   // a first call with palette p (or none: -2 skips it)
        int16_t secondN;  // then a call with palette q
        // This is secondN + 1 held between 0 and 256: 3 gives 4, 300 gives 256 and -5 gives 0.
        // lastUserColor, in contrast, keeps the number exactly as passed.
        int installed;    // user colours taken from q
        int16_t lastUserColor;
    };
    const Case cases[] = {
        {"one colour", -2, 0, 1, 0},
        {"all 256", -2, 255, 256, 255},
        {"none", -2, -1, 0, -1},
        {"shrinking keeps the higher entries", 10, 3, 4, 3},
        {"n above 255 installs 256", -2, 300, 256, 300},
        {"n below -1 installs none", -2, -5, 0, -5},
    };
    std::mt19937 rng(11);
    const Palette screen = fixtures::randomPalette(rng);
    const Palette p = fixtures::randomPalette(rng), q = fixtures::randomPalette(rng);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        SETPALETTE(screen.data(), 0);
        LibraryState& s = state();
        std::memset(s.userMap, 0xEE, 256);
        Palette userBefore{};
        if (c.firstN >= -1) SETUSERPAL(p.data(), c.firstN);
        // The snapshot is taken after the optional first call. In the shrinking case entries 4 to
        // 10 must therefore still hold the colours and matches from p.
        std::memcpy(userBefore.data(), s.userPalette, 768);
        uint8_t mapBefore[256];
        std::memcpy(mapBefore, s.userMap, 256);

        SETUSERPAL(q.data(), c.secondN);

        EXPECT_EQ(s.lastUserColor, c.lastUserColor);
        for (int k = 0; k < 256; ++k) {
            if (k < c.installed) {
                EXPECT_TRUE(s.userPalette[k] == q[k]) << k;
                // The target is the user colour, but the weight comes from the screen palette's
                // entry at the same index k.
                EXPECT_EQ(s.userMap[k], reference::scan(s.palette, q[k], reference::userWeight(s.palette[k])).choice)
                    << k;
            } else {
                EXPECT_TRUE(s.userPalette[k] == userBefore[k]) << k;
                EXPECT_EQ(s.userMap[k], mapBefore[k]) << k;
            }
        }
    }
}

TEST(GetMainAddr, HandsOutTheLiveTables) {
    startMachine();
    LibraryState& s = state();
    QV_MAIN_ADDR_TABLE table;
    GETMAINADDR(&table);
    EXPECT_EQ(static_cast<void*>(table.palette), static_cast<void*>(s.palette));
    EXPECT_EQ(static_cast<void*>(table.user_palette), static_cast<void*>(s.userPalette));
    EXPECT_EQ(static_cast<void*>(table.previous_palette), static_cast<void*>(s.previousPalette));
    EXPECT_EQ(table.color_cube, s.colorCube);
    EXPECT_EQ(table.user_map, s.userMap);
    // Five pointers with no padding or further members, so a caller's table has exactly this size.
    static_assert(sizeof(QV_MAIN_ADDR_TABLE) == 5 * sizeof(void*));
}

TEST(GetMainAddr, WritesThroughThePointersTakeEffect) {
    startMachine();
    SETPALETTE(numbered(0).data(), 0);
    QV_MAIN_ADDR_TABLE table;
    GETMAINADDR(&table);

    table.palette[40] = {63, 0, 63};
    EXPECT_TRUE(state().palette[40] == (PaletteEntry{63, 0, 63}));
    EXPECT_FALSE(dacEntry(40) == (PaletteEntry{63, 0, 63}));
    SETPALETTE(table.palette, 0);
    EXPECT_TRUE(dacEntry(40) == (PaletteEntry{63, 0, 63}));

    table.user_map[200] = 77;
    USERCOL(200);
    EXPECT_EQ(state().drawColor, 77);

    // The cube index is red / 4 * 256 + green / 4 * 16 + blue / 4. For 63, 63, 63 that is 15 * 256
    // + 15 * 16 + 15 = 4095, the last cell.
    table.color_cube[4095] = 99;
    RGBCOL(63, 63, 63);
    EXPECT_EQ(state().drawColor, 99);

    table.user_palette[0] = {40, 41, 42};
    // No other palette entry holds this colour, and the user weight is at least 2, so 123 is the
    // single index with product 0.
    table.palette[123] = {40, 41, 42};
    palette::MATCHUSER(0);  // lastUserColor is 0 at load: user colour 0 is valid
    EXPECT_EQ(state().userMap[0], 123);

    table.previous_palette[9] = {40, 41, 42};
    // Entry 9 of the current palette supplies the weight, 2 * 63 / 16 = 7, while the colour
    // searched for is the one in previous_palette[9].
    table.palette[9] = {63, 63, 63};
    CALCPAL();
    EXPECT_EQ(state().remapTable[9], 123);
}

TEST(DacSequences, OneIndexWriteThenTheDataPortStreamed) {
    RecordingPlatform& recorder = startRecordedMachine();
    const Palette p = numbered(5);
    recorder.calls().clear();
    SETPALETTE(p.data(), 1);
    auto writes = recorder.portAccesses();
    // One index write and 256 * 3 data writes. Recalculation is on, so this also shows that
    // matching touches no port. The assertion stops the test before the indexing below could run
    // past a shorter list.
    ASSERT_EQ(writes.size(), 769u);
    EXPECT_EQ(writes[0].operation, "out");
    EXPECT_EQ(writes[0].a, 0x3C8u);
    EXPECT_EQ(writes[0].b, 0u);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p.data());
    for (int i = 0; i < 768; ++i) {
        ASSERT_EQ(writes[1 + i].operation, "out") << i;
        ASSERT_EQ(writes[1 + i].a, 0x3C9u) << i;
        ASSERT_EQ(writes[1 + i].b, bytes[i]) << i;
    }
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(dacEntry(static_cast<uint8_t>(i)) == p[i]) << i;

    recorder.calls().clear();
    SETRGBREG(200, 1, 2, 3, 0);
    auto one = recorder.portAccesses();
    ASSERT_EQ(one.size(), 4u);
    EXPECT_EQ(one[0].a, 0x3C8u);
    EXPECT_EQ(one[0].b, 200u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(one[1 + c].operation, "out");
        EXPECT_EQ(one[1 + c].a, 0x3C9u);
        EXPECT_EQ(one[1 + c].b, uint32_t(c + 1));
    }

    recorder.calls().clear();
    // With the table cleared, the colours found in it afterwards can come only from the DAC.
    std::memset(state().palette, 0, 768);
    GETPALETTE();
    auto reads = recorder.portAccesses();
    ASSERT_EQ(reads.size(), 769u);
    EXPECT_EQ(reads[0].operation, "out");
    // Reading starts through index port 3C7h, where writing uses 3C8h; the data port 3C9h is the
    // same for both.
    EXPECT_EQ(reads[0].a, 0x3C7u);
    EXPECT_EQ(reads[0].b, 0u);
    const uint8_t* table = reinterpret_cast<const uint8_t*>(state().palette);
    for (int i = 0; i < 768; ++i) {
        ASSERT_EQ(reads[1 + i].operation, "in") << i;
        ASSERT_EQ(reads[1 + i].a, 0x3C9u) << i;
        ASSERT_EQ(reads[1 + i].b, table[i]) << i;
    }
    // The single-entry write must have changed entry 200 and left its neighbours as the full
    // upload set them.
    Palette expected = p;
    expected[200] = {1, 2, 3};
    EXPECT_EQ(std::memcmp(table, expected.data(), 768), 0);
}

}  // namespace
}  // namespace quorvan::testing
