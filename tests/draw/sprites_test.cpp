// Transparent sprites and the clip rectangle.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "draw/drawing_machine.h"
#include "draw/sprite_rows.h"
#include "frame/library_state.h"

namespace quorvan::testing {
namespace {

// A sprite whose every pixel is non-zero and differs from its neighbours.
std::vector<uint8_t> opaqueSprite(int16_t w, int16_t h) {
    // The pixels start at byte 4, after the block's header, so the loop leaves the size alone. The
    // value 1 + (i * 7) % 255 stays in 1..255 and can't be the transparent 0; byte 4, for example,
    // becomes 1 + 28 = 29.
    std::vector<uint8_t> block = makeBlock(w, h);
    for (size_t i = 4; i < block.size(); ++i) block[i] = static_cast<uint8_t>(1 + (i * 7) % 255);
    return block;
}

// Draws each case on a freshly started machine and compares the whole frame with the picture from
// referenceSprite. The pixel counts are worked out by hand: a 16 x 16 sprite at (630, 475) keeps
// 10 columns and 5 rows, so 50 pixels. The right and lower clip edges are exclusive, so clip {110,
// 120, 115, 130} leaves 5 x 10 = 50.
TEST(Sprite, IsClippedToTheClipRectangle) {
    struct Case {
        std::string name;
        int16_t x, y, w, h;
        int16_t clip[4];  // x1, y1, x2, y2; all zero: the whole screen after SETPARAMS
        size_t pixels;    // pixels the reference expects to be drawn
    } cases[] = {
        {"inside", 100, 100, 16, 16, {}, 256},
        {"left 8 columns at the right edge", 632, 100, 16, 16, {}, 128},
        {"at x = width: nothing", 640, 100, 16, 16, {}, 0},
        {"last 12 of 16 at (-4, -4)", -4, -4, 16, 16, {}, 144},
        {"bottom edge", 100, 470, 16, 16, {}, 160},
        {"bottom right corner", 630, 475, 16, 16, {}, 50},
        {"at x = clipX2 - 1: one column", 639, 10, 16, 16, {}, 16},
        {"at y = clipY2 - 1: one row", 10, 479, 16, 16, {}, 16},
        {"wholly left", -16, 10, 16, 16, {}, 0},
        {"wholly above", 10, -16, 16, 16, {}, 0},
        {"clip rectangle inside the sprite", 100, 100, 50, 50, {110, 120, 115, 130}, 50},
        {"empty clip, x2 = x1", 100, 100, 16, 16, {100, 100, 100, 200}, 0},
        {"reversed clip", 100, 100, 16, 16, {200, 0, 100, 480}, 0},
        {"width 0", 100, 100, 0, 16, {}, 0},
        {"height 0", 100, 100, 16, 0, {}, 0},
        {"negative width", 100, 100, -16, 16, {}, 0},
        {"sprite larger than the screen", -100, -100, 900, 700, {}, kFrameBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::span<uint8_t> video = startDrawingMachine();
        int16_t cx1 = 0, cy1 = 0, cx2 = kWidth, cy2 = kHeight;
        // SETCLIP is called as soon as one value is non-zero, so the empty and the reversed
        // rectangle do reach the library instead of being taken for the default.
        if (c.clip[0] || c.clip[1] || c.clip[2] || c.clip[3]) {
            cx1 = c.clip[0], cy1 = c.clip[1], cx2 = c.clip[2], cy2 = c.clip[3];
            SETCLIP(cx1, cy1, cx2, cy2);
        }
        std::vector<uint8_t> sprite = opaqueSprite(c.w, c.h);
        std::vector<uint8_t> expected(kFrameBytes, 0);
        referenceSprite(expected, c.x, c.y, sprite, cx1, cy1, cx2, cy2);
        // Checks the reference itself against the hand count, so that a mistake shared by
        // referenceSprite and PUTSPR still shows. Counting non-zero bytes works because the sprite
        // has no zero pixel.
        EXPECT_EQ(size_t(std::count_if(expected.begin(), expected.end(), [](uint8_t v) { return v != 0; })), c.pixels);
        PUTSPR(c.x, c.y, sprite.data());
        EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), expected));
        // The 64 KB after the frame must stay zero, which catches rows drawn below the last screen
        // line.
        EXPECT_EQ(std::count(video.begin() + kFrameBytes, video.begin() + kFrameBytes + 65536, 0), 65536);
    }
}

TEST(Sprite, ZeroPixelsLeaveTheScreen) {
    std::span<uint8_t> video = startDrawingMachine();
    // A patterned background makes a wrongly written zero pixel visible; on a black screen it
    // would go unnoticed.
    for (uint32_t i = 0; i < kFrameBytes; ++i) video[i] = static_cast<uint8_t>(i % 251);
    // With a width of 3 the rows are 0 9 0 and 9 0 9, so (20, 30) keeps the background and (21,
    // 30) becomes 9.
    std::vector<uint8_t> pixels = {0, 9, 0, 9, 0, 9};
    std::vector<uint8_t> sprite = makeBlock(3, 2, pixels);
    // Copied before PUTSPR runs, because the reference has to draw over the same background.
    std::vector<uint8_t> expected(video.begin(), video.begin() + kFrameBytes);
    referenceSprite(expected, 20, 30, sprite, 0, 0, kWidth, kHeight);
    PUTSPR(20, 30, sprite.data());
    EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), expected));
    EXPECT_EQ(video[at(20, 30)], at(20, 30) % 251);
    EXPECT_EQ(video[at(21, 30)], 9);
}

TEST(Sprite, WithoutZerosPutsTheSameBytesAsPutimage) {
    std::span<uint8_t> video = startDrawingMachine();
    std::vector<uint8_t> sprite = opaqueSprite(37, 23);
    PUTIMAGE(300, 200, sprite.data());
    std::vector<uint8_t> byImage(video.begin(), video.begin() + kFrameBytes);
    // Without this clearing, the bytes left by PUTIMAGE would let the comparison pass even if
    // PUTSPR drew nothing.
    std::fill(video.begin(), video.begin() + kFrameBytes, 0);
    PUTSPR(300, 200, sprite.data());
    EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), byImage));
}

TEST(Sprite, DrawsNothingBeforeTheClipRectangleIsSet) {
    // Right after loading the clip rectangle is (0, 0, 0, 0).
    startMachine();
    // SETPARAMS is left out on purpose: it would set the clip rectangle to the whole screen.
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    std::vector<uint8_t> buffer(640 * 64, 0);
    SETVSEG(qv_machine_client_selector(buffer.data(), buffer.size()));
    std::vector<uint8_t> sprite = opaqueSprite(8, 8);
    // At -4 and 0 the 8 x 8 sprite covers the corner (0, 0), where a clip test that included its
    // right and lower edges would still draw one pixel.
    for (int16_t p : {-4, 0, 4, 20}) PUTSPR(p, p, sprite.data());
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), long(buffer.size()));
}

TEST(Sprite, BlocksBeyond64KbUseTheFullSourceOffset) {
    // Clipping skips 250 rows of a 300-pixel-wide sprite: the first drawn
    // source pixel lies at block offset 75 014, past 64 KB.
    std::span<uint8_t> video = startDrawingMachine();
    std::vector<uint8_t> sprite = opaqueSprite(300, 300);
    std::vector<uint8_t> expected(kFrameBytes, 0);
    referenceSprite(expected, -10, -250, sprite, 0, 0, kWidth, kHeight);
    PUTSPR(-10, -250, sprite.data());
    EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), expected));
    // The offset is 4 + 75 000 + 10 = 75 014, whose pixel value is 54. An offset cut to 16 bits
    // would be 9 478, where the value is 47, so the two can be told apart.
    EXPECT_EQ(video[0], sprite[4 + 250 * 300 + 10]);
}

TEST(Sprite, FirstRowIsAddressedWithTheLogicalWidth) {
    // bytesPerLine 640 but a logical width of 320: the first row lands at
    // y * 320 + x, later rows 640 apart.
    std::span<uint8_t> video = startDrawingMachine(320, 200);
    std::vector<uint8_t> sprite = opaqueSprite(4, 3);
    PUTSPR(5, 10, sprite.data());
    // The rows start at 10 * 320 + 5 = 3205, then 3845 and 4485.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(video[10 * 320 + 5 + j * 640 + i], sprite[4 + j * 4 + i]);
}

TEST(Sprite, EveryRowFormGivesTheSameBytes) {
    const uint32_t seed = 4242;
    std::mt19937 rng(seed);
    auto kernels = draw::spriteRowKernels();
    // Kernel 0 supplies the reference for the others, so the test stops if the portable form is
    // not the first.
    ASSERT_STREQ(kernels[0].name, "portable");
    for (int n = 0; n < 3000; ++n) {
        // The first 100 cases take the counts 0 to 99 in turn, covering the empty row and the
        // short lengths; later ones are random up to 699.
        uint32_t count = n < 100 ? n : rng() % 700;
        uint32_t align = rng() % 32;
        int density = std::array{0, 50, 100, 3, 97}[rng() % 5];  // percent of opaque pixels
        // The spare bytes hold the largest shifts, 31 for the screen and 15 for the source, and
        // leave a margin behind the row. The full buffers are compared, so a write before or after
        // the row fails too.
        std::vector<uint8_t> source(count + 64), screen(count + 96);
        for (auto& b : source) b = (int(rng() % 100) < density) ? uint8_t(1 + rng() % 255) : 0;
        for (auto& b : screen) b = uint8_t(rng());
        std::vector<uint8_t> reference = screen;
        kernels[0].draw(reference.data() + align, source.data() + align / 2, count);
        for (const draw::SpriteRowKernel& k : kernels) {
            if (!k.supported) continue;
            std::vector<uint8_t> out = screen;
            k.draw(out.data() + align, source.data() + align / 2, count);
            ASSERT_EQ(out, reference) << k.name << ", seed " << seed << ", case " << n << ", count " << count;
        }
    }
}

}  // namespace
}  // namespace quorvan::testing
