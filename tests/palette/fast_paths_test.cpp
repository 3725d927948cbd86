// The fast scan kernels, CALCPAL and the fast cube build give exactly what
// the straightforward forms give, on random and structured palettes.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "palette/color_cube.h"
#include "palette/nearest_scan.h"
#include "palette/palette_fixtures.h"
#include "palette/recolor.h"
#include "palette/palette_test_support.h"
#include "palette/reference_palette.h"

namespace quorvan::testing {
namespace {

using fixtures::NamedPalette;
using fixtures::Palette;

// Each test runs a fast form and its plain counterpart on the same generated input and demands
// equal output. The first three take their palettes from samePalettes, the last draws random
// tables and bytes. Each seeds a generator of its own from kSeed plus a different offset and puts
// the sum in the trace, so its input is the same whichever other tests run. Kernels reported as
// unavailable are passed over.
constexpr uint32_t kSeed = 20261222;

// Random palettes of several kinds, then the structured ones.
std::vector<NamedPalette> samePalettes(std::mt19937& rng, int randomCount, int limit = 63) {
    std::vector<NamedPalette> all;
    for (int n = 0; n < randomCount; ++n) {
        switch (n % 4) {
            case 0: all.push_back({"uniform " + std::to_string(n), fixtures::randomPalette(rng, limit)}); break;
            case 1: {
                // For n = 1, 5, 9, 13 and so on this gives 2, 6, 10 and again 2 colours, so equal
                // products between entries are common and the lowest index must win.
                const int distinct = 1 + n % 12;
                all.push_back({"few colours " + std::to_string(n), fixtures::randomPalette(rng, limit, distinct)});
                break;
            }
            case 2: {
                // Entry 255 with a colour of its own: its cells alias the empty mark.
                Palette p = fixtures::randomPalette(rng, limit, 2 + n % 6);
                p[255] = fixtures::randomPalette(rng, limit)[0];
                all.push_back({"255 apart " + std::to_string(n), p});
                break;
            }
            // With limit 63 the components stay within 0..15, which is cells 0..3 on each axis: at
            // most 30 colours crowd into one corner of the cube.
            default: all.push_back({"clustered " + std::to_string(n), fixtures::randomPalette(rng, limit / 4, 30)});
        }
    }
    for (NamedPalette& p : fixtures::structuredPalettes()) all.push_back(std::move(p));
    return all;
}

TEST(FastPaths, EveryScanKernelMatchesTheStraightforwardScan) {
    std::mt19937 rng(kSeed);
    SCOPED_TRACE("seed " + std::to_string(kSeed));
    const palette::ScanKernel kernels[] = {palette::ScanKernel::Portable, palette::ScanKernel::Sse2,
                                           palette::ScanKernel::Avx2, palette::ScanKernel::Neon};
    // With components up to 63 the largest product is 630 * 31 = 19530. With 255 it is 2550 * 31 =
    // 79050, which wraps to 13514, so the wide run covers the 16-bit wrap as well.
    for (int limit : {63, 255}) {
        for (const NamedPalette& p : samePalettes(rng, 40, limit)) {
            SCOPED_TRACE(p.name + " limit " + std::to_string(limit));
            palette::CandidatePlanes planes;
            palette::splitPlanes(p.palette.data(), planes);
            std::uniform_int_distribution<int> component(0, limit), weight(0, 31);
            for (int t = 0; t < 200; ++t) {
                // The first 100 targets are the palette's own entries, whose product is 0; with
                // duplicates the lowest index has to be chosen.
                const PaletteEntry target = t < 100 ? p.palette[t % 256]
                                                    : PaletteEntry{uint8_t(component(rng)), uint8_t(component(rng)),
                                                                   uint8_t(component(rng))};
                // Weight 0 makes all 256 products 0, and entry 0 then wins.
                const uint8_t w = static_cast<uint8_t>(weight(rng));
                const reference::ScanOutcome expected = reference::scan(p.palette.data(), target, w);
                // The plain scan ends at entry 255, so its last product is that entry's whether or
                // not it was chosen.
                EXPECT_EQ(palette::weightedProduct(p.palette[255], target, w), expected.lastProduct);
                for (palette::ScanKernel kernel : kernels) {
                    if (!palette::kernelAvailable(kernel)) continue;
                    ASSERT_EQ(palette::scanNearestWith(kernel, planes, target, w), expected.choice)
                        << "kernel " << int(kernel) << " target " << int(target.red) << "," << int(target.green)
                        << "," << int(target.blue) << " weight " << int(w);
                }
            }
        }
    }
}

TEST(FastPaths, CalcPalMatchesTheStraightforwardMatching) {
    std::mt19937 rng(kSeed + 1);
    SCOPED_TRACE("seed " + std::to_string(kSeed + 1));
    const std::vector<NamedPalette> palettes = samePalettes(rng, 24);
    std::uniform_int_distribution<int> last(-1, 255);
    for (size_t n = 0; n < palettes.size(); ++n) {
        SCOPED_TRACE(palettes[n].name);
        startMachine();
        reference::MatchState m{};
        std::memcpy(m.palette, palettes[n].palette.data(), 768);
        std::memcpy(m.previousPalette, palettes[(n + 1) % palettes.size()].palette.data(), 768);
        std::memcpy(m.userPalette, fixtures::randomPalette(rng).data(), 768);
        // -1 means that no user colour is matched, 255 that all are; every third palette is forced
        // to 255.
        m.lastUserColor = static_cast<int16_t>(n % 3 == 0 ? 255 : last(rng));
        // A known pattern shows up entries that must stay as they were: with lastUserColor 10,
        // userMap[11] has to remain 33.
        for (int k = 0; k < 256; ++k) m.userMap[k] = static_cast<uint8_t>(k * 3);

        LibraryState& s = state();
        std::memcpy(s.palette, m.palette, 768);
        std::memcpy(s.previousPalette, m.previousPalette, 768);
        std::memcpy(s.userPalette, m.userPalette, 768);
        std::memcpy(s.userMap, m.userMap, 256);
        s.lastUserColor = m.lastUserColor;
        CALCPAL();
        reference::calcPal(m);
        EXPECT_EQ(std::memcmp(s.remapTable, m.remapTable, 256), 0);
        EXPECT_EQ(std::memcmp(s.userMap, m.userMap, 256), 0);
        // These hold what the last scan left: for k = 255 the user colour's scan if lastUserColor
        // is 255, the remap scan otherwise.
        EXPECT_EQ(s.scratchIndex, m.scratchIndex);
        EXPECT_EQ(s.scratchDistance, m.scratchDistance);
    }
}

TEST(FastPaths, CubeBuildMatchesTheStraightforwardBuild) {
    std::mt19937 rng(kSeed + 2);
    SCOPED_TRACE("seed " + std::to_string(kSeed + 2));
    std::vector<NamedPalette> palettes = samePalettes(rng, 48);
    // The cube counts the low 6 bits: a component of 200 becomes 8 and falls in cell 2.
    for (NamedPalette& p : samePalettes(rng, 8, 255)) palettes.push_back({"wide " + p.name, p.palette});
    std::vector<int> radii;
    // Radius 0 still runs one pass, as the limit is tested after it, and so equals radius 1. From
    // distance 16 on, the faces lie outside the 16 cells of an axis and nothing changes, which
    // ends the build for radius 255.
    for (int r = 0; r <= 16; ++r) radii.push_back(r);
    radii.push_back(255);
    for (const NamedPalette& p : palettes) {
        SCOPED_TRACE(p.name);
        for (int radius : radii) {
            uint8_t expected[4096], actual[4096];
            reference::buildCube(p.palette.data(), static_cast<uint8_t>(radius), expected);
            for (palette::CubeKernel kernel : {palette::CubeKernel::Portable, palette::CubeKernel::Sse2}) {
                if (!palette::cubeKernelAvailable(kernel)) continue;
                std::memset(actual, 0x5A, sizeof actual);
                palette::buildColorCubeWith(kernel, p.palette.data(), static_cast<uint8_t>(radius), actual);
                for (int cell = 0; cell < 4096; ++cell)
                    ASSERT_EQ(actual[cell], expected[cell])
                        << "kernel " << int(kernel) << " radius " << radius << " cell " << cell;
            }
        }
    }
}

TEST(FastPaths, EveryRecolorKernelMatchesAPlainLookup) {
    std::mt19937 rng(kSeed + 3);
    SCOPED_TRACE("seed " + std::to_string(kSeed + 3));
    std::uniform_int_distribution<int> byte(0, 255), length(0, 300), start(0, 31);
    for (int round = 0; round < 200; ++round) {
        uint8_t table[256];
        for (uint8_t& t : table) t = static_cast<uint8_t>(byte(rng));
        std::vector<uint8_t> original(400);
        for (uint8_t& b : original) b = static_cast<uint8_t>(byte(rng));
        const size_t from = static_cast<size_t>(start(rng)), count = static_cast<size_t>(length(rng));
        std::vector<uint8_t> expected = original;
        // Start and count reach at most 331 of the 400 bytes, and a start of 0 to 31 shifts the
        // data against a 32-byte vector.
        for (size_t i = from; i < from + count; ++i) expected[i] = table[expected[i]];
        for (palette::RecolorKernel kernel : {palette::RecolorKernel::Portable, palette::RecolorKernel::Avx2}) {
            if (!palette::recolorKernelAvailable(kernel)) continue;
            std::vector<uint8_t> actual = original;
            palette::recolorWith(kernel, actual.data() + from, count, table);
            // Comparing all 400 bytes also catches writes before the start or past the end; count
            // 0 must change nothing.
            ASSERT_EQ(actual, expected) << "kernel " << int(kernel) << " from " << from << " count " << count;
        }
    }
}

}  // namespace
}  // namespace quorvan::testing
