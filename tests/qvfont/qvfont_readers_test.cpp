// The readers: PSF1 and PSF2 parsed by hand, BDF beside PCF, outlines in
// mono and anti-aliased, and fonts in a charset of their own.
#include <gtest/gtest.h>
#include <zlib.h>

#include "converter.h"
#include "file_bytes.h"
#include "qvfont/scratch_dir.h"
#include "qvfont/system_fonts.h"
#include "support/child_process.h"

namespace quorvan::testing {
namespace {

// Appends the low byte first, the order PSF2 headers use: 32 becomes 20 00 00 00.
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Glyph rows of value 1 as text drawing shows them, '#' for ink.
std::vector<std::string> drawn(const qvfont::FontImage& font, uint8_t code, int columns) {
    // Only value 1 turns into '#', so the blends 2 and 3 of an anti-aliased font would show as '.'
    // here, like empty pixels. The caller picks the number of columns, and the tests that compare
    // whole rows pass the cell width.
    std::vector<std::string> rows;
    for (int r = 0; r < font.cellHeight(); ++r) {
        std::string row;
        for (int c = 0; c < columns; ++c) row += font.drawnValue(code, r, c) == 1 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// The defaults suit bitmap fonts, which bring their own size. With size 0 an outline font throws,
// and the exception passes through to the test.
qvfont::FontImage convert(const std::string& path, const std::string& codePage = "CP437", int size = 0, bool antiAlias = false) {
    qvfont::ConvertOptions options;
    options.codePage = codePage;
    options.raster.pixelSize = size;
    options.raster.antiAlias = antiAlias;
    return qvfont::convertFont(path, options);
}

// The four header bytes are the magic 36 04, mode 0 (256 glyphs, no Unicode table) and 3 bytes per
// glyph. Without a table the glyph number is the code itself.
TEST(QvfontReaders, Psf1WithoutTableKeepsItsCodes) {
    // 256 glyphs of 8 x 3; glyph 41h is a frame, glyph C9h a corner.
    std::vector<uint8_t> psf = {0x36, 0x04, 0x00, 3};
    // 772 bytes in all, blank except for the two glyphs copied in below. Glyph 41h starts at 4 +
    // 65 * 3 = 199 and C9h at 4 + 201 * 3 = 607.
    psf.resize(4 + 256 * 3, 0);
    const uint8_t frame[3] = {0xFF, 0x81, 0xFF}, corner[3] = {0xF0, 0x80, 0x80};
    std::copy(frame, frame + 3, psf.begin() + 4 + 0x41 * 3);
    std::copy(corner, corner + 3, psf.begin() + 4 + 0xC9 * 3);
    ScratchDir dir;
    dir.write("tiny.psf", psf);
    const qvfont::FontImage font = convert(dir.file("tiny.psf"), "CP1251");  // native codes: the page does not matter
    EXPECT_EQ(font.cellWidth(), 8);
    EXPECT_EQ(font.cellHeight(), 3);
    EXPECT_EQ(font.advance('A'), 8);
    EXPECT_EQ(drawn(font, 'A', 8), (std::vector<std::string>{"########", "#......#", "########"}));
    EXPECT_EQ(drawn(font, 0xC9, 8), (std::vector<std::string>{"####....", "#.......", "#......."}));
}

// Builds a PSF2 file field by field. The put32 calls must keep their order, since the header has
// fixed positions and the glyphs start right after its 32 bytes.
TEST(QvfontReaders, Psf2UnicodeTableMapsThroughTheCodePage) {
    // Two glyphs 10 x 2: glyph 0 for U+2302 (the house), glyph 1 for 'A'
    // and, after a sequence marker, a combination that is not used.
    std::vector<uint8_t> psf = {0x72, 0xB5, 0x4A, 0x86};
    put32(psf, 0);
    put32(psf, 32);  // header size
    put32(psf, 1);   // has a Unicode table
    put32(psf, 2);   // glyphs
    put32(psf, 4);   // bytes per glyph: 2 rows of 2 bytes
    put32(psf, 2);   // height
    put32(psf, 10);  // width
    // Rows take whole bytes with the leftmost pixel in the top bit. C0 40 is 11000000 01000000, so
    // columns 0, 1 and 9 have ink; the last six bits are padding.
    const uint8_t glyphs[8] = {0xC0, 0x40, 0xFF, 0xC0, 0x80, 0x00, 0x00, 0x40};
    psf.insert(psf.end(), glyphs, glyphs + 8);
    // FF ends the entry of a glyph and FE starts a sequence. Glyph 0 has the UTF-8 bytes of
    // U+2302; glyph 1 has 'A' and then the sequence 'B' plus U+0301.
    const uint8_t table[] = {0xE2, 0x8C, 0x82, 0xFF, 'A', 0xFE, 'B', 0xCC, 0x81, 0xFF};
    psf.insert(psf.end(), table, table + sizeof table);
    ScratchDir dir;
    dir.write("house.psfu", psf);
    const qvfont::FontImage font = convert(dir.file("house.psfu"));
    // The cell is wider than the glyph: 10 pixels round up to 12, a multiple of the four pixels a
    // byte holds. The advance stays 10, so the padding does not spread the text.
    EXPECT_EQ(font.cellWidth(), 12);
    EXPECT_EQ(font.advance(0x7F), 10);
    EXPECT_EQ(drawn(font, 0x7F, 12), (std::vector<std::string>{"##.......#..", "##########.."}));
    EXPECT_EQ(drawn(font, 'A', 12), (std::vector<std::string>{"#...........", ".........#.."}));
    EXPECT_EQ(font.advance('B'), 0) << "a sequence entry is not a code of its own";
}

TEST(QvfontReaders, RealConsoleFontsConvert) {
    REQUIRE_FONT_FILE(kVgaPsf1);
    REQUIRE_FONT_FILE(kTerminusPsf2);
    const qvfont::FontImage vga = convert(kVgaPsf1);
    EXPECT_EQ(vga.cellWidth(), 8);
    EXPECT_EQ(vga.cellHeight(), 16);
    const qvfont::FontImage big = convert(kTerminusPsf2);
    EXPECT_EQ(big.cellWidth(), 16);
    EXPECT_EQ(big.cellHeight(), 32);
    // Two bits a pixel: 16 / 4 = 4 bytes a row, times 32 rows.
    EXPECT_EQ(big.bytesPerGlyph(), 128);
    for (const qvfont::FontImage* font : {&vga, &big}) {
        for (int code = 33; code < 127; ++code) {
            // Each printable code must look different from the space, so a character that was lost
            // in the mapping and came out blank fails here.
            EXPECT_NE(drawn(*font, static_cast<uint8_t>(code), 16), drawn(*font, ' ', 16)) << "code " << code;
        }
    }
}

TEST(QvfontReaders, BdfPlainAndGzippedGiveThePcfFont) {
    REQUIRE_FONT_FILE(kHelvetica12);
    // A missing tool fails the test, while a missing font package skips it.
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/pcf2bdf")) << "pcf2bdf is installed by scripts/setup-deps";
    ScratchDir dir;
    dir.write("helv.pcf", qvfont::readInputFile(kHelvetica12));
    const ChildResult r = runProgram({"/usr/bin/pcf2bdf", "-o", dir.file("helv.bdf"), dir.file("helv.pcf")}, {});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<uint8_t> bdf = fileBytes(dir.file("helv.bdf"));
    gzFile gz = gzopen(dir.file("helv.bdf.gz").c_str(), "wb");
    gzwrite(gz, bdf.data(), static_cast<unsigned>(bdf.size()));
    // gzclose writes out the buffered data and the gzip trailer, so it has to come before the
    // conversion reads the file.
    gzclose(gz);
    // Comparing the whole converted font covers metrics and layout as well as the pixels.
    const auto fromPcf = convert(kHelvetica12, "ISO-8859-1").bytes();
    EXPECT_EQ(convert(dir.file("helv.bdf"), "ISO-8859-1").bytes(), fromPcf);
    EXPECT_EQ(convert(dir.file("helv.bdf.gz"), "ISO-8859-1").bytes(), fromPcf);
}

TEST(QvfontReaders, OpenTypeBitmapStrikeGivesThePcfFont) {
    REQUIRE_FONT_FILE(kTerminusOtb);
    REQUIRE_FONT_FILE(terminus16("unicode"));
    EXPECT_EQ(convert(kTerminusOtb, "CP437", 16).bytes(), convert(terminus16("unicode")).bytes());
    try {
        convert(kTerminusOtb, "CP437", 13);
        // FAIL records the failure and returns from the test; it throws nothing that the catch
        // below could take for the expected error.
        FAIL() << "a strike that the font lacks was accepted";
    } catch (const std::exception& e) {
        // The text looked for stops after 16 without a closing bracket, so larger strikes may
        // follow in the list.
        EXPECT_NE(std::string(e.what()).find("no strike of 13 pixels in this bitmap font (it has 12, 14, 16"), std::string::npos) << e.what();
    }
}

TEST(QvfontReaders, OutlinesInMonoAndAntiAliased) {
    REQUIRE_FONT_FILE(kDejaVuSans);
    const qvfont::FontImage mono = convert(kDejaVuSans, "CP437", 12);
    const qvfont::FontImage smooth = convert(kDejaVuSans, "CP437", 12, true);
    // Counts pixels by font (0 mono, 1 anti-aliased) and by drawn value 0 to 3.
    int values[2][4] = {};
    for (int code = 'A'; code <= 'z'; ++code) {
        for (int r = 0; r < mono.cellHeight(); ++r) {
            for (int c = 0; c < 16; ++c) ++values[0][mono.drawnValue(static_cast<uint8_t>(code), r, c)];
        }
        for (int r = 0; r < smooth.cellHeight(); ++r) {
            for (int c = 0; c < 16; ++c) ++values[1][smooth.drawnValue(static_cast<uint8_t>(code), r, c)];
        }
    }
    // The limits are loose floors that show a value is really in use, not exact counts.
    EXPECT_GT(values[0][1], 500);
    EXPECT_EQ(values[0][2] + values[0][3], 0) << "mono pixels are ink or nothing";
    EXPECT_GT(values[1][1], 200);
    EXPECT_GT(values[1][2], 200) << "one-third coverage";
    EXPECT_GT(values[1][3], 200) << "two-thirds coverage";
    EXPECT_GT(mono.advance('W'), mono.advance('i')) << "proportional";
}

TEST(QvfontReaders, OutlineFontNeedsAPixelSizeAndRefusesCellsTooLarge) {
    REQUIRE_FONT_FILE(kDejaVuSans);
    // Gives the message of the exception, or "" when none came. Both checks below fail on "", so a
    // conversion that wrongly succeeds is noticed.
    auto error = [](const std::function<void()>& convertIt) -> std::string {
        try {
            convertIt();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(error([] { convert(kDejaVuSans); }), kDejaVuSans + ": an outline font needs a pixel size (--size N)");
    // 30 pixels need a cell of 32 x 36 or so: 8 bytes a row, too many rows.
    EXPECT_NE(error([] { convert(kDejaVuSans, "CP437", 30); }).find("a font holds at most 255 (a smaller --size fits"), std::string::npos);
    qvfont::ConvertOptions options;
    options.raster.pixelSize = 30;
    // With cut set, the size refused above must convert, giving up part of the cell to fit.
    options.layout.cut = true;
    qvfont::CellPlacement where;
    const qvfont::FontImage font = qvfont::convertFont(kDejaVuSans, options, &where);
    // cellWidth / 4 is the bytes in a row. At 32 columns that is 8, so 31 rows (248 bytes) fit and
    // 32 rows (256) do not.
    EXPECT_LE(font.cellHeight() * (font.cellWidth() / 4), 255);
    // The caller must be told what was cut off.
    EXPECT_FALSE(where.cut.empty());
}

TEST(QvfontReaders, BitmapStrikeIsChosenBySize) {
    REQUIRE_FONT_FILE(terminus16("ibm437"));
    EXPECT_EQ(convert(terminus16("ibm437"), "CP437", 16).cellHeight(), 16);
    try {
        convert(terminus16("ibm437"), "CP437", 20);
        FAIL() << "a strike that the font lacks was accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no strike of 20 pixels in this bitmap font (it has 16)"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace quorvan::testing
