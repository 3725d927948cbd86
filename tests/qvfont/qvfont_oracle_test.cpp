// Converted bitmap fonts drawn as one-colour text show exactly the pixels
// that FreeType renders from the original files.
#include <gtest/gtest.h>

#include "converter.h"
#include "qvfont/freetype_oracle.h"
#include "qvfont/system_fonts.h"
#include "qvfont/text_canvas.h"

namespace quorvan::testing {
namespace {

struct OracleCase {
    const char* name;
    std::string path;
    const char* codePage;
    std::string sample;  // in the font's codes
    friend void PrintTo(const OracleCase& c, std::ostream* os) { *os << c.name; }
};

// All 224 codes in lines of 32, a sample string, and runs cut by clip edges
// on both sides, at the left screen edge and against the right one.
std::vector<TextRun> runsFor(const std::string& sample) {
    std::vector<TextRun> runs;
    for (int line = 0; line < 7; ++line) {
        std::string codes;
        for (int c = 32 + 32 * line; c < 64 + 32 * line; ++c) codes += static_cast<char>(c);
        runs.push_back({4, 4 + 20 * line, codes});
    }
    runs.push_back({4, 150, sample});
    runs.push_back({93, 180, sample, 100, 301});       // cut at both clip edges
    runs.push_back({-7, 210, sample});                  // starts left of the screen
    runs.push_back({520, 240, sample});                 // runs off the right edge
    runs.push_back({300, 270, sample, 305, 305});       // one column
    runs.push_back({250, 300, sample + sample, 251, 420});
    return runs;
}

class QvfontOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(QvfontOracle, ConvertedFontDrawsFreeTypePixels) {
    const OracleCase& c = GetParam();
    REQUIRE_FONT_FILE(c.path);
    qvfont::ConvertOptions options;
    options.codePage = c.codePage;
    const qvfont::FontImage font = qvfont::convertFont(c.path, options);
    for (int gap : {0, 1, 3}) {
        const auto runs = runsFor(c.sample);
        const Canvas expected = renderWithFreeType(c.path, runs, gap);
        const Canvas actual = drawOneColour(font, runs, gap);
        int ink = 0;
        for (uint8_t p : expected.pixels) ink += p == kInkColor;
        EXPECT_GT(ink, 3000) << "the oracle drew almost nothing";
        EXPECT_EQ(firstDifference(actual, expected), "") << c.name << " with gap " << gap;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DebianBitmapFonts, QvfontOracle,
    ::testing::Values(
        OracleCase{"Terminus8x16CP437", terminus16("ibm437"), "CP437",
                   "Quorvan: \x8E\x99\x9A \x84\x94\x81 \xE1 \x80 \xC9\xCD\xBB \xB0\xB1\xB2 \xFB\xFC\xFD {[|]} @#$%&*"},
        OracleCase{"Helvetica12Latin1", kHelvetica12, "ISO-8859-1",
                   "Quorvan: \xC4\xD6\xDC \xE4\xF6\xFC \xDF \xC7\xC5\xC9 \xC8\xC2\xD1 fjgpqy {[|]} @#$%&* W.M."}),
    [](const ::testing::TestParamInfo<OracleCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvan::testing
