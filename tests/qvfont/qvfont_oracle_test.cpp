// Converted fonts drawn by the library show exactly the pixels that FreeType
// renders from the original files: bitmap fonts in one colour, outline fonts
// mono in one colour and anti-aliased in three. Serif fonts, whose ink
// reaches past the advance and left of the pen, keep all of it.
#include <gtest/gtest.h>

#include "converter.h"
#include "qvfont/freetype_oracle.h"
#include "qvfont/system_fonts.h"
#include "qvfont/text_canvas.h"

namespace quorvan::testing {
namespace {

struct OracleCase {
    const char* name;
    OracleFont font;
    const char* codePage;  // of the conversion
    std::string sample;    // in the font's codes
    int codesPerLine;      // all 224 codes in lines of this many, over as many screens as they need
    friend void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }
};

// The screens of a case: each with some lines of all codes, the sample, and
// the sample cut by clip edges on both sides, at the left screen edge and
// against the right one.
std::vector<std::vector<TextRun>> screensFor(const OracleCase& c, int lineHeight) {
    const int linesPerScreen = std::max(1, (kCanvasHeight - 6 * lineHeight) / lineHeight);
    std::vector<std::vector<TextRun>> screens;
    for (int first = 32; first < 256;) {
        std::vector<TextRun> runs;
        int y = 4;
        for (int line = 0; line < linesPerScreen && first < 256; ++line, first += c.codesPerLine, y += lineHeight) {
            std::string codes;
            for (int code = first; code < std::min(256, first + c.codesPerLine); ++code) codes += static_cast<char>(code);
            runs.push_back({4, y, codes});
        }
        const std::string& s = c.sample;
        runs.push_back({4, y, s});
        runs.push_back({93, y + lineHeight, s, 100, 301});  // cut at both clip edges
        runs.push_back({-7, y + 2 * lineHeight, s});         // starts left of the screen
        runs.push_back({520, y + 3 * lineHeight, s});        // runs off the right edge
        runs.push_back({300, y + 4 * lineHeight, s, 305, 305});            // one column
        runs.push_back({250, y + 4 * lineHeight, s + s, 351, 420});
        screens.push_back(runs);
    }
    return screens;
}

class QvfontOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(QvfontOracle, ConvertedFontDrawsFreeTypePixels) {
    const OracleCase& c = GetParam();
    REQUIRE_FONT_FILE(c.font.path);
    qvfont::ConvertOptions options;
    options.codePage = c.codePage;
    options.raster.pixelSize = c.font.pixelSize;
    options.raster.antiAlias = c.font.antiAlias;
    const qvfont::FontImage font = qvfont::convertFont(c.font.path, options);
    for (int gap : {0, 1, 3}) {
        for (const auto& runs : screensFor(c, font.cellHeight() + 2)) {
            const Canvas expected = renderWithFreeType(c.font, runs, gap);
            const Canvas actual = c.font.antiAlias ? drawThreeColour(font, runs, gap) : drawOneColour(font, runs, gap);
            EXPECT_GT(inkPixels(expected), 3000) << "the oracle drew almost nothing";
            EXPECT_EQ(firstDifference(actual, expected), "") << c.name << " with gap " << gap;
        }
    }
}

// Serif letters whose ink reaches past the advance (f) or left of the pen
// (j), wide ones (m, W, M) and round ones (O), in CP437.
const std::string kSerifSample = "Wolf jumps: fifty Mimes, OQ@%& \x9A\x8E\x99 \xE1 ffi";

INSTANTIATE_TEST_SUITE_P(
    DebianFonts, QvfontOracle,
    ::testing::Values(
        OracleCase{"Terminus8x16CP437", {terminus16("ibm437"), 0, false, ""}, "CP437",
                   "Quorvan: \x8E\x99\x9A \x84\x94\x81 \xE1 \x80 \xC9\xCD\xBB \xB0\xB1\xB2 \xFB\xFC\xFD {[|]} @#$%&*", 32},
        OracleCase{"Helvetica12Latin1", {kHelvetica12, 0, false, ""}, "ISO-8859-1",
                   "Quorvan: \xC4\xD6\xDC \xE4\xF6\xFC \xDF \xC7\xC5\xC9 \xC8\xC2\xD1 fjgpqy {[|]} @#$%&* W.M.", 32},
        OracleCase{"DejaVuSerif24Mono", {kDejaVuSerif, 24, false, "CP437"}, "CP437", kSerifSample, 16},
        OracleCase{"DejaVuSerif24AntiAliased", {kDejaVuSerif, 24, true, "CP437"}, "CP437", kSerifSample, 16},
        OracleCase{"DejaVuSerif13AntiAliased", {kDejaVuSerif, 13, true, "CP437"}, "CP437", kSerifSample, 24},
        OracleCase{"DejaVuSans16AntiAliasedLatin1", {kDejaVuSans, 16, true, "ISO-8859-1"}, "ISO-8859-1",
                   "Quorvan: \xC4\xD6\xDC \xE4\xF6\xFC \xDF fjgpqy W.M. {[|]}", 20}),
    [](const ::testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvan::testing
