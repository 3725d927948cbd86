// The qvfont command line: byte positions it prints, appending, info, and
// one clear line without any output file for a font it cannot convert.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>

#include "converter.h"
#include "file_bytes.h"
#include "font_image.h"
#include "qvfont/scratch_dir.h"
#include "qvfont/system_fonts.h"
#include "frame/library_state.h"
#include "qvfont/freetype_oracle.h"
#include "qvfont/text_canvas.h"
#include "quorvan.h"
#include "support/child_process.h"

namespace quorvan::testing {
namespace {

// Puts the program's path before the arguments and runs it, so tests pass only what a user would
// type after the command name.
ChildResult qvfont(std::vector<std::string> args) {
    args.insert(args.begin(), QVFONT_PATH);
    return runProgram(args, {});
}

// The byte positions that a conversion printed, in order.
std::vector<size_t> printedPositions(const std::string& output) {
    // Conversion and info output share the phrase searched for here, so this serves both. An
    // output without it gives an empty list.
    std::vector<size_t> positions;
    const std::regex line("at byte position ([0-9]+)");
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
        positions.push_back(std::stoul((*it)[1]));
    }
    return positions;
}

// Counts newline characters, so a last line without one is not counted.
size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(QvfontCli, AppendedFontsLieAtThePrintedPositions) {
    REQUIRE_FONT_FILE(terminus16("unicode"));
    REQUIRE_FONT_FILE(kHelvetica12);
    ScratchDir dir;
    const std::string out = dir.file("fonts.qvf");
    const ChildResult first = qvfont({"convert", terminus16("unicode"), "-o", out});
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    const ChildResult second = qvfont({"convert", "--append", "--codepage", "ISO-8859-1", "--name", "Helv12", kHelvetica12, "-o", out});
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    const std::vector<size_t> p1 = printedPositions(first.output), p2 = printedPositions(second.output);
    ASSERT_EQ(p1, std::vector<size_t>{0});
    ASSERT_EQ(p2.size(), 1u);

    // The same conversions are made in process, with the options given on the command lines, so
    // the file can be compared with them byte by byte.
    qvfont::ConvertOptions options;
    const qvfont::FontImage terminus = qvfont::convertFont(terminus16("unicode"), options);
    options.codePage = "ISO-8859-1";
    options.layout.name = "Helv12";
    const qvfont::FontImage helvetica = qvfont::convertFont(kHelvetica12, options);
    // The first font takes a header of 240 bytes and 224 glyphs, one for each code from 32 to 255.
    // At 32 bytes a glyph the second font starts at 240 + 7168 = 7408.
    EXPECT_EQ(p2[0], 240 + 224 * static_cast<size_t>(terminus.bytesPerGlyph()));

    const std::vector<uint8_t> file = fileBytes(out);
    const auto fonts = qvfont::parseFontFile(file);
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].position, p1[0]);
    EXPECT_EQ(fonts[1].position, p2[0]);
    EXPECT_EQ(fonts[0].image.bytes(), terminus.bytes());
    EXPECT_EQ(fonts[1].image.bytes(), helvetica.bytes());
    EXPECT_EQ(fonts[1].image.name(), "Helv12");

    // info lists both headers at the same positions.
    const ChildResult info = qvfont({"info", out});
    ASSERT_EQ(info.exitCode, 0) << info.errors;
    EXPECT_EQ(printedPositions(info.output), (std::vector<size_t>{p1[0], p2[0]}));
    EXPECT_NE(info.output.find("name \"Terminus\", cell 8 x 16, 2 bytes per row, 32 bytes per glyph"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("name \"Helv12\""), std::string::npos) << info.output;

    // LOADFONT at the printed positions gives fonts 1 and 2, which draw as
    // FreeType draws the original files.
    uint8_t* video = startTextScreen();
    ASSERT_NE(video, nullptr);
    // Font numbers follow the order of loading, so these two calls must stay in this order for the
    // numbers 1 and 2 below.
    LOADFONT(lengthPrefixed(out).data(), static_cast<int32_t>(p1[0]));
    LOADFONT(lengthPrefixed(out).data(), static_cast<int32_t>(p2[0]));
    ASSERT_EQ(state().fontCount, 2);
    EXPECT_EQ(GETFONTNUM(lengthPrefixed("Terminus").data()), 1);
    EXPECT_EQ(GETFONTNUM(lengthPrefixed("Helv12").data()), 2);
    // The 240 header bytes in the library's table must be those the converter made, unchanged by
    // the way through the file.
    EXPECT_EQ(std::memcmp(&state().fontTable[0].header, terminus.header.data(), 240), 0);
    EXPECT_EQ(std::memcmp(&state().fontTable[1].header, helvetica.header.data(), 240), 0);
    const std::vector<TextRun> terminusRuns = {{10, 20, "Terminus: the quick brown fox, 0123456789 {[]}"}};
    const std::vector<TextRun> helveticaRuns = {{10, 60, "Helvetica: jumps over the lazy dog. \xC4\xD6\xDC\xE9"}};
    // The selected font applies to what is written afterwards, so each selection comes directly
    // before its own text.
    SETFONT(1);
    writeOneColour(terminusRuns, 1);
    SETFONT(2);
    writeOneColour(helveticaRuns, 1);
    const Canvas fromFile = screenCanvas(video);
    Canvas expected = renderWithFreeType(terminus16("unicode"), terminusRuns, 1);
    const Canvas helveticaOnly = renderWithFreeType(kHelvetica12, helveticaRuns, 1);
    // Lays the Helvetica ink over the Terminus canvas. Only ink is copied, because copying the
    // background too would wipe out the first line of text.
    for (size_t i = 0; i < expected.pixels.size(); ++i) {
        if (helveticaOnly.pixels[i] != kBackground) expected.pixels[i] = helveticaOnly.pixels[i];
    }
    // An empty string means that the two canvases do not differ.
    EXPECT_EQ(firstDifference(fromFile, expected), "");
}

TEST(QvfontCli, InfoListsTheSoundFontsBeforeABrokenOne) {
    ScratchDir dir;
    const std::string out = dir.file("fonts.qvf");
    const std::string source = QUORVAN_SOURCE_DIR "/fonts/quorvan-sans-8x16.txt";
    // The same source given twice makes two fonts of equal size, so the second one starts exactly
    // at half the file.
    ASSERT_EQ(qvfont({"convert", source, source, "-o", out}).exitCode, 0);
    std::vector<uint8_t> bytes = fileBytes(out);
    const size_t second = bytes.size() / 2;
    // The last 100 bytes belong to the second font's glyphs, which take 224 * 32 = 7168 bytes, so
    // 7068 are left. The first font is untouched.
    bytes.resize(bytes.size() - 100);
    dir.write("cut.qvf", bytes);
    const ChildResult r = qvfont({"info", dir.file("cut.qvf")});
    EXPECT_EQ(r.exitCode, 1);
    // The sound font must still be listed although the command ends with exit code 1.
    EXPECT_EQ(printedPositions(r.output), std::vector<size_t>{0});
    EXPECT_EQ(r.errors, "qvfont: " + dir.file("cut.qvf") + ": font 2 at byte position " + std::to_string(second) +
                            ": truncated glyph data (7068 of 7168 bytes)\n");
}

TEST(QvfontCli, SeveralInputsGoIntoOneFileInOrder) {
    REQUIRE_FONT_FILE(terminus16("ibm437"));
    REQUIRE_FONT_FILE(kVgaPsf1);
    ScratchDir dir;
    const std::string out = dir.file("two.qvf");
    const ChildResult r = qvfont({"convert", terminus16("ibm437"), kVgaPsf1, "-o", out});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const auto positions = printedPositions(r.output);
    const auto fonts = qvfont::parseFontFile(fileBytes(out));
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(positions, (std::vector<size_t>{0, fonts[1].position}));
    // The second font follows the first directly, with no padding between them.
    EXPECT_EQ(fonts[1].position, fonts[0].image.byteSize());
}

struct BadInput {
    const char* name;
    // A function and not the bytes themselves, so the font files are read only when a case runs,
    // after the test has checked for them.
    std::vector<uint8_t> (*bytes)();  // the input file's content
    const char* expected;             // part of the error line
};

// Keeps the first n bytes. n must not be larger than the input, or the end iterator would lie
// outside it.
std::vector<uint8_t> cut(const std::vector<uint8_t>& bytes, size_t n) { return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)}; }
// readInputFile gives the font data itself, while fileBytes in the next helper gives the file as
// stored. A cut therefore hits the font format in one case and the gzip layer in the other.
std::vector<uint8_t> rawTerminus() { return qvfont::readInputFile(terminus16("unicode")); }
std::vector<uint8_t> packedTerminus() { return fileBytes(terminus16("unicode")); }
std::vector<uint8_t> rawPsf1() { return qvfont::readInputFile(kVgaPsf1); }
std::vector<uint8_t> rawPsf2() { return qvfont::readInputFile(kTerminusPsf2); }

// The cuts are placed to land in a chosen part of each format. A PSF1 font with 512 glyphs of 16
// rows has 4 + 8192 = 8196 bytes before its Unicode table, so 10 more end inside that table. In
// PSF2, byte 20 begins the glyph size field, which no longer agrees with the other fields once a
// bit is flipped. The glyph source has a row of three columns in a cell two wide.
const BadInput kBadInputs[] = {
    {"Empty", [] { return std::vector<uint8_t>{}; }, "empty file"},
    {"Garbage", [] { return std::vector<uint8_t>(4000, 0xA5); }, "not a font format"},
    {"PcfCutInHalf", [] { auto b = rawTerminus(); return cut(b, b.size() / 2); }, "truncated"},
    {"PcfCutInHeader", [] { return cut(rawTerminus(), 100); }, "truncated"},
    {"GzipCutShort", [] { auto b = packedTerminus(); return cut(b, b.size() / 2); }, "gzip data cut short"},
    {"GzipDamaged", [] { auto b = packedTerminus(); for (size_t i = 40; i < 80; ++i) b[i] ^= 0x5A; return b; }, "gzip"},
    {"Psf1CutInGlyphs", [] { return cut(rawPsf1(), 1000); }, "truncated PSF font: the file ends inside its glyph bitmaps"},
    {"Psf1CutInTable", [] { auto b = rawPsf1(); return cut(b, 4 + 512 * 16 + 10); }, "ends inside its Unicode table"},
    {"Psf2CutInHeader", [] { return cut(rawPsf2(), 20); }, "ends inside its header"},
    {"Psf2BadHeader", [] { auto b = rawPsf2(); b[20] ^= 1; return b; }, "malformed PSF2 header"},
    {"GlyphSourceBadRow", [] { std::string s = "qvfont-glyphs\ncell 2 1\nglyph U+0041\n#.\n#..\n"; return std::vector<uint8_t>(s.begin(), s.end()); },
     "glyph source line 5: row length differs"},
};

TEST(QvfontCli, BrokenInputGetsOneLineAndNoOutputFile) {
    REQUIRE_FONT_FILE(terminus16("unicode"));
    REQUIRE_FONT_FILE(kVgaPsf1);
    REQUIRE_FONT_FILE(kTerminusPsf2);
    for (const BadInput& c : kBadInputs) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, so a leftover file is blamed on the right input.
        ScratchDir dir;
        dir.write("input", c.bytes());
        const ChildResult r = qvfont({"convert", dir.file("input"), "-o", dir.file("out.qvf")});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(lineCount(r.errors), 1u) << r.errors;
        // A match at position 0 means that the line starts with the program name and the input's
        // path.
        EXPECT_EQ(r.errors.rfind("qvfont: " + dir.file("input") + ": ", 0), 0u) << r.errors;
        EXPECT_NE(r.errors.find(c.expected), std::string::npos) << r.errors;
        // Nothing may go to standard output, not even a position for a font that was never
        // written.
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(dir.names(), std::vector<std::string>{"input"}) << "an output file was left behind";
    }
}

TEST(QvfontCli, FailedAppendLeavesTheFileAsItWas) {
    REQUIRE_FONT_FILE(terminus16("unicode"));
    ScratchDir dir;
    const std::string out = dir.file("fonts.qvf");
    ASSERT_EQ(qvfont({"convert", terminus16("unicode"), "-o", out}).exitCode, 0);
    const std::vector<uint8_t> before = fileBytes(out);
    // 5000 bytes keep the start of a real font, so the failure comes from missing data and not
    // from an unknown format.
    dir.write("broken.pcf", cut(rawTerminus(), 5000));
    // The good input is converted, the broken one fails: nothing is written.
    const ChildResult r = qvfont({"convert", "--append", terminus16("unicode"), dir.file("broken.pcf"), "-o", out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(lineCount(r.errors), 1u) << r.errors;
    // The good input comes first on the command line, so this also shows that its font was not
    // appended before the second one failed.
    EXPECT_EQ(fileBytes(out), before);
    // Only the font file and the broken input remain.
    EXPECT_EQ(dir.names().size(), 2u);
}

// Overhanging serif ink is kept and the glyphs placed anew are listed; a
// size whose cell the format cannot hold is refused with one line and no
// file, and converted with --cut, which reports what it dropped.
TEST(QvfontCli, ReportsGlyphsPlacedToKeepTheirInkAndWhatCutDropped) {
    REQUIRE_FONT_FILE(kDejaVuSerif);
    ScratchDir dir;
    const ChildResult serif = qvfont({"convert", "--size", "24", kDejaVuSerif, "-o", dir.file("serif.qvf")});
    ASSERT_EQ(serif.exitCode, 0) << serif.errors;
    // 174 bytes are 29 rows of 6 bytes each.
    EXPECT_NE(serif.output.find("cell 24 x 29, 174 bytes per glyph"), std::string::npos) << serif.output;
    EXPECT_NE(serif.output.find(" glyphs had ink outside their advance and were placed to keep it:\n"), std::string::npos);
    // The 'f' has ink up to 10 columns right of the pen, so its advance grows by one without a
    // move.
    EXPECT_NE(serif.output.find("66h 'f' advance 9 -> 10"), std::string::npos) << serif.output;
    // The 'j' starts 2 columns left of the pen. It moves right by 2, and its advance grows by the
    // same amount, from 7 to 9.
    EXPECT_NE(serif.output.find("6Ah 'j' advance 7 -> 9 moved 2 right"), std::string::npos) << serif.output;

    const ChildResult large = qvfont({"convert", "--size", "40", kDejaVuSerif, "-o", dir.file("large.qvf")});
    EXPECT_EQ(large.exitCode, 1);
    EXPECT_EQ(lineCount(large.errors), 1u) << large.errors;
    EXPECT_NE(large.errors.find("bytes per glyph, a font holds at most 255 (a smaller --size fits, or use --cut"),
              std::string::npos) << large.errors;
    // The earlier font is still the only file, so the refused size has left neither an output nor
    // a partial file.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"serif.qvf"});

    // The same size and output path as the refused call, with only --cut added. The local name
    // hides the cut() helper for the rest of this test.
    const ChildResult cut = qvfont({"convert", "--cut", "--size", "40", kDejaVuSerif, "-o", dir.file("large.qvf")});
    ASSERT_EQ(cut.exitCode, 0) << cut.errors;
    EXPECT_NE(cut.output.find("  --cut dropped "), std::string::npos) << cut.output;
}

TEST(QvfontCli, MissingInputAndUsageErrors) {
    ScratchDir dir;
    // Exit code 1 stands for an input that cannot be converted, and 2 further down for a wrong
    // command line.
    const ChildResult missing = qvfont({"convert", dir.file("nonexistent.bdf"), "-o", dir.file("out.qvf")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.errors, "qvfont: " + dir.file("nonexistent.bdf") + ": cannot open: No such file or directory\n");
    // This input does not exist either, but the missing output option must be the error reported,
    // followed by the usage text.
    const ChildResult noOutput = qvfont({"convert", "x.pcf"});
    EXPECT_EQ(noOutput.exitCode, 2);
    EXPECT_EQ(noOutput.errors.rfind("qvfont: no output file (-o OUTPUT)\nusage:", 0), 0u) << noOutput.errors;
    EXPECT_TRUE(dir.names().empty());
}

TEST(QvfontCli, PreviewWritesAPng) {
    ScratchDir dir;
    const ChildResult r = qvfont({"preview", QUORVAN_SANS_FONT, dir.file("preview.png"), "Quorvan Sans"});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<uint8_t> png = fileBytes(dir.file("preview.png"));
    // Checked first, because the comparison below reads 8 bytes and the file must hold more than
    // the signature alone.
    ASSERT_GT(png.size(), 8u);
    // These 8 bytes are the fixed signature at the start of every PNG file. The picture itself is
    // not examined here.
    EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8), (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
}

}  // namespace
}  // namespace quorvan::testing
