// The tool matches colours as the library does; 8-bit components become the
// DAC intensity that shows nearest; the files' checks; palettes chosen for
// pictures, against pngquant's.
#include <gtest/gtest.h>

#include <ostream>
#include <png.h>

#include <cmath>
#include <random>

#include "colour_matcher.h"
#include "palette/palette_fixtures.h"
#include "palette_chooser.h"
#include "palette_file.h"
#include "picture_import.h"
#include "png_input.h"
#include "qvimage/qvimage_support.h"
#include "quorvan.h"
#include "support/test_machine.h"

namespace quorvan::testing {
namespace {

TEST(QvimageMatching, TheToolChoosesWhatTheLibraryChooses) {
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 6; ++round) {
        // Few distinct colours make ties, which the lowest index must win.
        const fixtures::Palette palette = fixtures::randomPalette(rng, 63, round % 2 ? 40 : 0);
        const fixtures::Palette targets = fixtures::randomPalette(rng);
        startMachine();
        SETPALETTE(palette.data(), 0);
        SETUSERPAL(targets.data(), 255);
        QV_MAIN_ADDR_TABLE tables;
        GETMAINADDR(&tables);
        qvimage::Palette own;
        std::copy(palette.begin(), palette.end(), own.begin());
        qvimage::ColourMatcher matcher(own, false);
        for (int k = 0; k < 256; ++k) {
            EXPECT_EQ(matcher.match(targets[k]), tables.user_map[k]) << "round " << round << ", colour " << k;
        }
    }
}

TEST(QvimageMatching, ASpriteNeverGetsEntryZero) {
    qvimage::Palette p{};
    p.fill({63, 63, 63});
    p[0] = {10, 20, 30};
    qvimage::ColourMatcher matcher(p, true);
    EXPECT_EQ(matcher.match(quorvan::PaletteEntry{10, 20, 30}), 1);  // entry 0 would be exact
    p[200] = {10, 20, 31};
    qvimage::ColourMatcher limited(p, true, 3);
    EXPECT_EQ(limited.match(quorvan::PaletteEntry{10, 20, 31}), 1);  // 200 lies beyond the entries in use
}

TEST(QvimageDac, EveryComponentGoesToTheIntensityShownNearest) {
    for (int v = 0; v < 256; ++v) {
        const int chosen = qvimage::fromDac(qvimage::toDac(uint8_t(v)));
        for (int i = 0; i < 64; ++i) {
            EXPECT_LE(std::abs(chosen - v), std::abs(qvimage::fromDac(uint8_t(i)) - v)) << v << " vs level " << i;
        }
    }
    for (int i = 0; i < 64; ++i) EXPECT_EQ(qvimage::toDac(qvimage::fromDac(uint8_t(i))), i);
}

TEST(QvimagePalette, APictureOfFewColoursKeepsThemAll) {
    qvimage::ColourCounts counts;
    const quorvan::PaletteEntry colours[5] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {10, 10, 10}, {40, 41, 42}};
    for (int i = 0; i < 5; ++i) counts.add(colours[i], uint32_t(1 + i * 100));
    const auto chosen = qvimage::choosePalette(counts, 5);
    ASSERT_EQ(chosen.size(), 5u);
    EXPECT_EQ(qvimage::meanMatchDistance(counts, chosen), 0.0);
    // Darkest first by the scan's weights.
    EXPECT_EQ(chosen.front().red, 10);
    const auto three = qvimage::choosePalette(counts, 3);
    EXPECT_EQ(three.size(), 3u);
    EXPECT_GT(qvimage::meanMatchDistance(counts, three), 0.0);
}

TEST(QvimagePalette, MoreColoursNeverMatchWorse) {
    std::mt19937 rng(7);
    qvimage::ColourCounts counts;
    for (int i = 0; i < 20000; ++i) {
        // Clusters round a few hues, as in pictures.
        const int hue = int(rng() % 6);
        counts.add({uint8_t(std::min(63, hue * 10 + int(rng() % 9))), uint8_t(std::min(63, 60 - hue * 9 + int(rng() % 5))),
                    uint8_t(rng() % 64)});
    }
    double previous = 1e9;
    for (unsigned n : {1u, 2u, 8u, 32u, 128u, 256u}) {
        const double d = qvimage::meanMatchDistance(counts, qvimage::choosePalette(counts, n));
        EXPECT_LE(d, previous) << n << " colours";
        previous = d;
    }
}

// Mean squared error per component, in 8-bit values, of a picture shown
// through a palette as the tool matches it.
double psnrThrough(const qvimage::PngPicture& picture, const qvimage::Palette& palette) {
    qvimage::ColourMatcher matcher(palette, false);
    double squared = 0;
    const size_t area = size_t{picture.width} * picture.height;
    for (size_t i = 0; i < area; ++i) {
        const uint8_t* px = &picture.rgba[i * 4];
        const emulated::Rgb shown = qvimage::fromDac(palette[matcher.match(emulated::Rgb{px[0], px[1], px[2]})]);
        squared += std::pow(px[0] - shown.red, 2) + std::pow(px[1] - shown.green, 2) + std::pow(px[2] - shown.blue, 2);
    }
    const double mse = squared / double(area * 3);
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// pngquant's palette (without dithering) in DAC intensities.
qvimage::Palette pngquantPalette(const std::string& in, const ScratchFolder& dir, int colours) {
    const std::string out = dir.path("pq.png");
    EXPECT_TRUE(pngquantTo(in, out, colours));
    const PngFile q = readPngFile(out);
    EXPECT_TRUE(q.ok) << q.error;
    return qvimage::paletteOf(q.palette);
}

struct Picture {
    const char* path;
    int colours;
};

void PrintTo(const Picture& p, std::ostream* os) { *os << p.path << ", " << p.colours << " colours"; }

class QvimagePaletteQuality : public ::testing::TestWithParam<Picture> {};

// The same picture through two palettes of as many colours, each matched by
// the library's scan in the DAC's 6 bits: the chosen one against pngquant's.
TEST_P(QvimagePaletteQuality, AsGoodAsPngquantsThroughTheDac) {
    const Picture& p = GetParam();
    REQUIRE_FILE(p.path);
    REQUIRE_FILE(kPngquant);
    ScratchFolder dir;
    const qvimage::PngPicture picture = qvimage::readPng(p.path);
    ASSERT_FALSE(picture.indexed);
    qvimage::ColourCounts counts;
    for (size_t i = 0; i < size_t{picture.width} * picture.height; ++i) {
        counts.add(qvimage::toDac(emulated::Rgb{picture.rgba[i * 4], picture.rgba[i * 4 + 1], picture.rgba[i * 4 + 2]}));
    }
    const auto chosen = qvimage::choosePalette(counts, unsigned(p.colours));
    qvimage::Palette own{};
    std::copy(chosen.begin(), chosen.end(), own.begin());
    // Unused entries are black, which the picture may match too; pngquant's
    // palette is padded the same way.
    const qvimage::Palette theirs = pngquantPalette(p.path, dir, p.colours);
    std::vector<quorvan::PaletteEntry> theirList(theirs.begin(), theirs.begin() + p.colours);
    const double ownDistance = qvimage::meanMatchDistance(counts, chosen);
    const double theirDistance = qvimage::meanMatchDistance(counts, theirList);
    const double ownPsnr = psnrThrough(picture, own), theirPsnr = psnrThrough(picture, theirs);
    std::printf("  %s, %d colours: mean distance %.3f (pngquant %.3f), PSNR %.2f dB (pngquant %.2f dB)\n", p.path,
                p.colours, ownDistance, theirDistance, ownPsnr, theirPsnr);
    EXPECT_LE(ownDistance, theirDistance * 1.1);
    EXPECT_GE(ownPsnr, theirPsnr - 0.5);
}

INSTANTIATE_TEST_SUITE_P(Debian, QvimagePaletteQuality,
                         ::testing::Values(Picture{kSpacefun640, 256}, Picture{kSoftwaves640, 256},
                                           Picture{kSoftwaves1920, 256}, Picture{kHomeworld1920, 256},
                                           Picture{kSpacefun640, 16}, Picture{kHomeworld1920, 32}),
                         [](const ::testing::TestParamInfo<Picture>& info) { return "picture" + std::to_string(info.index); });

}  // namespace
}  // namespace quorvan::testing
