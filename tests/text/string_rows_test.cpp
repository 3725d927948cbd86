// Strings drawn row by row against the same strings drawn glyph after glyph:
// random fonts, strings, clip windows, positions near the 16-bit wrap, line
// lengths and video memories (small guarded client buffers and the frame
// buffer), with every row blend the CPU can run. The bytes must be the same
// everywhere, and guard bytes around a client buffer untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frame/int16.h"
#include "frame/library_state.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"
#include "text/font_image.h"
#include "text/font_table.h"
#include "text/glyph_renderer.h"
#include "text/glyph_spread.h"
#include "text/guarded_block.h"
#include "text/row_blend.h"
#include "text/string_rows.h"

namespace quorvan::testing {
namespace {

using text::TextColors;

constexpr uint32_t kGuard = 64;
constexpr uint8_t kGuardByte = 0x5A;

template <TextColors Colors>
void drawGlyphByGlyph(const text::GlyphCanvas& canvas, int16_t x, int16_t y, const std::vector<uint8_t>& chars,
                      uint8_t gap) {
    for (uint8_t code : chars) {
        text::drawGlyph<Colors>(canvas, x, y, code);
        x = wrap16(int32_t{x} + text::advanceOf(canvas.font, code) + gap);
    }
}

// The row path where it applies, the glyph path where it declines.
template <TextColors Colors>
bool drawByRows(const text::GlyphCanvas& canvas, int16_t x, int16_t y, const std::vector<uint8_t>& chars,
                uint8_t gap, const text::RowForms& forms) {
    if (text::drawStringRows<Colors>(canvas, x, y, chars.data(), static_cast<uint32_t>(chars.size()), gap, forms))
        return true;
    drawGlyphByGlyph<Colors>(canvas, x, y, chars, gap);
    return false;
}

struct Random {
    explicit Random(uint32_t seed) : engine(seed) {}
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    uint8_t byte() { return static_cast<uint8_t>(pick(0, 255)); }
    std::mt19937 engine;
};

// A font with random glyph bytes; the glyph data is exactly 224 *
// bytesPerGlyph bytes long, so any read past it shows under the sanitizers.
FontImage randomFont(Random& random) {
    // A third of the fonts have cells of 8 to 11 columns and glyphs of at most
    // 8, which the packed rows take; the others mostly cells the row path
    // takes (at most 19 columns), sometimes wider.
    const bool narrow = random.pick(0, 2) == 0;
    uint8_t cellWidth = static_cast<uint8_t>(narrow                  ? random.pick(8, 11)
                                             : random.pick(0, 4) == 0 ? random.pick(20, 64)
                                                                      : random.pick(1, 19));
    uint8_t cellHeight = static_cast<uint8_t>(random.pick(1, 32));
    uint32_t fitting = cellHeight * (cellWidth / 4u) + 3;
    uint8_t bytesPerGlyph = static_cast<uint8_t>(
        random.pick(0, 4) == 0 ? random.pick(0, 255) : std::min<uint32_t>(255, fitting + random.pick(0, 4)));
    FontImage font("S", cellWidth, cellHeight, bytesPerGlyph);
    for (uint32_t i = 0; i < 224u * bytesPerGlyph; ++i) font.glyphByte(i) = random.byte();
    const int widest = narrow ? 8 : random.pick(0, 2) == 0 ? 40 : 20;
    for (int code = 32; code < 256; ++code) {
        const int rare = narrow ? 40 : 9;  // an advance out of the usual range once in so many
        int advance = random.pick(0, rare) == 0 ? random.pick(0, 255) : random.pick(0, widest);
        font.setAdvance(static_cast<uint8_t>(code), static_cast<uint8_t>(advance));
    }
    // Sometimes every glyph as wide as the cell, as in fixed-width fonts.
    if (random.pick(0, 3) == 0)
        for (int code = 32; code < 256; ++code) font.setAdvance(static_cast<uint8_t>(code), cellWidth);
    return font;
}

struct Scene {
    int16_t x, y;
    uint8_t gap;
    bool threeColors;
    std::vector<uint8_t> chars;
};

Scene randomScene(Random& random, bool wholeRange) {
    Scene s;
    s.threeColors = random.pick(0, 1) == 1;
    s.gap = static_cast<uint8_t>(random.pick(0, 5));
    s.chars.resize(static_cast<size_t>(random.pick(0, 3) == 0 ? random.pick(0, 255) : random.pick(0, 90)));
    for (uint8_t& c : s.chars) c = random.pick(0, 9) == 0 ? random.byte() : static_cast<uint8_t>(random.pick(32, 126));
    switch (random.pick(0, 3)) {
        case 0: s.x = static_cast<int16_t>(32767 - random.pick(0, 400)); break;   // wraps to -32768
        case 1: s.x = static_cast<int16_t>(-32768 + random.pick(0, 60)); break;
        default: s.x = static_cast<int16_t>(random.pick(-100, wholeRange ? 700 : 200)); break;
    }
    s.y = static_cast<int16_t>(random.pick(0, 5) == 0 ? random.pick(-32768, 32767) : random.pick(-2, 40));
    return s;
}

// Clip columns: ordinary, negative, beyond the screen, one column, reversed,
// the whole 16-bit range.
void randomClip(Random& random) {
    int left, right;
    switch (random.pick(0, 5)) {
        case 0: left = INT16_MIN, right = INT16_MAX; break;
        case 1: left = right = random.pick(-20, 300); break;
        case 2: left = random.pick(-300, -1), right = random.pick(-50, 700); break;
        case 3: left = random.pick(0, 300), right = left - random.pick(1, 5); break;
        default: left = random.pick(-20, 300), right = left + random.pick(0, 700); break;
    }
    state().clipX1 = static_cast<int16_t>(left);
    state().clipX2 = static_cast<int16_t>(right);
}

struct Kernels {
    const text::PackedRowKernel* packed;  // null: the value-byte rows only
    const text::GlyphSpreadKernel* spread;
    const text::RowBlendKernel* blend;
    text::RowForms forms() const { return {packed, spread, blend->blend}; }
    std::string name() const {
        return std::string(packed ? packed->name : "no") + " packed rows, " + spread->name + " spread, " +
               blend->name + " blend";
    }
};

// Every supported pair of spread and blend forms without packed rows, and
// every packed form with the fastest pair.
std::vector<Kernels> supportedKernels() {
    std::vector<Kernels> all;
    for (const text::GlyphSpreadKernel& spread : text::glyphSpreadKernels())
        for (const text::RowBlendKernel& blend : text::rowBlendKernels())
            if (spread.supported && blend.supported) all.push_back({nullptr, &spread, &blend});
    for (const text::PackedRowKernel& packed : text::packedRowKernels())
        if (packed.supported) all.push_back({&packed, all.back().spread, all.back().blend});
    return all;
}

// Draws `scene` both ways from the same `before` bytes of `memory` and
// compares; returns whether the row path drew it.
bool compareBothWays(std::span<uint8_t> memory, const std::vector<uint8_t>& before, const Scene& scene,
                     const Kernels& kernels, const std::string& where) {
    const text::GlyphCanvas canvas = text::GlyphCanvas::current();
    std::copy(before.begin(), before.end(), memory.begin());
    scene.threeColors ? drawGlyphByGlyph<TextColors::kThree>(canvas, scene.x, scene.y, scene.chars, scene.gap)
                      : drawGlyphByGlyph<TextColors::kOne>(canvas, scene.x, scene.y, scene.chars, scene.gap);
    std::vector<uint8_t> expected(memory.begin(), memory.end());
    std::copy(before.begin(), before.end(), memory.begin());
    bool rows = scene.threeColors
                    ? drawByRows<TextColors::kThree>(canvas, scene.x, scene.y, scene.chars, scene.gap, kernels.forms())
                    : drawByRows<TextColors::kOne>(canvas, scene.x, scene.y, scene.chars, scene.gap, kernels.forms());
    size_t mismatch = 0;
    while (mismatch < expected.size() && expected[mismatch] == memory[mismatch]) ++mismatch;
    EXPECT_EQ(mismatch, expected.size()) << where << ", " << kernels.name() << (rows ? ", row path" : ", glyph path")
                                         << ": first difference at offset " << mismatch;
    return rows;
}

void setRandomColors(Random& random) {
    // Colour 0 included: the blend must test values, not colours.
    auto color = [&] { return random.pick(0, 3) == 0 ? uint8_t{0} : random.byte(); };
    SETFCOL(color(), color(), color());
}

TEST(StringRows, EqualGlyphByGlyphOnGuardedClientBuffers) {
    const uint32_t seed = 5202612;
    Random random(seed);
    startMachine();
    uint32_t rowPathRounds = 0, comparisons = 0;
    const int rounds = 400;
    for (int round = 0; round < rounds; ++round) {
        const uint32_t size = static_cast<uint32_t>(random.pick(1, 6000));
        std::vector<uint8_t> buffer(kGuard + size + kGuard, kGuardByte);
        uint16_t selector = qv_machine_client_selector(buffer.data() + kGuard, size);
        ASSERT_NE(selector, 0);
        SETVSEG(selector);
        const uint32_t strides[] = {0, 1, 7, 64, 200, 640, static_cast<uint32_t>(random.pick(1, 70000)),
                                    0xFFFFFFC0u, 0x7FFFFFFFu, 0xFFFF0000u};
        state().bytesPerLine = strides[random.pick(0, 9)];
        FontImage font = randomFont(random);
        REGISTERFONT(font.data());
        randomClip(random);
        setRandomColors(random);
        Scene scene = randomScene(random, false);
        SETFONTMODE(scene.gap);
        if (random.pick(0, 3) == 0) {
            // A clip window just around the string: the edges of the case
            // in which no glyph is cut.
            std::vector<uint8_t> s = scene.chars;
            s.insert(s.begin(), static_cast<uint8_t>(s.size()));
            state().clipX1 = static_cast<int16_t>(scene.x + random.pick(-2, 2));
            state().clipX2 = static_cast<int16_t>(scene.x + GETSTRLEN(s.data()) + random.pick(-20, 3));
        }
        std::span<uint8_t> memory(buffer.data() + kGuard, size);
        std::vector<uint8_t> before(size);
        for (uint8_t& b : before) b = random.byte();
        const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round);
        for (const Kernels& kernels : supportedKernels()) {
            ++comparisons;
            if (compareBothWays(memory, before, scene, kernels, where)) ++rowPathRounds;
            for (uint32_t i = 0; i < kGuard; ++i) {
                ASSERT_EQ(buffer[i], kGuardByte) << where << ": guard byte before the buffer at " << i;
                ASSERT_EQ(buffer[kGuard + size + i], kGuardByte) << where << ": guard byte after the buffer at " << i;
            }
        }
        // Each font lives in the table until the next round replaces it.
        state().fontCount = 0;
        if (HasFailure()) return;
    }
    // The comparison means something only if many strings took the row path.
    EXPECT_GT(rowPathRounds, comparisons / 3) << "seed " << seed << ": " << rowPathRounds << " of " << comparisons;
    std::printf("seed %u: %u of %u strings drawn row by row\n", seed, rowPathRounds, comparisons);
}

TEST(StringRows, EqualGlyphByGlyphOnTheFrameBuffer) {
    const uint32_t seed = 7202612;
    Random random(seed);
    emulated::MachineConfig config = quietConfig();
    config.videoMemoryMb = 1;
    std::span<uint8_t> screen = startScreen(640, 480, config);
    std::vector<uint8_t> before(screen.size());
    for (uint8_t& b : before) b = random.byte();
    for (int round = 0; round < 60; ++round) {
        FontImage font = randomFont(random);
        REGISTERFONT(font.data());
        randomClip(random);
        if (random.pick(0, 2) == 0) {
            state().clipX1 = 0;
            state().clipX2 = 640;
        }
        setRandomColors(random);
        Scene scene = randomScene(random, true);
        if (random.pick(0, 1) == 0) scene.y = static_cast<int16_t>(random.pick(400, 480));  // rows run off the end
        SETFONTMODE(scene.gap);
        const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round);
        for (const Kernels& kernels : supportedKernels()) compareBothWays(screen, before, scene, kernels, where);
        state().fontCount = 0;
        if (HasFailure()) return;
    }
}

// Strings of a font the packed rows take, at the edges where packing from
// the characters stops or declines: the glyph cut by the right edge, the
// characters past it (the first of them too) that the 16-bit wrap of x
// brings back on the left, the widest span, a left cut, a glyph cut by both
// edges, glyphs of more than 8 columns.
TEST(StringRows, PackedRowsAtTheirEdgesEqualGlyphByGlyph) {
    struct Case {
        const char* name;
        int16_t x, clipLeft, clipRight;
        uint8_t gap, advance;  // every glyph's advance
        uint32_t length;
    } cases[] = {
        {"inside", 10, 0, 640, 0, 8, 75},
        {"gap 1", 10, 0, 640, 1, 7, 70},
        {"pitch 9", 3, 0, 640, 1, 8, 70},
        {"pitch 11", 7, 0, 640, 5, 6, 50},
        {"pitch 16", 0, 0, 640, 8, 8, 40},
        {"pitch 17", 0, 0, 640, 9, 8, 30},
        {"pitch 9 past the right edge", 0, 0, 500, 1, 8, 70},
        {"pitch 9, advance 5", 4, 0, 640, 4, 5, 33},
        {"pitch 10 past the right edge", 0, 0, 600, 2, 8, 80},
        {"pitch 11, one glyph after the last 8", 2, 0, 640, 8, 3, 17},
        {"pitch 12, a multiple of 8 glyphs", 1, 0, 640, 4, 8, 48},
        {"pitch 13 past the right edge", 5, 0, 630, 5, 8, 64},
        {"pitch 14, 7 glyphs after the last 8", 0, 0, 640, 6, 8, 15},
        {"pitch 15, right edge between two glyphs", 0, 0, 311, 7, 8, 40},
        {"pitch 16 past the right edge", 3, 0, 300, 8, 8, 40},
        {"pitch 8, right edge in a glyph", 0, 0, 403, 0, 8, 70},
        {"last glyph cut by the right edge", 0, 0, 637, 0, 8, 80},
        {"glyphs past the right edge", 600, 0, 639, 3, 5, 40},
        {"right edge at the first glyph", 100, 0, 100, 0, 8, 10},
        {"wrap brings later glyphs back", 32747, -32768, 32767, 0, 8, 12},
        {"wrap just misses", 32700, -32768, 32767, 0, 8, 8},
        {"last character wraps to -32768", 32744, -32768, 32767, 0, 8, 4},
        {"wider than the widest span", -20000, -32768, 32767, 0, 8, 255},
        {"cut at the left", -3, 0, 640, 0, 8, 20},
        {"one glyph cut by both edges", 2, 5, 6, 0, 8, 3},
        {"left edge at x", 5, 5, 640, 2, 6, 30},
        {"glyphs of 9 columns", 0, 0, 640, 0, 9, 20},
        {"advance 0", 0, 0, 640, 2, 0, 30},
    };
    const uint32_t seed = 8202612;
    Random random(seed);
    emulated::MachineConfig config = quietConfig();
    config.videoMemoryMb = 1;
    std::span<uint8_t> screen = startScreen(640, 480, config);
    std::vector<uint8_t> before(screen.size());
    for (uint8_t& b : before) b = random.byte();
    for (const Case& c : cases) {
        // Glyph data as long as the rows need, and much shorter, so that
        // rows past it read as 0.
        struct Shape {
            uint8_t height, bytesPerGlyph;
        };
        for (Shape shape : {Shape{16, 32}, Shape{5, 10}, Shape{40, 80}, Shape{40, 1}, Shape{200, 2}, Shape{20, 0}}) {
            const uint8_t height = shape.height;
            FontImage font("E", 8, height, shape.bytesPerGlyph, c.advance);
            for (uint32_t i = 0; i < 224u * shape.bytesPerGlyph; ++i) font.glyphByte(i) = random.byte();
            REGISTERFONT(font.data());
            state().clipX1 = c.clipLeft;
            state().clipX2 = c.clipRight;
            setRandomColors(random);
            for (bool threeColors : {true, false}) {
                Scene scene{c.x, 20, c.gap, threeColors, {}};
                for (uint32_t i = 0; i < c.length; ++i)
                    scene.chars.push_back(static_cast<uint8_t>(32 + random.pick(0, 223)));
                SETFONTMODE(scene.gap);
                const std::string where = std::string(c.name) + ", " + std::to_string(height) + " rows of " +
                                          std::to_string(shape.bytesPerGlyph) + " bytes a glyph";
                for (const Kernels& kernels : supportedKernels())
                    compareBothWays(screen, before, scene, kernels, where);
            }
            state().fontCount = 0;
            if (HasFailure()) return;
        }
    }
}

// Strings that the random ones do not reach, each where one step of the
// row path is easy to get wrong: glyphs 17 columns apart, whose packed rows
// skip words that a dense string drawn just before has filled; the last
// glyph's rows where its data ends just before a page that cannot be read
// (30 bytes a glyph, 32 bytes of rows); lines 8 bytes apart under a glyph
// 12 wide, whose rows share bytes.
TEST(StringRows, StringsAtTheEdgesOfTheRowPathEqualGlyphByGlyph) {
    struct Case {
        const char* name;
        uint8_t cellWidth, cellHeight, bytesPerGlyph, advance, gap;
        uint32_t bytesPerLine;
        std::vector<uint8_t> chars;
        std::vector<uint8_t> before;  // drawn first by rows, with gap 0
        bool fontEndsAtUnreadablePage;
    };
    const Case cases[] = {
        {"pitch 17 after a dense string", 8, 16, 32, 8, 9, 640, std::vector<uint8_t>(24, 'A'),
         std::vector<uint8_t>(60, 'W'), false},
        {"last glyph's rows past its data, gap 0", 8, 16, 30, 8, 0, 640, {0xFF, 0xFF}, {}, true},
        {"last glyph's rows past its data, gap 1", 8, 16, 30, 8, 1, 640, {0xFF, 0xFF}, {}, true},
        {"lines 8 bytes apart, glyph 12 wide", 12, 2, 6, 12, 0, 8, {'A'}, {}, false},
    };
    const uint32_t seed = 10202612;
    Random random(seed);
    emulated::MachineConfig config = quietConfig();
    config.videoMemoryMb = 1;
    std::span<uint8_t> screen = startScreen(640, 480, config);
    std::vector<uint8_t> before(screen.size());
    for (uint8_t& b : before) b = random.byte();
    for (const Case& c : cases) {
        FontImage font("E", c.cellWidth, c.cellHeight, c.bytesPerGlyph, c.advance);
        // No column transparent, so that any stale or misplaced row shows.
        for (uint32_t i = 0; i < 224u * c.bytesPerGlyph; ++i) font.glyphByte(i) = random.byte() | 0x55;
        std::unique_ptr<GuardedBlock> guarded;
        if (c.fontEndsAtUnreadablePage) {
            guarded = std::make_unique<GuardedBlock>(font.bytes());
            REGISTERFONT(guarded->data());
        } else {
            REGISTERFONT(font.data());
        }
        state().clipX1 = 0;
        state().clipX2 = 639;
        state().bytesPerLine = c.bytesPerLine;
        SETFCOL(1, 2, 3);
        for (bool threeColors : {true, false}) {
            const Scene scene{0, 20, c.gap, threeColors, c.chars};
            for (const Kernels& kernels : supportedKernels()) {
                const text::GlyphCanvas canvas = text::GlyphCanvas::current();
                if (!c.before.empty())
                    drawByRows<TextColors::kThree>(canvas, 0, 40, c.before, 0, kernels.forms());
                compareBothWays(screen, before, scene, kernels, c.name);
            }
        }
        state().fontCount = 0;
        if (HasFailure()) return;
    }
}

// Every blend form gives the portable loop's bytes, for every row length up
// to a few blocks and values including nibble codes 4, 8 and 12.
TEST(StringRows, RowBlendsEqualThePortableLoop) {
    const uint32_t seed = 9202612;
    Random random(seed);
    uint8_t palette[16] = {0, 11, 0, 33, 11, 0, 0, 0, 0, 0, 0, 0, 33, 0, 0, 0};
    const text::RowBlendKernel& portable = text::rowBlendKernels()[0];
    for (uint32_t count = 0; count <= 100; ++count) {
        std::vector<uint8_t> values(count), background(count);
        const uint8_t codes[] = {0, 1, 2, 3, 4, 8, 12};
        for (uint8_t& v : values) v = codes[random.pick(0, 6)];
        for (uint8_t& b : background) b = random.byte();
        std::vector<uint8_t> expected = background;
        portable.blend(expected.data(), values.data(), count, palette);
        for (const text::RowBlendKernel& kernel : text::rowBlendKernels()) {
            if (!kernel.supported) continue;
            std::vector<uint8_t> out = background;
            kernel.blend(out.data(), values.data(), count, palette);
            ASSERT_EQ(out, expected) << "seed " << seed << ", " << kernel.name << ", count " << count;
        }
    }
}

}  // namespace
}  // namespace quorvan::testing
