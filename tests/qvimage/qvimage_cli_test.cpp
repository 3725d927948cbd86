// The qvimage command line: round trips of real pictures from Debian's
// archive, an RGBA icon as a sprite, every PNG form libpng reads, and one
// clear line without any output for every malformed input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "colour_matcher.h"
#include "palette_file.h"
#include "present/png_writer.h"
#include "qvimage/qvimage_support.h"
#include "support/golden_files.h"

namespace quorvan::testing {
namespace {

// Each test here runs the tool through qvimage() with paths in its own scratch folder, then judges
// the exit code, the messages and the files left behind. Pictures go in as PNG files and come out
// as blocks: width and height in two little-endian bytes each, then one palette index per pixel. A
// palette file is 768 bytes, red, green and blue in DAC levels 0 to 63 for 256 entries. Import
// results are compared with the PNG as read directly, and exports are often imported again to show
// that nothing drifts. Bad input must end in exit code 1 and a mistaken command line in 2.
size_t lineCount(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

// 64 greys, so that every grey level of a picture matches a known entry.
qvimage::Palette greyRamp() {
    qvimage::Palette p{};
    // Here the index equals the DAC level, so a test can use toDac(level) directly as the index it
    // expects.
    for (uint8_t i = 0; i < 64; ++i) p[i] = {i, i, i};
    // The remaining entries have red 63 and green 0, so none of them is a grey that could tie with
    // an exact match.
    for (unsigned i = 64; i < 256; ++i) p[i] = {63, 0, uint8_t(i & 63)};
    return p;
}

// Drops the four header bytes. The block must hold at least four bytes, so callers check the exit
// code first.
std::vector<uint8_t> blockPixels(const std::vector<uint8_t>& block) {
    return std::vector<uint8_t>(block.begin() + 4, block.end());
}

TEST(QvimageRoundTrip, ADebianPictureReducedTo256ColoursKeepsItsIndicesAndPalette) {
    REQUIRE_FILE(kSoftwaves640);
    REQUIRE_FILE(kPngquant);
    ScratchFolder dir;
    ASSERT_TRUE(pngquantTo(kSoftwaves640, dir.path("reduced.png")));
    const PngFile reduced = readPngFile(dir.path("reduced.png"));
    ASSERT_TRUE(reduced.ok) << reduced.error;
    ASSERT_EQ(reduced.colorType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_GT(reduced.palette.size(), 200u);

    ChildResult r = qvimage({"import", dir.path("reduced.png"), "-o", dir.path("waves.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // Without --palette the import writes the PNG's own palette beside the block, replacing .bin
    // with .pal in the name.
    EXPECT_NE(r.output.find("its palette in " + dir.path("waves.pal")), std::string::npos) << r.output;
    const std::vector<uint8_t> block = fileContents(dir.path("waves.bin"));
    const std::vector<uint8_t> pal = fileContents(dir.path("waves.pal"));
    ASSERT_EQ(block.size(), 4u + 640 * 480);
    // Low byte first: 640 is stored as 128, 2, and 128 + 2 * 256 gives 640.
    EXPECT_EQ(block[0] | block[1] << 8, 640);
    EXPECT_EQ(block[2] | block[3] << 8, 480);
    // Equal indices show that the pixels were carried over as they are and not matched again by
    // colour, which could merge similar entries.
    EXPECT_EQ(blockPixels(block), reduced.pixels);
    ASSERT_EQ(pal.size(), 768u);

    r = qvimage({"export", dir.path("waves.bin"), "--palette", dir.path("waves.pal"), "-o", dir.path("back.png")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const PngFile back = readPngFile(dir.path("back.png"));
    ASSERT_TRUE(back.ok) << back.error;
    EXPECT_EQ(back.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(back.pixels, reduced.pixels);
    ASSERT_EQ(back.palette.size(), 256u);
    // The reduced picture may have fewer than 256 colours while the exported palette is always
    // full here, so only the entries both have are compared.
    for (size_t i = 0; i < reduced.palette.size(); ++i) {
        // The DAC holds 6 bits: each colour comes back as the nearest it shows.
        const emulated::Rgb& a = reduced.palette[i];
        const emulated::Rgb& b = back.palette[i];
        // The 64 levels lie about 4 apart on the 0 to 255 scale, so the nearest one is at most 2
        // away.
        EXPECT_LE(std::abs(a.red - b.red), 2) << i;
        EXPECT_LE(std::abs(a.green - b.green), 2) << i;
        EXPECT_LE(std::abs(a.blue - b.blue), 2) << i;
        EXPECT_EQ(b, qvimage::fromDac(qvimage::toDac(a))) << i;
    }

    // And once more: the same block and palette, byte for byte.
    r = qvimage({"import", dir.path("back.png"), "-o", dir.path("again.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(fileContents(dir.path("again.bin")), block);
    // The exported colours are already ones the DAC can show, so converting them a second time
    // loses nothing more.
    EXPECT_EQ(fileContents(dir.path("again.pal")), pal);
}

TEST(QvimageRoundTrip, AnIndexedPictureFromTheArchiveAsItIs) {
    REQUIRE_FILE(kFutureIndexed);
    const PngFile original = readPngFile(kFutureIndexed);
    ASSERT_TRUE(original.ok) << original.error;
    ASSERT_EQ(original.colorType, PNG_COLOR_TYPE_PALETTE);
    ScratchFolder dir;
    // The output name has no extension, so the palette's name is formed by appending .pal.
    ChildResult r = qvimage({"import", kFutureIndexed, "--keep-palette", "-o", dir.path("future")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(blockPixels(fileContents(dir.path("future"))), original.pixels);
    const std::vector<uint8_t> pal = fileContents(dir.path("future.pal"));
    ASSERT_EQ(pal.size(), 768u);
    // All 256 entries are checked, because those past the end of the PNG's palette must be written
    // as zeros.
    for (size_t i = 0; i < 256; ++i) {
        const quorvan::PaletteEntry want =
            i < original.palette.size() ? qvimage::toDac(original.palette[i]) : quorvan::PaletteEntry{0, 0, 0};
        EXPECT_EQ(pal[i * 3], want.red) << i;
        EXPECT_EQ(pal[i * 3 + 1], want.green) << i;
        EXPECT_EQ(pal[i * 3 + 2], want.blue) << i;
    }
}

TEST(QvimageSprite, AnRgbaIconBecomesASpriteWhoseTransparentPixelsAreZero) {
    REQUIRE_FILE(kFolderIcon);
    const PngFile icon = readPngFile(kFolderIcon);
    ASSERT_TRUE(icon.ok) << icon.error;
    ASSERT_EQ(icon.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    ScratchFolder dir;
    ChildResult r = qvimage({"palette", kFolderIcon, "--sprite", "--colors", "32", "-o", dir.path("icon.pal")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    r = qvimage({"import", kFolderIcon, "--sprite", "--palette", dir.path("icon.pal"), "-o", dir.path("icon.spr")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<uint8_t> sprite = fileContents(dir.path("icon.spr"));
    // The header plus one byte for each pixel of a 48 x 48 icon.
    ASSERT_EQ(sprite.size(), 4u + 48 * 48);
    const qvimage::Palette palette = qvimage::decodePalette(fileContents(dir.path("icon.pal")), "icon.pal");
    EXPECT_EQ(palette[0].red + palette[0].green + palette[0].blue, 0);  // entry 0 stays free, black
    // The second argument keeps entry 0 out of the matches, as the sprite import must, so both
    // search the same entries.
    qvimage::ColourMatcher matcher(palette, true);
    size_t transparent = 0, opaque = 0;
    for (size_t i = 0; i < 48 * 48; ++i) {
        const uint8_t* px = &icon.pixels[i * 4];
        const uint8_t v = sprite[4 + i];
        // Alpha is cut at 128: 127 becomes the transparent index 0, while 128 is opaque and must
        // get a matched, non-zero index.
        if (px[3] < 128) {
            EXPECT_EQ(v, 0) << "pixel " << i;
            ++transparent;
        } else {
            EXPECT_NE(v, 0) << "pixel " << i;
            EXPECT_EQ(v, matcher.match(emulated::Rgb{px[0], px[1], px[2]})) << "pixel " << i;
            ++opaque;
        }
    }
    // These counts make sure that both branches above were really exercised; an icon with only one
    // kind of pixel would prove little.
    EXPECT_GT(transparent, 100u);
    EXPECT_GT(opaque, 100u);

    // Exported as a sprite, 0 is transparent; imported again it is the same.
    r = qvimage({"export", dir.path("icon.spr"), "--sprite", "--palette", dir.path("icon.pal"), "-o", dir.path("icon.png")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const PngFile exported = readPngFile(dir.path("icon.png"));
    ASSERT_TRUE(exported.ok) << exported.error;
    // One alpha byte is enough: it makes entry 0 transparent, and PNG treats the entries without
    // an alpha value as opaque.
    EXPECT_EQ(exported.alpha, std::vector<uint8_t>{0});
    // No --palette this time: the exported PNG is indexed and brings its own, which must come out
    // equal to icon.pal.
    r = qvimage({"import", dir.path("icon.png"), "--sprite", "-o", dir.path("again.spr")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(fileContents(dir.path("again.spr")), sprite);
    EXPECT_EQ(fileContents(dir.path("again.pal")), fileContents(dir.path("icon.pal")));
}

TEST(QvimageSprite, OpaquePixelsOfIndexZeroTakeTheNearestOtherEntry) {
    ScratchFolder dir;
    PngRows p;
    p.width = 4;
    p.height = 1;
    p.colorType = PNG_COLOR_TYPE_PALETTE;
    // One pixel of each index: 0 is opaque and must move, 1 and 2 can stay, and 3 is transparent
    // and must become 0.
    p.rows = {0, 1, 2, 3};
    p.palette = {{0, 0, 0}, {200, 0, 0}, {8, 4, 4}, {255, 255, 255}};
    p.alpha = {255, 255, 255, 0};  // index 3 is transparent
    ASSERT_TRUE(writePngFile(dir.path("in.png"), p));
    const ChildResult r = qvimage({"import", dir.path("in.png"), "--sprite", "-o", dir.path("s.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // Only the first pixel counts. The last one also ends up as 0, but it is transparent.
    EXPECT_NE(r.output.find("1 opaque pixels of colour 0"), std::string::npos) << r.output;
    // Black goes to entry 2, (8, 4, 4), the nearest of 1 to 255.
    EXPECT_EQ(blockPixels(fileContents(dir.path("s.bin"))), (std::vector<uint8_t>{2, 1, 2, 0}));
}

// Every colour form and depth: grey levels that match the grey ramp exactly.
struct Form {
    // Becomes part of the test's name, so it may hold only characters that GoogleTest accepts
    // there.
    const char* name;
    int colorType, depth;
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

class QvimageForms : public ::testing::TestWithParam<Form> {};

TEST_P(QvimageForms, AnyFormLibpngReadsIsMatchedToThePalette) {
    const Form& f = GetParam();
    PngRows p;
    p.width = 4;
    p.height = 2;
    p.colorType = f.colorType;
    p.depth = f.depth;
    // Eight pixels of grey levels, as 8-bit values: 0, 85, 170, 255 twice.
    const uint8_t levels[8] = {0, 85, 170, 255, 255, 170, 85, 0};
    // The last case stands for RGB with alpha; an indexed form would wrongly get four channels
    // here.
    const int channels = f.colorType == PNG_COLOR_TYPE_GRAY ? 1 : f.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                         : f.colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    std::vector<uint8_t> expected(8);
    // With the grey ramp the expected index is the DAC level itself: 0, 85, 170 and 255 give 0,
    // 21, 42 and 63. The branch for low depths replaces these values.
    for (int i = 0; i < 8; ++i) expected[i] = qvimage::toDac(levels[i]);
    if (f.depth < 8) {
        // Grey of 1, 2 or 4 bits: levels scaled to the depth, packed.
        const int max = (1 << f.depth) - 1;
        for (uint32_t y = 0; y < 2; ++y) {
            // Each PNG row starts on a new byte, so the size is rounded up: four pixels take 1
            // byte at depths 1 and 2, and 2 bytes at depth 4.
            std::vector<uint8_t> row((4 * f.depth + 7) / 8, 0);
            for (int x = 0; x < 4; ++x) {
                // Adding 127 rounds to the nearest step. At depth 1, 85 gives 212 / 255 = 0 and
                // 170 gives 297 / 255 = 1.
                const int v = (levels[y * 4 + x] * max + 127) / 255;
                // What is expected is the grey the depth can hold, not the one asked for: at depth
                // 1, 85 turns into 0 and 170 into 255. Depths 2 and 4 hold all four levels
                // exactly.
                expected[y * 4 + x] = qvimage::toDac(uint8_t(v * 255 / max));
                // The leftmost pixel sits in the highest bits. At depth 2, pixel 1 is shifted by 8
                // - 2 - 2 = 4, into bits 4 and 5.
                row[(x * f.depth) / 8] |= uint8_t(v << (8 - f.depth - (x * f.depth) % 8));
            }
            p.rows.insert(p.rows.end(), row.begin(), row.end());
        }
    } else {
        for (int i = 0; i < 8; ++i) {
            for (int c = 0; c < channels; ++c) {
                // Alpha is the last channel and is kept at 255, so that it cannot alter the grey
                // that is matched.
                const bool alpha = (channels == 2 && c == 1) || (channels == 4 && c == 3);
                const uint8_t v = alpha ? 255 : levels[i];
                p.rows.push_back(v);
                if (f.depth == 16) p.rows.push_back(v);  // v * 257: the same level in 16 bits
            }
        }
    }
    ScratchFolder dir;
    ASSERT_TRUE(writePngFile(dir.path("in.png"), p));
    writeFileContents(dir.path("grey.pal"), qvimage::encodePalette(greyRamp()));
    const ChildResult r = qvimage({"import", dir.path("in.png"), "--palette", dir.path("grey.pal"), "-o", dir.path("b.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(blockPixels(fileContents(dir.path("b.bin"))), expected);
}

// PNG allows fewer than 8 bits only for grey and indexed pictures, so the colour and alpha forms
// start at 8.
INSTANTIATE_TEST_SUITE_P(Forms, QvimageForms,
                         ::testing::Values(Form{"grey1", PNG_COLOR_TYPE_GRAY, 1}, Form{"grey2", PNG_COLOR_TYPE_GRAY, 2},
                                           Form{"grey4", PNG_COLOR_TYPE_GRAY, 4}, Form{"grey8", PNG_COLOR_TYPE_GRAY, 8},
                                           Form{"grey16", PNG_COLOR_TYPE_GRAY, 16},
                                           Form{"greyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                                           Form{"rgb8", PNG_COLOR_TYPE_RGB, 8}, Form{"rgb16", PNG_COLOR_TYPE_RGB, 16},
                                           Form{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
                                           Form{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16}),
                         [](const ::testing::TestParamInfo<Form>& info) { return std::string(info.param.name); });

TEST(QvimageForms, AFourBitIndexedPictureKeepsItsIndices) {
    PngRows p;
    p.width = 3;
    p.height = 1;
    p.colorType = PNG_COLOR_TYPE_PALETTE;
    p.depth = 4;
    // Three pixels of 4 bits fill one and a half bytes; the low half of the second byte is padding
    // and must not appear as a fourth pixel.
    p.rows = {0x1F, 0x20};  // indices 1, 15, 2
    for (int i = 0; i < 16; ++i) p.palette.push_back({uint8_t(i * 16), uint8_t(i), uint8_t(255 - i)});
    ScratchFolder dir;
    ASSERT_TRUE(writePngFile(dir.path("in.png"), p));
    const ChildResult r = qvimage({"import", dir.path("in.png"), "-o", dir.path("b.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(blockPixels(fileContents(dir.path("b.bin"))), (std::vector<uint8_t>{1, 15, 2}));
    // Sixteen colours still give a full file of 256 entries.
    EXPECT_EQ(fileContents(dir.path("b.pal")).size(), 768u);
}

// Malformed input: one line naming the cause, exit code 1, no output.
struct Malformed {
    const char* name;
    std::vector<std::string> args;  // "DIR/" is replaced by the scratch folder
    // A piece of text that the error line must contain, enough to tell this cause from the others.
    const char* says;
};

void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class QvimageMalformed : public ::testing::TestWithParam<Malformed> {};

// Writes the files for all the cases, so a case only names the one it needs. DIR/none.png and the
// folder DIR/none are left out on purpose: two cases depend on their absence.
void makeFixtures(const ScratchFolder& dir) {
    const emulated::Rgb colours[2] = {{0, 0, 0}, {255, 255, 255}};
    std::vector<uint8_t> pixels(40 * 30);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t((i / 3 + i / 40) & 1);
    present::IndexedPicture p;
    p.width = 40;
    p.height = 30;
    // The picture points into the vector's storage, so pixels must stay alive and unresized until
    // the PNG is written.
    p.indices = pixels.data();
    p.stride = 40;
    p.palette = colours;
    p.colours = 2;
    std::string error;
    present::writeIndexedPng(dir.path("good.png"), p, error);
    std::vector<uint8_t> png = fileContents(dir.path("good.png"));
    // Half the file still holds the PNG signature, so the tool must recognise the type and then
    // fail on the missing rest, unlike text.png.
    writeFileContents(dir.path("truncated.png"), std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)));
    // The closing chunk has no data: 4 bytes of length, 4 of type and 4 of checksum make the 12
    // removed.
    writeFileContents(dir.path("noend.png"), std::vector<uint8_t>(png.begin(), png.end() - 12));  // IEND cut off
    // Nine bytes, longer than the 8-byte PNG signature, so it is the content that fails and not
    // the length.
    writeFileContents(dir.path("text.png"), std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n', 0, 0, 0});
    PngRows rgb;
    rgb.width = 300;
    rgb.height = 300;
    rgb.rows.assign(300 * 300 * 3, 90);
    writePngFile(dir.path("rgb.png"), rgb);
    PngRows big;
    big.width = 300;
    big.height = 300;
    big.colorType = PNG_COLOR_TYPE_PALETTE;
    big.palette = {{1, 2, 3}, {4, 5, 6}};
    // 300 x 300 is 90000 pixels, past the 65536 that the sprite case expects to be named. The
    // picture is indexed, so a missing palette cannot be the reason for the refusal.
    big.rows.assign(300 * 300, 1);
    writePngFile(dir.path("big.png"), big);
    PngRows badIndex;
    badIndex.width = 2;
    badIndex.height = 1;
    badIndex.colorType = PNG_COLOR_TYPE_PALETTE;
    badIndex.palette = {{1, 2, 3}, {4, 5, 6}};
    // The palette has entries 0 and 1 only, so the second pixel points outside it.
    badIndex.rows = {1, 7};
    writePngFile(dir.path("badindex.png"), badIndex);
    writeFileContents(dir.path("good.pal"), std::vector<uint8_t>(768, 20));
    std::vector<uint8_t> bright(768, 20);
    // Green of entry 17, one above the highest 6-bit intensity of 63. The error has to name the
    // entry, not the byte offset 52.
    bright[3 * 17 + 1] = 64;
    writeFileContents(dir.path("bright.pal"), bright);
    writeFileContents(dir.path("short.pal"), std::vector<uint8_t>(700, 1));
    std::vector<uint8_t> block = {10, 0, 5, 0};
    block.resize(4 + 49, 3);  // the header says 50 pixels
    writeFileContents(dir.path("short.bin"), block);
    // A complete header with width 0 and height 5.
    writeFileContents(dir.path("empty.bin"), std::vector<uint8_t>{0, 0, 5, 0});
    // Two bytes cannot hold the four-byte header.
    writeFileContents(dir.path("tiny.bin"), std::vector<uint8_t>{1, 0});
}

TEST_P(QvimageMalformed, OneClearLineAndNoOutput) {
    const Malformed& m = GetParam();
    ScratchFolder dir;
    makeFixtures(dir);
    // Taken after the fixtures are written and before the tool runs, so any new name, even a
    // partial or temporary file, shows up as a difference. Only names are compared, not contents.
    const std::vector<std::string> before = dir.names();
    std::vector<std::string> args;
    for (std::string a : m.args) {
        // Only a leading "DIR/" is replaced; options and absolute paths such as /dev/zero pass
        // through unchanged.
        if (a.rfind("DIR/", 0) == 0) a = dir.path(a.substr(4));
        args.push_back(a);
    }
    const ChildResult r = qvimage(args);
    EXPECT_EQ(r.exitCode, 1) << r.errors;
    EXPECT_EQ(lineCount(r.errors), 1u) << r.errors;
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(r.errors.rfind("qvimage: ", 0), 0u) << r.errors;
    EXPECT_NE(r.errors.find(m.says), std::string::npos) << r.errors;
    EXPECT_EQ(dir.names(), before) << "something was written";
}

// The two cases that read /dev/zero, which never ends, can finish only if the tool stops at its
// size limit. The expected texts must follow the tool's messages when those are reworded.
INSTANTIATE_TEST_SUITE_P(
    Inputs, QvimageMalformed,
    ::testing::Values(
        Malformed{"truncated_png", {"import", "DIR/truncated.png", "-o", "DIR/out.bin"}, "not a complete PNG"},
        Malformed{"png_without_end", {"import", "DIR/noend.png", "-o", "DIR/out.bin"}, "not a complete PNG"},
        Malformed{"not_a_png", {"import", "DIR/text.png", "-o", "DIR/out.bin"}, "not a PNG file"},
        Malformed{"missing_input", {"import", "DIR/none.png", "-o", "DIR/out.bin"}, "cannot be read"},
        Malformed{"endless_input", {"import", "/dev/zero", "-o", "DIR/out.bin"}, "larger than 512 MiB"},
        Malformed{"endless_palette", {"import", "DIR/good.png", "--palette", "/dev/zero", "-o", "DIR/out.bin"},
                  "larger than 512 MiB"},
        Malformed{"index_past_the_palette", {"import", "DIR/badindex.png", "-o", "DIR/out.bin"}, "index 7"},
        Malformed{"rgb_without_palette", {"import", "DIR/rgb.png", "-o", "DIR/out.bin"}, "--palette"},
        Malformed{"keep_palette_of_rgb", {"import", "DIR/rgb.png", "--keep-palette", "-o", "DIR/out.bin"}, "indexed PNG"},
        Malformed{"sprite_past_64k", {"import", "DIR/big.png", "--sprite", "-o", "DIR/out.bin"}, "65536"},
        Malformed{"palette_too_short", {"import", "DIR/rgb.png", "--palette", "DIR/short.pal", "-o", "DIR/out.bin"}, "768 bytes"},
        Malformed{"palette_too_bright", {"import", "DIR/rgb.png", "--palette", "DIR/bright.pal", "-o", "DIR/out.bin"}, "entry 17"},
        Malformed{"block_shorter_than_its_header", {"export", "DIR/short.bin", "--palette", "DIR/good.pal", "-o", "DIR/out.png"}, "header says 10 x 5"},
        Malformed{"block_without_pixels", {"export", "DIR/empty.bin", "--palette", "DIR/good.pal", "-o", "DIR/out.png"}, "no pixels"},
        Malformed{"block_without_header", {"export", "DIR/tiny.bin", "--palette", "DIR/good.pal", "-o", "DIR/out.png"}, "too few"},
        Malformed{"output_folder_missing", {"import", "DIR/good.png", "-o", "DIR/none/out.bin"}, "cannot be written"},
        Malformed{"palette_of_a_truncated_png", {"palette", "DIR/truncated.png", "-o", "DIR/out.pal"}, "not a complete PNG"}),
    [](const ::testing::TestParamInfo<Malformed>& info) { return std::string(info.param.name); });

// No fixtures are made, as the file names are only placeholders: exit code 2 must come from the
// command line itself, not from a file that cannot be read, which gives 1.
TEST(QvimageUsage, MistakenCommandLinesExitWithTwo) {
    // Some lines lack something needed, others contradict themselves or leave a range: a sprite
    // keeps entry 0 free, so 256 colours are one too many, and an alpha threshold of 300 exceeds a
    // byte.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"convert", "a.png"},
        {"import", "a.png"},
        {"import", "a.png", "-o", "b.bin", "--palette", "p.pal", "--keep-palette"},
        {"export", "b.bin", "-o", "c.png"},
        {"palette", "a.png", "-o", "p.pal", "--colors", "0"},
        {"palette", "a.png", "-o", "p.pal", "--sprite", "--colors", "256"},
        {"import", "a.png", "-o", "b.bin", "--alpha-threshold", "300"},
        {"import", "a.png", "-o", "b.bin", "--frobnicate"},
    };
    for (const auto& line : lines) {
        const ChildResult r = qvimage(line);
        EXPECT_EQ(r.exitCode, 2) << ::testing::PrintToString(line) << "\n" << r.errors;
        EXPECT_NE(r.errors.find("usage:"), std::string::npos);
    }
}

}  // namespace
}  // namespace quorvan::testing
