// Three-colour and one-colour text: the value table, clipping, spacing and
// measuring, checked pixel by pixel in video memory.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "frame/library_state.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"
#include "text/font_image.h"
#include "text/glyph_renderer.h"
#include "text/text_reference.h"

namespace quorvan::testing {
namespace {

// Bytes from one screen row to the next. Rows are stored back to back, so column 640 of a row is
// column 0 of the row below it.
constexpr uint32_t kLine = 640;
// Stands for "not written". Tests that draw a picture choose other ink colours, since ink of this
// value would look like an untouched pixel.
constexpr uint8_t kBackground = 0xEE;

// 640 x 480 with the linear frame buffer, filled with kBackground. One MiB
// of video memory: enough for the mode, small enough to compare whole.
std::span<uint8_t> startTextScreen() {
    emulated::MachineConfig config = quietConfig();
    config.videoMemoryMb = 1;
    std::span<uint8_t> screen = testing::startScreen(640, 480, config);
    // Every byte of the span is filled, including those after the 307200 bytes of the picture, so
    // that a write anywhere in video memory shows up.
    std::fill(screen.begin(), screen.end(), kBackground);
    return screen;
}

// Neither coordinate is checked: x = 640 reads the first pixel of the next row.
uint8_t pixel(std::span<uint8_t> screen, int x, int y) { return screen[static_cast<size_t>(y) * kLine + x]; }

void write3(int16_t x, int16_t y, const std::string& text) { WRTSTR(x, y, pstr(text).data()); }
void write1(int16_t x, int16_t y, const std::string& text) { WRTSTR2(x, y, pstr(text).data()); }
int16_t width(const std::string& text) { return GETSTRLEN(pstr(text).data()); }

// Columns of row `y` from `from` to `to` that differ from the background.
std::string rowPicture(std::span<uint8_t> screen, int y, int from, int to) {
    // Both ends are included, so 9 to 14 gives six characters. A drawn byte becomes the character
    // with that code, which is why the tests use colours such as '1' or 'a' to get readable
    // pictures.
    std::string s;
    for (int x = from; x <= to; ++x) {
        uint8_t p = pixel(screen, x, y);
        s += p == kBackground ? '.' : static_cast<char>(p);
    }
    return s;
}

// A font whose glyph 'A' is solid value 1 over `advance` columns (up to 16).
FontImage solidFont(uint8_t advance, uint8_t height = 2) {
    // A row of 16 columns takes 4 bytes, hence 4 * height bytes a glyph. That product must fit in
    // a byte, which limits height to 63.
    FontImage font("Solid", 16, height, static_cast<uint8_t>(4 * height), advance);
    // All 16 columns are inked whatever the advance is, so a picture narrower than 16 shows that
    // the advance ended the glyph, not missing ink.
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t j = 0; j < 16; ++j) font.setPixel('A', r, j, 1);
    return font;
}

TEST(TextRendering, ValueTableOfBothRenderers) {
    std::span<uint8_t> screen = startTextScreen();
    // The whole glyph is one byte with column 0 in the lowest two bits: values 0, 1, 2, 3 make 0 +
    // 4 + 32 + 192 = 0xE4.
    FontImage font("Values", 4, 1, 1, 4);
    // Columns 0..3 hold the values 0, 1, 2, 3.
    for (uint32_t j = 0; j < 4; ++j) font.setPixel('v', 0, j, j);
    // Registering a font also makes it the current one, so no SETFONT is needed before drawing.
    REGISTERFONT(font.data());
    SETFCOL('a', 'b', 'c');
    write3(10, 10, "v");
    write1(10, 20, "v");
    EXPECT_EQ(rowPicture(screen, 10, 9, 14), "..acb.");  // 2 shows color3, 3 shows color2
    EXPECT_EQ(rowPicture(screen, 20, 9, 14), "..a...");
}

TEST(TextRendering, ClipsColumnsWithTheRightEdgeIncluded) {
    struct Case {
        const char* name;
        int16_t clipX1, clipX2, x;
        uint8_t advance;
        const char* picture;  // columns 90..120 of the row
    };
    // The picture starts at column 90. With x 96 and advance 5 the glyph covers 96..100, and
    // clipX1 = 100 leaves only column 100, at index 10. With x 98 and advance 8 it covers 98..105,
    // and the window 100..102 leaves three columns.
    const Case cases[] = {
        {"inside", 90, 120, 100, 5, "..........11111................"},
        {"ends on clipX1", 100, 120, 95, 5, "..............................."},
        {"one column past clipX1", 100, 120, 96, 5, "..........1...................."},
        {"starts left of clipX1", 100, 120, 97, 5, "..........11..................."},
        {"starts on clipX2", 90, 110, 110, 5, "....................1.........."},
        {"starts right of clipX2", 90, 110, 111, 5, "..............................."},
        {"reaches past clipX2", 90, 105, 103, 5, ".............111..............."},
        {"cut at both edges", 100, 102, 98, 8, "..........111.................."},
        {"one-column window", 101, 101, 98, 8, "...........1..................."},
        {"reversed window", 105, 100, 98, 12, "..............................."},
        {"advance 0", 90, 120, 100, 0, "..............................."},
    };
    for (const Case& c : cases) {
        std::span<uint8_t> screen = startTextScreen();
        FontImage font = solidFont(c.advance);
        REGISTERFONT(font.data());
        SETFCOL('1', '2', '3');
        // The window is set after the screen is started, because starting it sets the clip columns
        // to those of the whole screen.
        state().clipX1 = c.clipX1;
        state().clipX2 = c.clipX2;
        write3(c.x, 50, "A");
        EXPECT_EQ(rowPicture(screen, 50, 90, 120), c.picture) << c.name;
        // The glyph is two rows high. The second row must be cut at the same columns and start
        // exactly one line further on.
        EXPECT_EQ(rowPicture(screen, 51, 90, 120), c.picture) << c.name;
        write1(c.x, 60, "A");
        EXPECT_EQ(rowPicture(screen, 60, 90, 120), c.picture) << c.name << " (one colour)";
    }
}

TEST(TextRendering, WholeScreenClipWritesOneColumnPastTheScreen) {
    std::span<uint8_t> screen = startTextScreen();
    // The rest of the test depends on this value: clipX2 is itself drawable, and 640 is one more
    // than the last screen column, 639.
    ASSERT_EQ(state().clipX2, 640);
    FontImage font = solidFont(4);
    REGISTERFONT(font.data());
    SETFCOL(7, 0, 0);
    write3(638, 10, "A");
    // Columns 638..640 of both glyph rows; column 640 of a row is the first
    // byte of the next one, column 641 is cut.
    for (int y : {10, 11}) {
        EXPECT_EQ(pixel(screen, 637, y), kBackground);
        EXPECT_EQ(pixel(screen, 638, y), 7);
        EXPECT_EQ(pixel(screen, 639, y), 7);
        // For y = 10, column 640 is byte 10 * 640 + 640 = 7040, which is also row 11, column 0.
        EXPECT_EQ(pixel(screen, 0, y + 1), 7);
        EXPECT_EQ(pixel(screen, 1, y + 1), kBackground);
    }
}

TEST(TextRendering, AllRowsAreDrawnWhateverTheClipTopAndBottom) {
    std::span<uint8_t> screen = startTextScreen();
    FontImage font = solidFont(3, 20);
    REGISTERFONT(font.data());
    SETFCOL(9, 0, 0);
    // A window of two rows inside the twenty of the glyph. Only the clip columns limit text, so
    // rows 100..119 must all appear.
    state().clipY1 = 105;
    state().clipY2 = 106;
    write3(10, 100, "A");
    // The loop takes in rows 99 and 120 as well, to show that nothing is drawn directly above or
    // below the glyph.
    for (int y = 99; y <= 120; ++y) {
        EXPECT_EQ(pixel(screen, 10, y), y >= 100 && y < 120 ? 9 : kBackground) << "row " << y;
    }
}

TEST(TextRendering, AdvanceAndGapPlaceCharacters) {
    struct Case {
        const char* name;
        uint8_t gap;
        // A std::string carries its own length, which the case with code 0 needs. In "A\x05" "A"
        // the literal is split because the hex escape would otherwise take the second A as another
        // digit.
        std::string text;
        const char* picture;  // columns 10..30
    };
    // 'A' is 3 wide and solid, 'z' has advance 0, code 5 has no glyph.
    const Case cases[] = {
        {"start-up gap", 1, "AA", "111.111.............."},
        {"gap 0 abuts", 0, "AAA", "111111111............"},
        {"gap 3", 3, "AA", "111...111............"},
        {"advance 0 moves by the gap", 2, "AzA", "111....111..........."},
        {"code below 32 moves by the gap", 2, "A\x05" "A", "111....111..........."},
        {"code 0 likewise", 0, std::string("A\0A", 3), "111111..............."},
    };
    for (const Case& c : cases) {
        std::span<uint8_t> screen = startTextScreen();
        FontImage font = solidFont(0);
        // The advance has to be set before REGISTERFONT, which copies the header; a later change
        // would have no effect.
        font.setAdvance('A', 3);
        REGISTERFONT(font.data());
        SETFCOL('1', 0, 0);
        SETFONTMODE(c.gap);
        // Each character moves x by its advance plus the gap, even when it draws nothing. For
        // "AzA" with gap 2 the first A starts at 10, 'z' at 10 + 3 + 2 = 15 and the last A at 15 +
        // 0 + 2 = 17, index 7 of the picture.
        write3(10, 40, c.text);
        EXPECT_EQ(rowPicture(screen, 40, 10, 30), c.picture) << c.name;
    }
}

// The width is the sum of advance plus gap over the characters, less one gap for the last of them.
// An empty string therefore measures minus the gap, and "aa" with gap 1 gives 6 + 6 - 1 = 11.
TEST(TextRendering, MeasuresAsItPlaces) {
    startMachine();
    FontImage font("M", 8, 1, 2, 0);
    font.setAdvance('a', 5);
    font.setAdvance('b', 255);
    REGISTERFONT(font.data());
    struct Case {
        const char* name;
        uint8_t gap;
        std::string text;
        int16_t expected;
    };
    // In the last case 255 characters of 255 + 255 columns add up to 130050. Less the final gap
    // that is 129795, which as a signed 16-bit number is -1277.
    const Case cases[] = {
        {"empty", 1, "", -1},
        {"empty with gap 0", 0, "", 0},
        {"empty with gap 200", 200, "", -200},
        {"one character", 1, "a", 5},
        {"one character, gap 9", 9, "a", 5},
        {"two characters", 1, "aa", 11},
        {"advance 0", 3, "aza", 5 + 3 + 0 + 3 + 5},
        {"code below 32", 3, "a\x01" "a", 5 + 3 + 0 + 3 + 5},
        {"wraps in 16 bits", 255, std::string(255, 'b'), static_cast<int16_t>(255 * 510 - 131072 - 255)},
    };
    for (const Case& c : cases) {
        SETFONTMODE(c.gap);
        EXPECT_EQ(width(c.text), c.expected) << c.name;
    }
}

TEST(TextRendering, XWrapsIn16Bits) {
    std::span<uint8_t> screen = startTextScreen();
    FontImage font = solidFont(4);
    REGISTERFONT(font.data());
    SETFCOL(5, 0, 0);
    SETFONTMODE(0);
    // The clip columns are opened to the full 16-bit range; otherwise the second 'A', at x =
    // -32768, would be cut away.
    state().clipX1 = INT16_MIN;
    state().clipX2 = INT16_MAX;
    // The first 'A' covers 32764..32767; the second starts at -32768, which
    // the address rule reads as 32768: the two meet in memory.
    write3(32764, 0, "AA");
    // Four bytes are checked on either side of the eight inked ones. The second glyph row lies 640
    // bytes further on, outside this range.
    for (uint32_t offset = 32760; offset < 32776; ++offset) {
        EXPECT_EQ(screen[offset], offset >= 32764 && offset < 32772 ? 5 : kBackground) << offset;
    }
}

TEST(TextRendering, ColumnsFrom16OnAreTransparentAlsoWhenCutAtTheLeft) {
    std::span<uint8_t> screen = startTextScreen();
    FontImage font = solidFont(20);
    REGISTERFONT(font.data());
    SETFCOL('1', 0, 0);
    write3(10, 10, "A");
    EXPECT_EQ(rowPicture(screen, 10, 10, 31), "1111111111111111......");
    // The limit of 16 counts from the glyph's own column 0, not from the clip edge. The cut
    // removes columns 0..3, and columns 4..15 remain at 104..115, twelve pixels; counting from the
    // edge would show sixteen.
    state().clipX1 = 104;
    write3(100, 20, "A");
    EXPECT_EQ(rowPicture(screen, 20, 100, 121), "....111111111111......");
}

// Cells wider than 16 columns show every column of their rows, in both
// renderers and cut by the clip columns like any glyph; columns past the row
// are transparent.
TEST(TextRendering, WideCellsShowEveryColumnOfTheirRows) {
    struct Case {
        const char* name;
        uint8_t cellWidth, advance;
        int16_t clipX1, clipX2, x;
        const char* picture;  // columns 96..135 of row 0; glyph column j holds value 1 + j % 3
    };
    // In "cut 17 at the left" the first visible column is j = 117 - 100 = 17, whose value is 1 +
    // 17 % 3 = 3. The picture therefore starts with 3 at index 21 and goes on to column 127, the
    // last of the 28.
    const Case cases[] = {
        {"20 wide", 20, 20, 0, 639, 100, "....12312312312312312312................"},
        {"advance past the cell", 20, 26, 0, 639, 100, "....12312312312312312312................"},
        {"advance short of the cell", 28, 18, 0, 639, 100, "....123123123123123123.................."},
        {"cut 17 at the left", 28, 28, 117, 639, 100, ".....................31231231231........"},
        {"cut at both edges", 28, 28, 102, 121, 100, "......31231231231231231231.............."},
        {"252 wide, advance 35", 252, 35, 0, 639, 100, "....12312312312312312312312312312312312."},
    };
    for (const Case& c : cases) {
        std::span<uint8_t> screen = startTextScreen();
        const uint8_t rowBytes = c.cellWidth / 4;
        FontImage font("Wide", c.cellWidth, 2, static_cast<uint8_t>(2 * rowBytes), c.advance);
        for (uint32_t r = 0; r < 2; ++r)
            for (uint32_t j = 0; j < 4u * rowBytes; ++j) font.setPixel('W', r, j, 1 + j % 3);
        // The next glyph's bytes follow the row: they must not show.
        for (uint32_t j = 0; j < 4u * rowBytes; ++j) font.setPixel('X', 0, j, 1);
        REGISTERFONT(font.data());
        // The second and third colours are given in swapped order because value 2 shows color3 and
        // value 3 shows color2. This way each value prints as its own digit.
        SETFCOL('1', '3', '2');
        state().clipX1 = c.clipX1;
        state().clipX2 = c.clipX2;
        write3(c.x, 10, "W");
        EXPECT_EQ(rowPicture(screen, 10, 96, 135), c.picture) << c.name;
        EXPECT_EQ(rowPicture(screen, 11, 96, 135), c.picture) << c.name;
        std::string one = c.picture;
        // The one-colour renderer inks value 1 only, so its picture is the three-colour one with 2
        // and 3 turned into background.
        for (char& p : one) p = p == '1' ? '1' : '.';
        write1(c.x, 20, "W");
        EXPECT_EQ(rowPicture(screen, 20, 96, 135), one) << c.name << " (one colour)";
    }
}

// A wide glyph whose last row lies partly beyond the glyph data and beyond
// the selector's memory writes only what lies inside both.
TEST(TextRendering, WideGlyphsStayInsideTheirBytesAndTheMemory) {
    std::span<uint8_t> screen = startTextScreen();
    // 40 columns (10 bytes a row), 3 rows, but 22 bytes per glyph: row 2 of
    // code 255 has 2 bytes (8 columns) of glyph data left.
    FontImage font("Wide", 40, 3, 22, 40);
    const uint32_t dataSize = 224 * 22;
    // Code 255 is glyph 223 and starts at byte 223 * 22 = 4906 of 4928. Its row 2 starts at 4926,
    // so the condition lets through only the pixels whose byte is still inside the data.
    for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t j = 0; j < 40; ++j)
            if (223 * 22 + r * 10 + j / 4 < dataSize) font.setPixel(255, r, j, 1);
    REGISTERFONT(font.data());
    SETFCOL('1', 0, 0);
    // With the clip columns wide open, only the end of the glyph data and the end of the memory
    // can limit the drawing, whatever column base falls on.
    state().clipX1 = INT16_MIN;
    state().clipX2 = INT16_MAX;
    // Row 2 starts 10 bytes before the end of the selector's memory.
    const uint32_t size = qv_machine_selector_size(GETVSEG());
    // The screen span must be longer than the selector's memory, or there would be no bytes behind
    // it in which a stray write could be seen.
    ASSERT_LT(size, screen.size());
    const uint32_t base = size - 10 - 2 * kLine;
    // base is split into a column and a row that the address rule puts together again. Row 2 then
    // begins at size - 10, and its 8 columns with data fill size - 10 to size - 3.
    write3(static_cast<int16_t>(base % kLine), static_cast<int16_t>(base / kLine), "\xFF");
    for (uint32_t offset = 0; offset < screen.size(); ++offset) {
        const bool inked = (offset >= base && offset < base + 40) || (offset >= base + kLine && offset < base + kLine + 40) ||
                           (offset >= base + 2 * kLine && offset < base + 2 * kLine + 8);
        ASSERT_EQ(screen[offset], inked ? '1' : kBackground) << "offset " << offset;
    }
}

TEST(TextRendering, NarrowCellsTakeWideColumnsFromTheNextRowBytes) {
    std::span<uint8_t> screen = startTextScreen();
    // Cell 4 wide: a row is one byte, so columns 4..7 of row 0 are row 1's
    // columns 0..3.
    FontImage font("Narrow", 4, 2, 2, 8);
    font.glyphByte(('n' - 32) * 2 + 0) = 0x01;  // row 0: column 0 value 1
    font.glyphByte(('n' - 32) * 2 + 1) = 0xC2;  // row 1: column 0 value 2, column 3 value 3
    REGISTERFONT(font.data());
    SETFCOL('1', '2', '3');
    write3(10, 10, "n");
    // Columns 4..7 come from 0xC2: its value 2 at column 4 shows color3 and its value 3 at column
    // 7 shows color2.
    EXPECT_EQ(rowPicture(screen, 10, 10, 17), "1...3..2");
    EXPECT_EQ(rowPicture(screen, 11, 10, 17), "3..2....");  // row 1 ends at the glyph of 'o'
}

TEST(TextRendering, RegisteredGlyphChangesShowHeaderChangesDoNot) {
    std::span<uint8_t> screen = startTextScreen();
    FontImage font("Live", 4, 1, 1, 2);
    REGISTERFONT(font.data());
    SETFCOL('1', 0, 0);
    font.setPixel('g', 0, 1, 1);        // glyph data: used in place
    font.setAdvance('g', 4);            // header: copied at registration
    font.bytes()[12] = 0;
    // The old advance of 2 and the gap of 1 put the second 'g' at 13, with its ink at 14. Had the
    // new advance of 4 counted, the ink would be at 16.
    write3(10, 10, "gg");
    EXPECT_EQ(rowPicture(screen, 10, 10, 17), ".1..1...");
}

TEST(TextRendering, NoLoadedFontDrawsNothingAndMeasuresZeroWide) {
    for (uint8_t number : {0, 2, 10, 11, 255}) {
        std::span<uint8_t> screen = startTextScreen();
        FontImage font = solidFont(4);
        REGISTERFONT(font.data());
        SETFCOL('1', '2', '3');
        // The registered font is number 1. Each number tried here selects no loaded font, although
        // font 1 still exists.
        SETFONT(number);
        write3(10, 10, "AAA");
        write1(10, 10, "AAA");
        EXPECT_EQ(std::count(screen.begin(), screen.end(), kBackground), static_cast<long>(screen.size()))
            << "font " << int(number);
        // Without a font every advance counts as 0 but the gap is still added: 3 * (0 + 1) - 1 =
        // 2.
        EXPECT_EQ(width("AAA"), 2) << "font " << int(number);
        EXPECT_EQ(width(""), -1) << "font " << int(number);
    }
}

// Switching back to a font added earlier draws and measures with that font
// again, in every path: the row path (glyphs side by side), glyph by glyph
// (overlapping glyphs), both renderers and the measure.
TEST(TextRendering, SetfontBackToAnOlderFontDrawsAndMeasuresWithIt) {
    std::span<uint8_t> screen = startTextScreen();
    SETFCOL(1, 2, 3);
    SETFONTMODE(1);
    std::vector<FontImage> fonts;
    // Five rows of 2 bytes need 10 bytes, but a glyph has only 6, so its lower rows are taken from
    // the glyphs that follow.
    fonts.emplace_back("One", 8, 5, 6, 5);  // the last glyphs' rows run past the glyph data
    fonts.emplace_back("Two", 16, 7, 28, 9);
    fonts.emplace_back("Three", 12, 12, 40, 14);
    for (size_t f = 0; f < fonts.size(); ++f) {
        FontImage& font = fonts[f];
        // Multiplier and offset depend on f, so the three fonts have different glyph bytes and a
        // mix-up changes the picture.
        for (uint32_t i = 0; i < 224u * font.bytesPerGlyph(); ++i)
            font.glyphByte(i) = static_cast<uint8_t>(i * (7 + 2 * f) + 3 * f + 1);
        font.setAdvance('i', static_cast<uint8_t>(2 + f));
        font.setAdvance('W', 0);
    }
    // Starts from a clean background and returns a copy of the memory together with a width, so
    // that two runs can be compared. The gap is set back to 1 before measuring, and each run
    // leaves it as the next one expects it.
    auto drawAll = [&] {
        std::fill(screen.begin(), screen.end(), kBackground);
        write3(10, 10, "Hello, Wide World\xfe\xff");
        write1(10, 40, "iiiiWWii\xff");
        SETFONTMODE(0);
        write3(10, 70, "xyz");
        SETFONTMODE(1);
        return std::make_pair(std::vector<uint8_t>(screen.begin(), screen.end()), width("Hello, Wide World"));
    };
    // What each font draws while it is the font just added.
    std::vector<std::pair<std::vector<uint8_t>, int16_t>> own;
    // Registered glyph data is used in place, so these blocks must stay alive and unmoved until
    // the last draw. A list does not move its elements when it grows.
    std::list<std::vector<uint8_t>> blocks;
    for (size_t f = 0; f < fonts.size(); ++f) {
        // The middle font is loaded from a file and the other two are registered from memory, so
        // switching is tested between both kinds.
        if (f == 1) {
            TempDir dir;
            LOADFONT(pstr(dir.write("two.qvf", fonts[f].bytes())).data(), 0);
        } else {
            // Bytes behind the glyph data, which no font may show.
            blocks.push_back(fonts[f].bytes());
            // Bytes of 0xFF hold value 3 in all four columns, so reading past the glyph data would
            // leave visible ink. The resize comes before REGISTERFONT because it can move the
            // block.
            blocks.back().resize(blocks.back().size() + 64, 0xFF);
            REGISTERFONT(blocks.back().data());
        }
        own.push_back(drawAll());
    }
    // If two fonts drew the same memory, the comparisons below could not tell which of them was in
    // use.
    ASSERT_NE(own[0].first, own[1].first);
    ASSERT_NE(own[1].first, own[2].first);
    // Font 3 is current when the loop begins, so this order goes through all six changes from one
    // font to another, and through 3 to 1 twice.
    for (uint8_t number : {1, 2, 1, 3, 2, 3, 1}) {
        SCOPED_TRACE("font " + std::to_string(number));
        SETFONT(number);
        const auto drawn = drawAll();
        EXPECT_EQ(drawn.second, own[number - 1].second);
        // Compared with EXPECT_TRUE, so that a failure does not print two whole copies of video
        // memory. Font numbers start at 1 and the vector at 0.
        EXPECT_TRUE(drawn.first == own[number - 1].first);
    }
}

TEST(TextRendering, GlyphRoutinesDrawOneCharacterAsTheStringsDo) {
    std::span<uint8_t> screen = startTextScreen();
    FontImage font("G", 12, 5, 20, 11);
    for (uint32_t i = 0; i < 224 * 20; ++i) font.glyphByte(i) = static_cast<uint8_t>(i * 13 + 5);
    REGISTERFONT(font.data());
    SETFCOL(1, 2, 3);
    // Drawing starts at column 100, so this edge cuts the first three columns of each glyph and
    // the clipped path is compared as well.
    state().clipX1 = 103;
    state().clipX2 = 400;
    for (int code = 0; code < 256; ++code) {
        std::fill(screen.begin(), screen.end(), kBackground);
        text::DRAWCHAR(100, 10, static_cast<uint8_t>(code));
        text::DRAWCHAR2(100, 20, static_cast<uint8_t>(code));
        // A copy is needed because the same screen is cleared and drawn again. The two glyphs use
        // rows 10..14 and 20..24 and do not overlap, so one copy holds both.
        std::vector<uint8_t> direct(screen.begin(), screen.end());
        std::fill(screen.begin(), screen.end(), kBackground);
        // Built from a count and a character, so that code 0 also gives a string of length one.
        std::string one(1, static_cast<char>(code));
        write3(100, 10, one);
        write1(100, 20, one);
        ASSERT_TRUE(std::equal(direct.begin(), direct.end(), screen.begin())) << "code " << code;
    }
}

// After drawing or measuring, scratchIndex holds the number of characters handled. Code that keeps
// its own count there loses it when it calls a text routine.
TEST(TextRendering, LoopsCountInTheSharedIndex) {
    startTextScreen();
    FontImage font = solidFont(4);
    REGISTERFONT(font.data());
    write3(0, 0, "AAAAA");
    EXPECT_EQ(state().scratchIndex, 5);
    width("AAA");
    EXPECT_EQ(state().scratchIndex, 3);
}

// Random fonts, strings, positions and clip windows against the reference.
TEST(TextRendering, MatchesTheReferenceOnRandomText) {
    // A fixed seed makes a failing round repeatable with the same standard library;
    // uniform_int_distribution may give other numbers with another one.
    const uint32_t seed = 20261222;
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 150; ++round) {
        std::span<uint8_t> screen = startTextScreen();
        // Widths 0 and 3 give rows of 0 bytes, so every row of a glyph reads the same bytes. Width
        // 255 gives 63 bytes, or 252 columns.
        const uint8_t widths[] = {0, 3, 4, 8, 12, 16, 20, 64, 255};
        uint8_t cellWidth = widths[pick(0, 8)];
        uint8_t cellHeight = static_cast<uint8_t>(pick(0, 24));
        // A quarter of the rounds use at most 8 bytes a glyph, so that tall or wide glyphs run
        // into their neighbours. With 0 bytes all codes share the same data.
        uint8_t bytesPerGlyph = static_cast<uint8_t>(pick(0, 3) == 0 ? pick(0, 8) : pick(1, 255));
        FontImage font("R", cellWidth, cellHeight, bytesPerGlyph);
        for (uint8_t& b : font.bytes()) b = static_cast<uint8_t>(pick(0, 255));
        // The random fill has also overwritten the header, so width, height, glyph size and
        // advances are written back before the font is registered.
        std::memcpy(&font.bytes()[12], &cellWidth, 1);
        font.bytes()[13] = cellHeight;
        font.bytes()[15] = bytesPerGlyph;
        for (int code = 32; code < 256; ++code) font.setAdvance(static_cast<uint8_t>(code), static_cast<uint8_t>(pick(0, 72)));
        REGISTERFONT(font.data());

        ReferenceText t;
        t.threeColors = pick(0, 1) == 1;
        t.color1 = static_cast<uint8_t>(pick(0, 255));
        t.color2 = static_cast<uint8_t>(pick(0, 255));
        t.color3 = static_cast<uint8_t>(pick(0, 255));
        t.gap = static_cast<uint8_t>(pick(0, 3));
        // The left edge may be negative. A glyph starting at x = -10 has its column read as 65526,
        // which is 102 rows and 246 columns further on, and the reference must land there too.
        t.clipX1 = pick(-40, 300);
        // The window can be reversed by up to 5 columns, and its right edge can reach 640, one
        // past the screen.
        t.clipX2 = t.clipX1 + pick(-5, 340);
        t.bytesPerLine = kLine;
        SETFCOL(t.color1, t.color2, t.color3);
        SETFONTMODE(t.gap);
        state().clipX1 = static_cast<int16_t>(t.clipX1);
        state().clipX2 = static_cast<int16_t>(t.clipX2);
        std::vector<uint8_t> text(static_cast<size_t>(pick(0, 40)));
        for (uint8_t& c : text) c = static_cast<uint8_t>(pick(0, 255));
        int16_t x = static_cast<int16_t>(t.clipX1 + pick(-30, 30));
        int16_t y = static_cast<int16_t>(pick(0, 440));

        // Copied before anything is drawn, so the reference and the library start from the same
        // memory.
        std::vector<uint8_t> expected(screen.begin(), screen.end());
        // The header is 16 bytes plus one advance for each of the 224 codes from 32 to 255, so the
        // glyph data starts at byte 240.
        ReferenceFont reference{{font.data(), 240}, {font.data() + 240, 224u * bytesPerGlyph}};
        referenceDraw(expected, qv_machine_selector_size(GETVSEG()), &reference, t, x, y, text);
        std::vector<uint8_t> s(text.size() + 1);
        // The length goes in the first byte; with at most 40 characters it always fits.
        s[0] = static_cast<uint8_t>(text.size());
        std::copy(text.begin(), text.end(), s.begin() + 1);
        t.threeColors ? WRTSTR(x, y, s.data()) : WRTSTR2(x, y, s.data());
        size_t mismatch = 0;
        while (mismatch < expected.size() && expected[mismatch] == screen[mismatch]) ++mismatch;
        // If no byte differs, mismatch equals the size. The message, which indexes both memories
        // with it, is evaluated only on failure, when it is in range.
        ASSERT_EQ(mismatch, expected.size())
            << "seed " << seed << " round " << round << ": first difference at x " << mismatch % kLine << " y "
            << mismatch / kLine << " (library " << int(screen[mismatch]) << ", expected "
            << int(expected[mismatch]) << ")";
    }
}

}  // namespace
}  // namespace quorvan::testing
