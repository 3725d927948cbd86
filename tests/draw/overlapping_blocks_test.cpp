// Blocks that lie in the memory they are drawn into, overlapping what a call
// writes: every block routine gives the result of the plain reading, byte by
// byte from the first row to the last, each row from left to right, every
// source byte read when its turn comes. Seeded random placements around the
// block, each compared with that reading.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw/drawing_machine.h"
#include "frame/library_state.h"

namespace quorvan::testing {
namespace {

constexpr uint32_t kSize = 8192;
constexpr uint32_t kLine = 96;
constexpr int16_t kLines = static_cast<int16_t>(kSize / kLine);

// A client buffer as the video selector, kLine bytes to a line.
struct Canvas {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kSize);
    Canvas() {
        startMachine();
        SETPARAMS(kLine, kLines);
        SETVSEG(qv_machine_client_selector(bytes.data(), kSize));
        state().bytesPerLine = kLine;
    }
};

int16_t headerField(const std::vector<uint8_t>& memory, uint32_t at) {
    int16_t v;
    std::memcpy(&v, memory.data() + at, 2);
    return v;
}

// A Sprite or Image block of w x h at `at`, a third of its pixels 0.
void placeBlock(std::vector<uint8_t>& memory, uint32_t at, int16_t w, int16_t h, std::mt19937& rng) {
    std::memcpy(memory.data() + at, &w, 2);
    std::memcpy(memory.data() + at + 2, &h, 2);
    for (int i = 0; i < w * h; ++i) memory[at + 4 + i] = rng() % 3 == 0 ? 0 : static_cast<uint8_t>(1 + rng() % 255);
}

// PUTSPR as the steps read, one byte at a time.
void plainPutSprite(std::vector<uint8_t>& m, int16_t x, int16_t y, uint32_t at, int16_t cx1, int16_t cy1, int16_t cx2,
                    int16_t cy2, uint32_t bytesPerLine = kLine) {
    const int32_t w = headerField(m, at), h = headerField(m, at + 2);
    const int32_t skipX = x < cx1 ? cx1 - x : 0, skipY = y < cy1 ? cy1 - y : 0;
    const int32_t lastX = x + w >= cx2 ? cx2 - x - 1 : w - 1, lastY = y + h >= cy2 ? cy2 - y - 1 : h - 1;
    const int32_t cols = lastX - skipX + 1, rows = lastY - skipY + 1;
    if (cols < 1 || rows < 1) return;
    // The first row is addressed with the logical width (kLine), the next
    // ones bytesPerLine apart, modulo 2^32.
    uint32_t row = static_cast<uint32_t>((y + skipY) * kLine + x + skipX);
    for (int32_t r = 0; r < rows; ++r, row += bytesPerLine)
        for (int32_t c = 0; c < cols; ++c) {
            const uint8_t v = m[at + 4 + static_cast<uint32_t>((skipY + r) * w + skipX + c)];
            const uint64_t o = uint64_t{row} + static_cast<uint32_t>(c);
            if (v != 0 && o < kSize) m[o] = v;
        }
}

// PUTIMAGE (toScreen) or GETIMAGE of w x h at (x, y) as the steps read; x
// and y address pixels as unsigned 16-bit numbers.
void plainCopy(std::vector<uint8_t>& m, bool toScreen, int16_t x, int16_t y, int16_t w, int16_t h, uint32_t at) {
    if (!toScreen) {
        std::memcpy(m.data() + at, &w, 2);
        std::memcpy(m.data() + at + 2, &h, 2);
    }
    uint32_t row = uint32_t{static_cast<uint16_t>(y)} * kLine + static_cast<uint16_t>(x);
    for (int32_t r = 0; r < h; ++r, row += kLine)
        for (int32_t c = 0; c < w; ++c) {
            const uint64_t o = uint64_t{row} + static_cast<uint32_t>(c);
            if (o >= kSize) continue;
            uint8_t& pixel = m[at + 4 + static_cast<uint32_t>(r * w + c)];
            if (toScreen) m[o] = pixel;
            else pixel = m[o];
        }
}

::testing::AssertionResult sameCanvas(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return ::testing::AssertionFailure() << "first difference at offset " << i << ": " << int(actual[i])
                                                 << " instead of " << int(expected[i]);
    return ::testing::AssertionSuccess();
}

struct Placement {
    uint32_t at;
    int16_t w, h, x, y;
};

// A block somewhere in the canvas and a position whose rows cross it.
Placement nearBlock(std::mt19937& rng) {
    Placement p;
    p.w = static_cast<int16_t>(1 + rng() % 90);
    p.h = static_cast<int16_t>(1 + rng() % 40);
    const uint32_t bytes = 4 + uint32_t(p.w) * uint32_t(p.h);
    p.at = static_cast<uint32_t>(rng() % (kSize - bytes));
    const int pixelsAt = static_cast<int>(p.at) + 4;
    p.x = static_cast<int16_t>(pixelsAt % kLine + static_cast<int>(rng() % 41) - 20);
    p.y = static_cast<int16_t>(pixelsAt / kLine + static_cast<int>(rng() % 7) - 3);
    return p;
}

TEST(OverlappingBlocks, SpritesInTheTargetDrawAsThePlainReading) {
    const uint32_t seed = 4711;
    std::mt19937 rng(seed);
    Canvas canvas;
    for (int n = 0; n < 600; ++n) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(n));
        for (uint8_t& b : canvas.bytes) b = static_cast<uint8_t>(rng());
        const Placement p = nearBlock(rng);
        placeBlock(canvas.bytes, p.at, p.w, p.h, rng);
        // Now and then a clip rectangle that cuts the sprite.
        const bool cut = n % 4 == 0;
        const int16_t cx1 = cut ? static_cast<int16_t>(p.x + 3) : 0, cy1 = cut ? static_cast<int16_t>(p.y + 1) : 0;
        const int16_t cx2 = cut ? static_cast<int16_t>(p.x + p.w - 2) : kLine, cy2 = kLines;
        SETCLIP(cx1, cy1, cx2, cy2);
        std::vector<uint8_t> expected = canvas.bytes;
        plainPutSprite(expected, p.x, p.y, p.at, cx1, cy1, cx2, cy2);
        PUTSPR(p.x, p.y, canvas.bytes.data() + p.at);
        ASSERT_TRUE(sameCanvas(canvas.bytes, expected)) << p.w << " x " << p.h << " at offset " << p.at << ", drawn at " << p.x
                                          << ", " << p.y;
    }
}

// Sprites whose rows meet their own source bytes at the edges: the last
// source byte is the first one written, or a later row, lines running
// upwards, lands 5 bytes after its own source row, so that each byte written
// is read again 5 bytes on.
TEST(OverlappingBlocks, SpritesThatWriteTheirOwnSourceBytesDrawAsThePlainReading) {
    struct Case {
        const char* name;
        int16_t w, h;
        uint32_t bytesPerLine;
        uint32_t destinationFromBlock;  // the first destination byte, from the block's start
    };
    const Case cases[] = {
        {"one row of 10, its last byte the first written", 10, 1, kLine, 4 + 10 - 1},
        {"one row of 40, its last byte the first written", 40, 1, kLine, 4 + 40 - 1},
        {"40 x 2, lines 100 bytes upwards, the second row 5 bytes after its source", 40, 2, 0xFFFFFF9C,
         4 + 40 + 5 + 100},
    };
    std::mt19937 rng(2024);
    Canvas canvas;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t& b : canvas.bytes) b = static_cast<uint8_t>(rng());
        const uint32_t destination = 20 * kLine + 8;
        const uint32_t at = destination - c.destinationFromBlock;
        std::memcpy(canvas.bytes.data() + at, &c.w, 2);
        std::memcpy(canvas.bytes.data() + at + 2, &c.h, 2);
        for (int i = 0; i < c.w * c.h; ++i) canvas.bytes[at + 4 + i] = static_cast<uint8_t>(1 + (i * 37) % 255);
        const int16_t x = static_cast<int16_t>(destination % kLine), y = static_cast<int16_t>(destination / kLine);
        SETCLIP(0, 0, kLine, kLines);
        state().bytesPerLine = c.bytesPerLine;
        std::vector<uint8_t> expected = canvas.bytes;
        plainPutSprite(expected, x, y, at, 0, 0, kLine, kLines, c.bytesPerLine);
        PUTSPR(x, y, canvas.bytes.data() + at);
        state().bytesPerLine = kLine;
        EXPECT_TRUE(sameCanvas(canvas.bytes, expected));
    }
}

TEST(OverlappingBlocks, ImagesInTheTargetCopyAsThePlainReading) {
    const uint32_t seed = 815;
    std::mt19937 rng(seed);
    Canvas canvas;
    for (int n = 0; n < 600; ++n) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(n));
        for (uint8_t& b : canvas.bytes) b = static_cast<uint8_t>(rng());
        const Placement p = nearBlock(rng);
        const bool put = n % 2 == 0;
        if (put) placeBlock(canvas.bytes, p.at, p.w, p.h, rng);
        std::vector<uint8_t> expected = canvas.bytes;
        plainCopy(expected, put, p.x, p.y, p.w, p.h, p.at);
        if (put) PUTIMAGE(p.x, p.y, canvas.bytes.data() + p.at);
        else GETIMAGE(p.x, p.y, static_cast<int16_t>(p.x + p.w - 1), static_cast<int16_t>(p.y + p.h - 1),
                      canvas.bytes.data() + p.at);
        ASSERT_TRUE(sameCanvas(canvas.bytes, expected)) << (put ? "PUTIMAGE " : "GETIMAGE ") << p.w << " x " << p.h
                                          << " at offset " << p.at << ", screen at " << p.x << ", " << p.y;
    }
}

// A sprite without zero pixels puts the same bytes as PUTIMAGE of the same
// block, also where the block overlaps what they write.
TEST(OverlappingBlocks, OpaqueSpriteAndImageAgree) {
    std::mt19937 rng(99);
    Canvas sprite;
    std::vector<uint8_t> image(kSize);
    const uint16_t spriteSelector = GETVSEG();
    const uint16_t imageSelector = qv_machine_client_selector(image.data(), kSize);
    for (int n = 0; n < 200; ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        for (uint32_t i = 0; i < kSize; ++i) sprite.bytes[i] = static_cast<uint8_t>(1 + rng() % 255);
        // Inside the clip rectangle, where both address pixels alike.
        Placement p = nearBlock(rng);
        while (p.x < 0 || p.y < 0 || p.x + p.w > int(kLine) || p.y + p.h > kLines) p = nearBlock(rng);
        std::memcpy(sprite.bytes.data() + p.at, &p.w, 2);
        std::memcpy(sprite.bytes.data() + p.at + 2, &p.h, 2);
        image = sprite.bytes;
        SETVSEG(spriteSelector);
        PUTSPR(p.x, p.y, sprite.bytes.data() + p.at);
        SETVSEG(imageSelector);
        PUTIMAGE(p.x, p.y, image.data() + p.at);
        ASSERT_TRUE(sameCanvas(sprite.bytes, image));
    }
}

}  // namespace
}  // namespace quorvan::testing
