// The inverse colour cube: the build's worked examples and the lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "palette/palette_fixtures.h"
#include "palette/palette_test_support.h"
#include "palette/reference_palette.h"

namespace quorvan::testing {
namespace {

using fixtures::Palette;

// Builds the cube of `p` with the library and returns the 4096 cells.
std::vector<uint8_t> libraryCube(const Palette& p, uint8_t maxRadius) {
    SETPALETTE(p.data(), 0);
    CALCRGBPAL(maxRadius);
    QV_MAIN_ADDR_TABLE table;
    GETMAINADDR(&table);
    return {table.color_cube, table.color_cube + 4096};
}

int cellNumber(int r, int g, int b) { return r * 256 + g * 16 + b; }

TEST(ColorCube, AllEntriesOneColour) {
    startMachine();
    const Palette p = fixtures::filled({10, 20, 30});
    const std::vector<uint8_t> cube = libraryCube(p, 255);
    for (int cell = 0; cell < 4096; ++cell) ASSERT_EQ(cube[cell], cell == 599 ? 255 : 0) << cell;
    uint8_t scratch[4096];
    EXPECT_EQ(reference::buildCube(p.data(), 255, scratch), 14);  // radius 14 is the first to fill nothing
}

TEST(ColorCube, EntryNineAloneBesideTheRest) {
    startMachine();
    const std::vector<uint8_t> cube = libraryCube(fixtures::entryNineAlone(), 255);
    const uint8_t expected[8] = {255, 0, 0, 9, 9, 9, 9, 9};
    for (int r = 0; r < 8; ++r) EXPECT_EQ(cube[cellNumber(r, 0, 0)], expected[r]) << r;
}

TEST(ColorCube, WhiteEntriesAndOneBlack) {
    struct Case {
        uint8_t maxRadius;
        int passes;
    };
    for (const Case& c : {Case{255, 16}, Case{3, 3}}) {
        SCOPED_TRACE(int{c.maxRadius});
        startMachine();
        const Palette p = fixtures::whiteWithOneBlack();
        const std::vector<uint8_t> cube = libraryCube(p, c.maxRadius);
        for (int r = 0; r < 16; ++r)
            for (int g = 0; g < 16; ++g)
                for (int b = 0; b < 16; ++b) {
                    const int cell = cellNumber(r, g, b);
                    const int toWhite = 15 - std::min({r, g, b});
                    int expected;
                    if (cell == 0) expected = 255;
                    else if (cell == 4095) expected = 254;
                    else if (c.maxRadius == 255) expected = 0;
                    else expected = toWhite <= c.maxRadius ? 0 : 255;
                    ASSERT_EQ(cube[cell], expected) << r << " " << g << " " << b;
                }
        uint8_t scratch[4096];
        EXPECT_EQ(reference::buildCube(p.data(), c.maxRadius, scratch), c.passes);
    }
}

TEST(ColorCube, RadiusBoundsThePasses) {
    struct Case {
        uint8_t maxRadius;
        int reach;  // cells farther than this from every own cell stay 0FFh
    };
    // Four colours far apart: the cube needs several passes to fill.
    Palette p{};
    const PaletteEntry corners[4] = {{0, 0, 0}, {63, 0, 0}, {0, 63, 63}, {32, 32, 32}};
    for (int i = 0; i < 256; ++i) p[i] = corners[i % 4];
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(int{c.maxRadius});
        startMachine();
        const std::vector<uint8_t> cube = libraryCube(p, c.maxRadius);
        for (int cell = 0; cell < 4096; ++cell) {
            const int r = cell >> 8, g = (cell >> 4) & 15, b = cell & 15;
            int nearest = 99;
            for (const PaletteEntry& e : corners) {
                nearest = std::min(nearest, std::max({std::abs(r - e.red / 4), std::abs(g - e.green / 4),
                                                      std::abs(b - e.blue / 4)}));
            }
            if (cell == cellNumber(8, 8, 8)) {
                ASSERT_EQ(cube[cell], 255);  // the own cell of entry 255: its stamp comes last
            } else {
                ASSERT_EQ(cube[cell] != 0xFF, nearest <= c.reach) << cell;
            }
        }
    }
}

// Entry 255 fills a cell in a late pass, when only a few cells are left
// empty, and the cell still looks empty to the pass after it. Entry 255 at
// (8, 8, 8), own cell (2, 2, 2); entries 0 to 36 on the cells whose largest
// coordinate is 3, around the corner of cell 0; the rest on a lattice that
// leaves no other cell empty after the first pass (the lattice's point
// (1, 1, 1) inside that corner left out). Cell 0 is 2 from entry 255 and 3
// from entry 0: entry 255 fills it in the second pass, entry 0 in the third.
TEST(ColorCube, EntryTwoFiftyFiveFillsLookEmptyWhenFewCellsAreLeft) {
    startMachine();
    Palette p{};
    int next = 0;
    auto place = [&](int r, int g, int b) {
        p[next++] = {static_cast<uint8_t>(4 * r), static_cast<uint8_t>(4 * g), static_cast<uint8_t>(4 * b)};
    };
    for (int r = 0; r <= 3; ++r)
        for (int g = 0; g <= 3; ++g)
            for (int b = 0; b <= 3; ++b)
                if (std::max({r, g, b}) == 3) place(r, g, b);
    ASSERT_EQ(next, 37);
    const int lattice[] = {1, 4, 7, 10, 13, 15};
    for (int r : lattice)
        for (int g : lattice)
            for (int b : lattice)
                if (std::max({r, g, b}) > 3) place(r, g, b);
    ASSERT_EQ(next, 252);
    for (; next < 255; ++next) p[next] = p[251];
    p[255] = {8, 8, 8};

    const std::vector<uint8_t> cube = libraryCube(p, 255);
    EXPECT_EQ(cube[0], 0);
    EXPECT_EQ(cube[cellNumber(2, 2, 2)], 255);
    uint8_t expected[4096];
    reference::buildCube(p.data(), 255, expected);
    EXPECT_EQ(expected[0], 0);
    for (int cell = 0; cell < 4096; ++cell) ASSERT_EQ(cube[cell], expected[cell]) << cell;
}

TEST(ColorCube, ComponentsAboveSixtyThreeCountByTheirLowSixBits) {
    startMachine();
    std::mt19937 rng(21);
    Palette p = fixtures::randomPalette(rng, 255);
    Palette masked = p;
    for (PaletteEntry& e : masked) e = {uint8_t(e.red & 63), uint8_t(e.green & 63), uint8_t(e.blue & 63)};
    EXPECT_EQ(libraryCube(p, 255), libraryCube(masked, 255));
}

TEST(RgbCol, ReadsTheCellOfTheColour) {
    struct Case {
        uint8_t red, green, blue;
        int cell;
    };
    const Case cases[] = {
        {0, 0, 0, 0},    {3, 3, 3, 0},        {0, 0, 4, 1},       {0, 4, 0, 16},
        {4, 0, 0, 256},  {63, 63, 63, 4095},  {64, 64, 64, 0},    {255, 255, 255, 4095},
        {67, 0, 136, 2},
    };
    startMachine();
    QV_MAIN_ADDR_TABLE table;
    GETMAINADDR(&table);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        std::memset(table.color_cube, 0, 4096);
        table.color_cube[c.cell] = 77;
        state().drawColor = 0;
        RGBCOL(c.red, c.green, c.blue);
        EXPECT_EQ(state().drawColor, 77);
    }
}

}  // namespace
}  // namespace quorvan::testing
