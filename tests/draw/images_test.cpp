// Image blocks: GETIMAGE and PUTIMAGE, unclipped and opaque.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw/drawing_machine.h"

namespace quorvan::testing {
namespace {

// A frame with a different value at almost every offset.
void fillPattern(std::span<uint8_t> video, uint32_t seed = 1) {
    // The product wraps at 32 bits and bits 13 to 20 become the byte. One offset further adds 187
    // or 188 modulo 256 and one row of 640 further adds 129 or 130, so a copy that is off by one
    // pixel or one row does not match.
    for (uint32_t i = 0; i < kFrameBytes; ++i) video[i] = static_cast<uint8_t>((i * 2654435761u + seed) >> 13);
}

TEST(GetImage, ReadsRowsIntoABlock) {
    std::span<uint8_t> video = startDrawingMachine();
    fillPattern(video);
    // Corners are inclusive: 13 - 10 + 1 = 4 columns and 21 - 20 + 1 = 2 rows, so 8 pixel bytes
    // follow the 4-byte header.
    std::vector<uint8_t> buffer(4 + 8, 0xEE);
    GETIMAGE(10, 20, 13, 21, buffer.data());
    EXPECT_EQ(blockWidth(buffer), 4);
    EXPECT_EQ(blockHeight(buffer), 2);
    // Rows are packed without padding, so the second row starts at 4 + 4 = 8.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(buffer[4 + i], video[at(10 + i, 20)]);
        EXPECT_EQ(buffer[8 + i], video[at(10 + i, 21)]);
    }
    // The snapshot is taken after GETIMAGE, so the comparison below covers PUTIMAGE alone: putting
    // a block back where it was read must change nothing.
    std::vector<uint8_t> before(video.begin(), video.begin() + kFrameBytes);
    PUTIMAGE(10, 20, buffer.data());
    EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), before));
}

// Sizes are x2 - x1 + 1 and y2 - y1 + 1, stored even when zero or negative: 9 - 10 + 1 = 0 and 10
// - 50 + 1 = -39. With both negative their product is positive, 1521, so each size has to be
// tested on its own.
TEST(GetImage, ReversedCornersWriteTheHeaderOnly) {
    struct Case {
        std::string name;
        int16_t x1, y1, x2, y2, width, height;
    } cases[] = {
        {"x2 = x1 - 1", 10, 20, 9, 25, 0, 6},
        {"y2 = y1 - 2", 10, 20, 15, 18, 6, -1},
        {"both reversed", 50, 50, 10, 10, -39, -39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDrawingMachine();
        std::vector<uint8_t> buffer(64, 0xEE);
        GETIMAGE(c.x1, c.y1, c.x2, c.y2, buffer.data());
        EXPECT_EQ(blockWidth(buffer), c.width);
        EXPECT_EQ(blockHeight(buffer), c.height);
        // All 64 - 4 = 60 bytes after the header must keep their filler.
        EXPECT_EQ(std::count(buffer.begin() + 4, buffer.end(), 0xEE), 60);
    }
}

// In the case reversed by 65535 the width is -32768 - 32767 + 1 = -65534, which would wrap to 2 in
// 16 bits and pass for a drawable rectangle. The case reversed by 32767 gives -32766, which still
// fits and is stored as it is.
TEST(GetImage, NoRectangleOutgrowsItsBlock) {
    // Widths and heights are formed in 32 bits: corners reversed by more than
    // 32767 give no pixels, nor does a rectangle more than 32767 wide; a size
    // that 16 bits cannot hold reads -32768. The buffer is the header alone,
    // so the sanitizers see any pixel written.
    struct Case {
        std::string name;
        int16_t x1, y1, x2, y2, width, height;
    } cases[] = {
        {"x reversed by 60000", 30000, 10, -30000, 10, -32768, 1},
        {"y reversed by 60000", 10, 30000, 10, -30000, 1, -32768},
        {"x reversed by 65535", 32767, 0, -32768, 0, -32768, 1},
        {"x reversed by 32767", 32767, 0, 0, 0, -32766, 1},
        {"60001 wide", -30000, 0, 30000, 0, -32768, 1},
        {"65536 high", 0, -32768, 0, 32767, 1, -32768},
        {"32768 wide", -16384, 0, 16383, 0, -32768, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::span<uint8_t> video = startDrawingMachine();
        fillPattern(video);
        auto header = std::make_unique<uint8_t[]>(4);
        GETIMAGE(c.x1, c.y1, c.x2, c.y2, header.get());
        int16_t fields[2];
        // The header holds the width first, then the height; memcpy reads them without treating
        // byte storage as int16_t objects.
        std::memcpy(fields, header.get(), 4);
        EXPECT_EQ(fields[0], c.width);
        EXPECT_EQ(fields[1], c.height);
    }
}

TEST(PutImage, CopiesEveryPixelIncludingZeros) {
    std::span<uint8_t> video = startDrawingMachine();
    fillPattern(video);
    std::vector<uint8_t> pixels = {0, 1, 2, 0, 0, 5, 6, 0, 255};
    std::vector<uint8_t> image = makeBlock(3, 3, pixels);
    std::vector<uint8_t> expected(video.begin(), video.begin() + kFrameBytes);
    // The expected frame is a full copy with only these nine pixels replaced, so a stray write
    // anywhere else fails as well.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) expected[at(600 + i, 102 + j)] = pixels[j * 3 + i];
    // The first pixel goes to 102 * 640 + 600 = 65880, more than a 16-bit offset can hold.
    PUTIMAGE(600, 102, image.data());  // rows 102 to 104 straddle offset 65 536
    EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), expected));
}

TEST(PutImage, EmptyBlocksDrawNothing) {
    for (auto [w, h] : {std::pair<int16_t, int16_t>{0, 5}, {5, 0}, {-3, 5}, {5, -3}, {0, 0}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        std::span<uint8_t> video = startDrawingMachine();
        fillPattern(video);
        std::vector<uint8_t> before(video.begin(), video.begin() + kFrameBytes);
        std::vector<uint8_t> image = makeBlock(w, h);
        // The header survives the resize. The 64 bytes of 7 give a wrong read something to draw,
        // which then shows up as a changed frame.
        image.resize(4 + 64, 7);  // pixels that must not be read as such
        PUTIMAGE(10, 10, image.data());
        EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), before));
    }
}

TEST(PutImage, BlocksBeyond64KbRoundTrip) {
    // 640 x 200 = 128 000 pixel bytes, read and written with 32-bit offsets.
    std::span<uint8_t> video = startDrawingMachine();
    fillPattern(video, 7);
    std::vector<uint8_t> block(4 + 640 * 200);
    GETIMAGE(0, 250, 639, 449, block.data());
    // Rows of the full 640 pixels lie end to end in the frame just as in the block, so one
    // comparison covers all 200.
    EXPECT_TRUE(sameBytes(std::span(block).subspan(4), video.subspan(at(0, 250), 640 * 200)));
    std::vector<uint8_t> expected(video.begin(), video.begin() + kFrameBytes);
    // The block moves from rows 250 to 449 up to rows 10 to 209, and the remaining rows must stay.
    std::copy(block.begin() + 4, block.end(), expected.begin() + at(0, 10));
    PUTIMAGE(0, 10, block.data());
    EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), expected));
}

TEST(PutImage, RandomRectanglesRoundTrip) {
    const uint32_t seed = 20261222;
    std::mt19937 rng(seed);
    std::span<uint8_t> video = startDrawingMachine();
    for (int n = 0; n < 200; ++n) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", case " + std::to_string(n));
        fillPattern(video, n);
        int x1 = rng() % 640, y1 = rng() % 480;
        // The remainders keep x2 in x1 to 639 and y2 in y1 to 479, so a rectangle has at least one
        // pixel and stays on the screen; x1 = 639 leaves only x2 = 639.
        int x2 = x1 + rng() % (640 - x1), y2 = y1 + rng() % (480 - y1);
        std::vector<uint8_t> block(4 + (x2 - x1 + 1) * (y2 - y1 + 1));
        GETIMAGE(x1, y1, x2, y2, block.data());
        std::vector<uint8_t> before(video.begin(), video.begin() + kFrameBytes);
        PUTIMAGE(x1, y1, block.data());
        ASSERT_TRUE(sameBytes(video.subspan(0, kFrameBytes), before));
    }
}

}  // namespace
}  // namespace quorvan::testing
