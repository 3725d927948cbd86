// The forms of the sprite rows against the portable loop: every row width up
// to a few blocks and random wider ones, several rows with strides below,
// at and above the width (rows that overlap each other included), random
// alignments and shares of transparent pixels; and the rows of a sprite cut
// to the end of the memory they are drawn into. Everything around the rows
// must stay as it was.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "draw/sprite_rows.h"
#include "draw/video_memory.h"

namespace quorvan::testing {
namespace {

struct Random {
    explicit Random(uint32_t seed) : engine(seed) {}
    uint32_t pick(uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(engine); }
    std::mt19937 engine;
};

// Bytes of which about `opaquePercent` percent are non-zero.
std::vector<uint8_t> spriteBytes(Random& random, size_t size, uint32_t opaquePercent) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = random.pick(0, 99) < opaquePercent ? static_cast<uint8_t>(random.pick(1, 255)) : 0;
    return bytes;
}

std::vector<uint8_t> screenBytes(Random& random, size_t size) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random.pick(0, 255));
    return bytes;
}

TEST(SpriteRows, EveryFormGivesThePortableBytes) {
    const uint32_t seed = 3112024;
    Random random(seed);
    const auto kernels = draw::spriteRowKernels();
    ASSERT_STREQ(kernels[0].name, "portable");
    const uint32_t densities[] = {0, 3, 50, 97, 100};
    for (uint32_t round = 0; round < 4000; ++round) {
        const uint32_t count = round < 400 ? round / 4 : random.pick(0, 700);
        const uint32_t rows = random.pick(1, 5);
        const uint32_t strides[] = {0, count / 2, count, count + random.pick(1, 40)};
        const size_t destinationStride = strides[random.pick(0, 3)];
        const size_t sourceStride = count + random.pick(0, 9);
        const uint32_t destinationAlign = random.pick(0, 63), sourceAlign = random.pick(0, 63);
        const uint32_t density = densities[random.pick(0, 4)];
        const size_t guard = 64;
        const std::vector<uint8_t> source =
            spriteBytes(random, sourceAlign + sourceStride * rows + count + guard, density);
        const std::vector<uint8_t> screen =
            screenBytes(random, guard + destinationAlign + destinationStride * rows + count + guard);
        std::vector<uint8_t> expected = screen;
        kernels[0].drawRows(expected.data() + guard + destinationAlign, destinationStride, source.data() + sourceAlign,
                            sourceStride, count, rows);
        const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) + ": " +
                                  std::to_string(rows) + " rows of " + std::to_string(count) + ", strides " +
                                  std::to_string(destinationStride) + " and " + std::to_string(sourceStride);
        for (const draw::SpriteRowKernel& k : kernels) {
            if (!k.supported) continue;
            std::vector<uint8_t> out = screen;
            k.drawRows(out.data() + guard + destinationAlign, destinationStride, source.data() + sourceAlign,
                       sourceStride, count, rows);
            ASSERT_EQ(out, expected) << k.name << " rows, " << where;
            // One row at a time gives the same.
            out = screen;
            for (uint32_t r = 0; r < rows; ++r)
                k.draw(out.data() + guard + destinationAlign + r * destinationStride,
                       source.data() + sourceAlign + r * sourceStride, count);
            ASSERT_EQ(out, expected) << k.name << " row by row, " << where;
        }
    }
}

#ifdef QUORVAN_WASM_SIMD
// drawSpriteRows calls the WebAssembly SIMD form without the table: it must
// be the form the table chooses.
TEST(SpriteRows, TheBrowserBuildDrawsWithTheTablesChoice) {
    EXPECT_STREQ(draw::spriteRowKernel().name, "simd128");
}
#endif

// Rows cut to the memory: the ones that run past its end, those that start
// beyond it, and offsets that wrap past 4 GB.
TEST(SpriteRows, RowsAreCutToTheMemory) {
    const uint32_t seed = 3112025;
    Random random(seed);
    for (uint32_t round = 0; round < 2000; ++round) {
        const uint32_t size = random.pick(1, 3000);
        const std::array<uint32_t, 6> lines{0, 1, 64, 640, 0xFFFFFFC0u, random.pick(1, 5000)};
        const uint32_t bytesPerLine = lines[random.pick(0, 5)];
        const uint32_t count = random.pick(1, 300), rows = random.pick(1, 40);
        const uint32_t first = random.pick(0, 3) == 0 ? random.pick(0, 0xFFFFFFFFu) : random.pick(0, size + 100);
        const size_t guard = 64;
        const std::vector<uint8_t> source = spriteBytes(random, size_t{count} * rows, 50);
        const std::vector<uint8_t> screen = screenBytes(random, guard + size + guard);

        // The reference: every row cut on its own, the portable loop.
        std::vector<uint8_t> expected = screen;
        const draw::VideoMemory expectedMemory({expected.data() + guard, size}, bytesPerLine);
        expectedMemory.forEachRow(first, count, rows, bytesPerLine, [&](uint64_t row, draw::Run run) {
            draw::spriteRowKernels()[0].draw(run.pixels, source.data() + row * count, run.count);
        });

        std::vector<uint8_t> out = screen;
        const draw::VideoMemory memory({out.data() + guard, size}, bytesPerLine);
        draw::drawSpriteRows(memory, first, source.data(), count, count, rows);
        ASSERT_EQ(out, expected) << "seed " << seed << " round " << round << ": " << rows << " rows of " << count
                                 << " from " << first << ", " << bytesPerLine << " bytes per line, memory " << size;
    }
}

}  // namespace
}  // namespace quorvan::testing
