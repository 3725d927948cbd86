// Real fonts of every kind, converted and drawn by WRTSTR, keep every pixel
// of their ink: for each code, the pixels text draws (counted per colour)
// are the pixels of ink that the font's reader delivered (counted per
// level), wherever the layout placed them. Prints a table of the fonts.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "code_page.h"
#include "converter.h"
#include "glyph_collector.h"
#include "quantiser.h"
#include "quorvan.h"
#include "qvfont/system_fonts.h"
#include "qvfont/text_canvas.h"

namespace quorvan::testing {
namespace {

// Each case reads its font by two routes with the same raster options and code page: convertFont
// gives the block that text drawing uses, while openFontSource and collectGlyphs give the coverage
// before any layout. The test then draws one code at a time on a shared screen and compares pixel
// counts per glyph value. Counts carry no positions, so a glyph may be moved within its cell
// without failing. The screen must be blank again before the next code is drawn.
struct InkCase {
    const char* name;
    std::string path;
    int size = 0;
    bool antiAlias = false;
    const char* codePage = "CP437";
    friend void PrintTo(const InkCase& c, std::ostream* os) { *os << c.name; }
};

// Pixels of each value 1..3 (index 0 unused).
using Counts = std::array<int, 4>;

Counts sourceInk(const qvfont::SourceGlyph& g) {
    Counts counts{};
    for (uint8_t coverage : g.coverage) ++counts[qvfont::quantise(coverage)];
    // Drawn background is never counted, so blank source pixels must not be either, or comparing
    // the whole arrays would fail. Coverages 255, 170, 85 and 0 quantise to 1, 3, 2 and 0 and
    // leave {0, 1, 1, 1}.
    counts[0] = 0;
    return counts;
}

class QvfontInk : public ::testing::TestWithParam<InkCase> {};

TEST_P(QvfontInk, EveryPixelOfInkIsDrawn) {
    const InkCase& c = GetParam();
    REQUIRE_FONT_FILE(c.path);
    qvfont::ConvertOptions options;
    options.codePage = c.codePage;
    options.raster.pixelSize = c.size;
    options.raster.antiAlias = c.antiAlias;
    qvfont::CellPlacement where;
    const qvfont::FontImage font = qvfont::convertFont(c.path, options, &where);
    auto source = qvfont::openFontSource(c.path, options.raster);
    const qvfont::GlyphSet set = qvfont::collectGlyphs(*source, qvfont::CodePage(c.codePage));

    uint8_t* video = startTextScreen();
    ASSERT_NE(video, nullptr);
    const std::vector<uint8_t> block = font.bytes();
    REGISTERFONT(block.data());
    // The arguments run ink, dark, light, but value 2 is expected in the light colour and 3 in the
    // dark one, so colourOf lists those two the other way round.
    SETFCOL(kInkColor, kDarkColor, kLightColor);
    constexpr int kX = 8, kY = 8;
    // The colours of the glyph values 1, 2 and 3.
    const uint8_t colourOf[4] = {kBackground, kInkColor, kLightColor, kDarkColor};
    int total = 0, glyphs = 0;
    for (int code = 32; code < 256; ++code) {
        if (!set.glyphs[code - 32]) continue;
        ++glyphs;
        const Counts expected = sourceInk(*set.glyphs[code - 32]);
        // The first byte is the length, 1, and the code follows without a terminating zero.
        const char text[2] = {1, static_cast<char>(code)};
        WRTSTR(kX, kY, reinterpret_cast<const uint8_t*>(text));
        Counts drawn{};
        // The scan takes 16 rows more than the cell, 32 for a 16-row font, and the full canvas
        // width, so stray ink there counts too.
        for (int y = 0; y < font.cellHeight() + 2 * kY; ++y) {
            uint8_t* row = video + static_cast<size_t>(y) * kCanvasWidth;
            for (int x = 0; x < kCanvasWidth; ++x) {
                for (int v = 1; v <= 3; ++v) drawn[v] += row[x] == colourOf[v];
            }
            // Without this wipe, the ink of one code would be added to the count of the next.
            std::memset(row, kBackground, kCanvasWidth);
        }
        EXPECT_EQ(drawn, expected) << c.name << ": code " << code << " (ink of values 1, 2, 3)";
        total += expected[1] + expected[2] + expected[3];
    }
    // A reader that delivers blank glyphs would match a blank screen for every code, so the total
    // needs a floor.
    EXPECT_GT(total, 1000) << "the reader delivered almost no ink";
    EXPECT_TRUE(where.cut.empty());
    std::printf("%-28s cell %3d x %2d, %3d bytes per glyph, %3d glyphs, %6d pixels of ink, %3zu glyphs placed anew\n",
                c.name, font.cellWidth(), font.cellHeight(), font.bytesPerGlyph(), glyphs, total, where.adjusted.size());
}

std::vector<InkCase> inkCases() {
    std::vector<InkCase> cases;
    struct Outline {
        const char* name;
        const std::string* path;
        std::vector<int> sizes;
    };
    for (const Outline& o : {Outline{"DejaVuSans", &kDejaVuSans, {10, 13, 16, 20, 24}},
                             Outline{"DejaVuSerif", &kDejaVuSerif, {10, 13, 16, 20, 24}},
                             Outline{"DejaVuSansMono", &kDejaVuSansMono, {10, 13, 16, 24}}}) {
        // Every size runs with and without anti-aliasing: 5 + 5 + 4 sizes give 28 outline cases.
        for (int size : o.sizes) {
            for (bool antiAlias : {false, true}) {
                static std::vector<std::string> names;  // the cases keep pointers into it
                names.push_back(std::string(o.name) + std::to_string(size) + (antiAlias ? "AntiAliased" : "Mono"));
                cases.push_back({nullptr, *o.path, size, antiAlias});
                cases.back().name = names.back().c_str();
            }
        }
    }
    cases.push_back({"Terminus16Pcf", terminus16("unicode")});
    cases.push_back({"Terminus16PcfIbm437", terminus16("ibm437")});
    cases.push_back({"TerminusOtb", kTerminusOtb});
    cases.push_back({"Helvetica12Latin1", kHelvetica12, 0, false, "ISO-8859-1"});
    cases.push_back({"Vga16Psf1", kVgaPsf1});
    cases.push_back({"Terminus32x16Psf2", kTerminusPsf2});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RealFonts, QvfontInk, ::testing::ValuesIn(inkCases()),
                         [](const ::testing::TestParamInfo<InkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvan::testing
